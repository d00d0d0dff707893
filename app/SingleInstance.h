#pragma once

#include <QLockFile>
#include <memory>

namespace corvalen {

// One Corvalen per user session: a lock file in the user's runtime folder, held while the program
// runs. A lock left by a run that crashed is taken over.
class SingleInstance {
 public:
  bool Acquire();

 private:
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace corvalen
