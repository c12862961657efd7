#include "platform/line_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

TEST(LinePixelsTest, BresenhamPixelsWithoutTheEndPoint) {
  const struct {
    const char* fault;
    Point from;
    Point to;
    std::vector<Point> pixels;
  } cases[] = {
      {"a line to its own start paints nothing", {4, 4}, {4, 4}, {}},
      {"one step paints only the start", {4, 4}, {5, 4}, {{4, 4}}},
      {"rightwards leaves out the end", {1, 2}, {4, 2}, {{1, 2}, {2, 2}, {3, 2}}},
      {"leftwards starts at its own start", {4, 2}, {1, 2}, {{4, 2}, {3, 2}, {2, 2}}},
      {"downwards", {3, 0}, {3, 3}, {{3, 0}, {3, 1}, {3, 2}}},
      {"upwards", {3, 3}, {3, 0}, {{3, 3}, {3, 2}, {3, 1}}},
      {"a diagonal steps both ways at once", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
      {"an anti-diagonal", {3, 0}, {0, 3}, {{3, 0}, {2, 1}, {1, 2}}},
      // Through the middle between two pixels, the line keeps the row (or column) it comes from.
      {"a shallow slope paints one pixel per column", {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {"a steep slope paints one pixel per row", {0, 0}, {2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"negative coordinates are ordinary pixels", {-2, -1}, {1, -1}, {{-2, -1}, {-1, -1}, {0, -1}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinePixels(c.from, c.to), c.pixels) << c.fault;
  }
}

TEST(LinePixelsTest, JoinedSegmentsPaintEveryPixelOnce) {
  // A pen stroke is drawn as segments, each from the previous end point.
  const std::vector<Point> stroke = {{0, 0}, {5, 2}, {5, 9}, {-3, 4}, {0, 0}};
  std::vector<Point> painted;
  for (std::size_t i = 1; i < stroke.size(); ++i) {
    const std::vector<Point> segment = LinePixels(stroke[i - 1], stroke[i]);
    ASSERT_FALSE(segment.empty());
    EXPECT_EQ(segment.front(), stroke[i - 1]) << "segment " << i << " starts at its start";
    for (const Point& p : segment) {
      EXPECT_EQ(std::count(painted.begin(), painted.end(), p), 0) << "painted twice: " << p.x << "," << p.y;
      painted.push_back(p);
    }
  }
}

}  // namespace
}  // namespace platform
