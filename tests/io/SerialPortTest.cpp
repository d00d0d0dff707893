// The serial port over a real pseudo-terminal pair; never a machine port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "io/Comm95.h"
#include "io/PortsConfig.h"
#include "io/SerialPortSlot.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

using Pty = test::PtyPair;

// Waits until the line discipline has delivered what was sent.
void WaitFor(const Comm95& port, int32_t count) {
  // Gives up after 500 pauses of at least 1 ms and reports nothing; the caller's own checks then
  // show the missing bytes. A port that answers -1 is also polled to the end.
  for (int i = 0; i < 500 && port.BytesWaiting() < count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Comm95, OpensRaw9600EightNoneOneWithoutFlowControl) {
  Pty pty;
  Comm95 port;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  termios tio{};
  // Line settings belong to the terminal and not to one descriptor, so the test's own slave
  // descriptor shows what Open applied.
  ASSERT_EQ(tcgetattr(pty.slave, &tio), 0);
  EXPECT_EQ(cfgetispeed(&tio), B9600);
  EXPECT_EQ(cfgetospeed(&tio), B9600);
  // CSIZE masks a field of several bits, so the value is compared and not just tested for
  // non-zero.
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(tio.c_cflag & PARENB);
  EXPECT_FALSE(tio.c_cflag & CSTOPB);
  EXPECT_FALSE(tio.c_cflag & CRTSCTS);
  EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
  // With ICANON on, bytes would be held back until a line end, and the short sends in the other
  // tests have none.
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO));
  EXPECT_EQ(port.BytesWaiting(), 0);
  EXPECT_EQ(port.Close(), 0);
}

TEST(Comm95, CountsAndReadsWaitingBytesCappedAt4096) {
  Pty pty;
  Comm95 port;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  ASSERT_TRUE(pty.Send("@@@"));
  WaitFor(port, 3);
  EXPECT_EQ(port.BytesWaiting(), 3);
  char buffer[10000];
  EXPECT_EQ(port.Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "@@@");

  ASSERT_TRUE(pty.Send(std::string(3000, 'a')));
  ASSERT_TRUE(pty.Send(std::string(2000, 'b')));
  WaitFor(port, 5000);
  EXPECT_EQ(port.Read(buffer, 10000), 4096);
  // One Read took 4096 of the 5000 bytes, though 10000 were asked for and the buffer had room; 904
  // wait for the next.
  EXPECT_EQ(port.BytesWaiting(), 5000 - 4096);
}

TEST(Comm95, ShortReadEndsAfterTheIntervalTimeout) {
  Pty pty;
  Comm95 port;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  port.SetTimeouts({.interval = 20, .total = 60000});
  ASSERT_TRUE(pty.Send("xy"));
  WaitFor(port, 2);
  char buffer[8];
  EXPECT_EQ(port.Read(buffer, 8), 2) << "the interval time-out ends it, not the total";
}

TEST(Comm95, EverythingFailsWithoutAnOpenPort) {
  Comm95 port;
  char buffer[4];
  EXPECT_EQ(port.BytesWaiting(), -1);
  EXPECT_EQ(port.Read(buffer, 4), -1);
  EXPECT_EQ(port.Close(), -1);
  // The failed open leaves the object usable: the same port opens the pseudo-terminal next.
  EXPECT_EQ(port.Open("/nonexistent/tty", 9600), -1);

  Pty pty;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  EXPECT_EQ(port.Close(), 0);
  EXPECT_EQ(port.BytesWaiting(), -1);
}

TEST(Comm95, OpenIsExclusive) {
  if (geteuid() == 0) GTEST_SKIP() << "root is not held off by an exclusive tty";
  Pty pty;
  Comm95 first, second;
  ASSERT_EQ(first.Open(pty.path, 9600), 0);
  EXPECT_EQ(second.Open(pty.path, 9600), -1);
}

TEST(SerialPortSlot, PollerNeverSeesAPortBeingReplaced) {
  Pty a, b;
  SerialPortSlot slot;
  std::atomic<bool> stop{false};
  std::atomic<int> looks{0};
  std::thread poller([&] {
    while (!stop.load()) {
      // The answer depends on the moment, so it is ignored here; what matters is that calls
      // overlap the replacements below.
      slot.BytesWaiting();
      ++looks;
    }
  });
  while (looks.load() == 0) std::this_thread::yield();
  for (int i = 0; i < 200; ++i) {
    auto port = std::make_unique<Comm95>();
    ASSERT_EQ(port->Open(i % 2 ? a.path : b.path, 9600), 0);
    slot.Install(std::move(port));
    // Remove hands ownership back, so the old port is closed after it has left the slot, out of
    // the poller's reach.
    if (auto old = slot.Remove()) old->Close();
  }
  stop.store(true);
  poller.join();
  EXPECT_EQ(slot.BytesWaiting(), -1);
}

TEST(PortsConfig, DefaultsAndOverrides) {
  test::TempDir dir;
  // Without a ports.cfg both name families count from ttyS0, so number 4 gives ttyS3; COM5 has no
  // default and gives an empty path.
  EXPECT_EQ(DevicePathFor("COM1", dir.Path()), "/dev/ttyS0");
  EXPECT_EQ(DevicePathFor("SW4", dir.Path()), "/dev/ttyS3");
  EXPECT_EQ(DevicePathFor("COM5", dir.Path()), "");
  // Line ends are mixed on purpose: a carriage return left on a value would turn up in the paths
  // compared below.
  dir.Write("ports.cfg",
            "# adapters\r\nCOM1=/dev/ttyUSB0\n\nSW2=/dev/ttyACM1\r\nCOMX=/dev/null\r\n"
            "COM12=/dev/zero\r\ncom3=/dev/lower\r\n");
  EXPECT_EQ(DevicePathFor("COM1", dir.Path()), "/dev/ttyUSB0");
  EXPECT_EQ(DevicePathFor("SW2", dir.Path()), "/dev/ttyACM1");
  EXPECT_EQ(DevicePathFor("COM3", dir.Path()), "/dev/ttyS2") << "names are exact";
}

}  // namespace
}  // namespace corvalen
