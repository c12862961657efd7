#include "platform/gtk/overlay_canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gtk/screen_font.h"
#include "platform/line_pixels.h"

namespace platform::gtk {

namespace {

using Context = GPtr<cairo_t, cairo_destroy>;

// A drawing context on the surface with the colour set and antialiasing off.
Context NewContext(cairo_surface_t* surface, RgbColour colour) {
  Context context(cairo_create(surface));
  cairo_set_antialias(context.get(), CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(context.get(), (colour & 0xff) / 255.0, (colour >> 8 & 0xff) / 255.0,
                       (colour >> 16 & 0xff) / 255.0);
  return context;
}

// The pixels a stroke of 'width' along from-to can reach, round ends included.
Rect StrokeBounds(Point from, Point to, int width) {
  const int reach = width / 2 + 1;
  return {std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach, std::max(from.x, to.x) + reach + 1,
          std::max(from.y, to.y) + reach + 1};
}

}  // namespace

void DestroySurface(cairo_surface_t* surface) { cairo_surface_destroy(surface); }

OverlayCanvas::OverlayCanvas(Size size)
    : size_(size), surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height)) {}

std::uint32_t* OverlayCanvas::Row(int y) const {
  unsigned char* data = cairo_image_surface_get_data(surface_.get());
  return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) *
                                                     cairo_image_surface_get_stride(surface_.get()));
}

void OverlayCanvas::BeginWrite() const { cairo_surface_flush(surface_.get()); }

Rect OverlayCanvas::EndWrite(const Rect& changed) const {
  if (changed.IsEmpty()) return {};
  cairo_surface_mark_dirty_rectangle(surface_.get(), changed.left, changed.top, changed.Width(), changed.Height());
  return changed;
}

Rect OverlayCanvas::PaintImage(Point at, const Image& image, const Rect& part) {
  const Rect source = part.Intersection({0, 0, image.width, image.height});
  if (source.IsEmpty()) return {};
  const Point shift{at.x - part.left, at.y - part.top};
  const Rect target = Rect{source.left + shift.x, source.top + shift.y, source.right + shift.x,
                           source.bottom + shift.y}
                          .Intersection(Bounds());
  if (target.IsEmpty()) return {};
  BeginWrite();
  for (int y = target.top; y < target.bottom; ++y) {
    std::memcpy(Row(y) + target.left, image.Row(y - shift.y) + (target.left - shift.x),
                static_cast<std::size_t>(target.Width()) * sizeof(std::uint32_t));
  }
  return EndWrite(target);
}

Rect OverlayCanvas::FillRect(RgbColour colour, const Rect& area) {
  const Rect target = area.Intersection(Bounds());
  if (target.IsEmpty()) return {};
  BeginWrite();
  for (int y = target.top; y < target.bottom; ++y) std::fill(Row(y) + target.left, Row(y) + target.right, OpaquePixel(colour));
  return EndWrite(target);
}

Rect OverlayCanvas::Line(RgbColour colour, int width, Point from, Point to) {
  if (width <= 1) {
    // One pixel wide, the line is Bresenham's, pixel for pixel, as the tools' rules expect.
    BeginWrite();
    for (const Point& p : LinePixels(from, to)) {
      if (Bounds().Contains(p)) Row(p.y)[p.x] = OpaquePixel(colour);
    }
    return EndWrite(Rect{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                         std::max(from.y, to.y) + 1}
                        .Intersection(Bounds()));
  }
  // A wider pen has round ends, so the segments of a stroke join without gaps.
  const Context context = NewContext(surface_.get(), colour);
  cairo_set_line_width(context.get(), width);
  cairo_set_line_cap(context.get(), CAIRO_LINE_CAP_ROUND);
  cairo_move_to(context.get(), from.x + 0.5, from.y + 0.5);
  cairo_line_to(context.get(), to.x + 0.5, to.y + 0.5);
  cairo_stroke(context.get());
  return StrokeBounds(from, to, width).Intersection(Bounds());
}

Rect OverlayCanvas::RectangleOutline(RgbColour colour, int width, const Rect& bounds) {
  const int pen = std::max(width, 1);
  if (bounds.Width() <= 2 * pen || bounds.Height() <= 2 * pen) return FillRect(colour, bounds);
  // The pen lies inside the bounds: four bands.
  FillRect(colour, {bounds.left, bounds.top, bounds.right, bounds.top + pen});
  FillRect(colour, {bounds.left, bounds.bottom - pen, bounds.right, bounds.bottom});
  FillRect(colour, {bounds.left, bounds.top + pen, bounds.left + pen, bounds.bottom - pen});
  FillRect(colour, {bounds.right - pen, bounds.top + pen, bounds.right, bounds.bottom - pen});
  return bounds.Intersection(Bounds());
}

Rect OverlayCanvas::EllipseOutline(RgbColour colour, int width, const Rect& bounds) {
  const int pen = std::max(width, 1);
  // The pen's middle runs half a pen inside the bounds, so its outer edge is the bounds.
  const double radius_x = (bounds.Width() - pen) / 2.0;
  const double radius_y = (bounds.Height() - pen) / 2.0;
  if (radius_x <= 0 || radius_y <= 0) return FillRect(colour, bounds);
  const Context context = NewContext(surface_.get(), colour);
  cairo_save(context.get());
  cairo_translate(context.get(), (bounds.left + bounds.right) / 2.0, (bounds.top + bounds.bottom) / 2.0);
  cairo_scale(context.get(), radius_x, radius_y);
  cairo_arc(context.get(), 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(context.get());  // the pen keeps its width, unscaled
  cairo_set_line_width(context.get(), pen);
  cairo_stroke(context.get());
  return bounds.Intersection(Bounds());
}

Rect OverlayCanvas::Text(Point at, std::string_view line, RgbColour colour) {
  if (line.empty()) return {};
  const Context context = NewContext(surface_.get(), colour);
  const GPtr<PangoLayout, g_object_unref> layout(pango_cairo_create_layout(context.get()));
  pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), ScreenFontOptions());
  pango_layout_context_changed(layout.get());
  pango_layout_set_font_description(layout.get(), ScreenFont());
  pango_layout_set_text(layout.get(), line.data(), static_cast<int>(line.size()));
  cairo_move_to(context.get(), at.x, at.y);
  pango_cairo_show_layout(context.get(), layout.get());
  PangoRectangle ink{};
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
  const Rect inked = Rect::FromOriginSize({at.x + ink.x, at.y + ink.y}, {ink.width, ink.height});
  const Rect laid = Rect::FromOriginSize({at.x + logical.x, at.y + logical.y}, {logical.width, logical.height});
  return inked.Union(laid).Intersection(Bounds());
}

Image OverlayCanvas::ReadPixels(const Rect& area) const {
  Image image;
  image.width = std::max(area.Width(), 0);
  image.height = std::max(area.Height(), 0);
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0u);
  const Rect inside = area.Intersection(Bounds());
  if (inside.IsEmpty()) return image;
  cairo_surface_flush(surface_.get());
  for (int y = inside.top; y < inside.bottom; ++y) {
    const std::uint32_t* source = Row(y) + inside.left;
    std::uint32_t* target = image.Row(y - area.top) + (inside.left - area.left);
    // The surface has no alpha: its unused top byte says nothing.
    for (int x = 0; x < inside.Width(); ++x) target[x] = source[x] | 0xff000000u;
  }
  return image;
}

}  // namespace platform::gtk
