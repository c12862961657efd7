// Parts of the frozen screen: darkened around the selection, as they are inside it.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace quenta {

// Black laid over the frozen screen with this constant alpha (of 255): it shows at about 69 % of
// its brightness.
inline constexpr int kDarkeningAlpha = 80;

// One colour channel under the black: c * (255 - 80) / 255, rounded to the nearest.
std::uint8_t DarkenedChannel(std::uint8_t channel);

// The part 'area' of the picture; where 'area' leaves the picture the pixels are 0 (black, empty).
platform::Image CutOut(const platform::Image& picture, const platform::Rect& area);

// The same part with every pixel darkened, alpha as it is, into 'part', whose storage is reused: the
// screen is darkened a strip at a time, and a fresh strip each time would cost fresh memory each time.
void DarkenInto(const platform::Image& picture, const platform::Rect& area, platform::Image& part);

}  // namespace quenta
