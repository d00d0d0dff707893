#include "app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace corvalen {

bool SingleInstance::Acquire() {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::tempPath();
  lock_ = std::make_unique<QLockFile>(folder + QStringLiteral("/corvalen.lock"));
  // A running instance holds the lock however long it runs; only a dead owner's lock is stale.
  lock_->setStaleLockTime(0);
  return lock_->tryLock(0);
}

}  // namespace corvalen
