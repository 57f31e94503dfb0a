#include "app/second_copy.h"

#include <unistd.h>
#include <QDir>

namespace app {

QString RunningCopyLock::defaultPath() {
  return QDir::tempPath() + QStringLiteral("/derado7re-%1.lock").arg(::getuid());
}

RunningCopyLock::RunningCopyLock(const QString& lockPath)
    : lock_(std::make_unique<QLockFile>(lockPath.isEmpty() ? defaultPath() : lockPath)) {
  // Never stale by age: a copy may run for weeks. A dead holder is detected
  // by its process id.
  lock_->setStaleLockTime(0);
  anotherCopyRuns_ = !lock_->tryLock(0);
}

bool secondCopyMark(bool anotherCopyRuns, const QStringList& arguments) {
  return anotherCopyRuns && !(arguments.size() > 1 && arguments.at(1) == QStringLiteral("-d"));
}

}  // namespace app
