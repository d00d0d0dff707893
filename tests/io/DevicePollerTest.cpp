#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "io/DevicePoller.h"
#include "io/PortSwitch.h"
#include "io/TickRelay.h"
#include "tests/support/FakePortIo.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

// Bytes the test puts on the line; the poller reads them from its own thread.
class FakeSerial : public SerialSource {
 public:
  int32_t ReadWaiting(char* buffer, uint32_t size, uint64_t& install) override {
    std::lock_guard lock(mutex_);
    install = opening;
    if (!present) return -1;
    const auto n = std::min<std::size_t>(size, bytes_.size());
    std::copy_n(bytes_.begin(), n, buffer);
    bytes_.erase(0, n);
    return static_cast<int32_t>(n);
  }
  void Arrive(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    bytes_ += bytes;
  }
  std::atomic<bool> present{true};
  uint64_t opening = 7;

 private:
  std::mutex mutex_;
  std::string bytes_;
};

class PollerTest : public ::testing::Test {
 protected:
  PollerTest() { switches.Select(0x3F8, "/dev/sw1", SwitchSelection::Seeding::Zero); }
  void SampleAt(uint32_t t) {
    tick = t;
    cycle.Sample();
  }
  std::vector<DeviceEvent> Taken() {
    std::vector<DeviceEvent> events;
    for (DeviceEvent e; queue.Pop(e);) events.push_back(e);
    return events;
  }
  // The ticks of the switch events taken, and their lines.
  std::vector<std::pair<uint32_t, int>> SwitchEvents() {
    std::vector<std::pair<uint32_t, int>> out;
    for (const auto& e : Taken())
      if (e.source == DeviceEvent::Source::Switch) out.emplace_back(e.tick, e.value);
    return out;
  }

  DeviceEventQueue queue;
  FakeSerial serial;
  SwitchSelection switches;
  test::FakePortIo io;
  uint32_t tick = 1000;
  PollCycle cycle{queue, serial, switches, io, [this] { return tick; }};
};

TEST_F(PollerTest, EachLineRisesOnItsOwn) {
  const struct {
    const char* name;
    bool prevDsr, prevCts, dsr, cts;
    int lines;  // the lines that rose; 0: no event
  } cases[] = {
      {"DSR rises while CTS low", false, false, true, false, 1},
      {"CTS rises while DSR held high", true, false, true, true, 2},
      {"both rise at once", false, false, true, true, 3},
      {"CTS rises alone", false, false, false, true, 2},
      {"DSR held high", true, false, true, false, 0},
      {"DSR falls", true, false, false, false, 0},
  };
  uint32_t t = 1000;
  for (const auto& c : cases) {
    io.Lines(c.prevDsr, c.prevCts);
    SampleAt(t += 1000);
    Taken();
    io.Lines(c.dsr, c.cts);
    SampleAt(t += 1000);
    const auto events = SwitchEvents();
    if (c.lines == 0) {
      EXPECT_TRUE(events.empty()) << c.name;
    } else {
      EXPECT_EQ(events, (std::vector<std::pair<uint32_t, int>>{{t, c.lines}})) << c.name;
    }
    EXPECT_EQ(io.lastRead.load(), 0x3FE) << c.name;
  }
}

// A closing contact bounces: within the hold-off after a rise, a line's next rise is the same
// closing. Later rises are laps of their own, whenever the display tick takes them.
TEST_F(PollerTest, ABouncingContactIsOneEventPerClosing) {
  const struct {
    uint32_t at;
    bool dsr, cts;
  } samples[] = {
      {100, true, false},  {101, false, false}, {103, true, false},  // bounce: one lap at 100
      {150, false, true},                                            // CTS: its own line
      {160, false, false}, {199, true, false},                       // 99 ms after: still bouncing
      {200, false, false}, {300, true, false},                       // a new closing
      {301, false, false}, {302, true, false},
  };
  for (const auto& s : samples) {
    io.Lines(s.dsr, s.cts);
    SampleAt(s.at);
  }
  EXPECT_EQ(SwitchEvents(), (std::vector<std::pair<uint32_t, int>>{{100, 1}, {150, 2}, {300, 1}}));
}

TEST_F(PollerTest, ALineHeldHighForSecondsIsOneEvent) {
  io.Lines(true, false);
  for (uint32_t t = 0; t < 5000; ++t) SampleAt(t);
  EXPECT_EQ(SwitchEvents().size(), 1u);
}

TEST_F(PollerTest, TheTwoSeedings) {
  io.Lines(true, false);                                                    // contact closed
  switches.Select(0x3F8, "/dev/sw1", SwitchSelection::Seeding::FromLines);  // start-up
  SampleAt(1);
  EXPECT_TRUE(SwitchEvents().empty()) << "a contact closed at start-up is no lap";
  EXPECT_EQ(io.readCount.load(), 2) << "one read seeds both levels, one samples";

  switches.Select(0x3F8, "/dev/sw1", SwitchSelection::Seeding::Zero);  // the dialog
  SampleAt(2);
  EXPECT_EQ(SwitchEvents().size(), 1u) << "chosen in the dialog, a closed contact is a lap";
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

// Every byte is an event of its own, stamped with the look that read it and marked with the
// opening of the port it came from; a long burst is read in pieces, all of it.
TEST_F(PollerTest, EveryByteIsAnEventStampedWhenRead) {
  serial.Arrive("@x*");
  SampleAt(777);
  serial.Arrive(std::string(600, '@'));
  SampleAt(800);
  const auto events = Taken();
  ASSERT_EQ(events.size(), 603u);
  EXPECT_EQ(events[0].value, '@');
  EXPECT_EQ(events[1].value, 'x');
  EXPECT_EQ(events[2].value, '*');
  for (std::size_t i = 0; i < events.size(); ++i) {
    ASSERT_EQ(events[i].tick, i < 3 ? 777u : 800u) << i;
    ASSERT_EQ(events[i].origin, 7u) << i;
    ASSERT_EQ(events[i].source, DeviceEvent::Source::Serial) << i;
  }
}

TEST_F(PollerTest, NoPortAndNoSwitchQueueNothing) {
  serial.present = false;
  switches.Select(0, "", SwitchSelection::Seeding::Zero);
  io.Lines(true, true);
  for (uint32_t t = 0; t < 100; ++t) SampleAt(t);
  EXPECT_TRUE(Taken().empty());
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

// The threads: one poller cycle per "ComInGet", and a clean stop.
TEST(PollerThread, RunsOncePerSignalAndStopsWhenExecIsReset) {
  DeviceEventQueue queue;
  FakeSerial serial;
  SwitchSelection switches;
  test::FakePortIo io;
  PollCycle cycle(queue, serial, switches, io, [] { return 4242u; });
  auto exec = std::make_shared<KernelEvent>(true, false);
  auto get = std::make_shared<KernelEvent>(false, false);
  exec->Set();
  DevicePoller poller(cycle, exec, get);
  poller.start();

  serial.Arrive("@");
  get->Set();
  DeviceEvent e;
  for (int i = 0; i < 2000 && !queue.Pop(e); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(e.tick, 4242u);
  EXPECT_EQ(e.value, '@');

  exec->Reset();
  get->Set();
  EXPECT_TRUE(poller.Join(2000)) << "the poller returns once exec is reset";
}

// Between ticks the poller also waits for the port: a byte is stamped when it comes, not at the
// next tick. Here no tick comes at all, so only the byte can wake it. A port that hangs up wakes
// it without a byte; it is then watched no more rather than waking the poller over and over.
std::atomic<int> g_samples{0};

TEST(PollerThread, AByteIsStampedWhenItArrivesAndAHungUpPortIsLeftAlone) {
  DeviceEventQueue queue;
  SerialPortSlot slot;
  auto pty = std::make_unique<test::PtyPair>();
  auto port = std::make_unique<SerialPort>();
  ASSERT_EQ(port->Open(pty->path, 9600), 0);
  slot.Install(std::move(port));
  SwitchSelection switches;
  test::FakePortIo io;
  PollCycle cycle(queue, slot, switches, io,
                  [] { return static_cast<uint32_t>(g_samples.fetch_add(1) + 1); });
  auto exec = std::make_shared<KernelEvent>(true, true);
  auto get = std::make_shared<KernelEvent>(false, false);  // never set: no ticks
  DevicePoller poller(cycle, exec, get);
  poller.start();

  ASSERT_TRUE(pty->Send("@"));
  DeviceEvent e;
  bool got = false;
  for (int i = 0; i < 2000 && !(got = queue.Pop(e)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(got) << "the byte woke the poller";
  EXPECT_EQ(e.value, '@');
  EXPECT_EQ(e.origin, slot.Installs());

  pty.reset();  // the other end goes: the port reads as hung up from now on
  const int before = g_samples.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_LT(g_samples.load() - before, 10) << "a hung-up port must not keep waking the poller";

  exec->Reset();
  get->Set();
  EXPECT_TRUE(poller.Join(2000));
}

// An adapter pulled and plugged in again: "ports.cfg" names a link that leads to the device.
// Pulled, the port is let go and tried again twice a second without the poller spinning; back
// behind the same link, it is opened again and its bytes flow, from the same opening of the port.
TEST(PollerThread, APulledDeviceIsOpenedAgainWhenItIsBack) {
  test::TempDir folder;
  const std::string link = folder.Path() + "adapter";
  auto pty = std::make_unique<test::PtyPair>();
  ASSERT_EQ(::symlink(pty->path.c_str(), link.c_str()), 0);

  DeviceEventQueue queue;
  SerialPortSlot slot;
  auto port = std::make_unique<SerialPort>();
  ASSERT_EQ(port->Open(link, 9600), 0);
  slot.Install(std::move(port));
  const uint64_t opening = slot.Installs();
  SwitchSelection switches;
  test::FakePortIo io;
  std::atomic<int> samples{0};
  PollCycle cycle(queue, slot, switches, io,
                  [&] { return static_cast<uint32_t>(samples.fetch_add(1) + 1); });
  auto exec = std::make_shared<KernelEvent>(true, true);
  auto get = std::make_shared<KernelEvent>(false, false);
  DevicePoller poller(cycle, exec, get);
  poller.start();
  // The millisecond ticks, as the timer gives them.
  std::atomic<bool> ticking{true};
  std::thread ticks([&] {
    while (ticking.load()) {
      get->Set();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  auto waitFor = [](auto done) {
    for (int i = 0; i < 3000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };

  EXPECT_EQ(slot.State(), DeviceState::Connected);
  pty.reset();  // pulled
  ASSERT_TRUE(waitFor([&] { return slot.State() == DeviceState::Lost; }));
  const int before = samples.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(samples.load() - before, 600) << "no more looks than the ticks while it is away";

  pty = std::make_unique<test::PtyPair>();  // plugged in again, behind the same link
  ASSERT_EQ(::unlink(link.c_str()), 0);
  ASSERT_EQ(::symlink(pty->path.c_str(), link.c_str()), 0);
  ASSERT_TRUE(waitFor([&] { return slot.State() == DeviceState::Connected; }));
  ASSERT_TRUE(pty->Send("@"));
  DeviceEvent e;
  ASSERT_TRUE(waitFor([&] { return queue.Pop(e); }));
  EXPECT_EQ(e.value, '@');
  EXPECT_EQ(e.origin, opening) << "the same opening: its events are taken";

  ticking.store(false);
  ticks.join();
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
