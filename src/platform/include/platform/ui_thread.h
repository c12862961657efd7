// What every program has of the UI thread, also one without web windows: the progress dialog,
// posting work to the thread, and the end of the process.
#pragma once

#include <functional>
#include <memory>

#include "platform/progress_dialog.h"

namespace platform {

class UiThread {
 public:
  virtual ~UiThread() = default;

  virtual std::unique_ptr<ProgressDialog> CreateProgressDialog(const ProgressDialogSetup& setup) = 0;

  // Runs task on the UI thread, later. Safe to call from any thread.
  virtual void Post(std::function<void()> task) = 0;

  // Ends the process at once with this exit code, as the client does after a fatal notice.
  [[noreturn]] virtual void ExitProcess(int code) = 0;
};

}  // namespace platform
