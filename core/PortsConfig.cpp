/*
 * Turns a port name into a device path through eight slots, which start with defaults and are
 * overwritten by the lines of a settings file. Reading notes a problem for a line it cannot use
 * and goes on with the next. Map edits the text of the same file and writes it back whole; it
 * changes no object already read, so a new mapping shows only after another Read.
 */
#include "core/PortsConfig.h"

#include <string_view>

#include "core/AtomicFile.h"
#include "core/TextLines.h"
#include "core/PortNames.h"

namespace corvalen {
namespace {

// Serial names take slots 0 to 3 and switch names 4 to 7, so "SW2" is slot 5.
int PortSlot(const std::string& name) {
  if (const int i = SerialPortIndex(name); i >= 0) return i;
  if (const int i = SwitchPortIndex(name); i >= 0) return 4 + i;
  return -1;
}

// The result points into the caller's characters, which must outlive it.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

PortsConfig::PortsConfig() {
  for (int i = 0; i < 4; ++i) {
    devices_[static_cast<std::size_t>(i)] = "/dev/ttyS" + std::to_string(i);
    // A switch shares the device of the serial port with its number: slot 6, "SW3", starts as
    // /dev/ttyS2.
    devices_[static_cast<std::size_t>(4 + i)] = devices_[static_cast<std::size_t>(i)];
  }
}

PortsConfig PortsConfig::Read(const std::string& programFolder) {
  PortsConfig config;
  const std::string file = programFolder + "ports.cfg";
  const auto data = ReadWholeFile(file, kSettingsFileBytes);
  if (!data) return config;
  const auto problem = [&](const std::string& what) {
    config.problems_.push_back("\"" + file + "\": " + what);
  };

  std::string_view text = *data;
  // Tested before any line is parsed, because UTF-16 puts a NUL byte beside each ASCII character
  // and the names would not match.
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
    problem("the file is UTF-16 text; it must be plain or UTF-8 text. No port is mapped.");
    return config;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  const auto lines = SplitLines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = Trimmed(lines[n]);
    if (line.empty() || line.front() == '#') continue;
    const auto eq = line.find('=');
    // A line without "=" gets an empty name, which has no slot, and so ends up as a problem below.
    const std::string name(Trimmed(line.substr(0, eq == std::string_view::npos ? 0 : eq)));
    // Only the first "=" divides the line, so a path may contain others.
    const std::string_view path =
        eq == std::string_view::npos ? std::string_view() : Trimmed(line.substr(eq + 1));
    const int slot = PortSlot(name);
    if (slot < 0 || path.empty()) {
      problem("line " + std::to_string(n + 1) +
              " is not NAME=PATH with NAME one of COM1 to COM4, " +
              "SW1 to SW4: " + std::string(lines[n]));
      continue;
    }
    // A later line for the same name overwrites an earlier one: the last one wins.
    config.devices_[static_cast<std::size_t>(slot)] = std::string(path);
  }
  // Lines are read up to the first NUL byte, like every settings file; say so when there is one.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos)
    problem("line " + std::to_string(SplitLines(std::string(text.substr(0, nul)) + "x").size()) +
            " holds a NUL byte; the rest of the file is ignored.");
  return config;
}

bool PortsConfig::Map(const std::string& programFolder, const std::string& name,
                      const std::string& device) {
  const std::string file = programFolder + "ports.cfg";
  const std::string text = ReadWholeFile(file, kSettingsFileBytes).value_or(std::string());
  // Used only for what is added at the end; existing lines keep their own line ends.
  const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const std::string mapping = name + "=" + device;
  std::string out;
  bool mapped = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    // This view includes the line end while `line` loses it, so the characters past line.size()
    // are exactly the original ending, or nothing on an unfinished last line.
    const std::string_view whole(text.data() + at, end - at);
    std::string_view line = whole;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const std::string_view trimmed = Trimmed(line);
    const auto eq = trimmed.find('=');
    // Finding "=" first also proves the text is not empty, which front() needs.
    const bool names = eq != std::string_view::npos && trimmed.front() != '#' &&
                       Trimmed(trimmed.substr(0, eq)) == name;
    if (!names) {
      out += whole;
    } else if (!mapped) {
      // Further lines for the name are dropped, since Read lets the last one win and an old one
      // lower down would undo this mapping.
      out += mapping + std::string(whole.substr(line.size()));
      mapped = true;
    }
    at = end;
  }
  if (!mapped) {
    // Without this, an unfinished last line and the new mapping would run together as one line.
    if (!out.empty() && out.back() != '\n') out += eol;
    out += mapping + eol;
  }
  return WriteFileAtomically(file, out);
}

std::string PortsConfig::DeviceFor(const std::string& name) const {
  const int slot = PortSlot(name);
  return slot < 0 ? std::string() : devices_[static_cast<std::size_t>(slot)];
}

}  // namespace corvalen
