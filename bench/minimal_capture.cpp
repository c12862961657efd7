// minimal_capture [LETTER]: the least a GTK program does to start a screenshot, the limit that the
// client's screenshot start is compared with (bench/capture_start.py). Alt+LETTER (q by default)
// copies the screen through shared memory, darkens the copy once and shows it in one borderless
// override-redirect window over the screen; Escape hides it. Prints "ready" once the hot key is held.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <array>
#include <cstdio>
#include <memory>

namespace {

// The server matches a passive grab against every modifier bit: one grab per NumLock/CapsLock state.
constexpr std::array<unsigned, 4> kLockStates{0, Mod2Mask, LockMask, Mod2Mask | LockMask};
constexpr double kShade = 80.0 / 255.0;  // black at this alpha over the screen: c -> (c*175 + 127) / 255

struct SurfaceFree {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextFree {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// A ZPixmap of the whole screen in a shared memory segment the server writes into directly.
class ShmImage {
 public:
  ShmImage(Display* display, int screen) : display_(display) {
    image_ = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, nullptr,
                             &segment_, DisplayWidth(display, screen), DisplayHeight(display, screen));
    if (!image_) return;
    segment_.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    if (segment_.shmid < 0) return;
    void* address = shmat(segment_.shmid, nullptr, 0);
    // Marked for removal at once: the segment goes with the last detach, also if this program is killed.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) return;
    segment_.shmaddr = image_->data = static_cast<char*>(address);
    segment_.readOnly = False;
    if (!XShmAttach(display, &segment_)) return;
    XSync(display, False);
    attached_ = true;
  }
  ~ShmImage() {
    if (attached_) XShmDetach(display_, &segment_);
    if (segment_.shmaddr) shmdt(segment_.shmaddr);
    if (image_) {
      image_->data = nullptr;  // not XDestroyImage's to free
      XDestroyImage(image_);
    }
  }
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;

  // A 32-bit xRGB screen is what a cairo RGB24 surface reads without conversion.
  bool usable() const { return attached_ && image_->bits_per_pixel == 32 && image_->depth == 24; }
  bool Grab(Window root) { return XShmGetImage(display_, root, image_, 0, 0, AllPlanes); }
  XImage* image() const { return image_; }

 private:
  Display* display_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
};

class Capture {
 public:
  Capture(Display* display, int screen)
      : display_(display), root_(RootWindow(display, screen)), shot_(display, screen) {
    if (!shot_.usable()) return;
    XImage* image = shot_.image();
    surface_.reset(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image->data),
                                                       CAIRO_FORMAT_RGB24, image->width, image->height,
                                                       image->bytes_per_line));
    // Made and realized now, so that the hot key only fills and maps it.
    window_ = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_widget_set_app_paintable(window_, TRUE);
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    gtk_widget_set_size_request(window_, image->width, image->height);
    gtk_widget_add_events(window_, GDK_KEY_PRESS_MASK);
    g_signal_connect(window_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
    gtk_widget_realize(window_);
  }
  ~Capture() {
    if (window_) gtk_widget_destroy(window_);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  bool usable() const { return window_ != nullptr; }

  void Show() {
    if (gtk_widget_get_visible(window_) || !shot_.Grab(root_)) return;
    cairo_surface_mark_dirty(surface_.get());
    const std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface_.get()));
    cairo_set_source_rgba(cr.get(), 0, 0, 0, kShade);
    cairo_paint(cr.get());
    gtk_widget_show(window_);
    // An override-redirect window gets no focus from the window manager: Escape arrives through a grab.
    // The hot key's own grab is still active until the key is released, and the toolkit refuses a
    // grab while one is active.
    XUngrabKeyboard(display_, CurrentTime);
    gdk_seat_grab(gdk_display_get_default_seat(gdk_display_get_default()), gtk_widget_get_window(window_),
                  GDK_SEAT_CAPABILITY_KEYBOARD, FALSE, nullptr, nullptr, nullptr, nullptr);
  }

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, static_cast<Capture*>(self)->surface_.get(), 0, 0);
    cairo_paint(cr);
    return TRUE;
  }

  static gboolean OnKey(GtkWidget* window, GdkEventKey* event, gpointer) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
    gtk_widget_hide(window);
    return TRUE;
  }

  Display* display_;
  Window root_;
  ShmImage shot_;
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface_;
  GtkWidget* window_ = nullptr;
};

struct HotKey {
  Capture* capture;
  unsigned keycode;
};

GdkFilterReturn OnRootEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
  const auto* event = static_cast<XEvent*>(native);
  const auto* hot_key = static_cast<HotKey*>(data);
  if (event->type != KeyPress || event->xkey.keycode != hot_key->keycode || !(event->xkey.state & Mod1Mask)) {
    return GDK_FILTER_CONTINUE;
  }
  hot_key->capture->Show();
  return GDK_FILTER_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);
  if (argc > 2 || (argc == 2 && (argv[1][0] < 'a' || argv[1][0] > 'z' || argv[1][1]))) {
    std::fprintf(stderr, "usage: %s [LETTER]   (the hot key is Alt+LETTER, q by default)\n", argv[0]);
    return 2;
  }
  GdkDisplay* gdk_display = gdk_display_get_default();
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  const int screen = DefaultScreen(display);
  if (!XShmQueryExtension(display)) {
    std::fprintf(stderr, "the X server has no MIT-SHM\n");
    return 1;
  }
  Capture capture(display, screen);
  if (!capture.usable()) {
    std::fprintf(stderr, "no shared-memory image of a 24-bit screen\n");
    return 1;
  }

  const char letter[2] = {argc == 2 ? argv[1][0] : 'q', 0};
  HotKey hot_key{&capture, XKeysymToKeycode(display, XStringToKeysym(letter))};
  const Window root = RootWindow(display, screen);
  gdk_x11_display_error_trap_push(gdk_display);
  for (const unsigned locks : kLockStates) {
    XGrabKey(display, static_cast<int>(hot_key.keycode), Mod1Mask | locks, root, True, GrabModeAsync, GrabModeAsync);
  }
  // BadAccess: another program holds the chord.
  if (gdk_x11_display_error_trap_pop(gdk_display)) {
    std::fprintf(stderr, "Alt+%s is held by another program\n", letter);
    return 1;
  }
  gdk_window_add_filter(gdk_get_default_root_window(), OnRootEvent, &hot_key);
  std::printf("ready\n");
  std::fflush(stdout);  // a pipe to the benchmark is block-buffered
  gtk_main();
  return 0;
}
