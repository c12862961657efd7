#include "capture/frozen_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace quenta {
namespace {

constexpr int kKept = 255 - kDarkeningAlpha;

const std::array<std::uint8_t, 256>& DarkeningTable() {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> values{};
    for (int c = 0; c < 256; ++c) values[c] = static_cast<std::uint8_t>((c * kKept + 127) / 255);
    return values;
  }();
  return table;
}

}  // namespace

std::uint8_t DarkenedChannel(std::uint8_t channel) { return DarkeningTable()[channel]; }

platform::Image Darkened(const platform::Image& picture) {
  const auto& table = DarkeningTable();
  platform::Image dark{picture.width, picture.height, {}};
  dark.pixels.resize(picture.pixels.size());
  std::transform(picture.pixels.begin(), picture.pixels.end(), dark.pixels.begin(), [&table](std::uint32_t p) {
    return (p & 0xff000000u) | std::uint32_t{table[p >> 16 & 0xff]} << 16 |
           std::uint32_t{table[p >> 8 & 0xff]} << 8 | table[p & 0xff];
  });
  return dark;
}

platform::Image CutOut(const platform::Image& picture, const platform::Rect& area) {
  platform::Image part{std::max(area.Width(), 0), std::max(area.Height(), 0), {}};
  part.pixels.assign(static_cast<std::size_t>(part.width) * part.height, 0u);
  const int left = std::max(area.left, 0);
  const int right = std::min(area.right, picture.width);
  if (left >= right) return part;
  for (int y = std::max(area.top, 0); y < std::min(area.bottom, picture.height); ++y) {
    std::memcpy(part.Row(y - area.top) + (left - area.left), picture.Row(y) + left,
                static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
  }
  return part;
}

}  // namespace quenta
