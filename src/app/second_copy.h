#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>

namespace app {

// A running copy holds a lock for the whole run; a copy that finds it held is
// a second copy. A lock left by a copy that died is taken over.
class RunningCopyLock {
 public:
  // `lockPath` empty: one lock per user in the temporary folder.
  explicit RunningCopyLock(const QString& lockPath = {});
  // True when another copy held the lock when this one started.
  bool anotherCopyRuns() const { return anotherCopyRuns_; }

  static QString defaultPath();

 private:
  std::unique_ptr<QLockFile> lock_;
  bool anotherCopyRuns_ = false;
};

// The second-copy mark: another copy runs and the first argument after the
// program is not exactly "-d".
bool secondCopyMark(bool anotherCopyRuns, const QStringList& arguments);

}  // namespace app
