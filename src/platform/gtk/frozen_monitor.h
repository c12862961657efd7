// The monitor's picture at the start of a capture, kept by the X server: once as it was and once
// under the shade, which becomes the screenshot window's background, so the server shows it the
// moment the window maps and the program need not wait for the pixels to reach it first.
#pragma once

#include <gdk/gdk.h>

#include <memory>

#include "platform/types.h"

namespace platform::gtk {

class FrozenMonitor {
 public:
  // 'area' in root coordinates; 'shade_alpha' of 255.
  FrozenMonitor(GdkDisplay* display, const Rect& area, int shade_alpha);
  ~FrozenMonitor();
  FrozenMonitor(const FrozenMonitor&) = delete;
  FrozenMonitor& operator=(const FrozenMonitor&) = delete;

  // The shaded picture becomes the background of 'window' (of the area's size).
  void ShadeUnder(GdkWindow* window) const;
  // The picture's pixels as they were, undarkened.
  Image Pixels() const;

 private:
  class ServerCopies;

  // Where the server cannot keep the copies (no RENDER extension, or pixels of a layout read only
  // through GDK), the pixels are read at once instead, and the window shows only what is painted.
  std::unique_ptr<ServerCopies> copies_;
  Image read_at_once_;
};

}  // namespace platform::gtk
