#include "capture/page_calls.h"

#include "capture/drawing_tools.h"
#include "capture/selection_toolbar.h"

namespace quenta {

DrawCall ClassifyDrawCall(int tool) {
  if (tool <= 9) return DrawCall::kSelectTool;
  switch (tool) {
    case 11: return DrawCall::kSetPen;
    case 12: return DrawCall::kShowPenBar;
    case 13: return DrawCall::kHidePenBar;
    default: return DrawCall::kNone;
  }
}

std::string InitDrawPathScript(int tool) { return "initDrawPath(" + std::to_string(tool) + ")"; }

platform::Rect PenBarRect(const platform::Rect& selection, int tool) {
  const int width = tool == kTextTool ? 172 : 276;
  return platform::Rect::FromOriginSize({selection.right - kCaptureToolbarSize.width, selection.bottom + 44}, {width, 38});
}

}  // namespace quenta
