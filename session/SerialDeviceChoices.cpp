/*
 * Turns each listed device choice into a plain path and label pair, keeping the order of the list.
 */
#include "session/SerialDeviceChoices.h"

#include "devices/SerialDeviceList.h"

namespace corvalen {

std::vector<std::pair<std::string, std::string>> SerialDeviceChoices() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const SerialDeviceChoice& choice : ListSerialDevices(SystemSerialDevices()))
    out.emplace_back(choice.path, choice.label);
  return out;
}

}  // namespace corvalen
