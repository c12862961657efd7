#include "capture/annotation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_canvas.h"

namespace quenta {
namespace {

using Calls = std::vector<std::string>;
const platform::Rect kSelection{100, 100, 400, 300};

TEST(ClampIntoSelection, KeepsTheStrokeSixPixelsInsideTheNearerEdge) {
  const struct {
    platform::Rect selection;
    platform::Point pointer, expected;
  } cases[] = {
      {kSelection, {200, 200}, {200, 200}},  // inside: not moved
      {kSelection, {101, 299}, {101, 299}},  // inside though near the edges: not moved
      {kSelection, {500, 200}, {394, 200}},  // right of it
      {kSelection, {400, 200}, {394, 200}},  // on the right edge, which is outside
      {kSelection, {50, 200}, {106, 200}},   // left of it
      {kSelection, {100, 200}, {106, 200}},  // on the left edge: moved in as well
      {kSelection, {200, 350}, {200, 294}},  // below
      {kSelection, {200, 20}, {200, 106}},   // above
      {kSelection, {-5, 900}, {106, 294}},   // both axes at once
      {{100, 100, 104, 300}, {200, 200}, {102, 200}},  // too narrow for 6 pixels: the middle, not outside
      {{100, 100, 107, 300}, {50, 200}, {106, 200}},   // 7 wide is enough
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClampIntoSelection(c.pointer, c.selection), c.expected) << c.pointer.x << "," << c.pointer.y;
  }
}

// A capture with a selection made and the tool chosen; 'work' is the selection's picture.
struct Capture {
  explicit Capture(int tool) : annotation(canvas) {
    annotation.SelectTool(tool, 2, kSelection, work);
    canvas.calls.clear();
  }
  RecordingCanvas canvas;
  Annotation annotation;
  platform::Image work = RecordingCanvas::NumberedImage(1, 1, 100);
};

TEST(Annotation, StrokesFollowThePointerAndEndInTheWorkImage) {
  const struct {
    int tool;
    Calls expected;  // press at (150,150), moves to (200,180) and (500,180), release
  } cases[] = {
      // The rectangle is drawn afresh over the work image each move, the last one kept 6 inside.
      {kRectangleTool,
       {"read [100,100,400,300] #1", "paint (100,100) #100", "rectangle ff0000/2 [150,150,200,180]",
        "paint (100,100) #100", "rectangle ff0000/2 [150,150,394,180]", "read [100,100,400,300] #2"}},
      {kArrowTool,
       {"read [100,100,400,300] #1", "paint (100,100) #100", "line ff0000/1 (150,150)-(200,180)",
        "line ff0000/1 (200,180)-(193,170)", "line ff0000/1 (200,180)-(189,178)", "paint (100,100) #100",
        "line ff0000/1 (150,150)-(394,180)", "line ff0000/1 (394,180)-(384,174)",
        "line ff0000/1 (394,180)-(383,183)", "read [100,100,400,300] #2"}},
      // The pen never repaints: one segment per move, joined.
      {kPenTool,
       {"read [100,100,400,300] #1", "line ff0000/7 (150,150)-(200,180)", "line ff0000/7 (200,180)-(394,180)",
        "read [100,100,400,300] #2"}},
      // A number without a tool still keeps an undo state and a fresh work image, and draws nothing.
      {7, {"read [100,100,400,300] #1", "read [100,100,400,300] #2"}},
  };
  for (const auto& c : cases) {
    Capture capture(c.tool);
    EXPECT_TRUE(capture.annotation.Press({150, 150}, true, kSelection, capture.work));
    EXPECT_TRUE(capture.annotation.drawing_now());
    capture.annotation.Move({200, 180}, kSelection, capture.work);
    capture.annotation.Move({500, 180}, kSelection, capture.work);
    capture.annotation.Release(true, kSelection, capture.work);
    EXPECT_FALSE(capture.annotation.drawing_now());
    EXPECT_EQ(capture.canvas.calls, c.expected) << c.tool;
    EXPECT_EQ(RecordingCanvas::ImageNumber(capture.work), 2u) << c.tool;  // the read after the stroke
    EXPECT_EQ(capture.annotation.undo_depth(), 1u) << c.tool;
  }
}

TEST(Annotation, PressesAndReleasesThatAreNotStrokes) {
  const struct {
    int tool;  // 0: no tool chosen
    bool inside, selected;
    bool taken;
    Calls expected;  // press (150,150), move (160,160), release
  } cases[] = {
      {0, true, true, false, {}},                     // no tool: the selection's own handling
      {kRectangleTool, false, true, false, {}},       // outside the selection: not a stroke
      {kRectangleTool, true, false, true,             // the selection is not made: no read back
       {"read [100,100,400,300] #1", "paint (100,100) #100", "rectangle ff0000/2 [150,150,160,160]"}},
  };
  for (const auto& c : cases) {
    Capture capture(c.tool);
    EXPECT_EQ(capture.annotation.Press({150, 150}, c.inside, kSelection, capture.work), c.taken) << c.tool;
    capture.annotation.Move({160, 160}, kSelection, capture.work);
    capture.annotation.Release(c.selected, kSelection, capture.work);
    EXPECT_EQ(capture.canvas.calls, c.expected) << c.tool;
    EXPECT_EQ(RecordingCanvas::ImageNumber(capture.work), 100u) << c.tool;  // the work image is untouched
  }
}

TEST(Annotation, TextIsDrawnWhenItsEntryEnds) {
  const struct {
    const char* text;
    bool end_by_tool;  // ended by choosing the rectangle, else by the next press
    Calls expected;
  } cases[] = {
      {"hi\nyo", false,
       {"read [100,100,400,300] #1", "text ff0000 (145,142) hi", "text ff0000 (145,162) yo",
        "read [100,100,400,300] #2"}},
      {"", false, {"read [100,100,400,300] #1", "read [100,100,400,300] #2"}},  // empty: still read back
      {"hi", true,
       {"read [100,100,400,300] #1", "text ff0000 (145,142) hi", "read [100,100,400,300] #2"}},
  };
  for (const auto& c : cases) {
    Capture capture(kTextTool);
    Annotation& annotation = capture.annotation;
    ASSERT_TRUE(annotation.Press({150, 150}, true, kSelection, capture.work));
    EXPECT_TRUE(annotation.text_box().entering());
    EXPECT_EQ(annotation.text_box().rect().Origin(), (platform::Point{145, 142}));
    annotation.TextChanged(c.text, kSelection);
    annotation.Move({250, 250}, kSelection, capture.work);          // moves draw nothing for text
    annotation.Release(true, kSelection, capture.work);             // nor does the release
    if (c.end_by_tool) {
      EXPECT_TRUE(annotation.SelectTool(kRectangleTool, 2, kSelection, capture.work));
    } else {
      EXPECT_TRUE(annotation.Press({10, 10}, false, kSelection, capture.work));  // taken, even outside
    }
    EXPECT_FALSE(annotation.text_box().entering()) << c.text;
    EXPECT_EQ(capture.canvas.calls, c.expected) << c.text;
    EXPECT_EQ(RecordingCanvas::ImageNumber(capture.work), 2u) << c.text;
    EXPECT_EQ(annotation.undo_depth(), 1u) << c.text;  // the press that ends a text keeps no state
  }
}

TEST(Annotation, UndoTakesBackTheLastThreeStrokesNewestFirst) {
  Capture capture(kPenTool);
  for (int stroke = 0; stroke < 4; ++stroke) {
    capture.annotation.Press({150, 150}, true, kSelection, capture.work);
    capture.annotation.Release(true, kSelection, capture.work);
  }
  // Reads #1, #3, #5, #7 were taken before each stroke; #1 was dropped by the fourth.
  capture.canvas.calls.clear();
  const std::uint32_t expected_work[] = {7, 5, 3, 3};  // the fourth undo changes nothing
  for (const std::uint32_t expected : expected_work) {
    capture.annotation.Undo(kSelection, capture.work);
    EXPECT_EQ(RecordingCanvas::ImageNumber(capture.work), expected);
  }
  EXPECT_EQ(capture.canvas.calls, (Calls{"paint (100,100) #7", "paint (100,100) #5", "paint (100,100) #3"}));
}

TEST(Annotation, EndingTheSelectionForgetsToolShapeStateAndText) {
  Capture capture(kTextTool);
  capture.annotation.SetPen(Rgb(0, 0, 255), 1);
  capture.annotation.Press({150, 150}, true, kSelection, capture.work);
  capture.annotation.End();
  EXPECT_EQ(capture.annotation.tools().tool(), kNoTool);
  EXPECT_FALSE(capture.annotation.tools().drawing_mode());
  EXPECT_EQ(capture.annotation.tools().shape(), nullptr);
  EXPECT_FALSE(capture.annotation.text_box().entering());
  EXPECT_EQ(capture.annotation.undo_depth(), 0u);
  EXPECT_EQ(capture.annotation.text_box().colour(), Rgb(0, 0, 255));  // kept for the next capture
  capture.canvas.calls.clear();
  capture.annotation.Undo(kSelection, capture.work);
  EXPECT_TRUE(capture.canvas.calls.empty());
}

}  // namespace
}  // namespace quenta
