#pragma once

#include <QLockFile>
#include <memory>
#include <string>

namespace corvalen {

// One Corvalen per user session: a lock file in the user's runtime folder, held while the program
// runs. A lock left by a run that crashed is taken over.
class SingleInstance {
 public:
  bool Acquire();
  // Lets the next start in at once, when the program ends without unwinding (a quit that gave up
  // on a stuck disk).
  void Release();

 private:
  std::unique_ptr<QLockFile> lock_;
};

// Where the lock lives: $XDG_RUNTIME_DIR when it names a folder, else a folder of this user's own
// under the temporary folder, runtime-<user> with mode 0700 as Qt and other programs make it (a
// shared /tmp/corvalen.lock would let one user's run, or its leftover after a kill, lock every
// other user out). One that another user has taken, or that is no private folder, is not used: the
// lock then lives in the home folder's cache. Empty when there is nowhere to put it.
std::string LockFolder(const char* xdgRuntimeDir, const std::string& tempFolder,
                       const std::string& userName, const std::string& home);

}  // namespace corvalen
