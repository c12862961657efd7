// The fake UI thread: posted tasks wait until the test runs them; message boxes and modal runs
// are recorded; ending the process unwinds to the test.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fake/clock.h"
#include "platform/fake/overlay.h"
#include "platform/fake/progress_dialog.h"
#include "platform/fake/window.h"
#include "platform/ui.h"

namespace platform::fake {

struct RecordedMessageBox {
  std::string owner_title;  // empty without an owner
  std::string text;
  std::string caption;
};

// Thrown by ExitProcess so that a test sees the process end where the real one would stop.
struct ProcessExit {
  int code;
};

class FakeUi final : public Ui {
 public:
  explicit FakeUi(FakeClock& clock) : clock_(clock) {}

  std::unique_ptr<Window> CreateWindow(const WindowSetup& setup) override;
  std::unique_ptr<Overlay> CreateOverlay() override;
  std::unique_ptr<ProgressDialog> CreateProgressDialog(const ProgressDialogSetup& setup) override;
  // Runs the test's modal script, if any, while the window is "shown modally".
  void RunModal(Window& window) override;
  void Post(std::function<void()> task) override;
  void ShowMessageBox(const Window* owner, std::string_view text, std::string_view caption) override;
  [[noreturn]] void ExitProcess(int code) override;

  // Test side.
  void SetModalScript(std::function<void(FakeWindow&)> script) { modal_script_ = std::move(script); }
  // Pages of windows made from now on load only when the test finishes them (FakeBrowser::FinishLoad).
  void HoldPageLoads(bool hold) { hold_page_loads_ = hold; }
  // Runs posted tasks until none is left; returns how many ran.
  int RunPending();
  std::vector<RecordedMessageBox> message_boxes() const;
  const std::vector<FakeWindow*>& windows() const { return windows_; }
  int modal_runs() const { return modal_runs_; }
  // The progress dialog made last, or null; it lives as long as its owner keeps it.
  FakeProgressDialog* progress_dialog() const { return progress_dialog_; }
  // The screenshot window that exists now, or null; and how many were ever made.
  FakeOverlay* overlay() const { return overlay_; }
  int overlays_made() const { return overlays_made_; }

 private:
  FakeClock& clock_;
  std::function<void(FakeWindow&)> modal_script_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  std::vector<RecordedMessageBox> message_boxes_;
  std::vector<FakeWindow*> windows_;
  int modal_runs_ = 0;
  FakeOverlay* overlay_ = nullptr;
  FakeProgressDialog* progress_dialog_ = nullptr;
  int overlays_made_ = 0;
  bool hold_page_loads_ = false;
};

}  // namespace platform::fake
