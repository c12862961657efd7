// What the screenshot pages' drawing calls ask for, and what the tool-menu page is told back.
#pragma once

#include <string>

#include "platform/types.h"

namespace quenta {

enum class DrawCall { kSelectTool, kSetPen, kShowPenBar, kHidePenBar, kNone };

// CB_CutPicDraw's tool number: up to 9 (negative numbers too) chooses a tool, 11 sets the pen,
// 12 and 13 show and hide the pen bar; 10 and anything above 13 do nothing.
DrawCall ClassifyDrawCall(int tool);

// "initDrawPath(%d)": the tool-menu page shows the choices that fit the tool.
std::string InitDrawPathScript(int tool);

// Where the pen bar (the tool-menu popup) goes: under the selection's right end, narrower for
// the text tool, which has colours only.
platform::Rect PenBarRect(const platform::Rect& selection, int tool);

}  // namespace quenta
