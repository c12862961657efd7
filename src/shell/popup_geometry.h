// Where the corner popups stand: plain functions of the screen size, so they are tested without
// windows.
#pragma once

#include "platform/types.h"

namespace quenta {

// The message-box popup with `rows` rows, against the bottom-right corner. No lower limit on rows.
platform::Rect MessageBoxPopupRect(int rows, int screen_width, int work_area_bottom);

// The visitor popup with `rows` rows (at most three are ever asked for).
platform::Rect VisitorPopupRect(int rows, int screen_width, int work_area_bottom);

// The image viewer's menu, hanging over the middle of the viewer's bottom edge.
platform::Rect ImageViewMenuRect(platform::Point viewer_bottom_centre);

// A popup of `size` whose bottom-right corner is (right, bottom).
platform::Rect CornerRect(int right, int bottom, platform::Size size);

}  // namespace quenta
