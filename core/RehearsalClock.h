#pragma once

#include <cstdint>

#include "core/RunClock.h"

namespace corvalen {

// The system's clocks running `rate` times faster from the moment this is made: a two-hour race
// rehearsed in two minutes, with a timing device's laps fed at the same pace, to try the stint
// rules and their warnings before a race. Both clocks follow the one monotonic count, so the tick
// and the time of day stay together.
class RehearsalClock : public RunClock {
 public:
  explicit RehearsalClock(double rate)
      : rate_(rate), tickAtStart_(system_.Tick()), wallAtStart_(system_.WallMs()) {}

  uint32_t Tick() override { return tickAtStart_ + static_cast<uint32_t>(RehearsedMs()); }
  int64_t WallMs() override { return wallAtStart_ + RehearsedMs(); }

 private:
  int64_t RehearsedMs() {
    const uint32_t elapsed = system_.Tick() - tickAtStart_;
    return static_cast<int64_t>(static_cast<double>(elapsed) * rate_);
  }

  SystemClock system_;
  double rate_;
  uint32_t tickAtStart_;
  int64_t wallAtStart_;
};

}  // namespace corvalen
