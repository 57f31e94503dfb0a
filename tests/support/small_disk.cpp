/*
 * Mounts a tmpfs of limited size on a temporary folder and fills it, so that a test can watch a
 * writer fail on a full disk. A test checks mounted() first, calls fillHolding(), runs its writer
 * and passes the message to keptOlder(). The ballast file takes up the free space, and release()
 * gives it back.
 */
#include "support/small_disk.h"

#include <sys/mount.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace testsupport {

namespace {
const QString kBallast = QStringLiteral("ballast.bin");
}

SmallDisk::SmallDisk(qint64 bytes) {
  path_ = dir_.path() + u'/';
  if (::geteuid() != 0) {
    reason_ = QStringLiteral("mounting a tmpfs needs root");
    return;
  }
  // The default size gives "size=262144,mode=0777".
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
  if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              options.constData()) != 0) {
    reason_ = QStringLiteral("mount failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // Detaching works even while a file there is still open. It runs before dir_ removes the folder,
  // which could not be deleted as a mount point.
  if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

bool SmallDisk::put(const QString& name, const QByteArray& bytes) const {
  QFile target(file(name));
  // Writes are buffered, so a full disk may show only at the flush.
  return target.open(QIODevice::WriteOnly | QIODevice::Truncate) && target.write(bytes) == bytes.size() &&
         target.flush();
}

QByteArray SmallDisk::read(const QString& name) const {
  QFile source(file(name));
  return source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
}

void SmallDisk::fill() const {
  QFile ballast(file(kBallast));
  // Unbuffered, so each write reports the refusal itself; appending lets a second fill() take
  // space freed since the first.
  if (!ballast.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
  const QByteArray block(4096, 'x');
  while (ballast.write(block) == block.size()) {
  }
  // Single bytes use up what a whole block no longer fits into.
  const QByteArray byte(1, 'x');
  while (ballast.write(byte) == 1) {
  }
}

void SmallDisk::release() const { QFile::remove(file(kBallast)); }

void SmallDisk::fillHolding(const QString& name, const QByteArray& older) const {
  put(name, older);
  fill();
}

::testing::AssertionResult SmallDisk::keptOlder(const QString& name, const QString& message,
                                                const QByteArray& older) const {
  const QString shownPath = QDir::toNativeSeparators(file(name));
  if (!message.contains(shownPath))
    return ::testing::AssertionFailure() << "the message does not name " << shownPath.toStdString() << ": "
                                         << message.toStdString();
  if (!message.contains(QStringLiteral("недостаточно места на диске")))
    return ::testing::AssertionFailure() << "the message does not say the disk is full: " << message.toStdString();
  if (read(name) != older)
    return ::testing::AssertionFailure() << "the older file became: " << read(name).left(200).toStdString();
  if (entries() != QStringList{name})
    return ::testing::AssertionFailure() << "beside it: " << entries().join(u' ').toStdString();
  return ::testing::AssertionSuccess();
}

QStringList SmallDisk::entries() const {
  QStringList names = QDir(path_).entryList(QDir::Files | QDir::Hidden | QDir::System);
  // The ballast is ours, so it must not count as a writer's leftover in keptOlder().
  names.removeAll(kBallast);
  return names;
}

}  // namespace testsupport
