#include "capture/selection_cursor.h"

#include <gtest/gtest.h>

namespace quenta {
namespace {

using C = CaptureCursor;
using H = SelectionHandle;

TEST(CaptureCursorTest, ChoosesByHandleThenSelectionThenOwnArrow) {
  // active, cursor_control, selected, inside, drawing, text tool, handle
  const struct {
    CursorState state;
    CursorChoice expected;
  } cases[] = {
      // each handle its own sizing cursor: a swapped diagonal or axis shows here
      {{true, true, true, false, false, false, H::kTopLeft}, {false, C::kSizeNwSe}},
      {{true, true, true, false, false, false, H::kBottomRight}, {false, C::kSizeNwSe}},
      {{true, true, true, false, false, false, H::kTopMiddle}, {false, C::kSizeNS}},
      {{true, true, true, false, false, false, H::kBottomMiddle}, {false, C::kSizeNS}},
      {{true, true, true, false, false, false, H::kTopRight}, {false, C::kSizeNeSw}},
      {{true, true, true, false, false, false, H::kBottomLeft}, {false, C::kSizeNeSw}},
      {{true, true, true, false, false, false, H::kRightMiddle}, {false, C::kSizeWE}},
      {{true, true, true, false, false, false, H::kLeftMiddle}, {false, C::kSizeWE}},
      // a handle wins over being inside, and over the cursor control being off
      {{true, true, true, true, false, false, H::kTopLeft}, {false, C::kSizeNwSe}},
      {{true, false, true, false, false, false, H::kTopLeft}, {false, C::kSizeNwSe}},
      // outside a capture the default runs first, a stored handle still decides
      {{false, false, false, false, false, false, H::kLeftMiddle}, {true, C::kSizeWE}},
      {{false, false, false, false, false, false, H::kNone}, {true, C::kDefault}},
      // cursor control off: the default only
      {{true, false, true, true, false, false, H::kNone}, {false, C::kDefault}},
      // inside a selection: move, or the drawing cursors
      {{true, true, true, true, false, false, H::kNone}, {false, C::kMove}},
      {{true, true, true, true, true, false, H::kNone}, {false, C::kCrossHair}},
      {{true, true, true, true, true, true, H::kNone}, {false, C::kTextBeam}},
      // inside but no finished selection yet, or outside it: the own arrow
      {{true, true, false, true, false, false, H::kNone}, {false, C::kOwnArrow}},
      {{true, true, true, false, false, false, H::kNone}, {false, C::kOwnArrow}},
      {{true, true, true, false, true, true, H::kNone}, {false, C::kOwnArrow}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const CursorChoice got = ChooseCaptureCursor(cases[i].state);
    EXPECT_EQ(got.default_first, cases[i].expected.default_first) << "row " << i;
    EXPECT_EQ(got.cursor, cases[i].expected.cursor) << "row " << i;
  }
}

}  // namespace
}  // namespace quenta
