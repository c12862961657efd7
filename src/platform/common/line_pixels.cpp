#include "platform/line_pixels.h"

#include <cstdlib>

namespace platform {

std::vector<Point> LinePixels(Point from, Point to) {
  const int dx = std::abs(to.x - from.x);
  const int dy = std::abs(to.y - from.y);
  const Point step{from.x < to.x ? 1 : -1, from.y < to.y ? 1 : -1};
  const bool along_x = dx >= dy;
  const int major = along_x ? dx : dy;
  const int minor = along_x ? dy : dx;
  std::vector<Point> pixels;
  pixels.reserve(static_cast<std::size_t>(major));
  // The classic decision: the minor coordinate steps only once the line is past the middle between
  // two pixels, so a line through that middle keeps the pixel it comes from.
  int decision = 2 * minor - major;
  Point p = from;
  for (int i = 0; i < major; ++i) {
    pixels.push_back(p);
    if (decision > 0) {
      (along_x ? p.y : p.x) += along_x ? step.y : step.x;
      decision -= 2 * major;
    }
    decision += 2 * minor;
    (along_x ? p.x : p.y) += along_x ? step.x : step.y;
  }
  return pixels;
}

}  // namespace platform
