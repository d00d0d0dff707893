#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace corvalen {

// The eight input designators: "COM1".."COM4" a timing device on that serial port, "SW1".."SW4"
// the contact switch on the modem lines of the same port. Port i is /dev/ttyS<i> unless
// "ports.cfg" says otherwise, and its UART sits at kSwitchBases[i].
inline constexpr std::array<const char*, 4> kSerialPorts = {"COM1", "COM2", "COM3", "COM4"};
inline constexpr std::array<const char*, 4> kSwitchPorts = {"SW1", "SW2", "SW3", "SW4"};
inline constexpr std::array<int32_t, 4> kSwitchBases = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

// The port number 0..3 a designator names, compared exactly; -1 for any other text.
inline int SerialPortIndex(const std::string& designator) {
  for (int i = 0; i < 4; ++i)
    if (designator == kSerialPorts[i]) return i;
  return -1;
}

inline int SwitchPortIndex(const std::string& designator) {
  for (int i = 0; i < 4; ++i)
    if (designator == kSwitchPorts[i]) return i;
  return -1;
}

}  // namespace corvalen
