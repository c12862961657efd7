#include "capture/selection_state.h"


namespace quenta {

CaptureSteps CaptureSelection::Start(bool from_hot_key, bool logged_in) {
  if (sel_state_ != SelState::kNone || !logged_in || active_) return {};
  grab_pending_ = true;
  active_ = true;
  cursor_control_ = true;
  from_hot_key_ = from_hot_key;
  CaptureSteps steps{CaptureStep::kLeaveTopmost};
  if (!from_hot_key && options_.hide_main) steps.push_back(CaptureStep::kHideMainWindow);
  steps.push_back(CaptureStep::kGrabScreen);
  steps.push_back(CaptureStep::kShowWindow);
  return steps;
}

CaptureSteps CaptureSelection::EraseBackground() {
  if (!grab_pending_) return {CaptureStep::kDrawSelection};
  grab_pending_ = false;
  return {CaptureStep::kFreeze};
}

CaptureSteps CaptureSelection::LeftDown(platform::Point p) {
  if (!active_) return {};
  if (drawing_mode_ && inside_selection_) return {CaptureStep::kDrawingPress};
  if (sel_state_ == SelState::kNone) {
    rect_ = {p.x, p.y, p.x + 1, p.y + 1};
    sel_state_ = SelState::kDragging;
  } else if (sel_state_ == SelState::kSelected && inside_selection_) {
    moving_ = true;
    drag_origin_ = p;
    saved_ = rect_;
  } else if (handle_ != SelectionHandle::kNone) {
    resizing_ = true;
    saved_ = rect_;
  }
  return {};
}

CaptureSteps CaptureSelection::MouseMove(platform::Point p) {
  if (!active_) return {};
  if (sel_state_ == SelState::kDragging) {
    rect_.right = p.x;
    rect_.bottom = p.y;
    moved_while_dragging_ = true;
    return {CaptureStep::kDrawSelection};
  }
  if (sel_state_ != SelState::kSelected) return {};
  CaptureSteps steps;
  rect_ = Normalized(rect_);
  const bool was_inside = inside_selection_;
  inside_selection_ = rect_.Contains(p);
  if (was_inside && !inside_selection_ && options_.show_toolbar) {
    steps.push_back(CaptureStep::kHideToolbar);
    steps.push_back(CaptureStep::kShowToolbar);
  }
  if (drawing_mode_) {
    // A handle found before the tool was chosen must not resize now, nor keep its sizing cursor.
    handle_ = SelectionHandle::kNone;
    steps.push_back(CaptureStep::kDrawingMove);
  } else if (moving_) {
    steps.push_back(CaptureStep::kHideToolbar);
    rect_ = MovedSelection(saved_, drag_origin_, p);
    steps.push_back(CaptureStep::kDrawSelection);
  } else if (!resizing_) {
    handle_ = HitTestHandle(rect_, p);
  } else if (handle_ != SelectionHandle::kNone) {
    steps.push_back(CaptureStep::kHideToolbar);
    rect_ = ResizedSelection(handle_, saved_, rect_, p);
    steps.push_back(CaptureStep::kDrawSelection);
  }
  return steps;
}

CaptureSteps CaptureSelection::LeftUp() {
  if (!active_) return {};
  CaptureSteps steps;
  if (sel_state_ == SelState::kDragging) {
    rect_ = Normalized(rect_);
    // A press without movement selects nothing; the next press starts afresh.
    sel_state_ = moved_while_dragging_ ? SelState::kSelected : SelState::kNone;
    if (options_.show_toolbar) steps.push_back(CaptureStep::kShowToolbar);
    steps.push_back(CaptureStep::kDrawSelection);
  }
  // After a resize the toolbar comes back only when the pointer next leaves the selection.
  if (moving_ && options_.show_toolbar && !drawing_mode_) steps.push_back(CaptureStep::kShowToolbar);
  if (drawing_mode_) steps.push_back(CaptureStep::kDrawingRelease);
  moved_while_dragging_ = false;
  moving_ = false;
  resizing_ = false;
  return steps;
}

CaptureSteps CaptureSelection::Finish() {
  if (sel_state_ != SelState::kSelected || !active_) return {};
  active_ = false;
  return {CaptureStep::kHideToolbar, CaptureStep::kFinishCapture};
}

CaptureSteps CaptureSelection::RightUp() {
  if (sel_state_ != SelState::kSelected) {
    Reset();
    return {CaptureStep::kQuitCapture, CaptureStep::kRepaintDesktop};
  }
  // The capture goes on with the frozen screen, and its result still goes where the start said.
  const bool from_hot_key = from_hot_key_;
  Reset();
  active_ = true;
  cursor_control_ = true;
  from_hot_key_ = from_hot_key;
  return {CaptureStep::kClearSelection};
}

CaptureSteps CaptureSelection::KeyDown(CaptureKey key) {
  // Enter and every other key go to the text box; they never close the window.
  if (key != CaptureKey::kEscape) return {};
  Reset();
  return {CaptureStep::kQuitCapture, CaptureStep::kRepaintDesktop};
}

CaptureSteps CaptureSelection::Quit() {
  Reset();
  return {CaptureStep::kQuitCapture};
}

void CaptureSelection::EnterDrawingMode(bool text_tool) {
  drawing_mode_ = true;
  text_tool_ = text_tool;
  handle_ = SelectionHandle::kNone;
}

CursorChoice CaptureSelection::Cursor() const {
  return ChooseCaptureCursor({active_, cursor_control_, sel_state_ == SelState::kSelected,
                              inside_selection_, drawing_mode_, text_tool_, handle_});
}

void CaptureSelection::Reset() {
  sel_state_ = SelState::kNone;
  active_ = false;
  from_hot_key_ = false;
  cursor_control_ = false;
  moved_while_dragging_ = false;
  moving_ = false;
  inside_selection_ = false;
  rect_ = kNoSelection;
  handle_ = SelectionHandle::kNone;
  resizing_ = false;
  drawing_mode_ = false;
  text_tool_ = false;
}

}  // namespace quenta
