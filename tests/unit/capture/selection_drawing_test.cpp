#include "capture/selection_drawing.h"

#include <gtest/gtest.h>

#include "capture/selection_handles.h"

namespace quenta {
namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

constexpr Size kScreen{1920, 1080};

long long Area(Rect r) { return static_cast<long long>(r.Width()) * r.Height(); }

bool Overlap(Rect a, Rect b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(CaptureDrawingTest, LabelsThePositiveSize) {
  const struct {
    Rect selection;
    const char* expected;
  } cases[] = {
      {{100, 200, 300, 260}, "大小: 200 x 60"},  // width first, then height
      {{300, 260, 100, 200}, "大小: 200 x 60"},  // dragged backwards: still positive
      {{5, 5, 6, 6}, "大小: 1 x 1"},             // a press without movement
      {{5, 5, 5, 9}, "大小: 0 x 4"},             // an edge dragged onto the other one
  };
  for (const auto& c : cases) EXPECT_EQ(SizeLabel(c.selection), c.expected);
}

TEST(CaptureDrawingTest, PlacesFrameLabelAndHandlesAroundTheSelection) {
  const struct {
    Rect selection;
    std::vector<Point> frame;
    Point label;
  } cases[] = {
      // (L-2, T-2) -> (L-2, B+1) -> (R+1, B+1) -> (R+1, T-2), closed; label at (L, T-20)
      {{100, 200, 300, 260}, {{98, 198}, {98, 261}, {301, 261}, {301, 198}, {98, 198}}, {100, 180}},
      // the same selection dragged backwards is drawn the same
      {{300, 260, 100, 200}, {{98, 198}, {98, 261}, {301, 261}, {301, 198}, {98, 198}}, {100, 180}},
      // near the top the label is cut off, not pushed down
      {{0, 5, 10, 15}, {{-2, 3}, {-2, 16}, {11, 16}, {11, 3}, {-2, 3}}, {0, -15}},
  };
  for (const auto& c : cases) {
    const SelectionDrawing d = LayOutSelection(c.selection, kScreen);
    EXPECT_EQ(d.frame, c.frame);
    EXPECT_EQ(d.label_origin, c.label);
    EXPECT_EQ(d.label, SizeLabel(c.selection));
    ASSERT_EQ(d.handles.size(), std::size(kAllHandles));
    for (std::size_t i = 0; i < d.handles.size(); ++i) {
      EXPECT_EQ(d.handles[i], HandleBlock(kAllHandles[i], Normalized(c.selection))) << i;
    }
  }
}

TEST(CaptureDrawingTest, CopiesOnlyTheBandsAroundTheSelectionCutToTheScreen) {
  const struct {
    Rect selection;
    std::vector<Rect> bands;
    Rect inside;
  } cases[] = {
      // top (0,0,w,T), left (0,T,L,B-T), right (R,T,w-R,B-T), bottom (0,B,w,h-B)
      {{100, 200, 300, 260},
       {{0, 0, 1920, 200}, {0, 200, 100, 260}, {300, 200, 1920, 260}, {0, 260, 1920, 1080}},
       {100, 200, 300, 260}},
      // moved off the top left: no band of negative size, the image only where the screen is
      {{-50, -30, 150, 70}, {{150, 0, 1920, 70}, {0, 70, 1920, 1080}}, {0, 0, 150, 70}},
      // off the bottom right
      {{1800, 1000, 2000, 1200}, {{0, 0, 1920, 1000}, {0, 1000, 1800, 1080}}, {1800, 1000, 1920, 1080}},
      // wholly off the screen: everything is dimmed, no selection image
      {{2000, 100, 2100, 200}, {{0, 0, 1920, 100}, {0, 100, 1920, 200}, {0, 200, 1920, 1080}}, {}},
      // touching the top and left edges: those bands are empty and left out
      {{0, 0, 10, 10}, {{10, 0, 1920, 10}, {0, 10, 1920, 1080}}, {0, 0, 10, 10}},
      // no selection: the whole dimmed screen, and nothing else is drawn
      {kNoSelection, {{0, 0, 1920, 1080}}, {}},
  };
  for (const auto& c : cases) {
    const SelectionDrawing d = LayOutSelection(c.selection, kScreen);
    EXPECT_EQ(d.bands, c.bands) << c.selection.left << "," << c.selection.top;
    EXPECT_EQ(d.inside, c.inside);
    // Bands and the selection image tile the screen: no pixel is left stale or drawn twice.
    long long covered = Area(d.inside);
    for (std::size_t i = 0; i < d.bands.size(); ++i) {
      covered += Area(d.bands[i]);
      EXPECT_FALSE(Overlap(d.bands[i], d.inside)) << i;
      for (std::size_t j = i + 1; j < d.bands.size(); ++j) EXPECT_FALSE(Overlap(d.bands[i], d.bands[j]));
    }
    EXPECT_EQ(covered, Area({0, 0, kScreen.width, kScreen.height}));
  }
  const SelectionDrawing none = LayOutSelection(kNoSelection, kScreen);
  EXPECT_TRUE(none.frame.empty());  // the "-1" rectangle must not draw a frame in the corner
  EXPECT_TRUE(none.handles.empty());
  EXPECT_TRUE(none.label.empty());
}

// A redraw renews only DrawingBounds around the old and the new selection: anything drawn outside
// them would be left on the screen after the selection moves on.
TEST(CaptureDrawingTest, BoundsHoldEverythingTheDrawingTouches) {
  const auto inside = [](Rect outer, Rect inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
  };
  const Rect cases[] = {
      {100, 200, 300, 260},  // ordinary
      {300, 260, 100, 200},  // dragged backwards
      {5, 5, 6, 6},          // 1 x 1: the label is far wider than the selection
      {0, 0, 1920, 1080},    // the whole screen
      {-50, -30, 40, 20},    // moved partly off the screen
  };
  for (const Rect& selection : cases) {
    const Rect bounds = DrawingBounds(selection);
    const SelectionDrawing drawing = LayOutSelection(selection, kScreen);
    for (const Point p : drawing.frame) EXPECT_TRUE(bounds.Contains(p)) << p.x << "," << p.y;
    for (const Rect& block : drawing.handles) EXPECT_TRUE(inside(bounds, block));
    EXPECT_TRUE(inside(bounds, Rect::FromOriginSize(drawing.label_origin, kSizeLabelExtent)));
    EXPECT_TRUE(inside(bounds, Normalized(selection)));
  }
}

}  // namespace
}  // namespace quenta
