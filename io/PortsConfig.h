#pragma once

#include <string>

namespace corvalen {

// The device behind a port name (COM1..COM4, SW1..SW4): /dev/ttyS0..3 unless "ports.cfg" in the
// program folder says otherwise with a NAME=PATH line. Read afresh at every open; never written.
std::string DevicePathFor(const std::string& name, const std::string& programFolder);

}  // namespace corvalen
