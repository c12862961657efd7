// The frozen screen's pictures: the darkened copy shown around the selection, and the cut-outs of
// the undarkened one shown inside it.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace quenta {

// Black laid over the frozen screen with this constant alpha (of 255): it shows at about 69 % of
// its brightness.
inline constexpr int kDarkeningAlpha = 80;

// One colour channel under the black: c * (255 - 80) / 255, rounded to the nearest.
std::uint8_t DarkenedChannel(std::uint8_t channel);

// The picture with every pixel darkened; alpha stays as it is.
platform::Image Darkened(const platform::Image& picture);

// The part 'area' of the picture; where 'area' leaves the picture the pixels are 0 (black, empty).
platform::Image CutOut(const platform::Image& picture, const platform::Rect& area);

}  // namespace quenta
