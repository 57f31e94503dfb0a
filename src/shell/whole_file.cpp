/*
 * Writes a file by filling a temporary one in the target's folder and renaming it over the target
 * once the steps before have succeeded. WholeFile::open() settles the target and creates the
 * temporary, writeData() gathers bytes that flushBuffer() passes to the descriptor, and commit()
 * flushes, syncs, closes and renames, in that order. The first error code goes through fail() into
 * error_, which blocks later writes and the commit. writeWholeFile() and copyWholeFile() drive
 * this class; replaceWithWritten() syncs and renames a file that other code has written.
 */
#include "shell/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace shell {

namespace {

constexpr qsizetype kBufferSize = 64 * 1024;

// One hook for all writers, empty until a test sets it, so injected() normally returns 0.
std::function<int(WholeFileStep)>& faultHook() {
  static std::function<int(WholeFileStep)> hook;
  return hook;
}

// 0 to go on, or the error code a test wants this step to fail with.
int injected(WholeFileStep step) {
  const auto& hook = faultHook();
  return hook ? hook(step) : 0;
}

QByteArray nativeName(const QString& path) { return QFile::encodeName(path); }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString folderOf(const QString& path) { return shown(QFileInfo(path).absolutePath()); }

// A file system that cannot sync a folder or a file says so with these; the
// data then went as far as that file system takes it.
bool syncUnsupported(int code) { return code == EINVAL || code == ENOTSUP || code == EROFS; }

// Makes the rename itself last through a power cut. Failure is not reported: the new file is
// already in place by then.
void syncFolder(const QString& path) {
  const int fd = ::open(nativeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Syncs and renames a closed temporary file over the target; the error code or 0.
int syncAndRename(const QString& temporary, const QString& path) {
  if (int code = injected(WholeFileStep::Sync)) return code;
  // fsync works on the file, not on the descriptor that wrote it, so a read-only one is enough to
  // push out another writer's data.
  const int fd = ::open(nativeName(temporary).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  if (::fsync(fd) != 0 && !syncUnsupported(errno)) {
    // Saved first, as close() may overwrite errno.
    const int code = errno;
    ::close(fd);
    return code;
  }
  if (::close(fd) != 0) return errno;
  if (int code = injected(WholeFileStep::Rename)) return code;
  if (::rename(nativeName(temporary).constData(), nativeName(path).constData()) != 0) return errno;
  syncFolder(path);
  return 0;
}

QString notWritten(const QString& path, int code) {
  // The two-argument arg() fills both places in one pass, so a "%2" inside a file name is not
  // taken for a placeholder.
  const QString text = QStringLiteral("Файл %1 не записан: %2.").arg(shown(path), fileErrorReason(code, path));
  return QFileInfo::exists(path) ? text + QStringLiteral(" Прежний файл не изменён.") : text;
}

}  // namespace

QString diskFullMessage(const QString& folder) {
  if (folder.isEmpty()) return QStringLiteral("Недостаточно места на диске");
  return QStringLiteral("Недостаточно места на диске (папка %1)").arg(shown(folder));
}

QString fileErrorReason(int code, const QString& path) {
  switch (code) {
    case ENOSPC:
      return QStringLiteral("недостаточно места на диске (папка %1)").arg(folderOf(path));
    case EDQUOT:
      return QStringLiteral("превышена квота на диске (папка %1)").arg(folderOf(path));
    case EFBIG:
      return QStringLiteral("файл больше, чем позволяет диск");
    // The folder is named, not the file: creating the temporary and renaming it both need write
    // permission there.
    case EACCES:
    case EPERM:
      return QStringLiteral("нет прав на запись в папку %1").arg(folderOf(path));
    case EROFS:
      return QStringLiteral("диск только для чтения (папка %1)").arg(folderOf(path));
    case ENOENT:
    case ENOTDIR:
      return QStringLiteral("папка %1 не найдена").arg(folderOf(path));
    case EISDIR:
      return QStringLiteral("под этим именем лежит папка");
    case EIO:
      return QStringLiteral("ошибка ввода-вывода диска");
    case ENAMETOOLONG:
      return QStringLiteral("слишком длинное имя файла");
    default:
      return QStringLiteral("ошибка системы %1 (%2)").arg(code).arg(QString::fromLocal8Bit(std::strerror(code)));
  }
}

void setWholeFileFault(std::function<int(WholeFileStep)> fault) { faultHook() = std::move(fault); }

QString temporaryNameBeside(const QString& path) {
  const QFileInfo target(path);
  // For report.xml and the number 1000, which is "rs" in base 36, the name is
  // ".report.xml.rs.part".
  const QString stem = u'.' + target.fileName() + u'.';
  for (;;) {
    const QString name =
        target.absoluteDir().filePath(stem + QString::number(QRandomGenerator::global()->generate() % 0xFFFFFF, 36) +
                                      QLatin1String(kWholeFileSuffix));
    if (!QFileInfo::exists(name)) return name;
  }
}

QString replaceWithWritten(const QString& written, const QString& path) {
  const int code = syncAndRename(written, path);
  if (code == 0) return {};
  QFile::remove(written);
  return notWritten(path, code);
}

QString writeWholeFile(const QString& path, const QByteArray& bytes) {
  WholeFile file(path);
  if (file.open() && file.write(bytes) == bytes.size() && file.commit()) return {};
  return file.error();
}

QString copyWholeFile(const QString& source, const QString& path) {
  QFile from(source);
  if (!from.open(QIODevice::ReadOnly))
    return QStringLiteral("Файл %1 не прочитан: %2").arg(shown(source), from.errorString());
  WholeFile file(path);
  if (!file.open()) return file.error();
  QByteArray piece(kBufferSize, Qt::Uninitialized);
  for (;;) {
    const qint64 read = from.read(piece.data(), piece.size());
    if (read < 0) return QStringLiteral("Файл %1 не прочитан: %2").arg(shown(source), from.errorString());
    if (read == 0) break;
    // An early return leaves the file uncommitted, so its destructor removes the temporary.
    if (file.write(piece.constData(), read) != read) return file.error();
  }
  return file.commit() ? QString() : file.error();
}

WholeFile::WholeFile(QString path) : path_(std::move(path)), target_(path_) {}

WholeFile::~WholeFile() {
  if (!committed_) cancel();
}

bool WholeFile::fail(int code) {
  // Only the first failure makes the message; later ones are mostly its consequences.
  if (error_.isEmpty()) error_ = notWritten(path_, code);
  setErrorString(error_);
  return false;
}

bool WholeFile::open(OpenMode) {
  if (fd_ >= 0) return true;
  error_.clear();
  committed_ = false;
  // A link is kept: the file it points to is the one replaced.
  const QFileInfo named(path_);
  // The temporary must lie beside the real file, which may be on another file system than the
  // link. A link pointing nowhere is not followed and is itself replaced.
  target_ = named.isSymLink() && named.exists() ? named.canonicalFilePath() : path_;
  if (QFileInfo(target_).isDir()) return fail(EISDIR);
  if (int code = injected(WholeFileStep::Create)) return fail(code);
  // New files get the usual permissions; a replaced file keeps its own.
  mode_t mode = 0666;
  struct stat old {};
  const bool replacing = ::stat(nativeName(target_).constData(), &old) == 0;
  // O_EXCL refuses a name taken since it was checked. Such a clash is retried with a new name, up
  // to ten tries in all; another error ends the loop at once.
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporary_ = temporaryNameBeside(target_);
    fd_ = ::open(nativeName(temporary_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd_ < 0 && (errno != EEXIST || attempt > 8)) {
      const int code = errno;
      temporary_.clear();
      return fail(code);
    }
  }
  // The umask cuts the mode given to open(): with 022 a new file gets 0644, so an old 0664 has to
  // be set again here.
  if (replacing) ::fchmod(fd_, old.st_mode & 07777);
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  written_ = 0;
  QIODevice::open(QIODevice::WriteOnly);
  return true;
}

qint64 WholeFile::writeData(const char* data, qint64 size) {
  if (fd_ < 0 || failed()) return -1;
  buffer_.append(data, size);
  // Success may mean only that the bytes are buffered; a disk error can surface at a later write,
  // seek or commit().
  if (buffer_.size() >= kBufferSize && !flushBuffer()) return -1;
  return size;
}

bool WholeFile::flushBuffer() {
  const char* from = buffer_.constData();
  qsizetype left = buffer_.size();
  while (left > 0) {
    if (int code = injected(WholeFileStep::Write)) return fail(code);
    const ssize_t done = ::write(fd_, from, static_cast<size_t>(left));
    if (done < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    // A write that takes nothing and says nothing would loop for ever.
    if (done == 0) return fail(ENOSPC);
    // A write may take only part: of 65536 bytes it may accept 40960, and the loop goes on with
    // the other 24576.
    from += done;
    left -= done;
  }
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  // The length only grows: after 1000 bytes, going back to 0 and rewriting 30 leaves it at 1000.
  if (at > written_) written_ = at;
  buffer_.clear();
  return true;
}

bool WholeFile::seek(qint64 position) {
  // The buffered bytes belong at the old position, so they go out before the descriptor moves.
  if (fd_ < 0 || failed() || !flushBuffer()) return false;
  if (::lseek(fd_, position, SEEK_SET) < 0) return fail(errno);
  return QIODevice::seek(position);
}

void WholeFile::close() {
  // The descriptor stays open for commit(); a failed flush is kept in error_ and makes commit()
  // fail.
  if (fd_ >= 0 && !failed()) flushBuffer();
  QIODevice::close();
}

void WholeFile::closeDescriptor() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool WholeFile::commit() {
  if (committed_) return true;
  if (fd_ < 0) {
    // Nothing is open to commit; an earlier failure keeps its own message.
    if (error_.isEmpty()) fail(EBADF);
    return false;
  }
  if (!failed()) flushBuffer();
  if (!failed() && synced_) {
    if (int code = injected(WholeFileStep::Sync)) {
      fail(code);
    } else if (::fsync(fd_) != 0 && !syncUnsupported(errno)) {
      fail(errno);
    }
  }
  if (!failed()) {
    // A network or quota-bound file system may report a lost write only here.
    const int code = injected(WholeFileStep::Close);
    // An injected fault still closes the real descriptor. fd_ is reset even when close() fails, so
    // cancel() cannot close the same number twice.
    const int closed = code ? (::close(fd_), -1) : ::close(fd_);
    fd_ = -1;
    if (closed != 0) fail(code ? code : errno);
  }
  if (!failed()) {
    if (int code = injected(WholeFileStep::Rename)) {
      fail(code);
    } else if (::rename(nativeName(temporary_).constData(), nativeName(target_).constData()) != 0) {
      fail(errno);
    }
  }
  if (failed()) {
    cancel();
    return false;
  }
  if (synced_) syncFolder(target_);
  committed_ = true;
  temporary_.clear();
  QIODevice::close();
  return true;
}

// Can be repeated: a closed descriptor and an empty name are skipped. After a commit the name is
// empty, so nothing is unlinked.
void WholeFile::cancel() {
  closeDescriptor();
  if (!temporary_.isEmpty()) ::unlink(nativeName(temporary_).constData());
  temporary_.clear();
  buffer_.clear();
  if (isOpen()) QIODevice::close();
}

}  // namespace shell
