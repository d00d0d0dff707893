#include "io/SwitchLines.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "io/LowLatency.h"

namespace corvalen {

TtySwitchLines::~TtySwitchLines() { Close(); }

bool TtySwitchLines::Open(const std::string& device) {
  Close();
  if (device.empty()) return false;
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return false;
  int raised = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIS, &raised);  // a tty without modem lines has none to raise
  // A USB adapter reports line changes at its latency timer unless asked for low latency.
  AskLowLatency(fd_);
  return true;
}

// A tty without modem lines (a pseudo-terminal) reads as both contacts open; a device that has
// gone answers EIO or ENODEV.
bool TtySwitchLines::Read(ModemLines& lines) {
  int bits = 0;
  if (fd_ < 0) return false;
  if (::ioctl(fd_, TIOCMGET, &bits) != 0) {
    lines = {};
    return errno == EINVAL || errno == ENOTTY;
  }
  lines.dsr = (bits & TIOCM_DSR) != 0;
  lines.cts = (bits & TIOCM_CTS) != 0;
  return true;
}

void TtySwitchLines::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace corvalen
