#include "capture/undo_stack.h"

#include <gtest/gtest.h>

#include <vector>

#include "recording_canvas.h"

namespace quenta {
namespace {

TEST(UndoStack, KeepsTheLastThreeStatesAndGivesThemBackNewestFirst) {
  const struct {
    int pushes;                           // states 1, 2, ... pushed in order
    std::vector<std::uint32_t> taken;     // what successive takes give; 0 for nothing
  } cases[] = {
      {0, {0}},                // an empty stack gives nothing and does not fail
      {1, {1, 0}},             // one state, then nothing
      {3, {3, 2, 1, 0}},       // three are all kept, newest first
      {4, {4, 3, 2, 0}},       // the fourth push drops the oldest, not the newest
      {6, {6, 5, 4, 0, 0}},    // it stays three deep however many strokes were made
  };
  for (const auto& c : cases) {
    UndoStack stack;
    for (int i = 1; i <= c.pushes; ++i) stack.Push(RecordingCanvas::NumberedImage(2, 2, i));
    std::vector<std::uint32_t> taken;
    for (std::size_t i = 0; i < c.taken.size(); ++i) {
      const auto state = stack.TakeNewest();
      taken.push_back(state ? RecordingCanvas::ImageNumber(*state) : 0);
    }
    EXPECT_EQ(taken, c.taken) << c.pushes;
  }
}

TEST(UndoStack, ClearDropsEveryState) {
  UndoStack stack;
  for (int i = 1; i <= 2; ++i) stack.Push(RecordingCanvas::NumberedImage(1, 1, i));
  stack.Clear();
  EXPECT_EQ(stack.size(), 0u);
  EXPECT_FALSE(stack.TakeNewest());
}

}  // namespace
}  // namespace quenta
