/*
 * Opens a tty for exclusive use, sets it to raw 8N1 and reads from it, either taking what is there
 * or waiting within two time-outs. The descriptor is the shared state: the handle has to be opened
 * before it can be configured, and -1 makes the other operations fail at once. The device and
 * speed remembered by Open are what Reopen works from.
 */
#include "devices/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "core/TickCount.h"
#include "devices/LowLatency.h"

namespace corvalen {
namespace {

speed_t SpeedFor(int32_t baudRate) {
  switch (baudRate) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      // B0 stands for a speed not in the table; Configure refuses it before changing anything on
      // the device.
      return B0;
  }
}

}  // namespace

int32_t SerialPort::OpenHandle(const std::string& device) {
  if (device.empty()) return -1;
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the tty from becoming
  // the process's controlling terminal.
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return -1;
  // Exclusive use, like the share mode 0 of a COM port.
  if (::ioctl(fd_, TIOCEXCL) != 0) {
    Close();
    return -1;
  }
  return 0;
}

int32_t SerialPort::Open(const std::string& device, int32_t baudRate) {
  device_ = device;
  baudRate_ = baudRate;
  if (OpenHandle(device) != 0) return -1;
  return Configure(baudRate);
}

int32_t SerialPort::Reopen() {
  Close();
  if (OpenHandle(device_) != 0) return -1;
  // A device that opens but cannot be configured is closed again, so a failed Reopen leaves Fd()
  // at -1.
  if (Configure(baudRate_) == 0) return 0;
  Close();
  return -1;
}

int32_t SerialPort::Configure(int32_t baudRate) {
  if (fd_ < 0) return -1;
  termios tio{};
  if (::tcgetattr(fd_, &tio) != 0) return -1;
  const speed_t speed = SpeedFor(baudRate);
  if (speed == B0) return -1;
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  // CLOCAL ignores the carrier line, so a device that never raises it can still be read.
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With both at 0 a read returns at once with whatever has arrived; the waiting in Read is done
  // by poll().
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return -1;
  // DTR and RTS on while the port is open; a device without modem lines is fine.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIS, &lines);
  // The answer is ignored on purpose: a port without the flag works too, perhaps with later bytes.
  AskLowLatency(fd_);
  return 0;
}

SerialPort::~SerialPort() { Close(); }

// The exclusive flag stays on the device while anything else holds it open, so it is cleared
// first: otherwise the next open by an ordinary user fails while, say, a second handle lives on.
int32_t SerialPort::Close() {
  if (fd_ < 0) return -1;
  ::ioctl(fd_, TIOCNXCL);
  const int result = ::close(fd_);
  // Forgotten even when close() fails: Linux has released the number by then, and closing it again
  // could hit another file.
  fd_ = -1;
  return result == 0 ? 0 : -1;
}

int32_t SerialPort::BytesWaiting() const {
  if (fd_ < 0) return -1;
  int count = 0;
  if (::ioctl(fd_, FIONREAD, &count) != 0) return -1;
  return count;
}

int32_t SerialPort::ReadWaiting(char* buffer, uint32_t size) {
  if (fd_ < 0) return -1;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<int32_t>(n);
    if (errno == EAGAIN) return 0;
    if (errno != EINTR) return -1;
  }
}

int32_t SerialPort::Read(char* buffer, uint32_t count) {
  if (count > kMaxRead) count = kMaxRead;
  if (fd_ < 0) return -1;
  uint32_t got = 0;
  const int64_t start = MonotonicMs();
  int64_t lastByte = start;
  while (got < count) {
    const int64_t now = MonotonicMs();
    const int64_t total = start + timeouts_.total - now;
    // Before the first byte only the total applies. Later the nearer limit wins: with 5000 and
    // 1000, a last byte at 4500 ms and now at 4600 ms, 400 ms are left in all and 900 for the gap,
    // so the wait is 400.
    const int64_t interval = got > 0 ? lastByte + timeouts_.interval - now : total;
    const int64_t wait = std::min(total, interval);
    if (wait <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(wait));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return -1;
    if (ready == 0) break;
    const ssize_t n = ::read(fd_, buffer + got, count - got);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // Bytes that came before the failure are handed over rather than lost.
    if (n < 0) return got > 0 ? static_cast<int32_t>(got) : -1;
    if (n == 0) break;  // hung up
    got += static_cast<uint32_t>(n);
    lastByte = MonotonicMs();
  }
  return static_cast<int32_t>(got);
}

}  // namespace corvalen
