// WholeFile: the one writer of files the program writes whole (settings, exchange files, exports, pictures).
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

namespace shell {

// A file replaced whole or not at all. The bytes go to a temporary file in the
// target's own folder (so the rename cannot cross file systems); every write,
// the sync of the data and the close are checked, and only when all of them
// succeeded does one rename put the new file under the target's name. On any
// failure the old file stays as it was, the temporary file is removed, and
// error() says in Russian which file was not written and why. A full disk is
// never taken for a save.
//
// It is a QIODevice, so a QTextStream, QDataStream, QPdfWriter or
// QTextDocumentWriter writes through it as through a file. Writes are gathered
// into a buffer of its own; the first failure sticks, later writes are
// refused, and commit() fails.
class WholeFile : public QIODevice {
 public:
  explicit WholeFile(QString path);
  ~WholeFile() override;  // an uncommitted file is cancelled
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Creates the temporary file; false with error() set when it cannot be made.
  bool open() { return open(QIODevice::WriteOnly); }
  // Only for writing; the mode's other flags are ignored.
  bool open(OpenMode mode) override;
  // Stops writes through the device; the file waits for commit() or cancel()
  // (a zip writer closes the device it was given when it has finished).
  void close() override;
  // The data synced, the file closed, then renamed over the target and the
  // folder synced. False with error() set, the old file untouched, on failure.
  bool commit();
  // Drops what was written; the target is not touched.
  void cancel();
  // Without the syncs: every write and the close are still checked and the
  // rename still makes the file whole or leaves the old one, so a kill
  // cannot split it; only a power cut may lose the newest file. For the
  // register emulator's state, written at every receipt, where a sync would
  // make the emulator the slowest part of a sale.
  void setSynced(bool synced) { synced_ = synced; }

  const QString& path() const { return path_; }
  // The temporary file while it is open.
  const QString& temporaryPath() const { return temporary_; }
  // Empty while all went well; else "Файл … не записан: …".
  const QString& error() const { return error_; }
  bool failed() const { return !error_.isEmpty(); }

  // Writers that go back to fill in a header (a zip directory) may seek.
  bool seek(qint64 position) override;
  qint64 size() const override { return qMax(written_, pos()); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override;

 private:
  bool flushBuffer();
  bool fail(int code);
  void closeDescriptor();

  QString path_;
  QString target_;  // path_, or the file a link there points to
  QString temporary_;
  QString error_;
  QByteArray buffer_;
  qint64 written_ = 0;  // the file's length with the buffer
  int fd_ = -1;
  bool committed_ = false;
  bool synced_ = true;
};

// Writes `bytes` as the whole content of `path` through WholeFile: empty on
// success, else the Russian message naming the file and the reason.
QString writeWholeFile(const QString& path, const QByteArray& bytes);

// Copies `source` as the whole content of `path` through WholeFile, read in
// pieces so that a database-sized file needs no memory of its size: empty on
// success, else the Russian message (an unreadable source is named as such).
QString copyWholeFile(const QString& source, const QString& path);

// For a library that writes a file by name itself (a spreadsheet writer): a
// fresh name in the target's folder to write to, and afterwards the file
// written there synced and renamed over the target. On failure the written
// file is removed, the target untouched, and the message returned.
QString temporaryNameBeside(const QString& path);
QString replaceWithWritten(const QString& written, const QString& path);

// The temporary files this writer makes end in this; one left by a stop can
// be recognised and removed.
inline constexpr char kWholeFileSuffix[] = ".part";

// The reason for a failed file operation in Russian: "недостаточно места на
// диске (папка …)", "нет прав на запись …", else the system's own text.
QString fileErrorReason(int code, const QString& path);
// "Недостаточно места на диске (папка …)": what a full disk is called wherever
// it shows; without the folder when it is not known.
QString diskFullMessage(const QString& folder);

// Steps of the writer a test can make fail, with the error code it would get.
enum class WholeFileStep { Create, Write, Sync, Close, Rename };
// The test's hook: called before each step (a write of the buffer is one
// Write step), it returns 0 to go on or an error code to fail the step with.
// An empty function removes it.
void setWholeFileFault(std::function<int(WholeFileStep step)> fault);

}  // namespace shell
