#pragma once

#include <string>

#include "devices/DeviceInputs.h"

namespace corvalen {

// The status line's words for the selected input: the port, the device it leads to, whether it
// is connected, waited for or lost, and when its last byte or switch rise came. Empty when no
// input is selected.
std::string DeviceStatusText(const DeviceStatus& status);

}  // namespace corvalen
