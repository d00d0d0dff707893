#include "io/PortIo.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "io/PortsConfig.h"
#include "settings/PortNames.h"

namespace corvalen {

int TtyPortIo::BaseIndex(int32_t base) {
  for (int i = 0; i < 4; ++i)
    if (kSwitchBases[i] == base) return i;
  return -1;
}

TtyPortIo::~TtyPortIo() {
  for (auto& fd : fds_)
    if (fd.load() >= 0) ::close(fd.load());
}

int TtyPortIo::OpenFor(int index) {
  int fd = fds_[index].load(std::memory_order_acquire);
  if (fd >= 0) return fd;
  const std::string device = DevicePathFor(kSwitchPorts[index], programFolder_);
  fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) fds_[index].store(fd, std::memory_order_release);
  return fd;
}

uint8_t TtyPortIo::In(int32_t port) {
  const int index = BaseIndex(port - 6);
  if (index < 0) return 0;
  const int fd = fds_[index].load(std::memory_order_acquire);
  int lines = 0;
  if (fd < 0 || ::ioctl(fd, TIOCMGET, &lines) != 0) return 0;
  return static_cast<uint8_t>(((lines & TIOCM_DSR) ? 0x20 : 0) | ((lines & TIOCM_CTS) ? 0x10 : 0));
}

void TtyPortIo::Out(int32_t port, uint8_t value) {
  const int index = BaseIndex(port - 4);
  if (index < 0) return;
  const int fd = OpenFor(index);
  if (fd < 0) return;
  int lines = 0;
  ::ioctl(fd, TIOCMGET, &lines);
  lines &= ~(TIOCM_DTR | TIOCM_RTS);
  if (value & 1) lines |= TIOCM_DTR;
  if (value & 2) lines |= TIOCM_RTS;
  ::ioctl(fd, TIOCMSET, &lines);
}

}  // namespace corvalen
