// The primary monitor through GDK, the user's idle time through the X screen-saver extension, the
// pixels straight from the X server.
// The project's headers come before Xlib's, whose macros (Success, None, Bool) would rewrite names in them.
#include "platform/gtk/backends.h"
#include "platform/gtk/primary_monitor.h"
#include "platform/gtk/screen_grab.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstddef>
#include <memory>

namespace platform::gtk {

namespace {

struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};

class X11Screen final : public Screen {
 public:
  explicit X11Screen(GdkDisplay* display)
      : display_(display), reader_(display ? BestReadWay() : ReadWay::kPixbuf) {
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

  Image Grab(const Rect& area) const override { return display_ ? GrabScreen(reader_, area) : EmptyImage(area); }

 private:
  GdkRectangle MonitorArea(void (*area_of)(GdkMonitor*, GdkRectangle*)) const {
    GdkRectangle area{};
    if (!display_) return area;
    if (GdkMonitor* monitor = PrimaryMonitor(display_)) area_of(monitor, &area);
    return area;
  }

  GdkDisplay* display_;  // null without a display: an empty screen
  bool has_idle_time_ = false;
  mutable PixelReader reader_;  // keeps what makes the next grab fast
};

}  // namespace

std::unique_ptr<Screen> MakeScreen() { return std::make_unique<X11Screen>(gdk_display_get_default()); }

}  // namespace platform::gtk
