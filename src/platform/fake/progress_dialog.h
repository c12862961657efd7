// An in-memory progress dialog: its bar's positions and its message boxes are what tests assert;
// timers run on the fake clock.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fake/clock.h"
#include "platform/fake/timer_set.h"
#include "platform/progress_dialog.h"

namespace platform::fake {

class FakeProgressDialog final : public ProgressDialog {
 public:
  using MessageBoxHook = std::function<void(std::string_view text, std::string_view caption)>;

  // Message boxes over the dialog are handed to on_message_box (the UI's record).
  FakeProgressDialog(FakeClock& clock, MessageBoxHook on_message_box);

  void SetEvents(ProgressDialogEvents* events) override { events_ = events; }
  void SetPosition(int percent) override;
  void SetTimer(int timer_id, int period_ms) override { timers_.Set(timer_id, period_ms); }
  void KillTimer(int timer_id) override { timers_.Kill(timer_id); }
  void ShowMessageBox(std::string_view text, std::string_view caption) override { on_message_box_(text, caption); }
  void RunModal() override { visible_ = true; }
  void EndModal() override { visible_ = false; }

  // Test side.
  bool visible() const { return visible_; }
  bool HasTimer(int timer_id) const { return timers_.Has(timer_id); }
  // Every position the bar was set to, in order.
  std::vector<int> positions() const;
  ProgressDialogEvents* events() const { return events_; }

 private:
  MessageBoxHook on_message_box_;
  ProgressDialogEvents* events_ = nullptr;
  bool visible_ = false;
  mutable std::mutex mutex_;
  std::vector<int> positions_;
  FakeTimerSet timers_;
};

}  // namespace platform::fake
