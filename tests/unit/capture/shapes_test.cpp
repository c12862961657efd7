#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/arrow_shape.h"
#include "capture/text_shape.h"
#include "capture/tool_shapes.h"
#include "recording_canvas.h"

namespace quenta {
namespace {

using Calls = std::vector<std::string>;

TEST(ShapeDraw, OutlinesSpanTheStrokeInEveryDirection) {
  const struct {
    int tool;  // 1 rectangle, 2 ellipse, 0 the plain base
    platform::Point from, to;
    Calls expected;
  } cases[] = {
      {1, {10, 20}, {50, 60}, {"rectangle ff0000/3 [10,20,50,60]"}},  // down-right: corners as given
      {1, {50, 60}, {10, 20}, {"rectangle ff0000/3 [10,20,50,60]"}},  // up-left drag is ordered
      {1, {50, 20}, {10, 60}, {"rectangle ff0000/3 [10,20,50,60]"}},  // x and y are ordered apart
      {1, {30, 30}, {30, 30}, {"rectangle ff0000/3 [30,30,30,30]"}},  // a click still draws
      {2, {50, 60}, {10, 20}, {"ellipse ff0000/3 [10,20,50,60]"}},    // the ellipse uses the same bounds
      {0, {10, 20}, {50, 60}, {}},                                    // the base takes strokes, draws nothing
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    std::unique_ptr<CCaptureShape> shape;
    if (c.tool == 1) shape = std::make_unique<CRectShape>(canvas, 3);
    if (c.tool == 2) shape = std::make_unique<CEllipseShape>(canvas, 3);
    if (c.tool == 0) shape = std::make_unique<CCaptureShape>(canvas, 3);
    shape->Draw(c.from, c.to);
    EXPECT_EQ(canvas.calls, c.expected) << c.tool;
  }
}

TEST(ShapeDraw, UsesThePenSetLast) {
  RecordingCanvas canvas;
  CRectShape shape(canvas, 2);
  shape.SetPen(Rgb(0, 128, 255), 5);
  shape.Draw({0, 0}, {4, 4});
  EXPECT_EQ(canvas.calls, Calls{"rectangle 0080ff/5 [0,0,4,4]"});
}

TEST(PenShape, JoinsEveryMoveOfAStrokeAndStartsAfreshAfterIt) {
  RecordingCanvas canvas;
  CPenShape pen(canvas, 7);
  pen.Draw({10, 10}, {12, 11});
  pen.Draw({10, 10}, {15, 14});  // from the last point, not from the press again
  pen.EndStroke();
  pen.Draw({40, 40}, {41, 42});  // a new stroke starts at its own press, not at (15,14)
  EXPECT_EQ(canvas.calls, (Calls{"line ff0000/7 (10,10)-(12,11)", "line ff0000/7 (12,11)-(15,14)",
                                 "line ff0000/7 (40,40)-(41,42)"}));
}

TEST(ArrowBarbEnds, AreElevenPixelsAtAnAngleBackFromTheTip) {
  const struct {
    platform::Point tail, tip;
    ArrowBarbs expected;
  } cases[] = {
      {{100, 50}, {200, 50}, {{190, 45}, {190, 54}}},     // 54.77 truncates; rounding would give 55
      {{200, 50}, {100, 50}, {{109, 54}, {109, 45}}},     // pointing left: barbs behind the tip, to the right
      {{100, 100}, {100, 200}, {{104, 190}, {95, 190}}},  // pointing down: +angle turns to the right of the shaft
      {{100, 100}, {160, 180}, {{157, 169}, {150, 174}}}, // slanted: both axes from the turned vector
      {{0, 0}, {3, 4}, {{0, -6}, {-6, -1}}},              // shorter than the barbs; -6.79 truncates toward zero
      {{50, 60}, {-30, -40}, {{-27, -29}, {-20, -35}}},   // off the screen's left: toward zero, not floor (-28)
  };
  for (const auto& c : cases) {
    const ArrowBarbs barbs = ArrowBarbEnds(c.tail, c.tip);
    EXPECT_EQ(barbs.left, c.expected.left) << c.tip.x << "," << c.tip.y;
    EXPECT_EQ(barbs.right, c.expected.right) << c.tip.x << "," << c.tip.y;
  }
}

TEST(ArrowShape, LeavesOutTheBarbsThatEndOutsideTheSelection) {
  const std::string kShaft = "line ff0000/1 (100,50)-(200,50)";
  const std::string kUpper = "line ff0000/1 (200,50)-(190,45)";
  const std::string kLower = "line ff0000/1 (200,50)-(190,54)";
  const struct {
    platform::Rect clip;
    platform::Point from, to;
    Calls expected;
  } cases[] = {
      // Well inside: shaft, then both barbs from the tip.
      {{0, 0, 300, 300}, {100, 50}, {200, 50}, {kShaft, kUpper, kLower}},
      {{0, 45, 300, 300}, {100, 50}, {200, 50}, {kShaft, kUpper, kLower}},  // the top edge is inside
      {{0, 46, 300, 300}, {100, 50}, {200, 50}, {kShaft, kLower}},          // above the top: upper barb goes
      {{0, 0, 300, 55}, {100, 50}, {200, 50}, {kShaft, kUpper, kLower}},    // row 54 above the bottom edge
      {{0, 0, 300, 54}, {100, 50}, {200, 50}, {kShaft, kUpper}},            // the bottom edge is outside
      {{190, 0, 300, 300}, {100, 50}, {200, 50}, {kShaft, kUpper, kLower}},  // the left edge is inside
      {{191, 0, 300, 300}, {100, 50}, {200, 50}, {kShaft}},                 // left of it: both go, shaft stays
      {{0, 0, 191, 300}, {100, 50}, {200, 50}, {kShaft, kUpper, kLower}},    // column 190 left of the right edge
      {{0, 0, 190, 300}, {100, 50}, {200, 50}, {kShaft}},                   // the right edge is outside
      // Dragged a few pixels right from the selection's left edge: the barbs would stick out.
      {{100, 100, 300, 300}, {103, 150}, {108, 150}, {"line ff0000/1 (103,150)-(108,150)"}},
      {{0, 0, 300, 300}, {80, 80}, {80, 80}, {}},  // a zero-length arrow has no direction: nothing
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    CArrowShape arrow(canvas, 1, c.clip);
    arrow.Draw(c.from, c.to);
    EXPECT_EQ(canvas.calls, c.expected) << c.clip.left << "," << c.clip.top << "," << c.clip.right << ","
                                        << c.clip.bottom;
  }
}

TEST(TextShape, DrawsEachLineOfTheBoxTwentyPixelsApart) {
  const struct {
    const char* text;
    Calls expected;  // for a press at (100, 200) and the colour 00ff00
  } cases[] = {
      {"", {}},                                                     // an empty text draws nothing
      {"hi", {"text 00ff00 (95,192) hi"}},                          // corner 5 left and 8 above the press
      {"a\nb", {"text 00ff00 (95,192) a", "text 00ff00 (95,212) b"}},  // one line per line feed
      {"a\r\nb", {"text 00ff00 (95,192) a", "text 00ff00 (95,212) b"}},  // the CR before a LF is dropped
      {"a\n\nc", {"text 00ff00 (95,192) a", "text 00ff00 (95,232) c"}},  // an empty line keeps its place
      {"\n", {}},                                                   // only empty lines: nothing
      {"宋体", {"text 00ff00 (95,192) 宋体"}},                       // the bytes reach the canvas as typed
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    TextBox box;
    box.set_colour(Rgb(0, 255, 0));
    CTextShape shape(canvas, 1, box);
    shape.SetPen(Rgb(0, 0, 255), 1);  // the pen's colour is not the text's
    box.TextChanged(c.text, {0, 0, 1000, 1000});
    shape.Draw({100, 200}, {1000, 1000});
    EXPECT_EQ(canvas.calls, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace quenta
