#include "shell/whole_file.h"
#include "shell/ini_file.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cerrno>

using shell::WholeFile;
using shell::WholeFileStep;

namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList namesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Removes the fault hook whatever way the test leaves.
struct FaultScope {
  explicit FaultScope(std::function<int(WholeFileStep)> fault) { shell::setWholeFileFault(std::move(fault)); }
  ~FaultScope() { shell::setWholeFileFault({}); }
};

}  // namespace

TEST(WholeFile, ReplacesTheFileAndKeepsItsPermissions) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.txt"));
  ASSERT_TRUE(shell::writeWholeFile(path, "old").isEmpty());
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
  // Larger than the writer's buffer, through a text stream, as exports write.
  WholeFile file(path);
  ASSERT_TRUE(file.open());
  {
    QTextStream out(&file);
    for (int i = 0; i < 20000; ++i) out << "строка " << i << "\r\n";
  }
  ASSERT_TRUE(file.commit()) << file.error().toStdString();
  const QByteArray text = readAll(path);
  EXPECT_TRUE(text.startsWith("строка 0\r\n"));
  EXPECT_TRUE(text.endsWith("строка 19999\r\n"));
  // Owner, group and others; Qt's "user" flags repeat the owner's for us.
  EXPECT_EQ(QFile::permissions(path) & QFileDevice::Permissions(0x7077),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
  EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("a.txt")});
}

// A settings file kept elsewhere behind a link stays behind it.
TEST(WholeFile, ALinkIsKeptAndItsFileReplaced) {
  QTemporaryDir dir;
  const QString real = dir.filePath(QStringLiteral("shared.ini"));
  const QString link = dir.filePath(QStringLiteral("Derado7RE.ini"));
  ASSERT_TRUE(shell::writeWholeFile(real, "old").isEmpty());
  ASSERT_TRUE(QFile::link(real, link));
  ASSERT_TRUE(shell::writeWholeFile(link, "new").isEmpty());
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(readAll(real), QByteArray("new"));
  EXPECT_EQ(namesIn(dir.path()), (QStringList{QStringLiteral("Derado7RE.ini"), QStringLiteral("shared.ini")}));
}

TEST(WholeFile, AFileNeverCommittedLeavesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.txt"));
  ASSERT_TRUE(shell::writeWholeFile(path, "old").isEmpty());
  {
    WholeFile file(path);
    ASSERT_TRUE(file.open());
    file.write("half");
  }
  EXPECT_EQ(readAll(path), QByteArray("old"));
  EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("a.txt")});
}

// Every step of the writer fails in turn, with a full disk's code: the old
// file stays whole, nothing is left beside it, and the message says why.
TEST(WholeFile, AFailureAtAnyStepLeavesTheOldFile) {
  const QByteArray block(64 * 1024, 'n');  // a buffer's worth: one write call each
  struct Case {
    const char* name;
    WholeFileStep step;
    int nth;  // fail the nth call of that step
  };
  const Case cases[] = {
      {"create", WholeFileStep::Create, 1},     {"first write", WholeFileStep::Write, 1},
      {"third write", WholeFileStep::Write, 3}, {"last write", WholeFileStep::Write, 4},
      {"sync", WholeFileStep::Sync, 1},         {"close", WholeFileStep::Close, 1},
      {"rename", WholeFileStep::Rename, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Derado7RE.ini"));
    ASSERT_TRUE(shell::writeWholeFile(path, "[A]\r\nk=old\r\n").isEmpty());
    int seen = 0;
    FaultScope fault([&](WholeFileStep step) { return step == c.step && ++seen == c.nth ? ENOSPC : 0; });
    WholeFile file(path);
    if (file.open()) {
      for (int i = 0; i < 4; ++i) file.write(block);
      file.commit();
    }
    const QString error = file.error();
    EXPECT_EQ(seen, c.nth);
    EXPECT_TRUE(error.contains(QStringLiteral("Derado7RE.ini"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("недостаточно места на диске"))) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("[A]\r\nk=old\r\n"));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("Derado7RE.ini")});
  }
}

// Unsynced (the register emulator's state): no sync is asked for, yet a
// failed write still leaves the old file and says so.
TEST(WholeFile, UnsyncedSkipsOnlyTheSyncs) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kkm.state.json"));
  ASSERT_TRUE(shell::writeWholeFile(path, "old").isEmpty());
  QList<WholeFileStep> steps;
  int failAt = -1;  // the Write step to fail, none when negative
  FaultScope fault([&](WholeFileStep step) {
    steps << step;
    return step == WholeFileStep::Write && failAt-- == 0 ? ENOSPC : 0;
  });
  const auto write = [&](const QByteArray& bytes) {
    WholeFile file(path);
    file.setSynced(false);
    return file.open() && file.write(bytes) == bytes.size() && file.commit();
  };
  EXPECT_TRUE(write("new"));
  EXPECT_FALSE(steps.contains(WholeFileStep::Sync));
  EXPECT_EQ(readAll(path), QByteArray("new"));
  failAt = 0;
  EXPECT_FALSE(write("newer"));
  EXPECT_EQ(readAll(path), QByteArray("new"));
  EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("kkm.state.json")});
}

// A library that writes by name (the spreadsheet writer) hands its file over.
TEST(WholeFile, AFileWrittenByNameReplacesTheTargetOrGoes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("ost.xlsx"));
  ASSERT_TRUE(shell::writeWholeFile(path, "old").isEmpty());
  const QString written = shell::temporaryNameBeside(path);
  EXPECT_EQ(QFileInfo(written).absolutePath(), dir.path());
  ASSERT_TRUE(shell::writeWholeFile(written, "new").isEmpty());
  {
    FaultScope fault([](WholeFileStep step) { return step == WholeFileStep::Rename ? EIO : 0; });
    EXPECT_TRUE(shell::replaceWithWritten(written, path).contains(QStringLiteral("ошибка ввода-вывода")));
  }
  EXPECT_EQ(readAll(path), QByteArray("old"));
  EXPECT_FALSE(QFile::exists(written));
  ASSERT_TRUE(shell::writeWholeFile(written, "new").isEmpty());
  EXPECT_TRUE(shell::replaceWithWritten(written, path).isEmpty());
  EXPECT_EQ(readAll(path), QByteArray("new"));
}

// The fault that started it: on a full disk the settings file was replaced by
// an empty one and the save reported success.
TEST(WholeFile, AFullDiskKeepsTheSettingsAndSaysSo) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  const QString path = disk.file(QStringLiteral("Derado7RE.ini"));
  const QByteArray old = "[Main]\r\nfirm=1\r\n";
  ASSERT_TRUE(disk.put(QStringLiteral("Derado7RE.ini"), old));
  disk.fill();
  shell::IniFile ini;
  ini.parse(old, QStringLiteral("Derado7RE.ini"));
  ini.setValue(QStringLiteral("Main"), QStringLiteral("sklad"), QString(8000, u'7'));
  QString error;
  EXPECT_FALSE(ini.save(path, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("недостаточно места на диске"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(disk.path().chopped(1)))) << error.toStdString();
  EXPECT_EQ(disk.read(QStringLiteral("Derado7RE.ini")), old);
  EXPECT_EQ(disk.entries(), QStringList{QStringLiteral("Derado7RE.ini")});
  disk.release();
  EXPECT_TRUE(ini.save(path, &error)) << error.toStdString();
  EXPECT_TRUE(disk.read(QStringLiteral("Derado7RE.ini")).contains("sklad=7777"));
}
