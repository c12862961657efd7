/*
 * Creates the fakes and tracks them through their destroy hooks. Windows leave windows_ when
 * destroyed, and the overlay pointer clears only when the current overlay goes. Posted tasks and
 * message boxes are guarded by mutex_, so other threads may post and report. RunPending then runs
 * the tasks on the test's thread.
 */
#include "platform/fake/ui.h"

#include <algorithm>

#include "platform/fake/screen.h"

namespace platform::fake {

std::unique_ptr<Window> FakeUi::CreateWindow(const WindowSetup& setup) {
  auto window = std::make_unique<FakeWindow>(clock_, setup, [this](FakeWindow* gone) {
    // Drops every entry for the destroyed window.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), gone), windows_.end());
  });
  // The hold setting is read at creation; changing it later leaves existing windows as they were.
  window->browser().HoldLoads(hold_page_loads_);
  windows_.push_back(window.get());
  return window;
}

std::unique_ptr<Overlay> FakeUi::CreateOverlay() {
  auto overlay = std::make_unique<FakeOverlay>(FakeScreen::kSize, [this](FakeOverlay* gone) {
    if (overlay_ == gone) overlay_ = nullptr;
  });
  // A newer overlay replaces the pointer, so destroying an older one leaves it alone.
  overlay_ = overlay.get();
  ++overlays_made_;
  return overlay;
}

// A dialog's message boxes are recorded with the UI's, owned by the dialog's title.
std::unique_ptr<ProgressDialog> FakeUi::CreateProgressDialog(const ProgressDialogSetup& setup) {
  auto dialog = std::make_unique<FakeProgressDialog>(
      clock_, [this, title = setup.title](std::string_view text, std::string_view caption) {
        std::lock_guard lock(mutex_);
        message_boxes_.push_back({title, std::string(text), std::string(caption)});
      });
  progress_dialog_ = dialog.get();
  return dialog;
}

void FakeUi::RunModal(Window& window) {
  ++modal_runs_;
  window.Show();
  // The cast requires a window made by CreateWindow.
  if (modal_script_) modal_script_(static_cast<FakeWindow&>(window));
}

void FakeUi::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(task));
}

int FakeUi::RunPending() {
  int ran = 0;
  while (true) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      // Tasks are taken one at a time and run outside the lock. A task may post more tasks, and
      // those run in the same call and are counted.
      if (posted_.empty()) break;
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    task();
    ++ran;
  }
  return ran;
}

void FakeUi::ShowMessageBox(const Window* owner, std::string_view text, std::string_view caption) {
  std::lock_guard lock(mutex_);
  // The owner's title is read when the box is shown.
  message_boxes_.push_back({owner ? owner->Title() : std::string(), std::string(text), std::string(caption)});
}

std::vector<RecordedMessageBox> FakeUi::message_boxes() const {
  std::lock_guard lock(mutex_);
  return message_boxes_;
}

// Unwinds to the test with the exit code instead of returning.
void FakeUi::ExitProcess(int code) { throw ProcessExit{code}; }

}  // namespace platform::fake
