// The primary screen: size, work area, pointer, user idle time and its pixels.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

class Screen {
 public:
  virtual ~Screen() = default;

  virtual Size PrimarySize() const = 0;
  // The part of the primary screen not covered by panels.
  virtual Rect WorkArea() const = 0;
  virtual Point CursorPosition() const = 0;
  // Milliseconds since the user's last keyboard or mouse input.
  virtual std::uint32_t IdleMilliseconds() const = 0;
  // A copy of the screen's pixels inside area.
  virtual Image Grab(const Rect& area) const = 0;
};

}  // namespace platform
