// A fixed screen with a settable pointer and idle time.
#pragma once

#include "platform/screen.h"

namespace platform::fake {

class FakeScreen final : public Screen {
 public:
  static constexpr Size kSize{1920, 1080};
  static constexpr Rect kWorkArea{0, 0, 1920, 1040};

  Size PrimarySize() const override { return kSize; }
  Rect WorkArea() const override { return kWorkArea; }
  Point CursorPosition() const override { return cursor_; }
  std::uint32_t IdleMilliseconds() const override { return idle_ms_; }
  Image Grab(const Rect& area) const override;

  // Test side.
  void SetCursor(Point cursor) { cursor_ = cursor; }
  void SetIdle(std::uint32_t idle_ms) { idle_ms_ = idle_ms; }

 private:
  Point cursor_;
  std::uint32_t idle_ms_ = 0;
};

}  // namespace platform::fake
