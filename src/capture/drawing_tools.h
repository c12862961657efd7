// The chosen annotation tool and its shape: what the pages' tool and pen choices change.
#pragma once

#include <memory>

#include "capture/canvas.h"
#include "capture/capture_shape.h"
#include "capture/text_box.h"
#include "platform/types.h"

namespace quenta {

// The tools' numbers, as the pages send them.
enum Tool : int {
  kNoTool = 0,
  kRectangleTool = 1,
  kEllipseTool = 2,
  kPenTool = 3,
  kArrowTool = 4,
  kTextTool = 5,
};

class DrawingTools {
 public:
  // Chooses tool 'type'; 'width' is the rectangle's starting width, the other tools have fixed
  // ones until SetPen. Any number switches drawing on, but only 1 to 5 have a shape: the others
  // take strokes and draw nothing. False when 'type' is the tool already chosen: nothing changed
  // and the page is not told again.
  bool SelectTool(int type, int width, Canvas& canvas, const platform::Rect& selection);
  // The page's pen: the text tool's colour also becomes the text colour for every later text.
  // Without a shape there is nothing to take the pen; the next tool starts red anyway.
  void SetPen(Colour colour, int width);
  // The selection is gone: no tool, no shape, no text entry. The text colour stays.
  void Clear();

  int tool() const { return tool_; }
  bool drawing_mode() const { return drawing_mode_; }
  CCaptureShape* shape() const { return shape_.get(); }
  TextBox& text_box() { return text_box_; }
  const TextBox& text_box() const { return text_box_; }

 private:
  int tool_ = kNoTool;
  bool drawing_mode_ = false;
  std::unique_ptr<CCaptureShape> shape_;
  TextBox text_box_;
};

}  // namespace quenta
