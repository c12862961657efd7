// The annotation tools' canvas on the screenshot window: what they draw goes into its content.
#pragma once

#include "capture/canvas.h"
#include "platform/overlay.h"

namespace quenta {

class OverlayCanvas final : public Canvas {
 public:
  // The window of the running capture; none between captures, when nothing draws.
  void Attach(platform::Overlay* overlay) { overlay_ = overlay; }

  void Line(const Pen& pen, platform::Point from, platform::Point to) override;
  void RectangleOutline(const Pen& pen, const platform::Rect& bounds) override;
  void EllipseOutline(const Pen& pen, const platform::Rect& bounds) override;
  void Text(platform::Point at, std::string_view line, Colour colour) override;
  platform::Image ReadPixels(const platform::Rect& area) override;
  void PaintImage(platform::Point at, const platform::Image& image) override;

 private:
  platform::Overlay* overlay_ = nullptr;
};

}  // namespace quenta
