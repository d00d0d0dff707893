#include <gtest/gtest.h>

#include <thread>

#include "io/DevicePoller.h"
#include "io/PortSwitch.h"
#include "io/TickRelay.h"
#include "tests/support/FakePortIo.h"
#include "tests/support/PtyPair.h"

namespace corvalen {
namespace {

class FakeSerial : public SerialSource {
 public:
  int32_t BytesWaiting(uint64_t& install) override {
    install = 0;
    return waiting;
  }
  int32_t waiting = 0;
};

uint32_t g_tick = 0;
uint32_t FakeTick() { return g_tick; }

class PollerTest : public ::testing::Test {
 protected:
  PollerTest() {
    g_tick = 1000;
    switches.Select(0x3F8, "/dev/sw1", SwitchSelection::Seeding::Zero);
  }
  void SampleAt(uint32_t tick) {
    g_tick = tick;
    cycle.Sample();
  }
  void Take() { h.SwitchPending.store(0); }

  InputHandoff h;
  FakeSerial serial;
  SwitchSelection switches;
  test::FakePortIo io;
  PollCycle cycle{h, serial, switches, io, &FakeTick};
};

TEST_F(PollerTest, RisingEdgesOnlyWithBothLevels) {
  const struct {
    const char* name;
    bool prevDsr, prevCts, dsr, cts;
    bool pending;
    uint32_t bits;
  } cases[] = {
      {"DSR rises while CTS low", false, false, true, false, true, 1},
      {"CTS rises while DSR held high", true, false, true, true, true, 3},
      {"CTS rises alone", false, false, false, true, true, 2},
      {"DSR held high", true, false, true, false, false, 0},
      {"DSR falls", true, false, false, false, false, 0},
  };
  for (const auto& c : cases) {
    h.SwitchPending.store(0);
    h.PrevDsr.store(c.prevDsr);
    h.PrevCts.store(c.prevCts);
    io.Lines(c.dsr, c.cts);
    SampleAt(5000);
    EXPECT_EQ(h.SwitchPending.load(), c.pending ? 1 : 0) << c.name;
    if (c.pending) {
      EXPECT_EQ(h.SwitchBits, c.bits) << c.name;
      EXPECT_EQ(h.SwitchTick, 5000u) << c.name;
    }
    EXPECT_EQ(io.lastRead.load(), 0x3FE) << c.name;
  }
}

TEST_F(PollerTest, ALineHeldHighForSecondsGivesOneDetection) {
  io.Lines(true, false);
  int detections = 0;
  for (uint32_t t = 0; t < 5000; ++t) {
    SampleAt(t);
    if (h.SwitchPending.load()) {
      ++detections;
      Take();
    }
  }
  EXPECT_EQ(detections, 1);
}

TEST_F(PollerTest, NoSwitchSampleWhilePending) {
  io.Lines(true, false);
  SampleAt(10);
  ASSERT_EQ(h.SwitchPending.load(), 1);
  const int reads = io.readCount.load();
  io.Lines(false, false);  // falls and rises again unseen
  SampleAt(20);
  io.Lines(true, false);
  SampleAt(30);
  EXPECT_EQ(io.readCount.load(), reads);
  EXPECT_EQ(h.SwitchTick, 10u);
  Take();
  SampleAt(40);  // still high when sampling resumes: no new edge
  EXPECT_EQ(h.SwitchPending.load(), 0);
}

TEST_F(PollerTest, TheTwoSeedings) {
  io.Lines(true, false);                                                    // contact closed
  switches.Select(0x3F8, "/dev/sw1", SwitchSelection::Seeding::FromLines);  // start-up
  SampleAt(1);
  EXPECT_EQ(h.SwitchPending.load(), 0) << "a contact closed at start-up is no lap";
  EXPECT_EQ(io.readCount.load(), 2) << "one read seeds both levels, one samples";

  switches.Select(0x3F8, "/dev/sw1", SwitchSelection::Seeding::Zero);  // the dialog
  SampleAt(2);
  EXPECT_EQ(h.SwitchPending.load(), 1) << "chosen in the dialog, a closed contact is a lap";
}

// The poller makes every change itself, at the head of a cycle: the device is let go and opened
// afresh each time, so an adapter plugged in again or a changed "ports.cfg" takes effect.
TEST_F(PollerTest, EachSelectionReopensTheDeviceAndDeselectingLetsItGo) {
  SampleAt(1);
  switches.Select(0x2F8, "/dev/sw2", SwitchSelection::Seeding::Zero);
  SampleAt(2);
  switches.Select(0, "", SwitchSelection::Seeding::Zero);
  SampleAt(3);
  switches.Select(0x2F8, "/dev/usb-new", SwitchSelection::Seeding::Zero);
  SampleAt(4);
  EXPECT_EQ(io.Log(),
            (std::vector<std::string>{"attach 1016 /dev/sw1", "release 1016", "attach 760 /dev/sw2",
                                      "release 760", "attach 760 /dev/usb-new"}));
  EXPECT_EQ(io.Writes(),
            (std::vector<std::pair<int32_t, uint8_t>>{{0x3FC, 3}, {0x2FC, 3}, {0x2FC, 3}}))
      << "DTR and RTS on at every selection";
  EXPECT_EQ(io.lastRead.load(), 0x2FE);
  EXPECT_EQ(switches.Requested(), 0x2F8);
}

TEST_F(PollerTest, SerialBytesAreStampedAtTheSampleThatSawThem) {
  serial.waiting = 3;
  SampleAt(777);
  EXPECT_EQ(h.SerialPending.load(), 1);
  EXPECT_EQ(h.SerialCount, 3);
  EXPECT_EQ(h.SerialTick, 777u);
  serial.waiting = 5;
  SampleAt(800);
  EXPECT_EQ(h.SerialCount, 3) << "not looked at while pending";
  EXPECT_EQ(h.SerialTick, 777u);
}

TEST_F(PollerTest, NoPortAndNoSwitchNeverSetAFlag) {
  serial.waiting = -1;  // no port, or a failed query
  switches.Select(0, "", SwitchSelection::Seeding::Zero);
  io.Lines(true, true);
  for (uint32_t t = 0; t < 100; ++t) SampleAt(t);
  EXPECT_EQ(h.SerialPending.load(), 0);
  EXPECT_EQ(h.SwitchPending.load(), 0);
  EXPECT_EQ(io.readCount.load(), 0);
}

TEST(PortSwitch, DesignatorsSelectTheirBase) {
  const struct {
    const char* name;
    int32_t base;
  } cases[] = {{"SW1", 0x3F8}, {"SW2", 0x2F8}, {"SW3", 0x3E8}, {"SW4", 0x2E8},
               {"COM1", 0},    {"sw1", 0},     {"", 0},        {"SW5", 0}};
  for (const auto& c : cases) EXPECT_EQ(SwitchBaseFor(c.name), c.base) << c.name;
}

// The threads: one poller cycle per "ComInGet", merged ticks, and a clean stop.
TEST(PollerThread, RunsOnceperSignalAndStopsWhenExecIsReset) {
  InputHandoff h;
  FakeSerial serial;
  SwitchSelection switches;
  test::FakePortIo io;
  PollCycle cycle(h, serial, switches, io, &FakeTick);
  auto exec = std::make_shared<KernelEvent>(true, false);
  auto get = std::make_shared<KernelEvent>(false, false);
  exec->Set();
  DevicePoller poller(cycle, exec, get);
  poller.start();

  serial.waiting = 2;
  g_tick = 4242;
  get->Set();
  for (int i = 0; i < 200 && !h.SerialPending.load(std::memory_order_acquire); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(h.SerialPending.load(std::memory_order_acquire), 1);
  EXPECT_EQ(h.SerialTick, 4242u);

  exec->Reset();
  get->Set();
  EXPECT_TRUE(poller.Join(2000)) << "the poller returns once exec is reset";
}

// Between ticks the poller also waits for the port: a byte is stamped when it comes, not at the
// next tick. Here no tick comes at all, so only the byte can wake it. A port that hangs up wakes
// it without a byte; it is then watched no more rather than waking the poller over and over.
std::atomic<int> g_samples{0};
uint32_t CountingTick() { return static_cast<uint32_t>(++g_samples); }

TEST(PollerThread, ABytesIsStampedWhenItArrivesAndAHungUpPortIsLeftAlone) {
  InputHandoff h;
  SerialPortSlot slot;
  auto pty = std::make_unique<test::PtyPair>();
  auto port = std::make_unique<SerialPort>();
  ASSERT_EQ(port->Open(pty->path, 9600), 0);
  SerialPort* reader = port.get();
  slot.Install(std::move(port));
  SwitchSelection switches;
  test::FakePortIo io;
  PollCycle cycle(h, slot, switches, io, &CountingTick);
  auto exec = std::make_shared<KernelEvent>(true, true);
  auto get = std::make_shared<KernelEvent>(false, false);  // never set: no ticks
  DevicePoller poller(cycle, exec, get);
  poller.start();

  ASSERT_TRUE(pty->Send("@"));
  for (int i = 0; i < 2000 && !h.SerialPending.load(std::memory_order_acquire); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(h.SerialPending.load(std::memory_order_acquire), 1) << "the byte woke the poller";
  EXPECT_EQ(h.SerialCount, 1);
  char byte;
  ASSERT_EQ(reader->Read(&byte, 1), 1);
  h.SerialPending.store(0, std::memory_order_release);

  pty.reset();  // the other end goes: the port reads as hung up from now on
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_LT(g_samples.load(), 10) << "a hung-up port must not keep waking the poller";

  exec->Reset();
  get->Set();
  EXPECT_TRUE(poller.Join(2000));
}

TEST(RelayThread, TurnsEveryStartIntoComInGetAndEndsWhenClosed) {
  auto start = std::make_shared<KernelEvent>(false, false);
  auto get = std::make_shared<KernelEvent>(false, false);
  TickRelay relay(start, get);
  relay.start();
  start->Set();
  EXPECT_TRUE(get->Wait());
  // Several ticks before the poller looks merge into one signal.
  for (int i = 0; i < 5; ++i) {
    start->Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(get->TryWait());
  EXPECT_FALSE(get->TryWait());
  start->Close();
  EXPECT_TRUE(relay.Join(2000));
}

}  // namespace
}  // namespace corvalen
