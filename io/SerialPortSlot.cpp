#include "io/SerialPortSlot.h"

#include <thread>

namespace corvalen {

SerialPortSlot::~SerialPortSlot() {
  if (auto port = Remove()) port->Close();
}

int32_t SerialPortSlot::BytesWaiting() {
  // Sequentially consistent on both sides: either the UI thread sees this look in progress, or
  // this look sees the port already gone.
  inUse_.store(true);
  Comm95* port = published_.load();
  const int32_t count = port ? port->BytesWaiting() : -1;
  inUse_.store(false);
  return count;
}

void SerialPortSlot::Install(std::unique_ptr<Comm95> port) {
  if (auto old = Remove()) old->Close();
  owned_ = std::move(port);
  published_.store(owned_.get());
}

std::unique_ptr<Comm95> SerialPortSlot::Remove() {
  published_.store(nullptr);
  while (inUse_.load()) std::this_thread::yield();  // one ioctl at most
  return std::move(owned_);
}

}  // namespace corvalen
