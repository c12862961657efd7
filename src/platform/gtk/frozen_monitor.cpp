// The project's headers come before Xlib's, whose macros (Success, None, Bool) would rewrite names in them.
#include "platform/gtk/frozen_monitor.h"
#include "platform/gtk/screen_grab.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>
#include <gdk/gdkx.h>

namespace platform::gtk {

class FrozenMonitor::ServerCopies {
 public:
  // Null when the server cannot make them.
  static std::unique_ptr<ServerCopies> Make(GdkDisplay* gdk_display, const Rect& area, int shade_alpha) {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
    const int screen = DefaultScreen(display);
    int event_base = 0;
    int error_base = 0;
    XRenderPictFormat* format = XRenderQueryExtension(display, &event_base, &error_base)
                                    ? XRenderFindVisualFormat(display, DefaultVisual(display, screen))
                                    : nullptr;
    const ReadWay way = BestReadWay();
    if (!format || way == ReadWay::kPixbuf) return nullptr;
    auto copies = std::unique_ptr<ServerCopies>(new ServerCopies(gdk_display, area.Width(), area.Height(), way));
    // A server short of memory refuses the copies: the capture then shows and reads black rather
    // than the program ending on the error. Nothing waits for the server here.
    gdk_x11_display_error_trap_push(gdk_display);

    const Window root = RootWindow(display, screen);
    const auto width = static_cast<unsigned>(area.Width());
    const auto height = static_cast<unsigned>(area.Height());
    const auto depth = static_cast<unsigned>(DefaultDepth(display, screen));
    copies->frozen_ = XCreatePixmap(display, root, width, height, depth);
    copies->shaded_ = XCreatePixmap(display, root, width, height, depth);
    // The windows on the root are what the user sees, so they are copied too.
    XGCValues values{};
    values.subwindow_mode = IncludeInferiors;
    GC gc = XCreateGC(display, copies->frozen_, GCSubwindowMode, &values);
    XCopyArea(display, root, copies->frozen_, gc, area.left, area.top, width, height, 0, 0);
    XCopyArea(display, copies->frozen_, copies->shaded_, gc, 0, 0, width, height, 0, 0);
    XFreeGC(display, gc);
    // Black over the picture, each channel c * (255 - alpha) / 255 rounded to the nearest.
    const Picture shaded = XRenderCreatePicture(display, copies->shaded_, format, 0, nullptr);
    const XRenderColor black{0, 0, 0, static_cast<unsigned short>(shade_alpha * 257)};
    XRenderFillRectangle(display, PictOpOver, shaded, &black, 0, 0, width, height);
    XRenderFreePicture(display, shaded);
    gdk_x11_display_error_trap_pop_ignored(gdk_display);
    return copies;
  }

  ~ServerCopies() {
    gdk_x11_display_error_trap_push(gdk_display_);
    // The window may be kept for another capture: it lets go of the picture, which the server frees.
    if (shaded_window_) XSetWindowBackgroundPixmap(display_, shaded_window_, None);
    XFreePixmap(display_, frozen_);
    XFreePixmap(display_, shaded_);
    gdk_x11_display_error_trap_pop_ignored(gdk_display_);
  }

  void ShadeUnder(GdkWindow* window) {
    shaded_window_ = GDK_WINDOW_XID(window);
    gdk_x11_display_error_trap_push(gdk_display_);
    XSetWindowBackgroundPixmap(display_, shaded_window_, shaded_);
    XClearWindow(display_, shaded_window_);
    gdk_x11_display_error_trap_pop_ignored(gdk_display_);
  }

  // Black where the server refuses the read.
  Image Pixels() {
    Image image = EmptyImage({0, 0, width_, height_});
    reader_.Read(frozen_, {0, 0, width_, height_}, {0, 0}, image);
    return image;
  }

 private:
  ServerCopies(GdkDisplay* display, int width, int height, ReadWay way)
      : gdk_display_(display), display_(GDK_DISPLAY_XDISPLAY(display)), width_(width), height_(height), reader_(way) {}

  GdkDisplay* gdk_display_;
  Display* display_;
  int width_;
  int height_;
  Pixmap frozen_ = 0;
  Pixmap shaded_ = 0;
  Window shaded_window_ = 0;  // whose background the shaded copy is
  PixelReader reader_;
};

FrozenMonitor::FrozenMonitor(GdkDisplay* display, const Rect& area, int shade_alpha)
    : copies_(ServerCopies::Make(display, area, shade_alpha)) {
  if (copies_) return;
  PixelReader reader(BestReadWay());
  read_at_once_ = GrabScreen(reader, area);
}

FrozenMonitor::~FrozenMonitor() = default;

void FrozenMonitor::ShadeUnder(GdkWindow* window) {
  if (copies_) copies_->ShadeUnder(window);
}

Image FrozenMonitor::Pixels() const { return copies_ ? copies_->Pixels() : read_at_once_; }

}  // namespace platform::gtk
