// Marking up the selection: the press, the pointer's moves and the release of a stroke, the text
// entry, and undo. The window hands its mouse and text events here and shows what the text box
// says; the shapes draw on the window's canvas. 'selection' is always the normalised selection,
// and 'work' the selection's picture with every finished shape, which this code replaces.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "capture/canvas.h"
#include "capture/drawing_tools.h"
#include "capture/undo_stack.h"
#include "platform/types.h"

namespace quenta {

// Where a stroke's pointer counts: a pointer outside the selection, or on its edge, is brought
// 6 pixels inside the nearer edge, so no shape is cut by the edge; one inside stays where it is.
platform::Point ClampIntoSelection(platform::Point pointer, const platform::Rect& selection);

class Annotation {
 public:
  explicit Annotation(Canvas& canvas) : canvas_(canvas) {}

  // A text being entered is drawn first. True when the tool-menu page must be told the tool.
  bool SelectTool(int type, int width, const platform::Rect& selection, platform::Image& work);
  void SetPen(Colour colour, int width) { tools_.SetPen(colour, width); }

  // The left button went down, before the selection's own handling: true when the press was
  // taken here (it ended a text, or started a stroke inside the selection).
  bool Press(platform::Point pointer, bool inside_selection, const platform::Rect& selection,
             platform::Image& work);
  // Shapes other than the pen are drawn afresh over the work image on every move (rubber-band);
  // the pen only adds the newest segment.
  void Move(platform::Point pointer, const platform::Rect& selection, const platform::Image& work);
  // The left button came up; a finished stroke becomes part of the work image. 'selected' says
  // the selection is made (not being dragged out).
  void Release(bool selected, const platform::Rect& selection, platform::Image& work);
  void TextChanged(std::string text, const platform::Rect& selection) {
    tools_.text_box().TextChanged(std::move(text), selection);
  }
  // Takes back the last stroke; nothing when no earlier state is kept.
  void Undo(const platform::Rect& selection, platform::Image& work);
  // The selection is cleared or the capture ends.
  void End();

  const DrawingTools& tools() const { return tools_; }
  const TextBox& text_box() const { return tools_.text_box(); }
  bool drawing_now() const { return drawing_now_; }
  std::size_t undo_depth() const { return undo_.size(); }

 private:
  void CommitText(const platform::Rect& selection, platform::Image& work);

  Canvas& canvas_;
  DrawingTools tools_;
  UndoStack undo_;
  platform::Point start_;
  bool drawing_now_ = false;
};

}  // namespace quenta
