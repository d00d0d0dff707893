#pragma once

#include <cstdint>

namespace corvalen {

// Where the selected device (a serial timing device or a port switch) stands, as the window's
// status line says it.
enum class DeviceState : uint8_t {
  None,       // no input selected
  Connected,  // open: its bytes or its lines are read
  Waiting,    // not there when selected: opened as soon as it appears
  Lost,       // went away (pulled, hung up): opened again as soon as it is back
};

}  // namespace corvalen
