#pragma once

#include <array>
#include <string>
#include <vector>

namespace corvalen {

// Where each port name leads: COM1..COM4 and SW1..SW4 to /dev/ttyS0..3 unless "ports.cfg" in the
// program folder maps them elsewhere, one NAME=PATH a line. A UTF-8 byte-order mark, any line
// end and blanks around the name, "=" and the path are fine; empty lines and lines starting with
// "#" are skipped. Every other line is not understood: it is kept as a problem to report, and
// the names it would have mapped keep their default devices. A device picked in the properties
// dialog is written into the file by Map, which keeps every other line as it stands.
class PortsConfig {
 public:
  // The defaults only.
  PortsConfig();
  // Reads "ports.cfg" in the folder (with its trailing separator); a missing file is no problem.
  static PortsConfig Read(const std::string& programFolder);

  // The device of a port name, compared exactly; empty for any other name.
  std::string DeviceFor(const std::string& name) const;

  // Maps `name` to `device` in the folder's "ports.cfg": the lines that mapped the name are
  // replaced by one (at the first of them), or one is added at the end; comments, other names and
  // line ends stay. False when the file could not be written.
  static bool Map(const std::string& programFolder, const std::string& name,
                  const std::string& device);

  // One text per line that was not understood, naming the file and the line.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  std::array<std::string, 8> devices_;  // COM1..COM4, then SW1..SW4
  std::vector<std::string> problems_;
};

}  // namespace corvalen
