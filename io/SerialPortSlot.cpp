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
  const int32_t count = port ? port->ReadWaiting(buffer, size) : -1;
  inUse_.store(false);
  return count;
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

void SerialPortSlot::StopWatching() { notWatched_ = installs_.load(); }

void SerialPortSlot::Install(std::unique_ptr<SerialPort> port) {
  if (auto old = Remove()) old->Close();
  owned_ = std::move(port);
  installs_.fetch_add(1);
  published_.store(owned_.get());
}

std::unique_ptr<SerialPort> SerialPortSlot::Remove() {
  published_.store(nullptr);
  installs_.fetch_add(1);
  while (inUse_.load()) std::this_thread::yield();  // one ioctl, or a wait until the next tick
  return std::move(owned_);
}

}  // namespace corvalen
