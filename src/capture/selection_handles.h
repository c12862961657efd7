// The selection rectangle of the capture window and its eight handles: where they are drawn, which
// one the pointer is over, and how dragging one of them (or the whole selection) changes the
// rectangle. Plain functions of the rectangle, so the window only draws and forwards the pointer.
#pragma once

#include "platform/types.h"

namespace quenta {

// Numbered clockwise from the top-left corner; the numbers are the ones the window has always used.
enum class SelectionHandle {
  kNone = 0,
  kTopLeft = 1,
  kTopMiddle = 2,
  kTopRight = 3,
  kRightMiddle = 4,
  kBottomRight = 5,
  kBottomMiddle = 6,
  kBottomLeft = 7,
  kLeftMiddle = 8,
};

inline constexpr SelectionHandle kAllHandles[] = {
    SelectionHandle::kTopLeft,     SelectionHandle::kTopMiddle,    SelectionHandle::kTopRight,
    SelectionHandle::kRightMiddle, SelectionHandle::kBottomRight,  SelectionHandle::kBottomMiddle,
    SelectionHandle::kBottomLeft,  SelectionHandle::kLeftMiddle,
};

// What the capture keeps while there is no selection.
inline constexpr platform::Rect kNoSelection{-1, -1, -1, -1};

// The rectangle with left <= right and top <= bottom (a drag up or left spans it backwards).
platform::Rect Normalized(platform::Rect r);

// The filled block drawn for a handle of a normalised selection (kNone gives an empty rectangle).
platform::Rect HandleBlock(SelectionHandle handle, platform::Rect selection);

// The handle whose grab area holds p, the first in handle order; kNone when none does.
SelectionHandle HitTestHandle(platform::Rect selection, platform::Point p);

// The selection while `handle` is dragged to p: the dragged corner or edge follows p, the opposite
// one stays where it was when the drag began (`saved`), an edge handle keeps the other axis of
// `current`. Normalised, so dragging past the opposite side turns the selection over.
platform::Rect ResizedSelection(SelectionHandle handle, platform::Rect saved, platform::Rect current,
                                platform::Point p);

// The selection dragged from `origin` to p; not kept on the screen, it keeps its size off it.
platform::Rect MovedSelection(platform::Rect saved, platform::Point origin, platform::Point p);

}  // namespace quenta
