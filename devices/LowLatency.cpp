/*
 * Switches on a tty driver's low-latency flag by reading its settings, changing that one bit and
 * writing them back.
 */
#include "devices/LowLatency.h"

#include <sys/ioctl.h>

namespace corvalen {
namespace {

class SystemIo : public SerialInfoIo {
 public:
  int Get(int fd, serial_struct& info) override { return ::ioctl(fd, TIOCGSERIAL, &info); }
  int Set(int fd, const serial_struct& info) override { return ::ioctl(fd, TIOCSSERIAL, &info); }
};

}  // namespace

SerialInfoIo& SystemSerialInfo() {
  static SystemIo io;
  return io;
}

bool AskLowLatency(int fd, SerialInfoIo& io) {
  serial_struct info{};
  if (io.Get(fd, info) != 0) return false;
  if (info.flags & ASYNC_LOW_LATENCY) return true;
  // TIOCSSERIAL takes the whole struct, so the other fields go back just as they were read.
  info.flags |= ASYNC_LOW_LATENCY;
  return io.Set(fd, info) == 0;
}

}  // namespace corvalen
