#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/InputHandoff.h"
#include "io/PortIo.h"

namespace corvalen {

// The UART base a port switch designator selects ("SW1".."SW4"); 0 for any other text.
int32_t SwitchBaseFor(const std::string& designator);

// Selects the switch at base: the poller reads it from its next cycle on. DTR and RTS go on, so
// a contact between them and DSR or CTS can raise those lines.
void SetUpPortSwitch(std::atomic<int32_t>& switchBase, PortIo& io, int32_t base);

// Start-up: the previous levels are the lines as they are now, so a contact already closed gives
// no lap until it opens and closes again.
void SeedSwitchLevels(InputHandoff& handoff, PortIo& io, int32_t base);

}  // namespace corvalen
