// The pixels of a 1-pixel line, decided on plain values so the rule is testable without a toolkit.
#pragma once

#include <vector>

#include "platform/types.h"

namespace platform {

// Bresenham's pixels from 'from' towards 'to', leaving out 'to' itself, so that segments joined end
// to start paint every pixel once. Empty when the two points are the same.
std::vector<Point> LinePixels(Point from, Point to);

}  // namespace platform
