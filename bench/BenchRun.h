#pragma once

#include "core/Stopwatch.h"
#include "tests/support/FakeHost.h"

namespace corvalen::bench {

// A running stopwatch whose table holds `rows` rows, as after rows - 2 laps.
inline void FillRun(Stopwatch& sw, test::FakeHost& host, int rows) {
  sw.Reset(0);
  sw.SetCurrentDriver("Driver name");
  for (int i = 0; sw.Table().Count() < rows; ++i) {
    host.tick = 1000 + static_cast<uint32_t>(i) * 61234;
    sw.LapCapture(host.tick);
  }
}

}  // namespace corvalen::bench
