/*
 * Serves the platform's Clock from the system clocks. Local civil time and Unix seconds come from
 * the wall clock, and the millisecond tick count comes from the monotonic clock. Sleep resumes
 * after signal interruptions.
 */
#include <time.h>

#include <ctime>

#include "platform/gtk/backends.h"

namespace platform::gtk {

namespace {

class SystemClock final : public Clock {
 public:
  CivilTime LocalNow() const override {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
  std::int64_t UnixSeconds() const override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::uint32_t TickCount() const override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // Truncated to 32 bits, the count wraps about every 49.7 days.
    return static_cast<std::uint32_t>(ms);
  }
  void Sleep(int milliseconds) override {
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // When a signal interrupts nanosleep, it stores the time still left in wait, so each retry
    // sleeps only the remainder.
    while (nanosleep(&wait, &wait) != 0) {
    }
  }
};

}  // namespace

std::unique_ptr<Clock> MakeClock() { return std::make_unique<SystemClock>(); }

}  // namespace platform::gtk
