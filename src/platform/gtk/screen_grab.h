// Reading pixels of the default display's screen, or of a pixmap of its depth, from the X server.
// Shared memory is the fast way: the server writes the pixels straight into this process's memory
// instead of sending them through the socket.
#pragma once

#include <memory>

#include "platform/types.h"

namespace platform::gtk {

enum class ReadWay {
  kSharedMemory,  // the MIT-SHM extension
  kGetImage,      // a plain GetImage request
  kPixbuf,        // through GDK, for pixels of any layout
};

// The fastest way for the display's pixels: shared memory when the server has it and the pixels
// are 24- or 32-bit TrueColor 0xRRGGBB, GetImage for those pixels without it, else GDK.
ReadWay BestReadWay();

class PixelReader {
 public:
  explicit PixelReader(ReadWay way);
  ~PixelReader();
  PixelReader(const PixelReader&) = delete;
  PixelReader& operator=(const PixelReader&) = delete;

  ReadWay way() const { return way_; }

  // Copies 'area' of 'drawable' (an X window or pixmap of the screen's depth; the pixbuf way reads
  // the root window only), which must lie inside it, into 'image' with its top-left at 'at', as
  // opaque premultiplied ARGB. False, with the image unchanged, when this way cannot do it (the
  // server refused, or the pixels are not laid out as it needs). A server that cannot share memory
  // with this process (one on another machine) is read with GetImage from then on.
  bool Read(unsigned long drawable, const Rect& area, Point at, Image& image);

 private:
  class SharedImage;

  ReadWay way_;
  // Made at the first shared read and kept as long as the reader: setting a segment up and
  // faulting its pages in costs several times what a read itself does.
  std::unique_ptr<SharedImage> shared_;
};

// The root window's X id, for reading the screen.
unsigned long RootDrawable();

// An image of the area's size, all 0.
Image EmptyImage(const Rect& area);
// The screen's pixels inside 'area' through 'reader', or GDK where it cannot; only the part on the
// screen is copied, the rest of the image stays 0.
Image GrabScreen(PixelReader& reader, const Rect& area);

}  // namespace platform::gtk
