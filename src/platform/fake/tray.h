// Records the tray icon's state and the menus it opened.
#pragma once

#include <string>
#include <vector>

#include "platform/tray.h"

namespace platform::fake {

// Remove, Add and Modify share present_: while it is false Modify fails, and Add sets it again.
class FakeTray final : public Tray {
 public:
  void SetEvents(TrayEvents* events) override { events_ = events; }
  bool Add(const TrayImage& image, std::string_view tip) override;
  bool Modify(const TrayImage& image, std::string_view tip) override;
  // Files whose name ends in ".ico" load; any other does not.
  bool LoadsAsIcon(const std::string& file) const override { return file.ends_with(".ico"); }
  // Keeps the image and tip, so a later Add can be compared against the old image.
  void Remove() override { present_ = false; }
  int PopupMenu(const std::vector<MenuItem>& items, Point at) override;

  // Test side.
  bool present() const { return present_; }
  // The resource of the current image, not of the history.
  ResourceId icon() const { return image_.resource; }
  const TrayImage& image() const { return image_; }
  const std::string& tip() const { return tip_; }
  const std::vector<TrayImage>& image_history() const { return image_history_; }
  const std::vector<std::vector<MenuItem>>& menus() const { return menus_; }
  // Only the next PopupMenu returns this command; after it, menus return 0 until this is called
  // again.
  void ChooseFromNextMenu(int command) { next_choice_ = command; }
  TrayEvents* events() const { return events_; }

 private:
  TrayEvents* events_ = nullptr;
  // False until the first Add.
  bool present_ = false;
  TrayImage image_;
  std::string tip_;
  std::vector<TrayImage> image_history_;
  std::vector<std::vector<MenuItem>> menus_;
  int next_choice_ = 0;
};

}  // namespace platform::fake
