/*
 * Checks the placement maths for the corner popups and the bounded, duplicate-free visitor queue
 * as plain functions, with no window involved.
 */
#include <gtest/gtest.h>

#include "shell/popup_geometry.h"
#include "shell/visitor_queue.h"

namespace quenta {
namespace {

using platform::Rect;

// The fake screen: 1920 wide, work area ending at 1040.
constexpr int kWidth = 1920;
constexpr int kBottom = 1040;

// Each row adds 26 pixels of height to the message box (64 at zero rows) and 25 to the visitor
// popup (70 at zero), growing up from the bottom edge. Three rows give 64+78=142, so the top is
// 1040-142=898.
TEST(PopupGeometryTest, CornerPopupsGrowUpwardsFromTheWorkAreaCorner) {
  const struct {
    int rows;
    Rect message_box;
    Rect visitor;
  } cases[] = {
      {0, {1718, 976, 1920, 1040}, {1677, 970, 1920, 1040}},   // placed once at start: 202x64, 243x70
      {1, {1718, 950, 1920, 1040}, {1677, 945, 1920, 1040}},
      {3, {1718, 898, 1920, 1040}, {1677, 895, 1920, 1040}},   // the visitor popup's largest: 145 high
      {-1, {1718, 1002, 1920, 1040}, {1677, 995, 1920, 1040}}, // one row removed too many: 202x38
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageBoxPopupRect(c.rows, kWidth, kBottom), c.message_box) << c.rows;
    EXPECT_EQ(VisitorPopupRect(c.rows, kWidth, kBottom), c.visitor) << c.rows;
  }
  // The corner rectangle is the work area's right and bottom edges minus the size: 1920-242=1678
  // and 1040-132=908.
  EXPECT_EQ(CornerRect(1920, 1040, {242, 132}), (Rect{1678, 908, 1920, 1040}));
}

TEST(VisitorQueueTest, KeepsThreeDistinctVisitorsDroppingTheOldest) {
  VisitorQueue queue;
  EXPECT_TRUE(queue.Add({"v1", "10.0.0.1", "A"}));
  EXPECT_FALSE(queue.Add({"v1", "10.0.0.9", "B"})) << "the same visitor twice is held once";
  EXPECT_TRUE(queue.Add({"v2", "", ""}));
  EXPECT_TRUE(queue.Add({"v3", "", ""}));
  EXPECT_TRUE(queue.Add({"v4", "", ""}));
  ASSERT_EQ(queue.records().size(), 3u);
  EXPECT_EQ(queue.records()[0].id, "v2");
  EXPECT_EQ(queue.records()[2].id, "v4");
  EXPECT_EQ(queue.records()[0].address, "");
  EXPECT_TRUE(queue.Add({"v1", "10.0.0.1", "A"})) << "a dropped visitor can come back";
  queue.Clear();
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace quenta
