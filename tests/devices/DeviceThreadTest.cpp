// The device thread through DeviceInputs: pseudo-terminals play timing devices, a fake plays the
// switch's contacts. What it stamps is kept until taken, whatever was switched or pulled since.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "devices/DeviceInputs.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSwitchLines.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
  for (int i = 0; i < ms; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// COM1 and COM2 on pseudo-terminals, SW1 on the fake lines, and the wakes of the thread counted
// by its stamps: each wake reads the tick once.
class DeviceThreadTest : public ::testing::Test {
 protected:
  DeviceThreadTest() {
    folder.Write("ports.cfg", "COM1=" + com1.path + "\nCOM2=" + com2.path + "\nSW1=/fake/sw1\n");
    settings.ProgramFolder = folder.Path();
  }

  void Start(const std::string& port) {
    inputs = std::make_unique<DeviceInputs>(settings, messages, &lines, [this] { return ++looks; });
    inputs->SetHooks({[this](const DeviceEvent& e) {
                        stamped.fetch_add(1);
                        lastStampedTick.store(e.tick);
                      },
                      [this] { queued.fetch_add(1); }});
    settings.PortDesignator = port;
    inputs->ReadPorts(true);
    inputs->SelectInput(DeviceInputs::SwitchSeeding::Zero);
    ASSERT_TRUE(inputs->Start());
  }
  void Choose(const std::string& port) {
    settings.PortDesignator = port;
    inputs->CloseInput();
    inputs->SelectInput(DeviceInputs::SwitchSeeding::Zero);
  }
  // Every event queued within `ms`, as the values they carry.
  std::string Take(std::size_t count, int ms = 3000) {
    WaitFor([&] { return inputs->EventsWaiting() >= count; }, ms);
    std::string values;
    for (DeviceEvent e; inputs->NextEvent(e);) values += static_cast<char>(e.value);
    return values;
  }

  test::TempDir folder;
  test::PtyPair com1, com2;
  test::FakeSwitchLines lines;
  Settings settings;
  test::FakeMessages messages;
  std::atomic<uint32_t> looks{0};
  std::atomic<int> stamped{0}, queued{0};
  std::atomic<uint32_t> lastStampedTick{0};
  std::unique_ptr<DeviceInputs> inputs;
};

// Only "@" and "*" are events: noise is counted and pushes no lap out of the queue, however
// much of it comes while nothing is taken.
TEST_F(DeviceThreadTest, OnlyLapsAndClearsAreQueuedNoiseIsCounted) {
  const struct {
    const char* name;
    std::string bytes;
    std::string events;
    uint64_t ignored;
  } cases[] = {
      {"a lap", "@", "@", 0},
      {"a clear", "*", "*", 0},
      {"laps among noise", "x@\r\n*zz@", "@*@", 5},
      {"noise only", std::string(300, '\0'), "", 300},
      {"a wrong speed's 5,000 bytes, then 10 laps", std::string(5000, 'x') + std::string(10, '@'),
       std::string(10, '@'), 5000},
  };
  Start("COM1");
  uint64_t ignoredBefore = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(com1.Send(c.bytes)) << c.name;
    WaitFor([&] {
      return inputs->IgnoredBytes() - ignoredBefore == c.ignored &&
             inputs->EventsWaiting() >= c.events.size();
    });
    EXPECT_EQ(Take(c.events.size()), c.events) << c.name;
    EXPECT_EQ(inputs->IgnoredBytes() - ignoredBefore, c.ignored) << c.name;
    ignoredBefore = inputs->IgnoredBytes();
  }
  EXPECT_EQ(inputs->DroppedEvents(), 0u);
}

// The hooks hear of every event as it is queued, and of each look that queued any, on the
// device thread; bytes read in one look share its stamp.
TEST_F(DeviceThreadTest, HooksHearOfEachEventAndEachLook) {
  Start("COM1");
  ASSERT_TRUE(com1.Send("@"));
  ASSERT_TRUE(WaitFor([&] { return queued.load() == 1; }));
  EXPECT_EQ(stamped.load(), 1);
  DeviceEvent e;
  ASSERT_TRUE(inputs->NextEvent(e));
  EXPECT_EQ(e.tick, lastStampedTick.load());
  const auto wallNow = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  EXPECT_LE(e.wallMs, wallNow);
  EXPECT_GT(e.wallMs, wallNow - 5000);
  EXPECT_EQ(inputs->Status().lastEventMs, e.wallMs);

  ASSERT_TRUE(com1.Send("noise"));
  ASSERT_TRUE(WaitFor([&] { return inputs->IgnoredBytes() == 5; }));
  EXPECT_EQ(stamped.load(), 1) << "noise is not stamped";
  EXPECT_EQ(queued.load(), 1) << "a look that queued nothing wakes nobody";
}

// A lap stamped 20 ms before the port is switched, closed or pulled is kept, whether the window
// took it before or takes it (however late) after; what the new input sends is its own.
TEST_F(DeviceThreadTest, ASwitchOrAPullKeepsWhatWasStamped) {
  enum class Then { ToCom2, ToSwitch, ToNone, Pull };
  const struct {
    const char* name;
    Then then;
  } actions[] = {{"switched to COM2", Then::ToCom2},
                 {"switched to SW1", Then::ToSwitch},
                 {"closed", Then::ToNone},
                 {"pulled", Then::Pull}};
  for (const auto& a : actions) {
    for (const bool takenBefore : {true, false}) {
      const std::string name =
          std::string(a.name) + (takenBefore ? ", taken before" : ", taken after");
      test::PtyPair device;
      folder.Write("ports.cfg",
                   "COM1=" + device.path + "\nCOM2=" + com2.path + "\nSW1=/fake/sw1\n");
      lines.Lines(false, false);
      Start("COM1");
      ASSERT_TRUE(device.Send("@")) << name;
      ASSERT_TRUE(WaitFor([&] { return inputs->EventsWaiting() == 1; })) << name;
      std::string taken = takenBefore ? Take(1) : "";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      switch (a.then) {
        case Then::ToCom2:
          Choose("COM2");
          break;
        case Then::ToSwitch:
          Choose("SW1");
          break;
        case Then::ToNone:
          Choose("");
          break;
        case Then::Pull:
          ::close(device.master);
          device.master = -1;
          EXPECT_TRUE(WaitFor([&] { return inputs->Status().state == DeviceState::Lost; })) << name;
          break;
      }
      // The window's side held meanwhile: nothing taken until now.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      taken += Take(takenBefore ? 0 : 1);
      EXPECT_EQ(taken, "@") << name;
      if (a.then == Then::ToCom2) {
        ASSERT_TRUE(com2.Send("@"));
        EXPECT_EQ(Take(1), "@") << name << ": the new port's lap";
      }
      if (a.then == Then::ToSwitch) {
        lines.Lines(true, false);
        EXPECT_EQ(Take(1), "\x01") << name << ": the switch's lap";
      }
      inputs.reset();
    }
  }
}

// How the thread watches the switch: sampling its lines every millisecond; waiting for them to
// change, as a driver that says so allows; or falling back to sampling when such a driver
// refuses the wait after all.
struct SwitchWatch {
  const char* name;
  bool waitable;
  bool waitRefused;
};
constexpr SwitchWatch kSwitchWatches[] = {
    {"sampled", false, false}, {"waited for", true, false}, {"wait refused", true, true}};

// The switch's lines become events: a lap on DSR, a clear on CTS, however they are watched; a
// press shorter than the thread's wake, seen only in the driver's change counts, is a lap too.
TEST_F(DeviceThreadTest, TheSwitchsContactsAreLapsAndClears) {
  for (const SwitchWatch& watch : kSwitchWatches) {
    lines.waitable = watch.waitable;
    lines.waitUnsupported = watch.waitRefused;
    lines.Lines(false, false);
    lines.Forget();
    Start("SW1");
    ASSERT_TRUE(WaitFor([&] { return lines.IsOpen(); })) << watch.name;
    EXPECT_EQ(lines.Log(), std::vector<std::string>{"open /fake/sw1"}) << watch.name;
    EXPECT_EQ(inputs->Status().state, DeviceState::Connected) << watch.name;
    EXPECT_TRUE(inputs->SwitchSelected()) << watch.name;
    // Waited for, the press is one the thread sees only in the counts: it rose and fell before
    // the thread looked.
    const bool waited = watch.waitable && !watch.waitRefused;
    if (waited)
      lines.Change(false, false, 2, 0);
    else
      lines.Lines(true, false);
    EXPECT_EQ(Take(1), "\x01") << watch.name;
    lines.Lines(false, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    lines.Lines(false, true);
    EXPECT_EQ(Take(1), "\x02") << watch.name;

    Choose("");
    EXPECT_FALSE(lines.IsOpen()) << watch.name << ": let go as soon as it is deselected";
    EXPECT_EQ(inputs->Status().state, DeviceState::None) << watch.name;
    inputs.reset();
  }
}

// A switch chosen as low whose contact is closed already is a lap at once, also where the thread
// would otherwise sleep until a line changes.
TEST_F(DeviceThreadTest, AContactClosedWhenTheSwitchIsChosenCounts) {
  for (const SwitchWatch& watch : kSwitchWatches) {
    lines.waitable = watch.waitable;
    lines.waitUnsupported = watch.waitRefused;
    lines.Lines(true, false);
    Start("SW1");
    EXPECT_EQ(Take(1), "\x01") << watch.name;
    inputs.reset();
  }
}

// Waiting for the switch's lines, the thread does not wake while they stay as they are; a new
// choice and the end still reach it at once, however often they come.
TEST_F(DeviceThreadTest, AWaitedSwitchSleepsYetHearsEveryChoice) {
  lines.waitable = true;
  Start("SW1");
  ASSERT_TRUE(WaitFor([&] { return lines.IsOpen(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const uint32_t before = looks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(looks.load(), before) << "nothing changed, nothing woke it";
  EXPECT_EQ(lines.reads.load(), 0) << "waited for, never sampled";

  for (int i = 0; i < 50; ++i) {
    Choose("COM1");
    ASSERT_FALSE(lines.IsOpen()) << "round " << i << ": the switch let go before Choose returned";
    ASSERT_TRUE(com1.Send("@"));
    ASSERT_EQ(Take(1), "@") << "round " << i;
    Choose("SW1");
    ASSERT_TRUE(lines.IsOpen()) << "round " << i;
  }
  lines.Lines(true, false);
  EXPECT_EQ(Take(1), "\x01");
  inputs.reset();  // ends a thread asleep on the switch
  EXPECT_FALSE(lines.IsOpen());
}

// A switch gets the serial device's states and reopening: missing, it is waited for; pulled, it
// is lost, then opened again when back, with its levels taken from the lines (a contact closed
// meanwhile is no lap).
TEST_F(DeviceThreadTest, AMissingOrPulledSwitchIsWaitedForAndOpenedAgain) {
  for (const SwitchWatch& watch : kSwitchWatches) {
    lines.waitable = watch.waitable;
    lines.waitUnsupported = watch.waitRefused;
    lines.Lines(false, false);
    lines.missing = true;
    Start("SW1");
    EXPECT_EQ(inputs->Status().state, DeviceState::Waiting) << watch.name;
    lines.missing = false;
    ASSERT_TRUE(WaitFor([&] { return inputs->Status().state == DeviceState::Connected; }))
        << watch.name;

    lines.missing = true;
    lines.Pull();
    ASSERT_TRUE(WaitFor([&] { return inputs->Status().state == DeviceState::Lost; })) << watch.name;
    EXPECT_FALSE(lines.IsOpen()) << watch.name;
    lines.Lines(true, false);
    lines.missing = false;
    ASSERT_TRUE(WaitFor([&] { return inputs->Status().state == DeviceState::Connected; }))
        << watch.name;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(inputs->EventsWaiting(), 0u) << watch.name << ": closed while away: no lap";
    lines.Lines(false, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    lines.Lines(true, false);
    EXPECT_EQ(Take(1), "\x01") << watch.name;
    inputs.reset();
  }
}

// An adapter pulled and plugged in again behind the same link: lost meanwhile, then opened again
// and its bytes flow, without the thread spinning on the hung-up port.
TEST_F(DeviceThreadTest, APulledSerialDeviceIsOpenedAgainWhenItIsBack) {
  const std::string link = folder.Path() + "adapter";
  auto pty = std::make_unique<test::PtyPair>();
  ASSERT_EQ(::symlink(pty->path.c_str(), link.c_str()), 0);
  folder.Write("ports.cfg", "COM1=" + link + "\n");
  Start("COM1");
  EXPECT_EQ(inputs->Status().state, DeviceState::Connected);
  ASSERT_TRUE(pty->Send("@"));
  EXPECT_EQ(Take(1), "@");

  pty.reset();
  ::unlink(link.c_str());
  ASSERT_TRUE(WaitFor([&] { return inputs->Status().state == DeviceState::Lost; }));
  const uint32_t before = looks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_LT(looks.load() - before, 10u) << "a lost port is tried twice a second, no more";

  pty = std::make_unique<test::PtyPair>();
  ASSERT_EQ(::symlink(pty->path.c_str(), link.c_str()), 0);
  ASSERT_TRUE(WaitFor([&] { return inputs->Status().state == DeviceState::Connected; }));
  ASSERT_TRUE(pty->Send("@"));
  EXPECT_EQ(Take(1), "@");
}

// With a serial device and nothing arriving, the thread sleeps: no timer wakes it.
TEST_F(DeviceThreadTest, NothingWakesTheThreadButItsDevice) {
  Start("COM1");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const uint32_t before = looks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(looks.load(), before);
  EXPECT_EQ(lines.reads.load(), 0) << "no switch selected: its lines are never read";
}

// While this thread takes events, the device thread queues them without a lock: every byte is
// taken exactly once, in order.
TEST_F(DeviceThreadTest, EveryLapIsTakenOnce) {
  Start("COM1");
  int sent = 0, taken = 0;
  for (int burst = 1; burst <= 50; ++burst) {
    ASSERT_TRUE(com1.Send(std::string(static_cast<std::size_t>(burst % 7), '@') + "x"));
    sent += burst % 7;
    for (DeviceEvent e; inputs->NextEvent(e);) ++taken;
  }
  WaitFor([&] { return taken + static_cast<int>(inputs->EventsWaiting()) >= sent; });
  for (DeviceEvent e; inputs->NextEvent(e);) ++taken;
  EXPECT_EQ(taken, sent);
  EXPECT_EQ(inputs->DroppedEvents(), 0u);
}

// Ports chosen over and over while both devices send: the thread never reads a port being let
// go, each exclusive port is free again by the time it is chosen again (which an ordinary user
// needs), and every lap is kept.
TEST_F(DeviceThreadTest, PortsChosenOverAndOverWhileBytesFlow) {
  Start("COM1");
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread device([&] {
    while (!stop.load()) {
      if (com1.Send("@")) sent.fetch_add(1);
      if (com2.Send("@")) sent.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  int taken = 0;
  for (int i = 0; i < 100 && messages.shown.empty(); ++i) {
    Choose(i % 2 ? "COM1" : "COM2");
    for (DeviceEvent e; inputs->NextEvent(e);) ++taken;
  }
  stop.store(true);
  device.join();
  EXPECT_EQ(messages.shown, std::vector<std::string>{});
  EXPECT_EQ(settings.PortDesignator, "COM1");
  for (DeviceEvent e; inputs->NextEvent(e);) ++taken;
  EXPECT_LE(taken, sent.load());
  // The port chosen last is read as ever.
  ASSERT_TRUE(com1.Send("@"));
  EXPECT_EQ(Take(1), "@");
  EXPECT_EQ(inputs->DroppedEvents(), 0u);
}

// A path that cannot be a serial device is said and forgotten; one not there yet is waited for.
TEST_F(DeviceThreadTest, ASerialPortThatCannotOpenIsSaid) {
  folder.Write("ports.cfg", "COM1=/proc/version\nCOM2=/nonexistent/2\n");
  Start("COM1");
  EXPECT_EQ(messages.shown, std::vector<std::string>{"ERROR: Cannot open COM1!!"});
  EXPECT_EQ(settings.PortDesignator, "");
  EXPECT_FALSE(inputs->SerialSelected());
  Choose("COM2");
  EXPECT_EQ(settings.PortDesignator, "COM2");
  EXPECT_TRUE(inputs->SerialSelected());
  EXPECT_EQ(inputs->Status().state, DeviceState::Waiting);
}

}  // namespace
}  // namespace corvalen
