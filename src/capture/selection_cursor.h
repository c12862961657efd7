// The cursor the capture window shows: a sizing cursor over a handle, the move or drawing cursor
// inside a selection, else the program's own arrow.
#pragma once

#include "capture/selection_handles.h"

namespace quenta {

enum class CaptureCursor {
  kDefault,     // the window's default handling chooses
  kSizeNwSe,    // handles 1 and 5
  kSizeNS,      // handles 2 and 6
  kSizeNeSw,    // handles 3 and 7
  kSizeWE,      // handles 4 and 8
  kTextBeam,    // drawing with the text tool
  kCrossHair,   // drawing with any other tool
  kMove,        // over a selection that can be moved
  kOwnArrow,    // the program's cursor resource 176
};

struct CursorState {
  bool active = false;
  bool cursor_control = false;
  bool selected = false;
  bool inside_selection = false;
  bool drawing_mode = false;
  bool text_tool = false;
  SelectionHandle handle = SelectionHandle::kNone;
};

struct CursorChoice {
  bool default_first = false;  // let the default handling run before (outside a capture)
  CaptureCursor cursor = CaptureCursor::kDefault;
};

CursorChoice ChooseCaptureCursor(const CursorState& state);

}  // namespace quenta
