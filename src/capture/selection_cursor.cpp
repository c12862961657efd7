#include "capture/selection_cursor.h"

namespace quenta {
namespace {

CaptureCursor SizingCursor(SelectionHandle handle) {
  switch (handle) {
    case SelectionHandle::kTopLeft:
    case SelectionHandle::kBottomRight: return CaptureCursor::kSizeNwSe;
    case SelectionHandle::kTopMiddle:
    case SelectionHandle::kBottomMiddle: return CaptureCursor::kSizeNS;
    case SelectionHandle::kTopRight:
    case SelectionHandle::kBottomLeft: return CaptureCursor::kSizeNeSw;
    case SelectionHandle::kRightMiddle:
    case SelectionHandle::kLeftMiddle: return CaptureCursor::kSizeWE;
    case SelectionHandle::kNone: break;
  }
  return CaptureCursor::kDefault;
}

CaptureCursor ChosenCursor(const CursorState& state) {
  if (state.handle != SelectionHandle::kNone) return SizingCursor(state.handle);
  if (!state.cursor_control) return CaptureCursor::kDefault;
  if (state.inside_selection && state.selected) {
    if (!state.drawing_mode) return CaptureCursor::kMove;
    return state.text_tool ? CaptureCursor::kTextBeam : CaptureCursor::kCrossHair;
  }
  return CaptureCursor::kOwnArrow;
}

}  // namespace

CursorChoice ChooseCaptureCursor(const CursorState& state) {
  return {!state.active, ChosenCursor(state)};
}

}  // namespace quenta
