// The base of the annotation tools: a pen and the canvas to draw on. Each tool's class only draws.
#pragma once

#include "capture/canvas.h"
#include "platform/types.h"

namespace quenta {

class CCaptureShape {
 public:
  CCaptureShape(Canvas& canvas, int width) : canvas_(canvas), pen_{kStartColour, width} {}
  virtual ~CCaptureShape() = default;
  CCaptureShape(const CCaptureShape&) = delete;
  CCaptureShape& operator=(const CCaptureShape&) = delete;

  // Draws the shape for a stroke from 'from' to 'to'. The plain base draws nothing: a tool
  // number without a tool of its own takes strokes and leaves no mark.
  virtual void Draw(platform::Point /*from*/, platform::Point /*to*/) {}
  // The button came up; only a tool that joins one call's drawing to the next cares.
  virtual void EndStroke() {}

  void SetPen(Colour colour, int width) { pen_ = {colour, width}; }
  const Pen& pen() const { return pen_; }

 protected:
  Canvas& canvas() { return canvas_; }

 private:
  Canvas& canvas_;
  Pen pen_;
};

}  // namespace quenta
