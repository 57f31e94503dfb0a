// The running-copy lock and the second-copy mark of a copy started beside another.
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
  // `lockPath` empty: the lock of the program folder.
  explicit RunningCopyLock(const QString& lockPath = {});
  // True when another copy held the lock when this one started.
  bool anotherCopyRuns() const { return anotherCopyRuns_; }

  // One lock per program folder, whoever runs the copy: copies of other
  // folders keep other settings, logs and databases and do not count.
  static QString defaultPath();
  static QString pathFor(const QString& programFolder);

 private:
  std::unique_ptr<QLockFile> lock_;
  bool anotherCopyRuns_ = false;
};

// The second-copy mark: another copy runs and the first argument after the
// program is not exactly "-d".
bool secondCopyMark(bool anotherCopyRuns, const QStringList& arguments);

}  // namespace app
