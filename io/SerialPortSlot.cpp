#include "io/SerialPortSlot.h"

#include <thread>

namespace corvalen {

SerialPortSlot::~SerialPortSlot() {
  if (auto port = Remove()) port->Close();
}

int32_t SerialPortSlot::ReadWaiting(char* buffer, uint32_t size, uint64_t& install) {
  // Sequentially consistent on both sides: either the UI thread sees this look in progress, or
  // this look sees the port already gone.
  inUse_.store(true);
  install = installs_.load();
  SerialPort* port = published_.load();
  int32_t count = -1;
  if (port && port->Fd() >= 0) {
    count = port->ReadWaiting(buffer, size);
    if (count < 0) Lose(*port);  // EIO, ENODEV: the device has gone
  }
  inUse_.store(false);
  return count;
}

// The descriptor of a device that has gone is let go at once, so a device that comes back under
// the same name is a new open rather than the dead one.
void SerialPortSlot::Lose(SerialPort& port) {
  port.Close();
  state_.store(DeviceState::Lost);
  lastTry_ = 0;
}

void SerialPortSlot::Revive(int64_t nowMs) {
  const DeviceState state = state_.load();
  if (state != DeviceState::Waiting && state != DeviceState::Lost) return;
  if (lastTry_ != 0 && nowMs - lastTry_ < kRetryMs) return;
  lastTry_ = nowMs;
  inUse_.store(true);
  SerialPort* port = published_.load();
  if (port && port->Reopen() == 0) {
    state_.store(DeviceState::Connected);
    notWatched_ = ~uint64_t{0};
  }
  inUse_.store(false);
}

KernelEvent::Wake SerialPortSlot::WaitForTickOrBytes(KernelEvent& tick, bool watch) {
  if (watch) {
    inUse_.store(true);
    const uint64_t install = installs_.load();
    SerialPort* port = published_.load();
    if (port && install != notWatched_ && port->Fd() >= 0) {
      const KernelEvent::Wake wake = tick.WaitOrReadable(port->Fd(), kWatchLimitMs);
      inUse_.store(false);
      return wake;
    }
    inUse_.store(false);
  }
  return tick.Wait() ? KernelEvent::Wake::Signalled : KernelEvent::Wake::Closed;
}

// A port that wakes the poller without a byte has hung up: the device went away.
void SerialPortSlot::StopWatching() {
  notWatched_ = installs_.load();
  inUse_.store(true);
  if (SerialPort* port = published_.load()) Lose(*port);
  inUse_.store(false);
}

void SerialPortSlot::Install(std::unique_ptr<SerialPort> port) {
  if (auto old = Remove()) old->Close();
  owned_ = std::move(port);
  installs_.fetch_add(1);
  state_.store(owned_ && owned_->Fd() >= 0 ? DeviceState::Connected : DeviceState::Waiting);
  published_.store(owned_.get());
}

std::unique_ptr<SerialPort> SerialPortSlot::Remove() {
  published_.store(nullptr);
  installs_.fetch_add(1);
  state_.store(DeviceState::None);
  while (inUse_.load()) std::this_thread::yield();  // one ioctl, or a wait until the next tick
  return std::move(owned_);
}

}  // namespace corvalen
