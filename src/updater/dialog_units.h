// Sizes of the dialog template, drawn in dialog units, in pixels. A unit is a quarter of the
// dialog font's average character width and an eighth of its height; the 9-pt dialog font at
// 96 dpi is 6 by 12 pixels, so a unit is 1.5 pixels both ways, rounded half up as the desktop maps
// template values one by one.
#pragma once

#include "platform/types.h"

namespace quenta::updater {

constexpr int DialogUnitsToPixels(int units) { return (units * 3 + 1) / 2; }

inline platform::Rect DialogRect(int x, int y, int width, int height) {
  return platform::Rect::FromOriginSize({DialogUnitsToPixels(x), DialogUnitsToPixels(y)},
                                        {DialogUnitsToPixels(width), DialogUnitsToPixels(height)});
}

}  // namespace quenta::updater
