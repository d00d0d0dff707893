#include "io/PortSwitch.h"

#include "settings/PortNames.h"

namespace corvalen {

int32_t SwitchBaseFor(const std::string& designator) {
  const int port = SwitchPortIndex(designator);
  return port < 0 ? 0 : kSwitchBases[port];
}

void SetUpPortSwitch(std::atomic<int32_t>& switchBase, PortIo& io, int32_t base) {
  switchBase.store(base, std::memory_order_release);
  io.Out(base + 4, 3);
}

void SeedSwitchLevels(InputHandoff& handoff, PortIo& io, int32_t base) {
  handoff.PrevDsr.store((io.In(base + 6) & 0x20) ? 1 : 0, std::memory_order_relaxed);
  handoff.PrevCts.store((io.In(base + 6) & 0x10) ? 1 : 0, std::memory_order_relaxed);
}

}  // namespace corvalen
