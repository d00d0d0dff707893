/*
 * Reads a file whole into memory and cuts contents into lines, whichever system's line ends they
 * use.
 */
#include "base/TextLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace corvalen {

std::vector<std::string> SplitLines(std::string_view data) {
  if (const auto nul = data.find('\0'); nul != std::string_view::npos) data = data.substr(0, nul);

  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\r' && data[i] != '\n') continue;
    lines.emplace_back(data.substr(start, i - start));
    // CR LF counts as one end, so "a", CR, LF, "b" gives two lines with no empty one between.
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < data.size()) lines.emplace_back(data.substr(start));
  return lines;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A signal interrupted the read before it got data, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {  // a folder, or a read error
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

}  // namespace corvalen
