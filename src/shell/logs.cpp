#include "shell/logs.h"

#include "shell/program_folder.h"
#include "shell/whole_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <QMutex>
#include <QSet>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shell {

namespace {

const QString kEventLogName = QStringLiteral("derado7RE.log");
const QString kOperationsLogName = QStringLiteral("derado7RE_P.log");

struct FailureSink {
  QMutex mutex;
  std::function<void(const QString&)> tell;
  QSet<QString> told;
};

FailureSink& failureSink() {
  static FailureSink sink;
  return sink;
}

void tellLost(const QString& path, int code) {
  FailureSink& sink = failureSink();
  std::function<void(const QString&)> tell;
  {
    const QMutexLocker lock(&sink.mutex);
    if (!sink.tell || sink.told.contains(path)) return;
    sink.told.insert(path);
    tell = sink.tell;
  }
  tell(QStringLiteral("Журнал %1 не записывается: %2. Работа продолжается, но записи журнала теряются.")
           .arg(QDir::toNativeSeparators(path), fileErrorReason(code, path)));
}

bool appendLine(const QString& path, QString line) {
  // A text with a line break of its own would forge further lines that the
  // audit viewer takes for separate entries: one call gives one line.
  for (QChar& c : line) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  const QByteArray bytes = line.toUtf8() + "\r\n";
  // The whole line goes down in one appending write.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    tellLost(path, errno);
    return false;
  }
  const ssize_t written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
  int code = written < 0 ? errno : written == bytes.size() ? 0 : ENOSPC;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0) return true;
  tellLost(path, code);
  return false;
}

qint64 sizeOf(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() ? info.size() : -1;
}

void moveIfLarger(const QString& log, qint64 limit, const QString& target) {
  if (sizeOf(log) <= limit) return;
  // QFile::rename refuses an existing target, which is what keeps an
  // earlier archive copy; a missing folder fails the same quiet way.
  if (QFileInfo::exists(target)) return;
  QFile::rename(log, target);
}

void deleteIfLarger(const QString& log, qint64 limit) {
  if (sizeOf(log) > limit) QFile::remove(log);
}

}  // namespace

Logs::Logs(const QString& folder) : folder_(folder.isEmpty() ? QString() : withSlash(folder)) {}

QString Logs::folder() const { return folder_.isEmpty() ? programFolder() : folder_; }

QString Logs::eventLogPath() const { return folder() + kEventLogName; }

QString Logs::operationsLogPath() const { return folder() + kOperationsLogName; }

bool Logs::WriteLog(const QString& a, const QString& b) const { return appendLine(eventLogPath(), a + u';' + b); }

bool Logs::WriteLogP(const QString& s) const { return appendLine(operationsLogPath(), s); }

QString Logs::archiveFolder(const QString& archFolder, bool* standIn) const {
  QString typed = archFolder.trimmed();
  typed.replace(u'\\', u'/');
  // A relative folder, and the stand-in for a bare drive, lie beside these
  // logs, as they lie in the program folder for the program's own logs.
  const bool driveRoot = isWindowsDriveRoot(typed);
  if (standIn) *standIn = driveRoot;
  return driveRoot                     ? folder() + kDriveStandIn + u'/'
         : isAbsoluteStoredPath(typed) ? withSlash(resolveProgramPath(typed))
                                       : withSlash(folder() + typed);
}

void Logs::rotate(const QString& archFolder) const {
  bool driveRoot = false;
  const QString archive = archiveFolder(archFolder, &driveRoot);
  // The stand-in is ours to make: the default settings name a drive, and
  // rotation must work with them.
  if (driveRoot &&
      (sizeOf(eventLogPath()) > kEventLogMoveLimit || sizeOf(operationsLogPath()) > kOperationsLogMoveLimit))
    QDir().mkpath(archive);
  moveIfLarger(eventLogPath(), kEventLogMoveLimit, archive + kEventLogName);
  moveIfLarger(operationsLogPath(), kOperationsLogMoveLimit, archive + kOperationsLogName);
}

void Logs::deletelog() const {
  deleteIfLarger(operationsLogPath(), kDeleteLimit);
  deleteIfLarger(eventLogPath(), kDeleteLimit);
}

void setLogFailureSink(std::function<void(const QString&)> sink) {
  FailureSink& failures = failureSink();
  const QMutexLocker lock(&failures.mutex);
  failures.tell = std::move(sink);
  failures.told.clear();
}

QString logTimeStamp(const QDateTime& moment) { return moment.toString(QStringLiteral("yy-MM-dd hh:mm:ss")); }

bool WriteLog(const QString& a, const QString& b) { return Logs().WriteLog(a, b); }

bool WriteLogP(const QString& s) { return Logs().WriteLogP(s); }

void deletelog() { Logs().deletelog(); }

}  // namespace shell
