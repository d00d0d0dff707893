#include "PortSwitch.h"

namespace corvalen {

int32_t SwitchBaseFor(const std::string& designator) {
  if (designator == "SW1") return 0x3F8;
  if (designator == "SW2") return 0x2F8;
  if (designator == "SW3") return 0x3E8;
  if (designator == "SW4") return 0x2E8;
  return 0;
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
