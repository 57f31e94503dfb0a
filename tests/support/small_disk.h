// SmallDisk: a tiny file system mounted for one test, to fill it and see what a full disk does to a writer.
#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A tmpfs of `bytes` mounted on a temporary folder for the life of the
// object. Mounting needs root: where it cannot be done, mounted() is false
// and reason() says why, for the test's skip message.
class SmallDisk {
 public:
  explicit SmallDisk(qint64 bytes = 256 * 1024);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const QString& reason() const { return reason_; }
  QString path() const { return path_; }  // with a trailing '/'
  QString file(const QString& name) const { return path_ + name; }

  // Writes a file directly (not through the program's writer).
  bool put(const QString& name, const QByteArray& bytes) const;
  QByteArray read(const QString& name) const;
  // Fills the disk to its last byte with a ballast file; release() frees it.
  void fill() const;
  void release() const;
  // The names in the folder, hidden ones too (a writer's leftovers).
  QStringList entries() const;

  // An older file `name` put on the disk, then the disk filled: the stage
  // of every full-disk test of a writer. A put that fails is not reported
  // here; the older bytes then miss in keptOlder().
  void fillHolding(const QString& name, const QByteArray& older = kOlderFile) const;
  // What a writer refused by the full disk must leave: `message` names the
  // file and the full disk, the older file is there byte for byte, and no
  // piece of the new one lies beside it. Only the disk's own folder is
  // looked in, so `name` is a file there, not below a subfolder.
  ::testing::AssertionResult keptOlder(const QString& name, const QString& message,
                                       const QByteArray& older = kOlderFile) const;

  static inline const QByteArray kOlderFile = QByteArrayLiteral("an older file\r\n");

 private:
  QTemporaryDir dir_;
  QString path_;
  QString reason_;
  bool mounted_ = false;
};

}  // namespace testsupport

// Skips the test when no small disk could be mounted here.
#define DERADO7RE_NEED_SMALL_DISK(disk) \
  if (!(disk).mounted()) GTEST_SKIP() << "no small file system to fill: " << (disk).reason().toStdString()
