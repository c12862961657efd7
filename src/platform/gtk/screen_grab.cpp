// The project's headers come before Xlib's, whose macros (Success, None, Bool) would rewrite names in them.
#include "platform/gtk/screen_grab.h"
#include "platform/gtk/gobject_ptr.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstddef>
#include <memory>

namespace platform::gtk {

namespace {

constexpr int kNativeByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// The one layout copied as it is: a 32-bit word 0x??RRGGBB per pixel in this machine's byte order,
// which is how servers keep 24- and 32-bit TrueColor.
bool IsPlainRgb(int bits_per_pixel, unsigned long red, unsigned long green, unsigned long blue, int byte_order) {
  return bits_per_pixel == 32 && red == 0xff0000 && green == 0xff00 && blue == 0xff && byte_order == kNativeByteOrder;
}

bool IsPlainRgb(const XImage& image) {
  return image.format == ZPixmap &&
         IsPlainRgb(image.bits_per_pixel, image.red_mask, image.green_mask, image.blue_mask, image.byte_order);
}

bool ScreenIsPlainRgb(Display* display) {
  Visual* visual = DefaultVisual(display, DefaultScreen(display));
  const int depth = DefaultDepth(display, DefaultScreen(display));
  if (visual->c_class != TrueColor) return false;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int bits_per_pixel = 0;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) bits_per_pixel = formats[i].bits_per_pixel;
  }
  if (formats) XFree(formats);
  return IsPlainRgb(bits_per_pixel, visual->red_mask, visual->green_mask, visual->blue_mask,
                    ImageByteOrder(display));
}

struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using XImagePtr = std::unique_ptr<XImage, ImageDeleter>;

void CopyRows(const XImage& source, Point at, Image& image) {
  for (int y = 0; y < source.height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(source.data + static_cast<std::ptrdiff_t>(y) * source.bytes_per_line);
    std::uint32_t* target = image.Row(at.y + y) + at.x;
    for (int x = 0; x < source.width; ++x) target[x] = row[x] | 0xff000000u;
  }
}

// A System V shared memory segment, mapped into this process.
class SharedSegment {
 public:
  explicit SharedSegment(std::size_t bytes) : id_(shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600)) {
    if (id_ >= 0) address_ = shmat(id_, nullptr, 0);
    if (address_ == reinterpret_cast<void*>(-1)) address_ = nullptr;
  }
  ~SharedSegment() {
    if (address_) shmdt(address_);
    MarkForRemoval();
  }
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;

  explicit operator bool() const { return address_ != nullptr; }
  int id() const { return id_; }
  char* address() const { return static_cast<char*>(address_); }
  // The segment goes once the last process detaches, even one that dies: none is left behind.
  void MarkForRemoval() {
    if (id_ >= 0) shmctl(id_, IPC_RMID, nullptr);
    id_ = -1;
  }

 private:
  int id_;
  void* address_ = nullptr;
};

bool ReadWithRequest(GdkDisplay* gdk_display, Drawable drawable, const Rect& area, Point at, Image& image) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  gdk_x11_display_error_trap_push(gdk_display);
  const XImagePtr read(XGetImage(display, drawable, area.left, area.top,
                                 static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()), AllPlanes,
                                 ZPixmap));
  if (gdk_x11_display_error_trap_pop(gdk_display) || !read || !IsPlainRgb(*read)) return false;
  CopyRows(*read, at, image);
  return true;
}

// A pixbuf is RGB or RGBA, not premultiplied; the image is premultiplied ARGB.
bool ReadThroughPixbuf(GdkDisplay* display, const Rect& area, Point at, Image& image) {
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
  const GPtr<GdkPixbuf, g_object_unref> pixbuf(
      gdk_pixbuf_get_from_window(root, area.left, area.top, area.Width(), area.Height()));
  if (!pixbuf) return false;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  const bool has_alpha = gdk_pixbuf_get_has_alpha(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  for (int y = 0; y < gdk_pixbuf_get_height(pixbuf.get()); ++y) {
    const guint8* source = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint32_t* target = image.Row(at.y + y) + at.x;
    for (int x = 0; x < gdk_pixbuf_get_width(pixbuf.get()); ++x, source += channels) {
      const std::uint32_t alpha = has_alpha ? source[3] : 0xff;
      const auto premultiplied = [alpha](guint8 channel) { return (channel * alpha + 127) / 255; };
      target[x] = alpha << 24 | premultiplied(source[0]) << 16 | premultiplied(source[1]) << 8 |
                  premultiplied(source[2]);
    }
  }
  return true;
}

}  // namespace

// A segment of the screen's size, attached to the server for as long as this lives.
class PixelReader::SharedImage {
 public:
  // Null when the server cannot attach it.
  static std::unique_ptr<SharedImage> Make(GdkDisplay* gdk_display, std::size_t bytes) {
    auto image = std::unique_ptr<SharedImage>(new SharedImage(gdk_display, bytes));
    if (!image->segment_) return nullptr;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
    image->info_.shmid = image->segment_.id();
    image->info_.shmaddr = image->segment_.address();
    image->info_.readOnly = False;
    // A server on another machine, or in another IPC namespace, cannot attach the segment.
    gdk_x11_display_error_trap_push(gdk_display);
    XShmAttach(display, &image->info_);
    XSync(display, False);
    image->segment_.MarkForRemoval();
    if (gdk_x11_display_error_trap_pop(gdk_display)) return nullptr;
    image->attached_ = true;
    return image;
  }

  ~SharedImage() {
    if (attached_) XShmDetach(GDK_DISPLAY_XDISPLAY(display_), &info_);
  }

  std::size_t bytes() const { return bytes_; }

  bool Read(Drawable drawable, const Rect& area, Point at, Image& image) {
    Display* display = GDK_DISPLAY_XDISPLAY(display_);
    const int screen = DefaultScreen(display);
    // Only the image's description is made per read; its pixels are the segment's.
    const XImagePtr shared(XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                           ZPixmap, info_.shmaddr, &info_, area.Width(), area.Height()));
    if (!shared || !IsPlainRgb(*shared) ||
        static_cast<std::size_t>(shared->bytes_per_line) * shared->height > bytes_) {
      return false;
    }
    gdk_x11_display_error_trap_push(display_);
    const bool read = XShmGetImage(display, drawable, shared.get(), area.left, area.top, AllPlanes);
    if (gdk_x11_display_error_trap_pop(display_) || !read) return false;
    CopyRows(*shared, at, image);
    return true;
  }

 private:
  SharedImage(GdkDisplay* display, std::size_t bytes) : display_(display), bytes_(bytes), segment_(bytes) {}

  GdkDisplay* display_;
  std::size_t bytes_;
  SharedSegment segment_;  // unmapped after the server's attachment is given up
  XShmSegmentInfo info_{};
  bool attached_ = false;
};

ReadWay BestReadWay() {
  GdkDisplay* display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(display) || !ScreenIsPlainRgb(GDK_DISPLAY_XDISPLAY(display))) return ReadWay::kPixbuf;
  return XShmQueryExtension(GDK_DISPLAY_XDISPLAY(display)) ? ReadWay::kSharedMemory : ReadWay::kGetImage;
}

PixelReader::PixelReader(ReadWay way) : way_(way) {}

PixelReader::~PixelReader() = default;

bool PixelReader::Read(unsigned long drawable, const Rect& area, Point at, Image& image) {
  GdkDisplay* display = gdk_display_get_default();
  if (way_ == ReadWay::kSharedMemory) {
    // Room for the whole screen, so that every later read fits.
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    const std::size_t bytes = static_cast<std::size_t>(gdk_window_get_width(root)) * gdk_window_get_height(root) * 4;
    if (!shared_ || shared_->bytes() < bytes) shared_ = SharedImage::Make(display, bytes);
    if (shared_) return shared_->Read(drawable, area, at, image);
    way_ = ReadWay::kGetImage;
  }
  if (way_ == ReadWay::kGetImage) return ReadWithRequest(display, drawable, area, at, image);
  return drawable == RootDrawable() && ReadThroughPixbuf(display, area, at, image);
}

unsigned long RootDrawable() { return DefaultRootWindow(GDK_DISPLAY_XDISPLAY(gdk_display_get_default())); }

Image EmptyImage(const Rect& area) {
  Image image;
  image.width = area.Width() > 0 ? area.Width() : 0;
  image.height = area.Height() > 0 ? area.Height() : 0;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0u);
  return image;
}

Image GrabScreen(PixelReader& reader, const Rect& area) {
  Image image = EmptyImage(area);
  if (image.pixels.empty()) return image;
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(gdk_display_get_default()));
  const Rect on_screen = area.Intersection({0, 0, gdk_window_get_width(root), gdk_window_get_height(root)});
  if (on_screen.IsEmpty()) return image;
  const Point at{on_screen.left - area.left, on_screen.top - area.top};
  if (!reader.Read(RootDrawable(), on_screen, at, image)) {
    PixelReader(ReadWay::kPixbuf).Read(RootDrawable(), on_screen, at, image);
  }
  return image;
}

}  // namespace platform::gtk
