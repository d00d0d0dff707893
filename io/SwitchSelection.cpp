#include "io/SwitchSelection.h"

#include "io/ModemStatus.h"

namespace corvalen {

void SwitchSelection::Select(int32_t base, std::string device, Seeding seeding) {
  std::lock_guard lock(mutex_);
  base_ = base;
  device_ = std::move(device);
  seeding_ = seeding;
  requested_.store(base);
  asked_.fetch_add(1, std::memory_order_release);
}

int32_t SwitchSelection::Current(PortIo& io, ModemLines& levels) {
  if (asked_.load(std::memory_order_acquire) == made_) return current_;
  // The window's thread holds the lock for a few instructions; if it does now, the change is made
  // at the next cycle instead of waiting here.
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock) return current_;
  const int32_t base = base_;
  const std::string device = device_;
  const Seeding seeding = seeding_;
  made_ = asked_.load(std::memory_order_acquire);
  lock.unlock();

  if (current_ != 0) io.Release(current_);
  current_ = base;
  if (base == 0) return 0;
  io.Attach(base, device);
  io.Out(base + 4, 3);  // DTR and RTS on, so a contact to DSR or CTS can raise them
  levels = seeding == Seeding::FromLines
               ? DecodeModemStatus(io.In(base + 6))  // one read: both levels of the same moment
               : ModemLines{};
  return base;
}

}  // namespace corvalen
