/*
 * Records bar positions under a lock, so they can be set from another thread while the test reads
 * them. Timer ticks reach events only after SetEvents.
 */
#include "platform/fake/progress_dialog.h"

#include <algorithm>

namespace platform::fake {

FakeProgressDialog::FakeProgressDialog(FakeClock& clock, MessageBoxHook on_message_box)
    : on_message_box_(std::move(on_message_box)), timers_(clock, [this](int timer_id) {
        if (events_) events_->OnTimer(timer_id);
      }) {}

void FakeProgressDialog::SetPosition(int percent) {
  std::lock_guard lock(mutex_);
  // Clamped: 150 is stored as 100, and -5 as 0.
  positions_.push_back(std::clamp(percent, 0, 100));
}

std::vector<int> FakeProgressDialog::positions() const {
  std::lock_guard lock(mutex_);
  return positions_;
}

}  // namespace platform::fake
