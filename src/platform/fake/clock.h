// A virtual clock: sleeping and timers cost no real time; tests move time forward explicitly.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace platform::fake {

class FakeClock final : public Clock {
 public:
  using TimerId = int;

  explicit FakeClock(CivilTime start = {2013, 5, 6, 14, 3, 22});

  CivilTime LocalNow() const override;
  std::int64_t UnixSeconds() const override;
  std::uint32_t TickCount() const override;
  void Sleep(int milliseconds) override;

  // Moves time forward by ms, firing every timer that falls due on the way, in time order.
  void Advance(std::int64_t ms);
  std::int64_t ElapsedMs() const { return elapsed_ms_.load(); }
  std::vector<int> Sleeps() const;

  TimerId StartTimer(int period_ms, std::function<void()> on_tick);
  void StopTimer(TimerId id);
  bool IsRunning(TimerId id) const;

 private:
  struct Timer {
    int period_ms;
    std::int64_t due_ms;
    std::function<void()> on_tick;
  };

  std::int64_t start_unix_;
  std::atomic<std::int64_t> elapsed_ms_{0};
  mutable std::mutex mutex_;
  std::vector<int> sleeps_;
  std::map<TimerId, Timer> timers_;
  TimerId next_id_ = 1;
};

}  // namespace platform::fake
