/*
 * Checks that low latency is asked for by reading a device's flags, adding one and writing them
 * back, with a fake in the driver's place. Each case sets up the fake, makes the request once,
 * then reads the fake's flags and its count of writes. A device that has no such request, or
 * already has the flag, must see no write.
 */
#include <gtest/gtest.h>

#include "devices/LowLatency.h"

namespace corvalen {
namespace {

// A tty driver's serial-info requests, as a USB adapter, a UART or a pseudo-terminal answers them.
class FakeSerialInfo : public SerialInfoIo {
 public:
  int Get(int, serial_struct& info) override {
    if (!supported) return -1;
    info.flags = flags;
    return 0;
  }
  int Set(int, const serial_struct& info) override {
    // Counted before the refusal, so a refused write still shows as one attempt with the flags
    // unchanged.
    ++sets;
    if (refuseSet) return -1;
    flags = info.flags;
    return 0;
  }
  bool supported = true;
  bool refuseSet = false;
  int flags = 0;
  int sets = 0;
};

TEST(LowLatency, AskedOfEveryDeviceThatHasTheRequest) {
  const struct {
    const char* name;
    bool supported, refuseSet;
    int flagsBefore;
    bool result;
    int flagsAfter, sets;
  } cases[] = {
      {"USB adapter: flag added, others kept", true, false, ASYNC_SPD_HI, true,
       ASYNC_SPD_HI | ASYNC_LOW_LATENCY, 1},
      {"already low latency: left alone", true, false, ASYNC_LOW_LATENCY, true, ASYNC_LOW_LATENCY,
       0},
      {"pseudo-terminal: no such request", false, false, 0, false, 0, 0},
      {"driver refuses the change", true, true, 0, false, 0, 1},
  };
  for (const auto& c : cases) {
    FakeSerialInfo io;
    io.supported = c.supported;
    io.refuseSet = c.refuseSet;
    io.flags = c.flagsBefore;
    EXPECT_EQ(AskLowLatency(3, io), c.result) << c.name;
    EXPECT_EQ(io.flags, c.flagsAfter) << c.name;
    EXPECT_EQ(io.sets, c.sets) << c.name;
  }
}

}  // namespace
}  // namespace corvalen
