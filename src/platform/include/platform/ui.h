// The UI thread: windows, the modal run of a window, posting work to the UI thread, message boxes.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/overlay.h"
#include "platform/window.h"

namespace platform {

class Ui {
 public:
  virtual ~Ui() = default;

  virtual std::unique_ptr<Window> CreateWindow(const WindowSetup& setup) = 0;
  // The screenshot window, hidden, covering the primary monitor.
  virtual std::unique_ptr<Overlay> CreateOverlay() = 0;

  // Shows the window and runs the event loop until the window calls EndModal().
  virtual void RunModal(Window& window) = 0;

  // Runs task on the UI thread, later. Safe to call from any thread.
  virtual void Post(std::function<void()> task) = 0;

  // A modal message box with an OK button; returns when the user dismissed it.
  virtual void ShowMessageBox(const Window* owner, std::string_view text, std::string_view caption) = 0;

  // Ends the process at once with this exit code, as the client does after a fatal notice.
  [[noreturn]] virtual void ExitProcess(int code) = 0;
};

}  // namespace platform
