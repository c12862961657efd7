// The primary monitor through GDK, the user's idle time through the X screen-saver extension.
// The project's headers come before Xlib's, whose macros (Success, None, Bool) would rewrite names in them.
#include "platform/gtk/backends.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/primary_monitor.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstddef>
#include <memory>

namespace platform::gtk {

namespace {

// A pixbuf is RGB or RGBA, not premultiplied; the image is premultiplied ARGB.
void CopyPixels(const GdkPixbuf& pixbuf, Point at, Image& image) {
  const int channels = gdk_pixbuf_get_n_channels(&pixbuf);
  const bool has_alpha = gdk_pixbuf_get_has_alpha(&pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(&pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(&pixbuf);
  for (int y = 0; y < gdk_pixbuf_get_height(&pixbuf); ++y) {
    const guint8* source = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint32_t* target = image.Row(at.y + y) + at.x;
    for (int x = 0; x < gdk_pixbuf_get_width(&pixbuf); ++x, source += channels) {
      const std::uint32_t alpha = has_alpha ? source[3] : 0xff;
      const auto premultiplied = [alpha](guint8 channel) { return (channel * alpha + 127) / 255; };
      target[x] = alpha << 24 | premultiplied(source[0]) << 16 | premultiplied(source[1]) << 8 |
                  premultiplied(source[2]);
    }
  }
}

struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};

class X11Screen final : public Screen {
 public:
  explicit X11Screen(GdkDisplay* display) : display_(display) {
    int event_base = 0;
    int error_base = 0;
    has_idle_time_ = display_ && GDK_IS_X11_DISPLAY(display_) &&
                     XScreenSaverQueryExtension(GDK_DISPLAY_XDISPLAY(display_), &event_base, &error_base);
  }

  Size PrimarySize() const override {
    const GdkRectangle geometry = MonitorArea(gdk_monitor_get_geometry);
    return {geometry.width, geometry.height};
  }

  Rect WorkArea() const override {
    const GdkRectangle area = MonitorArea(gdk_monitor_get_workarea);
    return Rect::FromOriginSize({area.x, area.y}, {area.width, area.height});
  }

  Point CursorPosition() const override {
    Point position;
    if (display_) {
      gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(display_)), nullptr, &position.x,
                              &position.y);
    }
    return position;
  }

  std::uint32_t IdleMilliseconds() const override {
    if (!has_idle_time_) return 0;
    const std::unique_ptr<XScreenSaverInfo, XFreeDeleter> info(XScreenSaverAllocInfo());
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display_);
    if (!info || !XScreenSaverQueryInfo(xdisplay, DefaultRootWindow(xdisplay), info.get())) return 0;
    return static_cast<std::uint32_t>(info->idle);
  }

  // Only the part on the screen is copied; the rest of the image stays 0.
  Image Grab(const Rect& area) const override {
    Image image;
    image.width = area.Width() > 0 ? area.Width() : 0;
    image.height = area.Height() > 0 ? area.Height() : 0;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0u);
    if (!display_ || image.pixels.empty()) return image;
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display_));
    const Rect on_screen = area.Intersection({0, 0, gdk_window_get_width(root), gdk_window_get_height(root)});
    if (on_screen.IsEmpty()) return image;
    const GPtr<GdkPixbuf, g_object_unref> pixbuf(
        gdk_pixbuf_get_from_window(root, on_screen.left, on_screen.top, on_screen.Width(), on_screen.Height()));
    if (pixbuf) CopyPixels(*pixbuf.get(), {on_screen.left - area.left, on_screen.top - area.top}, image);
    return image;
  }

 private:
  GdkRectangle MonitorArea(void (*area_of)(GdkMonitor*, GdkRectangle*)) const {
    GdkRectangle area{};
    if (!display_) return area;
    if (GdkMonitor* monitor = PrimaryMonitor(display_)) area_of(monitor, &area);
    return area;
  }

  GdkDisplay* display_;  // null without a display: an empty screen
  bool has_idle_time_ = false;
};

}  // namespace

std::unique_ptr<Screen> MakeScreen() { return std::make_unique<X11Screen>(gdk_display_get_default()); }

}  // namespace platform::gtk
