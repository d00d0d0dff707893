#include "PortsConfig.h"

#include "TextLines.h"

namespace corvalen {
namespace {

const char* const kNames[] = {"COM1", "COM2", "COM3", "COM4", "SW1", "SW2", "SW3", "SW4"};
const char* const kDefaults[] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3",
                                 "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};

}  // namespace

std::string DevicePathFor(const std::string& name, const std::string& programFolder) {
  std::string path;
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (name == kNames[i]) path = kDefaults[i];
  if (path.empty()) return path;

  if (const auto data = ReadWholeFile(programFolder + "ports.cfg")) {
    for (const auto& line : SplitLines(*data)) {
      if (line.empty() || line[0] == '#') continue;
      const auto eq = line.find('=');
      if (eq != std::string::npos && line.compare(0, eq, name) == 0 && eq == name.size())
        path = line.substr(eq + 1);
    }
  }
  return path;
}

}  // namespace corvalen
