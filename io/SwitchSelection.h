#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "io/ModemStatus.h"
#include "io/PortIo.h"

namespace corvalen {

// Which port switch the poller samples. The window's thread asks for a switch (or for none); the
// poller makes the change at the head of its next cycle: it lets the old device go, opens the
// new one, turns DTR and RTS on and seeds the previous line levels, so the levels have one
// writer and no sample ever mixes two devices.
class SwitchSelection {
 public:
  // At start-up the previous levels are the lines as they are then, so a contact already closed
  // gives no lap until it opens and closes again; chosen in the properties dialog they are 0, so
  // a line already high counts as a rising edge.
  enum class Seeding { FromLines, Zero };

  // Window's thread. base 0 selects no switch. Selecting a switch again reopens its device.
  void Select(int32_t base, std::string device, Seeding seeding);
  // The base last asked for.
  int32_t Requested() const { return requested_.load(); }

  // Selections made so far; a switch event carries the one it was sampled under.
  uint64_t Asked() const { return asked_.load(std::memory_order_acquire); }

  // Poller's thread: makes a pending change (seeding `levels`), then gives the base to sample
  // (0: none).
  int32_t Current(PortIo& io, ModemLines& levels);
  // Poller's thread: the selection the current base belongs to.
  uint64_t Made() const { return made_; }

 private:
  std::mutex mutex_;  // the request, which the poller only ever tries to take
  int32_t base_ = 0;
  std::string device_;
  Seeding seeding_ = Seeding::Zero;
  std::atomic<uint64_t> asked_{0};
  std::atomic<int32_t> requested_{0};

  uint64_t made_ = 0;  // poller's own from here on
  int32_t current_ = 0;
};

}  // namespace corvalen
