// The serial port over a real pseudo-terminal pair; never a machine port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "core/PortsConfig.h"
#include "devices/SerialPort.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

using Pty = test::PtyPair;

// Waits until the line discipline has delivered what was sent.
void WaitFor(const SerialPort& port, int32_t count) {
  // Gives up after 500 rounds of at least 1 ms and reports nothing, so the expectation after the
  // call is what fails. A closed port answers -1 and would use up all the rounds.
  for (int i = 0; i < 500 && port.BytesWaiting() < count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(SerialPort, OpensRaw9600EightNoneOneWithoutFlowControl) {
  Pty pty;
  SerialPort port;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  termios tio{};
  // Read through the pair's own handle: the settings belong to the terminal, not to the handle
  // that made them.
  ASSERT_EQ(tcgetattr(pty.slave, &tio), 0);
  EXPECT_EQ(cfgetispeed(&tio), B9600);
  EXPECT_EQ(cfgetospeed(&tio), B9600);
  // CSIZE masks a field of several bits, so it is compared as a whole; the flags below are single
  // bits, or pairs that must both be off.
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(tio.c_cflag & PARENB);
  EXPECT_FALSE(tio.c_cflag & CSTOPB);
  EXPECT_FALSE(tio.c_cflag & CRTSCTS);
  EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO));
  EXPECT_EQ(port.BytesWaiting(), 0);
  EXPECT_EQ(port.Close(), 0);
}

// The device thread's read: what has arrived, at once; nothing is 0, and so is a hung-up
// device, or -1.
TEST(SerialPort, ReadWaitingNeverWaits) {
  Pty pty;
  SerialPort port;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  char buffer[8];
  // Nothing has been sent yet, and an open port with nothing waiting gives 0, not -1.
  EXPECT_EQ(port.ReadWaiting(buffer, sizeof buffer), 0);
  ASSERT_TRUE(pty.Send("@*"));
  WaitFor(port, 2);
  ASSERT_EQ(port.ReadWaiting(buffer, sizeof buffer), 2);
  EXPECT_EQ(std::string(buffer, 2), "@*");
  ::close(pty.master);
  // The number is free for reuse once closed, so the pair must not go on holding it.
  pty.master = -1;
  EXPECT_LE(port.ReadWaiting(buffer, sizeof buffer), 0);
}

TEST(SerialPort, CountsAndReadsWaitingBytesCappedAt4096) {
  Pty pty;
  SerialPort port;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  ASSERT_TRUE(pty.Send("@@@"));
  WaitFor(port, 3);
  EXPECT_EQ(port.BytesWaiting(), 3);
  // Larger than the 5000 bytes sent below, so neither the buffer nor the requested length is what
  // limits the read.
  char buffer[10000];
  EXPECT_EQ(port.Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "@@@");

  ASSERT_TRUE(pty.Send(std::string(3000, 'a')));
  ASSERT_TRUE(pty.Send(std::string(2000, 'b')));
  WaitFor(port, 5000);
  EXPECT_EQ(port.Read(buffer, 10000), 4096);
  // What the cap held back is not lost: 904 bytes stay for the next read.
  EXPECT_EQ(port.BytesWaiting(), 5000 - 4096);
}

TEST(SerialPort, ShortReadEndsAfterTheIntervalTimeout) {
  Pty pty;
  SerialPort port;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  // The two limits lie far apart, so a read that waited for the total would hold up the whole test
  // run.
  port.SetTimeouts({.interval = 20, .total = 60000});
  ASSERT_TRUE(pty.Send("xy"));
  WaitFor(port, 2);
  char buffer[8];
  // Eight bytes are asked for and two were sent, so the count alone cannot end the read. The
  // time-out returns the part that came, not an error.
  EXPECT_EQ(port.Read(buffer, 8), 2) << "the interval time-out ends it, not the total";
}

TEST(SerialPort, EverythingFailsWithoutAnOpenPort) {
  SerialPort port;
  char buffer[4];
  EXPECT_EQ(port.BytesWaiting(), -1);
  EXPECT_EQ(port.Read(buffer, 4), -1);
  // Closing a port that is not open is a failure, not a harmless repeat.
  EXPECT_EQ(port.Close(), -1);
  EXPECT_EQ(port.Open("/nonexistent/tty", 9600), -1);

  // The same object is used on purpose: a failed open must leave it able to open another device.
  Pty pty;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  EXPECT_EQ(port.Close(), 0);
  // Back to -1 after the close, which keeps a closed port apart from an open one with nothing
  // waiting.
  EXPECT_EQ(port.BytesWaiting(), -1);
}

TEST(SerialPort, OpenIsExclusive) {
  if (geteuid() == 0) GTEST_SKIP() << "root is not held off by an exclusive tty";
  Pty pty;
  // Two separate objects in one process, so the refusal has to come from the device and not from a
  // state kept in one port.
  SerialPort first, second;
  ASSERT_EQ(first.Open(pty.path, 9600), 0);
  EXPECT_EQ(second.Open(pty.path, 9600), -1);
}

// The flag stays on the device while any other handle to it lives (here the pair's own), so a
// close that does not clear it leaves the port unopenable for an ordinary user.
TEST(SerialPort, CloseClearsTheExclusiveFlag) {
  if (geteuid() == 0) GTEST_SKIP() << "root is not held off by an exclusive tty";
  Pty pty;
  SerialPort port;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  ASSERT_EQ(port.Close(), 0);
  EXPECT_EQ(port.Open(pty.path, 9600), 0) << "the same port opens again after a close";
}

// A device picked in the dialog replaces the name's mapping where it stood, or is added; the
// user's comments, other names and line ends stay.
TEST(PortsConfig, MapKeepsEverythingElse) {
  const struct {
    const char* name;
    std::string before;
    // Compared byte for byte. The mapped line is written without blanks around its =, so "COM1 =
    // /dev/ttyUSB0" loses them, while the lines around it keep theirs.
    std::string after;
  } cases[] = {
      {"no file", "", "COM1=/dev/serial/by-id/usb-x\n"},
      {"replaced in place", "# my adapter\nCOM1 = /dev/ttyUSB0\nSW2=/dev/ttyS1\n",
       "# my adapter\nCOM1=/dev/serial/by-id/usb-x\nSW2=/dev/ttyS1\n"},
      {"CR LF kept, a second mapping of the name dropped",
       "COM1=/dev/a\r\nCOM2=/dev/b\r\nCOM1=/dev/c\r\n",
       "COM1=/dev/serial/by-id/usb-x\r\nCOM2=/dev/b\r\n"},
      {"added after a last line without an end", "# none yet",
       "# none yet\nCOM1=/dev/serial/by-id/usb-x\n"},
      {"a comment naming it stays", "#COM1=/dev/old\n",
       "#COM1=/dev/old\nCOM1=/dev/serial/by-id/usb-x\n"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    // An empty text means that no file is written at all, so Map has to create it.
    if (!c.before.empty()) dir.Write("ports.cfg", c.before);
    ASSERT_TRUE(PortsConfig::Map(dir.Path(), "COM1", "/dev/serial/by-id/usb-x")) << c.name;
    EXPECT_EQ(dir.Read("ports.cfg"), c.after) << c.name;
    // Reads the result back, so that what Map writes is also what Read understands.
    EXPECT_EQ(PortsConfig::Read(dir.Path()).DeviceFor("COM1"), "/dev/serial/by-id/usb-x") << c.name;
  }
}

TEST(PortsConfig, DefaultsWithoutAFile) {
  test::TempDir dir;
  const PortsConfig ports = PortsConfig::Read(dir.Path());
  // COM1 and SW4 have built-in defaults, COM5 has none and gives an empty string. A missing file
  // is an ordinary state and reports no problem.
  EXPECT_EQ(ports.DeviceFor("COM1"), "/dev/ttyS0");
  EXPECT_EQ(ports.DeviceFor("SW4"), "/dev/ttyS3");
  EXPECT_EQ(ports.DeviceFor("COM5"), "");
  EXPECT_TRUE(ports.Problems().empty());
}

// Each file maps COM1; what it holds around that decides whether the line is understood.
TEST(PortsConfig, WhatALineMayHoldAndWhatIsReported) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    // A std::string, because two cases hold NUL bytes: their s suffix keeps the full length, where
    // a plain C string would end at the first NUL.
    std::string file;
    // The default, /dev/ttyS0, stands here wherever the COM1 line was not understood.
    const char* com1;
    // One for each bad line, but the UTF-16 text counts as a single problem. A bad line does not
    // undo the good ones: with the NUL byte in SW1, COM1 still holds.
    int problems;
  } cases[] = {
      {"plain", "COM1=/dev/ttyUSB0\n", "/dev/ttyUSB0", 0},
      {"CR LF and comments", "# adapters\r\n\r\nCOM1=/dev/ttyUSB0\r\n", "/dev/ttyUSB0", 0},
      {"UTF-8 byte-order mark",
       "\xEF\xBB\xBF"
       "COM1=/dev/ttyUSB0\r\n",
       "/dev/ttyUSB0", 0},
      {"blanks around name, = and path", "  COM1 =\t/dev/ttyUSB0  \n", "/dev/ttyUSB0", 0},
      {"indented comment", "   # COM1=/dev/nothing\nCOM1=/dev/ttyUSB0\n", "/dev/ttyUSB0", 0},
      {"unknown name", "COM1=/dev/ttyUSB0\nCOM12=/dev/zero\n", "/dev/ttyUSB0", 1},
      {"names are exact", "com1=/dev/lower\n", "/dev/ttyS0", 1},
      {"no =", "COM1 /dev/ttyUSB0\n", "/dev/ttyS0", 1},
      {"no path", "COM1=\n", "/dev/ttyS0", 1},
      {"UTF-16",
       "\xFF\xFE"
       "C\0O\0M\0"
       "1\0=\0/\0"s,
       "/dev/ttyS0", 1},
      {"NUL byte", "COM1=/dev/ttyUSB0\nSW1=/dev/a\0b\nCOM2=/dev/x\n"s, "/dev/ttyUSB0", 1},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    dir.Write("ports.cfg", c.file);
    const PortsConfig ports = PortsConfig::Read(dir.Path());
    EXPECT_EQ(ports.DeviceFor("COM1"), c.com1) << c.name;
    EXPECT_EQ(static_cast<int>(ports.Problems().size()), c.problems) << c.name;
    for (const auto& p : ports.Problems())
      EXPECT_NE(p.find(dir.File("ports.cfg")), std::string::npos) << "names the file: " << p;
  }
}

TEST(PortsConfig, TheReportNamesTheLine) {
  test::TempDir dir;
  dir.Write("ports.cfg", "# ok\nCOM1=/dev/ttyUSB0\nCOM 1 = x = y\n");
  const PortsConfig ports = PortsConfig::Read(dir.Path());
  ASSERT_EQ(ports.Problems().size(), 1u);
  EXPECT_NE(ports.Problems()[0].find("line 3"), std::string::npos) << ports.Problems()[0];
  // The report quotes the line as the user wrote it, blanks included.
  EXPECT_NE(ports.Problems()[0].find("COM 1 = x = y"), std::string::npos);
}

// A FIFO would block a plain read for ever; a special file is unreadable, and the defaults hold.
TEST(PortsConfig, ASpecialFileIsNotWaitedOn) {
  test::TempDir dir;
  // The mode lets the owner read it, so it is the kind of file and not a missing permission that
  // brings back the defaults. Nothing ever writes to it, so a reader that waited would hang the
  // test.
  ASSERT_EQ(::mkfifo(dir.File("ports.cfg").c_str(), 0600), 0);
  EXPECT_EQ(PortsConfig::Read(dir.Path()).DeviceFor("COM1"), "/dev/ttyS0");
}

}  // namespace
}  // namespace corvalen
