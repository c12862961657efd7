#include "platform/fake/screen.h"

namespace platform::fake {

// Every screen pixel's colour is made of its coordinates, so tests can tell where a copy came from.
Image FakeScreen::Grab(const Rect& area) const {
  Image image;
  image.width = area.Width() > 0 ? area.Width() : 0;
  image.height = area.Height() > 0 ? area.Height() : 0;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int sx = area.left + x;
      const int sy = area.top + y;
      const bool on_screen = sx >= 0 && sy >= 0 && sx < kSize.width && sy < kSize.height;
      image.Row(y)[x] = on_screen ? 0xff000000u | (static_cast<std::uint32_t>(sx & 0xfff) << 12) |
                                        static_cast<std::uint32_t>(sy & 0xfff)
                                  : 0u;
    }
  }
  return image;
}

}  // namespace platform::fake
