/*
 * Builds the default tty path from a port name's index, then lets "ports.cfg" replace it.
 */
#include "io/PortsConfig.h"

#include <algorithm>

#include "base/TextLines.h"
#include "settings/PortNames.h"

namespace corvalen {

std::string DevicePathFor(const std::string& name, const std::string& programFolder) {
  const int port = std::max(SerialPortIndex(name), SwitchPortIndex(name));
  if (port < 0) return {};
  std::string path = "/dev/ttyS" + std::to_string(port);

  if (const auto data = ReadWholeFile(programFolder + "ports.cfg")) {
    for (const auto& line : SplitLines(*data)) {
      if (line.empty() || line[0] == '#') continue;
      const auto eq = line.find('=');
      // The text before '=' must equal the name exactly, so a space there makes the line miss. A
      // later match overwrites an earlier one.
      if (eq != std::string::npos && line.compare(0, eq, name) == 0 && eq == name.size())
        path = line.substr(eq + 1);
    }
  }
  return path;
}

}  // namespace corvalen
