#include "capture/overlay_canvas.h"

namespace quenta {

void OverlayCanvas::Line(const Pen& pen, platform::Point from, platform::Point to) {
  if (overlay_) overlay_->Line(pen.colour, pen.width, from, to);
}

void OverlayCanvas::RectangleOutline(const Pen& pen, const platform::Rect& bounds) {
  if (overlay_) overlay_->RectangleOutline(pen.colour, pen.width, bounds);
}

void OverlayCanvas::EllipseOutline(const Pen& pen, const platform::Rect& bounds) {
  if (overlay_) overlay_->EllipseOutline(pen.colour, pen.width, bounds);
}

void OverlayCanvas::Text(platform::Point at, std::string_view line, Colour colour) {
  if (overlay_) overlay_->Text(at, line, colour);
}

platform::Image OverlayCanvas::ReadPixels(const platform::Rect& area) {
  if (!overlay_) return {};
  return overlay_->ReadPixels(area);
}

void OverlayCanvas::PaintImage(platform::Point at, const platform::Image& image) {
  if (overlay_) overlay_->PaintImage(at, image);
}

}  // namespace quenta
