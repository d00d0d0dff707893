/*
 * Turns a designator's port index into its base, a negative index into 0.
 */
#include "io/PortSwitch.h"

#include "settings/PortNames.h"

namespace corvalen {

int32_t SwitchBaseFor(const std::string& designator) {
  const int port = SwitchPortIndex(designator);
  return port < 0 ? 0 : kSwitchBases[port];
}

}  // namespace corvalen
