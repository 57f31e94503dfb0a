#include "app/second_copy.h"

#include "shell/program_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace app {

QString RunningCopyLock::defaultPath() { return pathFor(shell::programFolder()); }

QString RunningCopyLock::pathFor(const QString& programFolder) {
  // The same folder however it is spelled (a link, "..", a trailing slash).
  const QFileInfo folder(programFolder);
  QString canonical = folder.canonicalFilePath();
  if (canonical.isEmpty()) canonical = QDir::cleanPath(folder.absoluteFilePath());
  const QByteArray key = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  // The temporary folder is shared by every user; the program folder may be
  // read-only for some of them.
  return QDir::tempPath() + QStringLiteral("/derado7re-") + QString::fromLatin1(key) + QStringLiteral(".lock");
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
