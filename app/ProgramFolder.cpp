#include "app/ProgramFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace corvalen {

std::string ProgramFolderFor(const std::string& executableFolder, bool executableFolderWritable,
                             const char* xdgConfigHome, const char* home) {
  const auto withSlash = [](std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
  };
  if (executableFolderWritable) return withSlash(executableFolder);
  // An XDG base folder must be absolute to count; otherwise the default under the home folder.
  std::string config;
  if (xdgConfigHome && xdgConfigHome[0] == '/')
    config = xdgConfigHome;
  else
    config = std::string(home && home[0] ? home : "") + "/.config";
  return withSlash(withSlash(config) + "corvalen");
}

std::string FindProgramFolder(const std::string& executableFolder) {
  const bool writable = ::access(executableFolder.c_str(), W_OK) == 0;
  const std::string folder = ProgramFolderFor(executableFolder, writable,
                                              std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (!writable) {
    std::error_code ignored;  // a folder that cannot be made shows up as "Can not open 'lap.cfg'."
    std::filesystem::create_directories(folder, ignored);
  }
  return folder;
}

}  // namespace corvalen
