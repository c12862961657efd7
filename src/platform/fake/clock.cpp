#include "platform/fake/clock.h"

#include <ctime>
#include <limits>

namespace platform::fake {

FakeClock::FakeClock(CivilTime start) {
  std::tm tm{};
  tm.tm_year = start.year - 1900;
  tm.tm_mon = start.month - 1;
  tm.tm_mday = start.day;
  tm.tm_hour = start.hour;
  tm.tm_min = start.minute;
  tm.tm_sec = start.second;
  // The fake's local time zone is UTC, so tests do not depend on the machine's zone.
  start_unix_ = timegm(&tm);
}

CivilTime FakeClock::LocalNow() const {
  const std::time_t now = static_cast<std::time_t>(UnixSeconds());
  std::tm tm{};
  gmtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::int64_t FakeClock::UnixSeconds() const { return start_unix_ + elapsed_ms_.load() / 1000; }

std::uint32_t FakeClock::TickCount() const { return static_cast<std::uint32_t>(elapsed_ms_.load()); }

void FakeClock::Sleep(int milliseconds) {
  {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(milliseconds);
  }
  // A sleeping thread handles no timer; the ticks it missed come after it wakes (Advance).
  elapsed_ms_ += milliseconds;
}

std::vector<int> FakeClock::Sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

void FakeClock::Advance(std::int64_t ms) {
  const std::int64_t end = elapsed_ms_.load() + ms;
  while (true) {
    std::function<void()> tick;
    {
      std::lock_guard lock(mutex_);
      TimerId next = 0;
      std::int64_t next_due = std::numeric_limits<std::int64_t>::max();
      for (const auto& [id, timer] : timers_) {
        if (timer.due_ms < next_due) {
          next_due = timer.due_ms;
          next = id;
        }
      }
      if (next == 0 || next_due > end) break;
      Timer& timer = timers_.at(next);
      if (next_due > elapsed_ms_.load()) elapsed_ms_ = next_due;
      // Overdue ticks collapse into one, as timer messages do.
      timer.due_ms = elapsed_ms_.load() + timer.period_ms;
      tick = timer.on_tick;
    }
    tick();
  }
  if (elapsed_ms_.load() < end) elapsed_ms_ = end;
}

FakeClock::TimerId FakeClock::StartTimer(int period_ms, std::function<void()> on_tick) {
  std::lock_guard lock(mutex_);
  const TimerId id = next_id_++;
  timers_[id] = Timer{period_ms, elapsed_ms_.load() + period_ms, std::move(on_tick)};
  return id;
}

void FakeClock::StopTimer(TimerId id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}

bool FakeClock::IsRunning(TimerId id) const {
  std::lock_guard lock(mutex_);
  return timers_.count(id) != 0;
}

}  // namespace platform::fake
