#include "core/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace corvalen {

bool MakePrivateFolder(const std::string& folder) {
  if (folder.empty()) return false;
  // Each level in turn from the top, so that every folder made here is made 0700 (mkdir -p
  // would give the umask's mode to the upper ones).
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string level = folder.substr(0, end);
    if (!level.empty() && ::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos || end + 1 >= folder.size()) break;
  }
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void MakePrivateFile(const std::string& path) {
  // O_NOFOLLOW: a link is written through by the save, whose target is the user's affair.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
      (info.st_mode & 077) != 0)
    ::fchmod(fd, info.st_mode & 0700);
  ::close(fd);
}

}  // namespace corvalen
