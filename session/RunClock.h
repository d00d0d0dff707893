#pragma once

#include <QDateTime>
#include <cstdint>

#include "core/TickCount.h"

namespace corvalen {

// The clocks a run is timed by: the tick count for laps and the local date and time for the
// Time column and file names. Tests pass a clock they set by hand.
class RunClock {
 public:
  virtual ~RunClock() = default;
  virtual uint32_t Tick() = 0;
  virtual QDateTime Now() = 0;
};

class SystemClock : public RunClock {
 public:
  uint32_t Tick() override { return TickNow(); }
  QDateTime Now() override { return QDateTime::currentDateTime(); }
};

}  // namespace corvalen
