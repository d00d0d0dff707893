#include "core/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/PathText.h"

namespace corvalen {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The process's file creation mask, read without setting it: setting it, even back at once, would
// give a file another thread creates meanwhile the wrong permissions. The kernel shows it in
// /proc; where it does not, it is read the old way once, on the first save.
mode_t ReadUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) != 0) continue;
    return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// New files get the permissions an ordinary create would give them; a replaced file keeps its own.
mode_t ModeFor(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  static const mode_t mask = ReadUmask();
  return 0666 & ~mask;
}

// A rename is on the disk only once its folder is: without this a power cut can bring the old
// file back. A folder that cannot be synced (some file systems refuse) is no failure of the save.
void SyncFolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) != 0) {
    // Nothing better to do: the file itself is synced.
  }
  ::close(fd);
}

// Temporary files are named ".<target>.corvalen-<pid>-XXXXXX", so a later save can tell ours, and
// tell which of them a process that has since died left behind.
constexpr std::string_view kTempTag = ".corvalen-";

// Where the bytes must go: the target of a symbolic link (the link stays a link), else the path.
std::string ResolveLink(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) return resolved;
  // A dangling link: its text names the file to create, relative to the link's folder.
  std::vector<char> text(PATH_MAX + 1, '\0');
  const ssize_t n = ::readlink(path.c_str(), text.data(), PATH_MAX);
  if (n <= 0) return path;
  const std::string target(text.data(), static_cast<std::size_t>(n));
  return target[0] == '/' ? target : FolderPart(path) + target;
}

// A file the user may not write must not be replaced by a rename, which only needs the folder.
bool MayReplace(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return false;
  return ::access(path.c_str(), W_OK) == 0;
}

std::mutex keptMutex;
std::vector<std::string> kept;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// True when a whole line of the leftover is not in the target: a save that did not finish may
// hold the only copy of the newest rows.
bool HoldsLinesTargetLacks(const std::string& leftover, const std::string& target) {
  const std::string newer = ReadAll(leftover);
  const std::string older = ReadAll(target);
  std::unordered_set<std::string_view> have;
  for (std::size_t at = 0; at < older.size();) {
    const std::size_t end = older.find('\n', at);
    if (end == std::string::npos) break;
    have.insert(std::string_view(older).substr(at, end + 1 - at));
    at = end + 1;
  }
  for (std::size_t at = 0; at < newer.size();) {
    const std::size_t end = newer.find('\n', at);
    if (end == std::string::npos) break;
    if (!have.contains(std::string_view(newer).substr(at, end + 1 - at))) return true;
    at = end + 1;
  }
  return false;
}

// "<stem>.unfinished-save-<yymmdd_hhmmss of the leftover><extension>", beside the target.
std::string KeptName(const std::string& folder, const std::string& target, time_t when) {
  const auto dot = target.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? target : target.substr(0, dot);
  const std::string ext = stem.size() == target.size() ? std::string() : target.substr(dot);
  char stamp[32] = "";
  struct tm local {};
  if (::localtime_r(&when, &local)) std::strftime(stamp, sizeof stamp, "%y%m%d_%H%M%S", &local);
  std::string name = folder + stem + ".unfinished-save-" + stamp + ext;
  for (int n = 2; ::access(name.c_str(), F_OK) == 0; ++n)
    name = folder + stem + ".unfinished-save-" + stamp + "-" + std::to_string(n) + ext;
  return name;
}

// Tidies the temporary files of saves whose process has ended (killed half way, or left by a
// quit that would not wait), ours only: one that holds lines its target lacks is kept beside it
// under a name that says so, the others are removed.
void RemoveStaleTemps(const std::string& folder) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const uid_t me = ::getuid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    const auto tag = name.rfind(kTempTag);
    if (name.empty() || name[0] != '.' || tag == std::string_view::npos) continue;
    const std::string_view rest = name.substr(tag + kTempTag.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || rest.size() - dash != 7) continue;
    pid_t pid = 0;
    for (char c : rest.substr(0, dash)) {
      if (c < '0' || c > '9') {
        pid = 0;
        break;
      }
      pid = pid * 10 + (c - '0');
    }
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    const std::string full = folder + std::string(name);
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
    const std::string target(name.substr(1, tag - 1));
    if (HoldsLinesTargetLacks(full, folder + target)) {
      const std::string keep = KeptName(folder, target, st.st_mtime);
      if (::rename(full.c_str(), keep.c_str()) == 0) {
        ::chmod(keep.c_str(), ModeFor(folder + target));
        std::lock_guard lock(keptMutex);
        kept.push_back(keep);
        continue;
      }
    }
    ::unlink(full.c_str());
  }
  ::closedir(dir);
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open() {
  Discard();
  failed_ = false;
  buffer_.clear();
  if (path_.empty()) return false;

  target_ = ResolveLink(path_);
  if (!MayReplace(target_)) return false;
  const std::string folder = FolderPart(target_);
  const std::string name = target_.substr(folder.size());
  RemoveStaleTemps(folder);
  std::string pattern =
      folder + "." + name + std::string(kTempTag) + std::to_string(::getpid()) + "-XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');

  const mode_t mode = ModeFor(target_);
  fd_ = ::mkstemp(temp.data());
  if (fd_ < 0) return false;
  tempPath_.assign(temp.data());
  ::fchmod(fd_, mode);
  buffer_.reserve(kBufferSize);
  return true;
}

void AtomicFile::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return;
  if (buffer_.size() + bytes.size() > kBufferSize && !Flush()) return;
  if (bytes.size() >= kBufferSize) {
    failed_ = !WriteAll(fd_, bytes.data(), bytes.size());
    return;
  }
  buffer_.append(bytes);
}

bool AtomicFile::Flush() {
  if (!WriteAll(fd_, buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool AtomicFile::Commit() {
  if (fd_ < 0) return false;
  const bool written = !failed_ && Flush() && ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!written || !closed || ::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    return false;
  }
  tempPath_.clear();
  SyncFolderOf(target_);
  return true;
}

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

std::vector<std::string> TakeKeptLeftovers() {
  std::lock_guard lock(keptMutex);
  std::vector<std::string> taken;
  taken.swap(kept);
  return taken;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  AtomicFile file(path);
  if (!file.Open()) return false;
  file.Write(bytes);
  return file.Commit();
}

}  // namespace corvalen
