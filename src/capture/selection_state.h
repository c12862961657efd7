// The capture window's selection as a state machine: the window hands it each event and carries
// out the steps it returns, in order, so every rule of the selection is tested without a window.
#pragma once

#include <string_view>
#include <vector>

#include "capture/capture_options.h"
#include "capture/selection_cursor.h"
#include "capture/selection_handles.h"
#include "platform/types.h"

namespace quenta {

enum class SelState { kNone = 0, kDragging = 1, kSelected = 2 };

enum class CaptureKey { kEscape, kEnter, kOther };

// What the window must do.
enum class CaptureStep {
  kLeaveTopmost,     // out of the topmost group, neither moved nor sized
  kHideMainWindow,   // and wait until the screen no longer shows it
  kGrabScreen,       // copy the screen into the frozen bitmaps
  kShowWindow,
  kFreeze,           // first erase: darken the copy, show it, keep it as the dimmed screen
  kDrawSelection,    // LayOutSelection(rect()) and the selection image
  kHideToolbar,      // the screenshot menu popup
  kShowToolbar,      // at CaptureToolbarRect(rect(), screen height): placed hidden, then shown
  kDrawingPress,     // the event belongs to the drawing tools
  kDrawingMove,
  kDrawingRelease,
  kClearSelection,   // drop text, shape, undo, both popups; reload the menu page; show the dimmed screen
  kQuitCapture,      // free the frozen screen and the drawing, reload the menu page, destroy the window
  kRepaintDesktop,   // so the screen shows the live desktop again
  kFinishCapture,    // hand the selection to the output, which ends by calling Quit()
};
using CaptureSteps = std::vector<CaptureStep>;

class CaptureSelection {
 public:
  // A setting sent by the page through CB_CutSet.
  void ApplySetting(std::string_view name, int value) { options_.Set(name, value); }

  // Refused (no steps) while not logged in, while a capture runs or while a selection exists.
  CaptureSteps Start(bool from_hot_key, bool logged_in);
  CaptureSteps EraseBackground();
  // A press while text is being entered belongs to the text box and never reaches this.
  CaptureSteps LeftDown(platform::Point p);
  CaptureSteps MouseMove(platform::Point p);
  CaptureSteps LeftUp();
  // The double click and the page's "ok": only a finished selection is handed on, once.
  CaptureSteps Finish();
  CaptureSteps RightUp();
  CaptureSteps KeyDown(CaptureKey key);
  // The page's "quit", and the last step of the output.
  CaptureSteps Quit();
  // A drawing tool was chosen: the selection stays as it is until it is cleared.
  void EnterDrawingMode(bool text_tool);

  CursorChoice Cursor() const;

  bool hide_main() const { return options_.hide_main; }
  bool show_toolbar() const { return options_.show_toolbar; }
  bool active() const { return active_; }
  bool from_hot_key() const { return from_hot_key_; }
  bool drawing_mode() const { return drawing_mode_; }
  bool inside_selection() const { return inside_selection_; }
  bool moving() const { return moving_; }
  bool resizing() const { return resizing_; }
  SelState sel_state() const { return sel_state_; }
  SelectionHandle handle() const { return handle_; }
  platform::Rect rect() const { return rect_; }

 private:
  void Reset();

  CaptureOptions options_;
  bool grab_pending_ = true;
  bool active_ = false;
  bool cursor_control_ = false;
  bool from_hot_key_ = false;
  SelState sel_state_ = SelState::kNone;
  bool moved_while_dragging_ = false;
  bool inside_selection_ = false;
  bool moving_ = false;
  bool resizing_ = false;
  bool drawing_mode_ = false;
  bool text_tool_ = false;
  SelectionHandle handle_ = SelectionHandle::kNone;
  platform::Rect rect_ = kNoSelection;
  platform::Rect saved_ = kNoSelection;
  platform::Point drag_origin_;
};

}  // namespace quenta
