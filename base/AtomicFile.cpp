/*
 * Replaces a file in one step: the new contents collect in a temporary file beside the target, and
 * a rename then puts it in the target's place. Write does nothing until Open has succeeded; a
 * failed write is remembered rather than reported, and Commit gives the verdict. Without a
 * successful Commit the target's contents stay as they were, and the destructor removes the
 * temporary file.
 */
#include "base/AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

// New files get the permissions an ordinary create would give them; a replaced file keeps its own.
mode_t ModeFor(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a new
  // file gets 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open() {
  Discard();
  failed_ = false;
  buffer_.clear();
  if (path_.empty()) return false;

  const auto slash = path_.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // Sharing the target's folder keeps both names on one file system, which rename needs.
  std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');

  const mode_t mode = ModeFor(path_);
  fd_ = ::mkstemp(temp.data());
  if (fd_ < 0) return false;
  tempPath_.assign(temp.data());
  ::fchmod(fd_, mode);
  buffer_.reserve(kBufferSize);
  return true;
}

void AtomicFile::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return;
  // With 60,000 bytes held, 10,000 more would pass 65,536, so the held bytes go out first and the
  // order is kept.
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
  // The data is flushed to disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  const bool written = !failed_ && Flush() && ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!written || !closed || ::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    return false;
  }
  tempPath_.clear();
  return true;
}

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  AtomicFile file(path);
  if (!file.Open()) return false;
  file.Write(bytes);
  return file.Commit();
}

}  // namespace corvalen
