#include "platform/double_click.h"

#include <cstdlib>

namespace platform {

bool DoubleClickRule::Press(MouseButton button, std::uint32_t time_ms, Point at) {
  if (button != MouseButton::kLeft) {
    first_.reset();
    return false;
  }
  const bool completes = first_ && time_ms - first_->time_ms < time_ms_ &&
                         std::abs(at.x - first_->at.x) <= distance_ && std::abs(at.y - first_->at.y) <= distance_;
  if (completes) {
    first_.reset();
  } else {
    first_ = LeftPress{time_ms, at};
  }
  return completes;
}

}  // namespace platform
