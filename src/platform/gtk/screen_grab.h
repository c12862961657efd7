// Reading the screen's pixels (the default display's) from the X server. Shared memory is the fast
// way: the server writes the pixels straight into this process's memory instead of sending them
// through the socket.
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

class RootReader {
 public:
  explicit RootReader(ReadWay way);
  ~RootReader();
  RootReader(const RootReader&) = delete;
  RootReader& operator=(const RootReader&) = delete;

  ReadWay way() const { return way_; }

  // Copies 'area' of the root window, which must lie on the screen, into 'image' with its top-left
  // at 'at', as opaque premultiplied ARGB. False, with the image unchanged, when this way cannot do
  // it (the server refused, or the pixels are not laid out as it needs). A server that cannot
  // share memory with this process (one on another machine) is read with GetImage from then on.
  bool Read(const Rect& area, Point at, Image& image);
  // Lets the kept segment go; the next shared read sets one up again.
  void Release();

 private:
  class SharedImage;

  ReadWay way_;
  // Made at the first shared read and kept: setting a segment up and faulting its pages in costs
  // several times what a read itself does.
  std::unique_ptr<SharedImage> shared_;
};

}  // namespace platform::gtk
