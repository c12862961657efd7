// A small fixed dialog: a caption, one line of text, a progress bar and a cancel button, as a
// program without web windows (the updater) shows it.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

struct ProgressDialogSetup {
  std::string title;
  Size client_size;  // the area inside the frame, in pixels
  ResourceId icon = kNoIcon;
  std::string text;
  Rect text_rect;    // positions inside the client area, in pixels
  Rect bar_rect;
  std::string cancel_text;
  Rect cancel_rect;
};

// What the dialog reports to its owner, on the UI thread.
class ProgressDialogEvents {
 public:
  virtual ~ProgressDialogEvents() = default;
  virtual void OnTimer(int timer_id) = 0;
  // The cancel button, Escape, Enter or the close box.
  virtual void OnCancel() = 0;
};

class ProgressDialog {
 public:
  virtual ~ProgressDialog() = default;

  virtual void SetEvents(ProgressDialogEvents* events) = 0;
  // The bar runs from 0 to 100; values outside are held at the nearer end.
  virtual void SetPosition(int percent) = 0;
  // Timers by id: setting an id again restarts it with the new period.
  virtual void SetTimer(int timer_id, int period_ms) = 0;
  virtual void KillTimer(int timer_id) = 0;
  // A modal message box with an OK button over the dialog; returns when the user dismissed it.
  virtual void ShowMessageBox(std::string_view text, std::string_view caption) = 0;
  // Shows the dialog and runs the UI loop until EndModal().
  virtual void RunModal() = 0;
  virtual void EndModal() = 0;
};

}  // namespace platform
