// The hollow rectangle, the hollow ellipse and the free-hand pen.
#pragma once

#include <optional>

#include "capture/capture_shape.h"

namespace quenta {

// The rectangle spanned by two corners in any order, as outer bounds.
platform::Rect SpannedRect(platform::Point a, platform::Point b);

class CRectShape : public CCaptureShape {
 public:
  using CCaptureShape::CCaptureShape;
  void Draw(platform::Point from, platform::Point to) override;
};

class CEllipseShape : public CCaptureShape {
 public:
  using CCaptureShape::CCaptureShape;
  void Draw(platform::Point from, platform::Point to) override;
};

// Adds one segment per call, from where the last call ended (or the stroke's start) to 'to', so
// a stroke becomes one connected line through every pointer position without any repaint.
class CPenShape : public CCaptureShape {
 public:
  using CCaptureShape::CCaptureShape;
  void Draw(platform::Point from, platform::Point to) override;
  void EndStroke() override { last_.reset(); }

 private:
  std::optional<platform::Point> last_;
};

}  // namespace quenta
