// Time: local calendar time, the 32-bit millisecond tick count, and sleeping.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;

  virtual CivilTime LocalNow() const = 0;
  virtual std::int64_t UnixSeconds() const = 0;
  // Milliseconds since an arbitrary start; wraps around like the system tick count.
  virtual std::uint32_t TickCount() const = 0;
  // Blocks the calling thread; nothing else runs on it meanwhile.
  virtual void Sleep(int milliseconds) = 0;
};

}  // namespace platform
