#include "platform/fake/tray.h"

namespace platform::fake {

bool FakeTray::Add(ResourceId icon, std::string_view tip) {
  present_ = true;
  return Modify(icon, tip);
}

bool FakeTray::Modify(ResourceId icon, std::string_view tip) {
  if (!present_) return false;
  if (icon != icon_ || icon_history_.empty()) icon_history_.push_back(icon);
  icon_ = icon;
  tip_ = tip;
  return true;
}

int FakeTray::PopupMenu(const std::vector<MenuItem>& items, Point) {
  menus_.push_back(items);
  const int choice = next_choice_;
  next_choice_ = 0;
  return choice;
}

}  // namespace platform::fake
