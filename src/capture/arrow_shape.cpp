#include "capture/arrow_shape.h"

#include <cmath>

namespace quenta {
namespace {

constexpr double kBarbAngle = 3.1415926 / 7;
constexpr double kBarbLength = 11;

// The barb end for the tip-to-tail vector (dx, dy) turned by 'angle'.
platform::Point BarbEnd(platform::Point tip, double dx, double dy, double angle) {
  const double x = dx * std::cos(angle) - dy * std::sin(angle);
  const double y = dx * std::sin(angle) + dy * std::cos(angle);
  const double length = std::hypot(x, y);
  return {static_cast<int>(tip.x + kBarbLength * x / length),
          static_cast<int>(tip.y + kBarbLength * y / length)};
}

}  // namespace

ArrowBarbs ArrowBarbEnds(platform::Point tail, platform::Point tip) {
  const double dx = tail.x - tip.x;
  const double dy = tail.y - tip.y;
  return {BarbEnd(tip, dx, dy, kBarbAngle), BarbEnd(tip, dx, dy, -kBarbAngle)};
}

void CArrowShape::Draw(platform::Point from, platform::Point to) {
  if (from == to) return;  // no direction, so no barbs and no shaft
  const ArrowBarbs barbs = ArrowBarbEnds(from, to);
  canvas().Line(pen(), from, to);
  for (const platform::Point end : {barbs.left, barbs.right}) {
    if (clip_.Contains(end)) canvas().Line(pen(), to, end);
  }
}

}  // namespace quenta
