// The project's headers come before Xlib's, whose macros (Success, None, Bool) would rewrite names in them.
#include "platform/gtk/canvas_upload.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace platform::gtk {
namespace {

// Lets unique_ptr free the list that cairo_copy_clip_rectangle_list hands over.
struct ClipListFree {
  void operator()(cairo_rectangle_list_t* list) const { cairo_rectangle_list_destroy(list); }
};

// Only a 24-bit X drawable whose visual lays pixels out as 0xRRGGBB matches the canvas's bytes, so
// they can be sent without conversion.
bool IsPlainRgbDrawable(cairo_surface_t* target) {
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB || cairo_xlib_surface_get_depth(target) != 24) {
    return false;
  }
  const Visual* visual = cairo_xlib_surface_get_visual(target);
  return visual && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
}

// Only a translation keeps the copy 1:1.
bool Translates(cairo_t* context) {
  cairo_matrix_t matrix;
  cairo_get_matrix(context, &matrix);
  // The translation terms x0 and y0 are not checked here; they are applied per rectangle through
  // cairo_user_to_device.
  return matrix.xx == 1 && matrix.yy == 1 && matrix.xy == 0 && matrix.yx == 0;
}

}  // namespace

bool PutCanvas(cairo_t* context, cairo_surface_t* canvas) {
  cairo_surface_t* target = cairo_get_target(context);
  if (!IsPlainRgbDrawable(target) || !Translates(context)) return false;
  const std::unique_ptr<cairo_rectangle_list_t, ClipListFree> clip(cairo_copy_clip_rectangle_list(context));
  // A clip that cairo cannot express as rectangles comes back with an error status, and the caller
  // then paints with cairo.
  if (clip->status != CAIRO_STATUS_SUCCESS) return false;

  Display* display = cairo_xlib_surface_get_display(target);
  const Drawable drawable = cairo_xlib_surface_get_drawable(target);
  const int width = cairo_image_surface_get_width(canvas);
  const int height = cairo_image_surface_get_height(canvas);
  // Flushing both surfaces makes cairo finish any pending drawing before X reads the canvas memory
  // and writes the drawable directly.
  cairo_surface_flush(canvas);
  cairo_surface_flush(target);
  // Only the description is made; the pixels stay the canvas's.
  XImage image{};
  image.width = width;
  image.height = height;
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(cairo_image_surface_get_data(canvas));
  // Follows the host's byte order, because cairo stores each pixel as a native-endian 32-bit word.
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = 24;
  image.bytes_per_line = cairo_image_surface_get_stride(canvas);
  image.bits_per_pixel = 32;
  image.red_mask = 0xff0000;
  image.green_mask = 0xff00;
  image.blue_mask = 0xff;
  // XInitImage fills in the image's function table, which XPutImage needs for this hand-built
  // description.
  if (!XInitImage(&image)) return false;

  double offset_x = 0;
  double offset_y = 0;
  cairo_surface_get_device_offset(target, &offset_x, &offset_y);
  GC gc = XCreateGC(display, drawable, 0, nullptr);
  for (int i = 0; i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& part = clip->rectangles[i];
    // Each clip rectangle is widened to whole pixels and clamped to the canvas; for example, x
    // 10.5 with width 3 gives left 10 and right ceil(13.5) = 14.
    const int left = std::max(0, static_cast<int>(std::floor(part.x)));
    const int top = std::max(0, static_cast<int>(std::floor(part.y)));
    const int right = std::min(width, static_cast<int>(std::ceil(part.x + part.width)));
    const int bottom = std::min(height, static_cast<int>(std::ceil(part.y + part.height)));
    if (left >= right || top >= bottom) continue;
    double x = left;
    double y = top;
    // Clip rectangles are in user space, while XPutImage needs device space plus the surface's
    // device offset.
    cairo_user_to_device(context, &x, &y);
    XPutImage(display, drawable, gc, &image, left, top, static_cast<int>(std::lround(x + offset_x)),
              static_cast<int>(std::lround(y + offset_y)), static_cast<unsigned>(right - left),
              static_cast<unsigned>(bottom - top));
  }
  XFreeGC(display, gc);
  // Tells cairo the target changed outside its own drawing.
  cairo_surface_mark_dirty(target);
  return true;
}

}  // namespace platform::gtk
