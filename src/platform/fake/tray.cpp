/*
 * Add makes the icon present and then goes through Modify, which refuses while the icon is absent
 * and records the changes of image.
 */
#include "platform/fake/tray.h"

namespace platform::fake {

bool FakeTray::Add(const TrayImage& image, std::string_view tip) {
  present_ = true;
  return Modify(image, tip);
}

bool FakeTray::Modify(const TrayImage& image, std::string_view tip) {
  if (!present_) return false;
  // The first image is always recorded; later ones only when they differ from the current one.
  // Images A, A, B give a history of A, B.
  if (!(image == image_) || image_history_.empty()) image_history_.push_back(image);
  image_ = image;
  tip_ = tip;
  return true;
}

int FakeTray::PopupMenu(const std::vector<MenuItem>& items, Point) {
  menus_.push_back(items);
  const int choice = next_choice_;
  // The chosen command answers one menu only; later menus return 0.
  next_choice_ = 0;
  return choice;
}

}  // namespace platform::fake
