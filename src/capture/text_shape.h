// The text tool: draws the text box's text where the box was.
#pragma once

#include "capture/capture_shape.h"
#include "capture/text_box.h"

namespace quenta {

class CTextShape : public CCaptureShape {
 public:
  CTextShape(Canvas& canvas, int width, const TextBox& box) : CCaptureShape(canvas, width), box_(box) {}
  // 'from' is the press that placed the box; the text is drawn in the box's colour, which is the
  // process's text colour, not the pen's.
  void Draw(platform::Point from, platform::Point to) override;

 private:
  const TextBox& box_;
};

}  // namespace quenta
