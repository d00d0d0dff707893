#pragma once

#include <QDateTime>
#include <atomic>

#include "core/RunClock.h"

namespace corvalen::test {

// Clocks the test sets by hand: the tick count (which the device thread reads too) and
// the local date and time.
class FakeClock : public RunClock {
 public:
  uint32_t Tick() override { return tick; }
  int64_t WallMs() override { return now.toMSecsSinceEpoch(); }

  std::atomic<uint32_t> tick{100000};
  QDateTime now{QDate(2026, 12, 16), QTime(14, 5, 9)};
};

}  // namespace corvalen::test
