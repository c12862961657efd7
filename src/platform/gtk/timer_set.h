// Timers by id on the GLib main loop, for a window or dialog that reports their ticks.
#pragma once

#include <functional>
#include <map>

namespace platform::gtk {

class TimerSet {
 public:
  explicit TimerSet(std::function<void(int timer_id)> on_tick) : on_tick_(std::move(on_tick)) {}
  ~TimerSet();
  TimerSet(const TimerSet&) = delete;
  TimerSet& operator=(const TimerSet&) = delete;

  // Setting an id again restarts it with the new period.
  void Set(int timer_id, int period_ms);
  void Kill(int timer_id);

 private:
  struct Context {
    TimerSet* timers;
    int timer_id;
  };
  static int OnTick(void* context);

  std::function<void(int)> on_tick_;
  std::map<int, unsigned> sources_;  // timer id -> GLib source id
};

}  // namespace platform::gtk
