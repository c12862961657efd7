// Where the screenshot menu popup stands beside the selection.
#pragma once

#include "platform/types.h"

namespace quenta {

inline constexpr platform::Size kCaptureToolbarSize{348, 34};

// Below the selection, its right edge on the selection's right edge; inside the selection near its
// top when there is no room below. The left edge is not kept on the screen, so that the pen bar,
// which lines up with it, stays lined up.
platform::Rect CaptureToolbarRect(platform::Rect selection, int screen_height);

}  // namespace quenta
