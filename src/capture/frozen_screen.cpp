#include "capture/frozen_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace quenta {
namespace {

constexpr std::uint32_t kKept = 255 - kDarkeningAlpha;

// Two channels 16 bits apart at once, each c * kept / 255 rounded: the products stay below 65536,
// where (v + 1 + (v >> 8)) >> 8 is v / 255 exactly. Loops of this vectorise.
std::uint32_t DarkenedLanes(std::uint32_t lanes) {
  const std::uint32_t v = lanes * kKept + 0x007f007fu;
  return ((v + 0x00010001u + (v >> 8 & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

void CutOutInto(const platform::Image& picture, const platform::Rect& area, platform::Image& part) {
  part.width = std::max(area.Width(), 0);
  part.height = std::max(area.Height(), 0);
  part.pixels.assign(static_cast<std::size_t>(part.width) * part.height, 0u);
  const int left = std::max(area.left, 0);
  const int right = std::min(area.right, picture.width);
  if (left >= right) return;
  for (int y = std::max(area.top, 0); y < std::min(area.bottom, picture.height); ++y) {
    std::memcpy(part.Row(y - area.top) + (left - area.left), picture.Row(y) + left,
                static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
  }
}

}  // namespace

std::uint8_t DarkenedChannel(std::uint8_t channel) {
  return static_cast<std::uint8_t>((channel * kKept + 127) / 255);
}

platform::Image CutOut(const platform::Image& picture, const platform::Rect& area) {
  platform::Image part;
  CutOutInto(picture, area, part);
  return part;
}

void DarkenInto(const platform::Image& picture, const platform::Rect& area, platform::Image& part) {
  CutOutInto(picture, area, part);
  for (std::uint32_t& p : part.pixels) {
    p = (p & 0xff000000u) | DarkenedLanes(p & 0x00ff00ffu) | DarkenedLanes(p >> 8 & 0xffu) << 8;
  }
}

}  // namespace quenta
