/*
 * Draws the hollow rectangle, the hollow ellipse and the free-hand pen with the shape's pen; the
 * pen remembers its last point between calls until EndStroke clears it.
 */
#include "capture/tool_shapes.h"

#include <algorithm>

namespace quenta {

// Corners (10,5) and (2,8) give left 2, top 5, right 10, bottom 8.
platform::Rect SpannedRect(platform::Point a, platform::Point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void CRectShape::Draw(platform::Point from, platform::Point to) {
  canvas().RectangleOutline(pen(), SpannedRect(from, to));
}

void CEllipseShape::Draw(platform::Point from, platform::Point to) {
  canvas().EllipseOutline(pen(), SpannedRect(from, to));
}

void CPenShape::Draw(platform::Point from, platform::Point to) {
  canvas().Line(pen(), last_.value_or(from), to);
  last_ = to;
}

}  // namespace quenta
