#include "capture/annotation.h"

#include <utility>

namespace quenta {
namespace {

constexpr int kInset = 6;

int ClampAxis(int value, int low, int high) {
  if (value >= high) value = high - kInset;
  if (value <= low) value = low + kInset;
  // In a selection of 6 pixels or less the steps above still land outside; its middle at least
  // keeps the shape inside.
  if (value < low || value >= high) value = low + (high - low) / 2;
  return value;
}

}  // namespace

platform::Point ClampIntoSelection(platform::Point pointer, const platform::Rect& selection) {
  return {ClampAxis(pointer.x, selection.left, selection.right),
          ClampAxis(pointer.y, selection.top, selection.bottom)};
}

bool Annotation::SelectTool(int type, int width, const platform::Rect& selection,
                            platform::Image& work) {
  if (tools_.text_box().entering()) CommitText(selection, work);
  return tools_.SelectTool(type, width, canvas_, selection);
}

bool Annotation::Press(platform::Point pointer, bool inside_selection,
                       const platform::Rect& selection, platform::Image& work) {
  if (tools_.text_box().entering()) {
    CommitText(selection, work);  // this press only ends the text
    return true;
  }
  if (!tools_.drawing_mode() || !inside_selection) return false;
  drawing_now_ = true;
  start_ = pointer;
  undo_.Push(canvas_.ReadPixels(selection));
  if (tools_.tool() == kTextTool) tools_.text_box().Begin(pointer);
  return true;
}

void Annotation::Move(platform::Point pointer, const platform::Rect& selection,
                      const platform::Image& work) {
  if (!drawing_now_ || !tools_.shape()) return;
  const int tool = tools_.tool();
  if (tool == kTextTool) return;  // the text is drawn when its entry ends
  if (tool != kPenTool) canvas_.PaintImage(selection.Origin(), work);  // wipes the last frame
  tools_.shape()->Draw(start_, ClampIntoSelection(pointer, selection));
}

void Annotation::Release(bool selected, const platform::Rect& selection, platform::Image& work) {
  if (tools_.shape()) tools_.shape()->EndStroke();
  if (drawing_now_ && tools_.drawing_mode() && selected && tools_.tool() != kTextTool) {
    work = canvas_.ReadPixels(selection);
  }
  drawing_now_ = false;
}

void Annotation::Undo(const platform::Rect& selection, platform::Image& work) {
  std::optional<platform::Image> before = undo_.TakeNewest();
  if (!before) return;
  work = std::move(*before);
  canvas_.PaintImage(selection.Origin(), work);
}

void Annotation::End() {
  tools_.Clear();
  undo_.Clear();
  drawing_now_ = false;
}

// The text is drawn where the box stood and read back with the selection; an empty text draws
// nothing but still refreshes the work image.
void Annotation::CommitText(const platform::Rect& selection, platform::Image& work) {
  tools_.text_box().Reset();
  if (tools_.shape()) tools_.shape()->Draw(start_, {selection.right, selection.bottom});
  work = canvas_.ReadPixels(selection);
  drawing_now_ = false;
}

}  // namespace quenta
