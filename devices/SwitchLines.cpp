#include "devices/SwitchLines.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "devices/LowLatency.h"

namespace corvalen {
namespace {

constexpr int kSwitchLines = TIOCM_DSR | TIOCM_CTS;

// A tty without modem lines or change counts (a pseudo-terminal) answers this.
bool NotSupported(int error) { return error == EINVAL || error == ENOTTY; }

ModemLines FromBits(int bits) { return {(bits & TIOCM_DSR) != 0, (bits & TIOCM_CTS) != 0}; }

}  // namespace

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
  // The levels before the counts: a change between the two is then in the counts and not yet in
  // the levels, which the first look takes as the change it is.
  int bits = 0;
  last_ = ::ioctl(fd_, TIOCMGET, &bits) == 0 ? FromBits(bits) : ModemLines{};
  serial_icounter_struct counts{};
  counted_ = ::ioctl(fd_, TIOCGICOUNT, &counts) == 0;
  dsrChanges_.Start(static_cast<uint32_t>(counts.dsr));
  ctsChanges_.Start(static_cast<uint32_t>(counts.cts));
  return true;
}

// A tty without modem lines (a pseudo-terminal) reads as both contacts open; a device that has
// gone answers EIO or ENODEV. Where the changes are counted, a read is a look like a wait's, so
// the next wait counts from here.
bool TtySwitchLines::Read(ModemLines& lines) {
  if (fd_ < 0) return false;
  if (counted_) {
    ModemChanges changes;
    if (LookNow(changes)) {
      lines = changes.lines;
      return true;
    }
    if (!NotSupported(errno)) return false;
    counted_ = false;
  }
  int bits = 0;
  if (::ioctl(fd_, TIOCMGET, &bits) != 0) {
    lines = {};
    return NotSupported(errno);
  }
  lines = last_ = FromBits(bits);
  return true;
}

LinesWait TtySwitchLines::Look(ModemChanges& changes) {
  if (fd_ < 0) return LinesWait::Gone;
  if (!counted_) return LinesWait::Unsupported;
  if (LookNow(changes)) return LinesWait::Changed;
  return NotSupported(errno) ? LinesWait::Unsupported : LinesWait::Gone;
}

// A change between the look before the wait and the wait's own start is seen only at the next
// change: a window of the few microseconds it takes to call the wait.
LinesWait TtySwitchLines::Wait(ModemChanges& changes) {
  const LinesWait looked = Look(changes);
  if (looked != LinesWait::Changed || changes.dsrChanges != 0 || changes.ctsChanges != 0)
    return looked;
  if (::ioctl(fd_, TIOCMIWAIT, kSwitchLines) != 0) {
    if (errno == EINTR) return LinesWait::Interrupted;
    return NotSupported(errno) ? LinesWait::Unsupported : LinesWait::Gone;
  }
  return Look(changes);
}

bool TtySwitchLines::LookNow(ModemChanges& changes) {
  serial_icounter_struct counts{};
  int bits = 0;
  if (::ioctl(fd_, TIOCGICOUNT, &counts) != 0 || ::ioctl(fd_, TIOCMGET, &bits) != 0) return false;
  changes.lines = FromBits(bits);
  changes.dsrChanges =
      dsrChanges_.Take(static_cast<uint32_t>(counts.dsr), changes.lines.dsr != last_.dsr);
  changes.ctsChanges =
      ctsChanges_.Take(static_cast<uint32_t>(counts.cts), changes.lines.cts != last_.cts);
  last_ = changes.lines;
  return true;
}

void TtySwitchLines::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  counted_ = false;
}

}  // namespace corvalen
