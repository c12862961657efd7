#include "capture/selection_toolbar.h"

#include "capture/selection_handles.h"

namespace quenta {
namespace {

constexpr int kGap = 8;           // between the selection's edge and the toolbar
constexpr int kRoomBelow = 70;    // what the toolbar and the pen bar under it need below

}  // namespace

platform::Rect CaptureToolbarRect(platform::Rect selection, int screen_height) {
  const platform::Rect s = Normalized(selection);
  const int top = s.bottom + kRoomBelow > screen_height ? s.top + kGap : s.bottom + kGap;
  return platform::Rect::FromOriginSize({s.right - kCaptureToolbarSize.width, top}, kCaptureToolbarSize);
}

}  // namespace quenta
