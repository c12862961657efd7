// A colour as the pages name it ("r,g,b") and the drawing tools use it.
#pragma once

#include <cstdint>

namespace quenta {

// Red in the lowest byte, then green, then blue.
using Colour = std::uint32_t;

constexpr Colour Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Colour{red} | Colour{green} << 8 | Colour{blue} << 16;
}

}  // namespace quenta
