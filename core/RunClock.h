#pragma once

#include <chrono>
#include <cstdint>

#include "core/TickCount.h"

namespace corvalen {

// The clocks a run is timed by: the tick count for laps and the wall clock for the Time column
// and file names, read side by side so that a press stamped a moment ago gets its own time of
// day. Tests pass a clock they set by hand.
class RunClock {
 public:
  virtual ~RunClock() = default;
  // Milliseconds from a monotonic clock, wrapping at 2^32.
  virtual uint32_t Tick() = 0;
  // The wall clock, in milliseconds since the epoch.
  virtual int64_t WallMs() = 0;
};

class SystemClock : public RunClock {
 public:
  uint32_t Tick() override { return TickNow(); }
  int64_t WallMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace corvalen
