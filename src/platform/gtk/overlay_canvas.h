// The screenshot window's content: an image of the monitor's size that the program paints into.
// Each operation returns the area it changed (cut to the content), so that the window redraws only
// that and a drag stays cheap. Nothing is antialiased: the pixel rules of the tools stay exact.
#pragma once

#include <string_view>

#include "platform/gtk/gobject_ptr.h"
#include "platform/overlay.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform::gtk {

void DestroySurface(cairo_surface_t* surface);

class OverlayCanvas {
 public:
  explicit OverlayCanvas(Size size);

  Size size() const { return size_; }
  // An RGB24 image surface of size().
  cairo_surface_t* surface() const { return surface_.get(); }

  Rect PaintImage(Point at, const Image& image, const Rect& part);
  Rect FillRect(RgbColour colour, const Rect& area);
  Rect Line(RgbColour colour, int width, Point from, Point to);
  Rect RectangleOutline(RgbColour colour, int width, const Rect& bounds);
  Rect EllipseOutline(RgbColour colour, int width, const Rect& bounds);
  Rect Text(Point at, std::string_view line, RgbColour colour);
  Image ReadPixels(const Rect& area) const;

 private:
  Rect Bounds() const { return {0, 0, size_.width, size_.height}; }
  std::uint32_t* Row(int y) const;
  // Direct writes to the pixels go between these two.
  void BeginWrite() const;
  Rect EndWrite(const Rect& changed) const;

  Size size_;
  GPtr<cairo_surface_t, DestroySurface> surface_;
};

}  // namespace platform::gtk
