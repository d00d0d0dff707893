#pragma once

#include <gtest/gtest.h>

#include "core/Stopwatch.h"
#include "tests/support/FakeHost.h"

namespace corvalen::test {

// A run with laps of known times: the start at tick 0, then laps at the given split times.
class ListFixture : public ::testing::Test {
 protected:
  ListFixture() {
    settings.LapSoundMode = "0";
    sw.Reset(0);
  }
  void Run(std::initializer_list<uint32_t> splits) {
    sw.LapCapture(0);
    for (uint32_t s : splits) sw.LapCapture(s);
  }
  void Select(std::initializer_list<int> rows) {
    sw.Selection().DeselectAll();
    for (int r : rows) sw.Selection().SetSelected(r, true);
    if (rows.size() > 0) sw.Selection().SetFocus(*rows.begin());
  }
  const LapRecord& Row(int i) const { return sw.Table().Row(i); }

  Settings settings;
  FakeHost host;
  Stopwatch sw{settings, host};
};

}  // namespace corvalen::test
