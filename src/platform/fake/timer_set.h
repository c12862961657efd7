// Timers by id on the fake clock, for a fake window or dialog that reports their ticks.
#pragma once

#include <functional>
#include <map>

#include "platform/fake/clock.h"

namespace platform::fake {

class FakeTimerSet {
 public:
  FakeTimerSet(FakeClock& clock, std::function<void(int timer_id)> on_tick)
      : clock_(clock), on_tick_(std::move(on_tick)) {}
  ~FakeTimerSet() {
    for (const auto& [id, timer] : timers_) clock_.StopTimer(timer);
  }
  FakeTimerSet(const FakeTimerSet&) = delete;
  FakeTimerSet& operator=(const FakeTimerSet&) = delete;

  // Setting an id again restarts it with the new period.
  void Set(int timer_id, int period_ms) {
    Kill(timer_id);
    timers_[timer_id] = clock_.StartTimer(period_ms, [this, timer_id] { on_tick_(timer_id); });
  }
  void Kill(int timer_id) {
    const auto it = timers_.find(timer_id);
    if (it == timers_.end()) return;
    clock_.StopTimer(it->second);
    timers_.erase(it);
  }
  bool Has(int timer_id) const { return timers_.count(timer_id) != 0; }

 private:
  FakeClock& clock_;
  std::function<void(int)> on_tick_;
  std::map<int, FakeClock::TimerId> timers_;
};

}  // namespace platform::fake
