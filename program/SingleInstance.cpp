#include "program/SingleInstance.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <cstdlib>

#include "text/LocalText.h"
#include "core/PrivateFiles.h"

namespace corvalen {
namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder of this user's that nobody else may enter: made if missing, its mode narrowed if it
// is ours; a link or another user's folder is refused.
bool IsOwnPrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
    return false;
  return (info.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

std::string UserName() {
  if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_name && user->pw_name[0])
    return user->pw_name;
  return std::to_string(::geteuid());
}

}  // namespace

std::string LockFolder(const char* xdgRuntimeDir, const std::string& tempFolder,
                       const std::string& userName, const std::string& home) {
  if (xdgRuntimeDir && xdgRuntimeDir[0] == '/' && IsFolder(xdgRuntimeDir)) return xdgRuntimeDir;
  const std::string runtime = tempFolder + "/runtime-" + userName;
  if (IsOwnPrivateFolder(runtime)) return runtime;
  const std::string cache = home + "/.cache/corvalen";
  if (!home.empty() && MakePrivateFolder(cache)) return cache;
  return {};
}

bool SingleInstance::Acquire() {
  const std::string folder = LockFolder(std::getenv("XDG_RUNTIME_DIR"), Bytes(QDir::tempPath()),
                                        UserName(), Bytes(QDir::homePath()));
  // Nowhere to keep a lock (a read-only home and a full /tmp): running twice beats not running.
  if (folder.empty()) return true;
  lock_ = std::make_unique<QLockFile>(Local(folder) + QStringLiteral("/corvalen.lock"));
  // A running instance holds the lock however long it runs; only a dead owner's lock is stale.
  lock_->setStaleLockTime(0);
  return lock_->tryLock(0);
}

void SingleInstance::Release() {
  if (lock_) lock_->unlock();
}

}  // namespace corvalen
