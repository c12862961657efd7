// A GtkWindow behind the Window interface.
#pragma once

#include <memory>
#include <string>

#include "platform/browser.h"
#include "platform/gtk/timer_set.h"
#include "platform/window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GMainLoop GMainLoop;

namespace platform::gtk {

class GtkWindowImpl final : public Window {
 public:
  GtkWindowImpl(const WindowSetup& setup, std::string resource_folder);
  ~GtkWindowImpl() override;

  void SetEvents(WindowEvents* events) override { events_ = events; }
  void Show() override;
  void Hide() override;
  void Minimise() override;
  void Restore() override;
  bool IsVisible() const override;
  bool IsMinimised() const override { return minimised_; }
  void SetEnabled(bool enabled) override;
  bool IsEnabled() const override;
  void SetTitle(std::string_view title) override;
  std::string Title() const override;
  void SetStyle(const WindowStyle& style) override;
  void SetIcon(ResourceId icon) override;
  Rect GetRect() const override;
  void SetRect(const Rect& rect) override;
  Size ClientSize() const override;
  void SetMinimumSize(Size size) override;
  void CenterOn(const Window* owner) override;
  void SetTopmost(bool topmost) override;
  void Activate() override;
  bool IsActive() const override;
  void SetUrgent(bool urgent) override;
  void SetTimer(int timer_id, int period_ms) override;
  void KillTimer(int timer_id) override;
  Browser& GetBrowser() override;
  void EndModal() override;

  // The modal run of Ui::RunModal.
  void RunModalLoop();
  GtkWidget* widget() const { return window_; }

 private:
  static int OnDelete(GtkWidget*, void*, void* self);
  static int OnWindowState(GtkWidget*, void* event, void* self);
  static void OnActiveChanged(void*, void*, void* self);
  static void OnRealize(GtkWidget*, void* self);
  static int OnXEvent(void* xevent, void* event, void* self);
  static void OnSizeAllocate(GtkWidget*, void* allocation, void* self);
  static int OnKeyPress(GtkWidget*, void* event, void* self);
  static int OnButtonPress(GtkWidget*, void* event, void* self);
  static int OnButtonRelease(GtkWidget*, void* event, void* self);
  static int OnMotion(GtkWidget*, void* event, void* self);
  static int OnScroll(GtkWidget*, void* event, void* self);
  // Remembers the widget to give the focus back to, forgetting it if it is destroyed first.
  void KeepFocus(GtkWidget* widget);

  std::string resource_folder_;
  GtkWidget* window_ = nullptr;
  GtkWidget* title_bar_ = nullptr;  // owned by the window; only with a title menu
  GtkWidget* view_ = nullptr;       // the browser's widget, owned by the browser
  WindowEvents* events_ = nullptr;
  bool minimised_ = false;
  unsigned last_wheel_time_ = 0;  // of the last wheel turn reported, in server milliseconds
  // The keyboard focus is away for a grab (another program's hot key, a capture), and the window's
  // loss of it was not reported: a grab leaves the active window as it was.
  bool focus_grabbed_ = false;
  bool activity_held_ = false;
  GMainLoop* modal_loop_ = nullptr;
  TimerSet timers_{[this](int timer_id) {
    if (events_) events_->OnTimer(timer_id);
  }};
  std::unique_ptr<Browser> browser_;
  GtkWidget* focus_while_disabled_ = nullptr;  // weak: the widget that had the focus when disabled
};

// The client's button for an X button number.
MouseButton ButtonOf(unsigned button);

// The WebKit view filling a window (browser.cpp).
std::unique_ptr<Browser> MakeBrowser(GtkWidget* window);

}  // namespace platform::gtk
