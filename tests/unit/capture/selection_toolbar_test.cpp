#include "capture/selection_toolbar.h"

#include <gtest/gtest.h>

namespace quenta {
namespace {

using platform::Rect;

TEST(CaptureToolbarTest, StandsBelowTheSelectionOrInsideItNearTheBottom) {
  const int screen_height = 1080;
  const struct {
    Rect selection;
    Rect expected;
  } cases[] = {
      {{100, 200, 500, 400}, {152, 408, 500, 442}},      // R-348, B+8, 348 x 34
      {{500, 400, 100, 200}, {152, 408, 500, 442}},      // a backwards rectangle is put in order
      {{100, 200, 500, 1010}, {152, 1018, 500, 1052}},   // B+70 = 1080 is not greater: still below
      {{100, 200, 500, 1011}, {152, 208, 500, 242}},     // B+70 = 1081: inside, at T+8
      {{100, 1050, 500, 1080}, {152, 1058, 500, 1092}},  // thin, at the bottom: T+8 all the same
      {{0, 200, 300, 400}, {-48, 408, 300, 442}},        // near the left: partly off, not clamped
      {{0, 200, 348, 400}, {0, 408, 348, 442}},          // exactly fits at the left edge
      {{10, 10, 11, 11}, {-337, 19, 11, 53}},            // the 1 x 1 spot of a press without movement
  };
  for (const auto& c : cases) EXPECT_EQ(CaptureToolbarRect(c.selection, screen_height), c.expected);
}

}  // namespace
}  // namespace quenta
