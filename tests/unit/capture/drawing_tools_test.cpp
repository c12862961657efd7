#include "capture/drawing_tools.h"

#include <gtest/gtest.h>

#include <string>

#include "capture/capture_options.h"
#include "capture/page_calls.h"
#include "recording_canvas.h"

namespace quenta {
namespace {

const platform::Rect kSelection{100, 100, 400, 300};

TEST(DrawingTools, ChoosingAToolMakesItsShapeWithItsStartingPen) {
  const struct {
    int type;
    bool has_shape;
    int width;                 // the shape's starting pen width when it has one
    const char* draws;         // what a stroke (110,110)-(130,120) draws, "" for nothing
  } cases[] = {
      {1, true, 4, "rectangle ff0000/4 [110,110,130,120]"},  // the rectangle takes the width given
      {2, true, 1, "ellipse ff0000/1 [110,110,130,120]"},    // the others ignore it
      {3, true, 7, "line ff0000/7 (110,110)-(130,120)"},     // the pen is 7 wide
      {4, true, 1, "line ff0000/1 (110,110)-(130,120)"},     // the arrow's shaft comes first
      {5, true, 1, ""},                                     // the text tool draws the box's text only
      {6, false, 0, ""},                                    // numbers without a tool draw nothing
      {-1, false, 0, ""},
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    DrawingTools tools;
    EXPECT_TRUE(tools.SelectTool(c.type, 4, canvas, kSelection)) << c.type;
    EXPECT_TRUE(tools.drawing_mode()) << c.type;  // even a tool without a shape switches drawing on
    EXPECT_EQ(tools.tool(), c.type);
    ASSERT_EQ(tools.shape() != nullptr, c.has_shape) << c.type;
    if (!c.has_shape) continue;
    EXPECT_EQ(tools.shape()->pen(), (Pen{Rgb(255, 0, 0), c.width})) << c.type;
    tools.shape()->Draw({110, 110}, {130, 120});
    EXPECT_EQ(canvas.calls.empty() ? "" : canvas.calls.front(), std::string(c.draws)) << c.type;
  }
}

TEST(DrawingTools, ChoosingTheSameToolAgainChangesNothing) {
  RecordingCanvas canvas;
  DrawingTools tools;
  EXPECT_FALSE(tools.SelectTool(0, 1, canvas, kSelection));  // no tool yet is tool 0: not a choice
  EXPECT_FALSE(tools.drawing_mode());
  ASSERT_TRUE(tools.SelectTool(1, 3, canvas, kSelection));
  tools.SetPen(Rgb(0, 0, 255), 9);
  EXPECT_FALSE(tools.SelectTool(1, 5, canvas, kSelection));  // the page is not told again
  EXPECT_EQ(tools.shape()->pen(), (Pen{Rgb(0, 0, 255), 9}));   // the shape and its pen are kept
}

TEST(DrawingTools, ThePenGoesToTheShapeAndTheTextToolsColourStays) {
  RecordingCanvas canvas;
  DrawingTools tools;
  tools.SetPen(Rgb(1, 2, 3), 5);  // no tool yet: nothing to take it, and no failure
  EXPECT_EQ(tools.text_box().colour(), Rgb(255, 0, 0));

  tools.SelectTool(kRectangleTool, 1, canvas, kSelection);
  tools.SetPen(Rgb(0, 255, 0), 3);
  EXPECT_EQ(tools.shape()->pen(), (Pen{Rgb(0, 255, 0), 3}));
  EXPECT_EQ(tools.text_box().colour(), Rgb(255, 0, 0));  // a pen for another tool is not the text's

  tools.SelectTool(kTextTool, 1, canvas, kSelection);
  tools.SetPen(Rgb(0, 0, 255), 1);
  EXPECT_EQ(tools.text_box().colour(), Rgb(0, 0, 255));

  tools.Clear();  // the capture ends; a new one starts with the same tools object
  EXPECT_EQ(tools.tool(), kNoTool);
  EXPECT_FALSE(tools.drawing_mode());
  EXPECT_EQ(tools.shape(), nullptr);
  tools.SelectTool(kTextTool, 1, canvas, kSelection);
  EXPECT_EQ(tools.text_box().colour(), Rgb(0, 0, 255));  // the text colour outlives the capture
  EXPECT_EQ(tools.shape()->pen().colour, Rgb(255, 0, 0));  // while a new shape starts red
}

TEST(ClassifyDrawCall, MapsThePagesToolNumbers) {
  const struct {
    int tool;
    DrawCall call;
  } cases[] = {
      {1, DrawCall::kSelectTool},  {5, DrawCall::kSelectTool},
      {9, DrawCall::kSelectTool},  // the highest number that still chooses a tool
      {0, DrawCall::kSelectTool},  {-1, DrawCall::kSelectTool},  // negative numbers choose too
      {10, DrawCall::kNone},       // the gap between tools and commands
      {11, DrawCall::kSetPen},     {12, DrawCall::kShowPenBar}, {13, DrawCall::kHidePenBar},
      {14, DrawCall::kNone},       // above the commands
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyDrawCall(c.tool), c.call) << c.tool;
}

TEST(InitDrawPathScript, NamesTheToolAsANumber) {
  EXPECT_EQ(InitDrawPathScript(3), "initDrawPath(3)");
  EXPECT_EQ(InitDrawPathScript(-1), "initDrawPath(-1)");  // numbers the page never offers stay numbers
}

TEST(PenBarRect, SitsUnderTheSelectionsRightEnd) {
  const struct {
    int tool;
    platform::Rect expected;
  } cases[] = {
      {kRectangleTool, {52, 344, 328, 382}},  // 276 wide, 38 high, R-348 and B+44
      {kTextTool, {52, 344, 224, 382}},       // the text tool's bar is 172 wide
      {kArrowTool, {52, 344, 328, 382}},
  };
  for (const auto& c : cases) EXPECT_EQ(PenBarRect(kSelection, c.tool), c.expected) << c.tool;
}

TEST(CaptureOptions, HideAndMenuAreSetByTheirValue) {
  const struct {
    const char* name;
    int value;
    bool hide_main, show_toolbar;
  } cases[] = {
      {"hide", 1, true, true},    {"hide", 0, false, true},   {"hide", -3, true, true},  // any non-zero
      {"menu", 0, false, false},  {"menu", 2, false, true},
      {"Hide", 1, false, true},   // names are exact
      {"other", 0, false, true},  // unknown names change nothing
  };
  for (const auto& c : cases) {
    CaptureOptions options;
    options.Set(c.name, c.value);
    EXPECT_EQ(options.hide_main, c.hide_main) << c.name << c.value;
    EXPECT_EQ(options.show_toolbar, c.show_toolbar) << c.name << c.value;
  }
}

}  // namespace
}  // namespace quenta
