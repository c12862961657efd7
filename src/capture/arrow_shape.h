// The arrow: a shaft from the press point to the pointer and two barbs at the pointer's end.
#pragma once

#include "capture/capture_shape.h"

namespace quenta {

struct ArrowBarbs {
  platform::Point left;   // the shaft's direction turned by +pi/7
  platform::Point right;  // turned by -pi/7
  friend bool operator==(const ArrowBarbs&, const ArrowBarbs&) = default;
};

// The ends of the 11-pixel barbs at 'tip' of an arrow from 'tail' (the points must differ),
// truncated toward zero to whole pixels.
ArrowBarbs ArrowBarbEnds(platform::Point tail, platform::Point tip);

class CArrowShape : public CCaptureShape {
 public:
  // 'clip' is the selection when the tool was chosen; a barb ending outside it is left out.
  CArrowShape(Canvas& canvas, int width, const platform::Rect& clip)
      : CCaptureShape(canvas, width), clip_(clip) {}
  void Draw(platform::Point from, platform::Point to) override;

 private:
  platform::Rect clip_;
};

}  // namespace quenta
