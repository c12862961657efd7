// The tray icon's state: the image it shows, its tip, the message and login blinks and the away
// state. The blinks run on the main window's timers; the main window forwards their ticks here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tray.h"
#include "platform/window.h"

namespace quenta {

inline constexpr const char* kInitialTrayTip = "Quenta2013";

class CTrayIcon {
 public:
  CTrayIcon(platform::Tray& tray, platform::Window& timers) : tray_(tray), timers_(timers) {}

  // The icon as it stands at start: logged out, with the start tip.
  void Add();
  void Remove() { tray_.Remove(); }
  // The tray host came back: the icon returns with its tip and the logged-in or logged-out image.
  void AddAgain(bool logged_in);

  void SetImage(const platform::TrayImage& image);
  // At most 63 characters are kept.
  void SetTrayTip(std::string_view tip);
  const std::string& tip() const { return tip_; }
  const platform::TrayImage& image() const { return image_; }

  // The ticks of the two blink timers; false for any other timer.
  bool OnTimer(int timer_id);

  void StartMessageBlink();
  void StopMessageBlink();
  // The image the message blink alternates with the empty one.
  void SetFlashImage(platform::TrayImage image) { flash_image_ = std::move(image); }
  bool unread() const { return unread_; }

  void StartLoginBlink();
  void StopLoginBlink();

  // Away after this much time without input; back when input comes.
  void CheckIdle(std::uint32_t idle_ms);
  bool away() const { return away_; }

 private:
  void Show() { tray_.Modify(image_, tip_); }
  void OnMessageBlinkTick();
  void OnLoginBlinkTick();

  platform::Tray& tray_;
  platform::Window& timers_;
  platform::TrayImage image_;
  platform::TrayImage flash_image_;
  std::string tip_ = kInitialTrayTip;
  bool unread_ = false;
  int message_phase_ = 0;
  bool login_phase_ = true;
  bool away_ = false;
};

}  // namespace quenta
