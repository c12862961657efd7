#include "platform/fake/progress_dialog.h"

#include <algorithm>

namespace platform::fake {

FakeProgressDialog::FakeProgressDialog(FakeClock& clock, const ProgressDialogSetup& setup,
                                       MessageBoxHook on_message_box)
    : setup_(setup), on_message_box_(std::move(on_message_box)), timers_(clock, [this](int timer_id) {
        if (events_) events_->OnTimer(timer_id);
      }) {}

void FakeProgressDialog::SetPosition(int percent) {
  std::lock_guard lock(mutex_);
  positions_.push_back(std::clamp(percent, 0, 100));
}

std::vector<int> FakeProgressDialog::positions() const {
  std::lock_guard lock(mutex_);
  return positions_;
}

void FakeProgressDialog::RunModal() {
  visible_ = true;
  if (modal_script_) modal_script_();
}

}  // namespace platform::fake
