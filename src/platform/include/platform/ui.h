// The UI thread of the client: windows, the modal run of a window, message boxes, and what every
// program has of the thread (UiThread).
#pragma once

#include <memory>
#include <string_view>

#include "platform/overlay.h"
#include "platform/ui_thread.h"
#include "platform/window.h"

namespace platform {

class Ui : public UiThread {
 public:
  virtual std::unique_ptr<Window> CreateWindow(const WindowSetup& setup) = 0;
  // The screenshot window, hidden, covering the primary monitor.
  virtual std::unique_ptr<Overlay> CreateOverlay() = 0;

  // Shows the window and runs the event loop until the window calls EndModal().
  virtual void RunModal(Window& window) = 0;

  // A modal message box with an OK button; returns when the user dismissed it.
  virtual void ShowMessageBox(const Window* owner, std::string_view text, std::string_view caption) = 0;
};

}  // namespace platform
