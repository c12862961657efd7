#include "capture/selection_handles.h"

#include <gtest/gtest.h>

namespace quenta {
namespace {

using H = SelectionHandle;
using platform::Point;
using platform::Rect;

// L 100, T 200, R 300, B 260: mx 200, my 230.
constexpr Rect kSel{100, 200, 300, 260};

TEST(CaptureHandlesTest, DrawsEachBlockWhereItsTableSays) {
  // Expected rectangles are the blocks' inclusive columns and rows, with one added to the ends.
  const struct {
    Rect selection;
    H handle;
    Rect block;
  } cases[] = {
      {kSel, H::kTopLeft, {96, 196, 101, 201}},       // L-4..L, T-4..T: both ends drawn
      {kSel, H::kTopMiddle, {197, 197, 202, 211}},    // mx-3..mx+1, T-3..T+10: the tall one
      {kSel, H::kTopRight, {300, 197, 305, 201}},     // R..R+4, T-3..T: one row shorter than 1
      {kSel, H::kRightMiddle, {297, 227, 304, 232}},  // R-3..R+3 straddles the right edge
      {kSel, H::kBottomRight, {300, 260, 305, 265}},  // R..R+4, B..B+4
      {kSel, H::kBottomMiddle, {197, 257, 202, 262}}, // mx-3..mx+1, B-3..B+1
      {kSel, H::kBottomLeft, {96, 260, 101, 265}},    // L-4..L, B..B+4
      {kSel, H::kLeftMiddle, {97, 227, 102, 232}},    // L-3..L+1 straddles the left edge
      {kSel, H::kNone, {}},                           // no handle, nothing drawn
      // mx = 401/2 = 200 and my = 461/2 = 230: integer division, not rounding
      {{101, 200, 300, 261}, H::kTopMiddle, {197, 197, 202, 211}},
      {{101, 200, 300, 261}, H::kLeftMiddle, {98, 227, 103, 232}},
      // off the left of the screen: mx = -13/2 = -6 (toward zero), a floor would give -7
      {{-11, 0, -2, 10}, H::kBottomMiddle, {-9, 7, -4, 12}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HandleBlock(c.handle, c.selection), c.block) << static_cast<int>(c.handle);
  }
}

TEST(CaptureHandlesTest, HitTestsGrabAreasInHandleOrder) {
  const struct {
    Rect selection;
    Point p;
    H expected;
  } cases[] = {
      {kSel, {96, 196}, H::kTopLeft},        // first pixel of L-4 <= x < L, T-4 <= y < T
      {kSel, {99, 199}, H::kTopLeft},        // last pixel
      {kSel, {95, 196}, H::kNone},           // one left of it
      {kSel, {100, 200}, H::kNone},          // the corner pixel is drawn but is not grabbed
      {kSel, {198, 196}, H::kTopMiddle},     // mx-2
      {kSel, {201, 199}, H::kTopMiddle},     // mx+1
      {kSel, {202, 199}, H::kNone},          // mx+2 is outside
      {kSel, {197, 199}, H::kNone},          // mx-3 is drawn, not grabbed
      {kSel, {300, 200}, H::kTopRight},      // handle 3 is grabbed below the top edge...
      {kSel, {303, 202}, H::kTopRight},      // ...rows T to T+2...
      {kSel, {300, 199}, H::kNone},          // ...not on its drawn block above the edge
      {kSel, {304, 200}, H::kNone},          // R+4 is outside
      {kSel, {300, 203}, H::kNone},          // T+3 is outside
      {kSel, {300, 228}, H::kRightMiddle},   // my-2
      {kSel, {302, 231}, H::kRightMiddle},   // R+2, my+1
      {kSel, {303, 230}, H::kNone},          // R+3 is outside (narrower than the corners)
      {kSel, {300, 232}, H::kNone},          // my+2 is outside
      {kSel, {300, 260}, H::kBottomRight},   // R, B
      {kSel, {303, 263}, H::kBottomRight},   // R+3, B+3
      {kSel, {303, 264}, H::kNone},          // B+4 is outside
      {kSel, {198, 260}, H::kBottomMiddle},  // mx-2, B
      {kSel, {201, 262}, H::kBottomMiddle},  // mx+1, B+2
      {kSel, {201, 263}, H::kNone},          // B+3 is outside
      {kSel, {96, 260}, H::kBottomLeft},     // L-4, B
      {kSel, {99, 263}, H::kBottomLeft},     // L-1, B+3
      {kSel, {100, 260}, H::kNone},          // L is outside
      {kSel, {97, 228}, H::kLeftMiddle},     // L-3, my-2
      {kSel, {99, 231}, H::kLeftMiddle},     // L-1, my+1
      {kSel, {96, 230}, H::kNone},           // L-4 is outside (narrower than the corners)
      {kSel, {100, 230}, H::kNone},          // inside the selection
      {kSel, {200, 230}, H::kNone},          // its middle
      // A 2 x 2 selection, where areas overlap: the first in handle order wins.
      {{10, 10, 12, 12}, {9, 9}, H::kTopLeft},        // also in 2's area
      {{10, 10, 12, 12}, {12, 10}, H::kTopRight},     // also in 4's area
      {{10, 10, 12, 12}, {12, 12}, H::kTopRight},     // also in 4's and 5's
      {{10, 10, 12, 12}, {12, 9}, H::kTopMiddle},     // also in 4's area
      {{10, 10, 12, 12}, {13, 9}, H::kRightMiddle},   // above 3's rows, right of 2's
      {{10, 10, 12, 12}, {13, 13}, H::kBottomRight},  // below 3's and 4's rows
      {{10, 10, 12, 12}, {9, 12}, H::kBottomMiddle},  // also in 7's and 8's
      {{10, 10, 12, 12}, {9, 11}, H::kLeftMiddle},    // in 8's only
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HitTestHandle(c.selection, c.p), c.expected) << c.p.x << "," << c.p.y;
  }
}

TEST(CaptureHandlesTest, ResizesFromTheSavedOppositeSideAndTurnsOver) {
  const struct {
    H handle;
    Rect current;
    Point p;
    Rect expected;
  } cases[] = {
      {H::kTopLeft, kSel, {120, 210}, {120, 210, 300, 260}},      // spanned with saved (R, B)
      {H::kTopLeft, kSel, {350, 280}, {300, 260, 350, 280}},      // past (R, B): turned over
      {H::kTopMiddle, kSel, {150, 190}, {100, 190, 300, 260}},    // x of the pointer ignored
      {H::kTopMiddle, kSel, {150, 280}, {100, 260, 300, 280}},    // past the bottom
      {H::kTopRight, kSel, {320, 190}, {100, 190, 320, 260}},     // spanned with saved (L, B)
      {H::kTopRight, kSel, {50, 300}, {50, 260, 100, 300}},       // past (L, B)
      {H::kRightMiddle, kSel, {320, 999}, {100, 200, 320, 260}},  // y of the pointer ignored
      {H::kRightMiddle, kSel, {40, 230}, {40, 200, 100, 260}},    // past the left edge
      {H::kBottomRight, kSel, {310, 270}, {100, 200, 310, 270}},  // spanned with saved (L, T)
      {H::kBottomRight, kSel, {90, 190}, {90, 190, 100, 200}},    // past (L, T)
      {H::kBottomMiddle, kSel, {0, 250}, {100, 200, 300, 250}},   // shrinks the bottom only
      {H::kBottomMiddle, kSel, {0, 150}, {100, 150, 300, 200}},   // past the top
      {H::kBottomLeft, kSel, {90, 270}, {90, 200, 300, 270}},     // spanned with saved (R, T)
      {H::kBottomLeft, kSel, {350, 150}, {300, 150, 350, 200}},   // past (R, T)
      {H::kLeftMiddle, kSel, {110, 0}, {110, 200, 300, 260}},     // moves the left edge only
      {H::kLeftMiddle, kSel, {320, 0}, {300, 200, 320, 260}},     // past the right edge
      {H::kRightMiddle, kSel, {300, 0}, {100, 200, 300, 260}},    // back onto the saved edge
      // The current rectangle already turned over: the saved one still anchors the drag.
      {H::kTopLeft, {300, 260, 350, 280}, {120, 210}, {120, 210, 300, 260}},
      // An edge handle keeps the other axis as it is now, not as saved.
      {H::kRightMiddle, {100, 180, 300, 240}, {320, 0}, {100, 180, 320, 240}},
      {H::kNone, {1, 2, 3, 4}, {320, 0}, {1, 2, 3, 4}},           // no handle, nothing changes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResizedSelection(c.handle, kSel, c.current, c.p), c.expected)
        << static_cast<int>(c.handle) << " to " << c.p.x << "," << c.p.y;
  }
}

TEST(CaptureHandlesTest, MovesByThePointersDistanceAndMayLeaveTheScreen) {
  const struct {
    Point origin;
    Point p;
    Rect expected;
  } cases[] = {
      {{150, 220}, {160, 200}, {110, 180, 310, 240}},   // both axes, each its own way
      {{150, 220}, {150, 220}, kSel},                   // no distance, no move
      {{150, 220}, {-100, 220}, {-150, 200, 50, 260}},  // off the left: keeps its full size
      {{150, 220}, {150, 2000}, {100, 1980, 300, 2040}},  // below the screen: not clamped
  };
  for (const auto& c : cases) EXPECT_EQ(MovedSelection(kSel, c.origin, c.p), c.expected);
}

TEST(CaptureHandlesTest, NormalizesEitherWayRound) {
  const struct {
    Rect in;
    Rect expected;
  } cases[] = {
      {{300, 260, 100, 200}, kSel},             // dragged up and left
      {{300, 200, 100, 260}, kSel},             // left only
      {{100, 260, 300, 200}, kSel},             // up only
      {kSel, kSel},                             // already in order
      {{-5, 7, -9, 3}, {-9, 3, -5, 7}},         // off the screen
  };
  for (const auto& c : cases) EXPECT_EQ(Normalized(c.in), c.expected);
}

}  // namespace
}  // namespace quenta
