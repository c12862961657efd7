// When a press of the left button is the second click of a double click, decided on plain values
// so the rule is testable without a toolkit.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.h"
#include "platform/window.h"

namespace platform {

class DoubleClickRule {
 public:
  // The desktop's double-click time in milliseconds and distance in pixels.
  DoubleClickRule(std::uint32_t time_ms, int distance) : time_ms_(time_ms), distance_(distance) {}

  // True when this press completes a double click: a left press less than the double-click time
  // after the previous left press and no farther from it than the distance on either axis. A press
  // that completes one starts no new pair, so a third quick click is a plain press again, and a
  // press of another button breaks the pair. Times are the server's milliseconds, which wrap.
  bool Press(MouseButton button, std::uint32_t time_ms, Point at);

 private:
  struct LeftPress {
    std::uint32_t time_ms;
    Point at;
  };

  std::uint32_t time_ms_;
  int distance_;
  std::optional<LeftPress> first_;
};

}  // namespace platform
