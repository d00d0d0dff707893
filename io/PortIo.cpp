/*
 * Serves register reads and writes at base + 4 and base + 6 as modem-line ioctls on one open tty.
 * Attach opens the device that In and Out then use, and Release or the destructor closes it.
 */
#include "io/PortIo.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "io/LowLatency.h"
#include "io/ModemStatus.h"

namespace corvalen {

TtyPortIo::~TtyPortIo() { Release(base_); }

void TtyPortIo::Attach(int32_t base, const std::string& device) {
  Release(base_);
  base_ = base;
  if (device.empty()) return;
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ >= 0) AskLowLatency(fd_);
}

void TtyPortIo::Release(int32_t base) {
  // A release that names another base is ignored, so a late one can't close the device attached
  // since.
  if (base != base_) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  base_ = 0;
}

uint8_t TtyPortIo::In(int32_t port) {
  int lines = 0;
  if (port != base_ + 6 || fd_ < 0 || ::ioctl(fd_, TIOCMGET, &lines) != 0) return 0;
  return static_cast<uint8_t>(((lines & TIOCM_DSR) ? kModemDsr : 0) |
                              ((lines & TIOCM_CTS) ? kModemCts : 0));
}

void TtyPortIo::Out(int32_t port, uint8_t value) {
  if (port != base_ + 4 || fd_ < 0) return;
  int lines = 0;
  ::ioctl(fd_, TIOCMGET, &lines);
  // TIOCMSET writes the whole set of lines, so the bits just read are kept except these two.
  lines &= ~(TIOCM_DTR | TIOCM_RTS);
  if (value & 1) lines |= TIOCM_DTR;
  if (value & 2) lines |= TIOCM_RTS;
  ::ioctl(fd_, TIOCMSET, &lines);
}

}  // namespace corvalen
