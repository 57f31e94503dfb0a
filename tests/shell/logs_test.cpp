/*
 * Checks two append-only logs, one for events and one for operations, and what happens to them as
 * they grow. A Logs object is bound to a folder and creates a log at its first line; the free
 * functions do the same in the program folder. rotate() moves a log past its own limit into an
 * archive folder, and deletelog() removes one past a much larger limit. A line that cannot be
 * written makes the call return false, and a full disk is also reported through a sink.
 */
#include "shell/logs.h"

#include "shell/program_folder.h"

#include "support/small_disk.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using shell::Logs;

namespace {

class LogsTest : public testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.path() + u'/' + name; }
  QString eventLog() const { return logs_.eventLogPath(); }
  QString operationsLog() const { return logs_.operationsLogPath(); }

  // Gives a file an exact size without composing content, and cuts an existing one first. A failed
  // ASSERT leaves this helper alone; the calling test goes on.
  static void makeFile(const QString& file, qint64 size) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
  }
  // Returns an empty array both for an empty file and for one that cannot be opened, so tests that
  // need the difference check for existence separately.
  static QByteArray contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  Logs logs_{dir_.path()};
};

TEST_F(LogsTest, AppendsExactLinesInUtf8WithCrLf) {
  // Constructing Logs creates no file; the first line does.
  EXPECT_FALSE(QFileInfo::exists(eventLog()));
  // The event text may carry ";" of its own; nothing is escaped.
  EXPECT_TRUE(logs_.WriteLog(QStringLiteral("24-03-05 14:07:09"), QStringLiteral("Отправили ;товары.csv")));
  EXPECT_EQ(contents(eventLog()), QByteArray("24-03-05 14:07:09;Отправили ;товары.csv\r\n"));
  // Empty arguments still write a line, and the separator keeps both fields countable.
  EXPECT_TRUE(logs_.WriteLog(QString(), QString()));
  EXPECT_EQ(contents(eventLog()), QByteArray("24-03-05 14:07:09;Отправили ;товары.csv\r\n;\r\n"));

  // The operations log takes its text as it stands: no time stamp or separator is added, so a
  // caller that wants the time puts it into the text.
  EXPECT_TRUE(logs_.WriteLogP(QStringLiteral("05.03.2024 14:07:09 ----S0 code=17-qw=2-price=45.5")));
  EXPECT_TRUE(logs_.WriteLogP(QStringLiteral("FR.openReceiptUSL")));
  EXPECT_EQ(contents(operationsLog()),
            QByteArray("05.03.2024 14:07:09 ----S0 code=17-qw=2-price=45.5\r\nFR.openReceiptUSL\r\n"));
}

TEST_F(LogsTest, LineBreakInsideATextCannotForgeASecondLine) {
  // A database error text often spans lines; the audit viewer reads lines.
  EXPECT_TRUE(logs_.WriteLog(QStringLiteral("24-03-05 14:07:09"), QStringLiteral("Ошибка\r\nстрока 2\nстрока 3")));
  EXPECT_TRUE(logs_.WriteLogP(QStringLiteral("a\rb")));
  // CR and LF are replaced one by one, so the CR LF after the first word leaves two spaces and the
  // single LF leaves one.
  EXPECT_EQ(contents(eventLog()), QByteArray("24-03-05 14:07:09;Ошибка  строка 2 строка 3\r\n"));
  EXPECT_EQ(contents(operationsLog()), QByteArray("a b\r\n"));
}

// The stamp begins with the year, so within a century stamps sort as text. Midnight is 00, and
// parts below ten keep their leading zero.
TEST(LogsTimeStamp, TwoDigitYearAnd24HourClock) {
  const struct {
    QDateTime moment;
    const char* stamp;
  } cases[] = {
      {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "24-03-05 14:07:09"},
      {QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59)), "09-12-31 23:59:59"},
      {QDateTime(QDate(2030, 1, 1), QTime(0, 0, 0)), "30-01-01 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::logTimeStamp(c.moment), QString::fromUtf8(c.stamp));
}

TEST_F(LogsTest, ProgramFolderIsTheDefault) {
  shell::setProgramFolder(dir_.path());
  EXPECT_TRUE(shell::WriteLog(QStringLiteral("t"), QStringLiteral("e")));
  EXPECT_TRUE(shell::WriteLogP(QStringLiteral("p")));
  // The program folder is a setting shared by all tests in the process and must not keep pointing
  // at this test's temporary folder.
  shell::setProgramFolder(QString());
  EXPECT_EQ(contents(path(QStringLiteral("derado7RE.log"))), QByteArray("t;e\r\n"));
  EXPECT_EQ(contents(path(QStringLiteral("derado7RE_P.log"))), QByteArray("p\r\n"));
}

TEST_F(LogsTest, UnopenableLogLosesTheLineQuietly) {
  // A folder in the log's place cannot be opened for appending, even by root.
  ASSERT_TRUE(QDir().mkpath(eventLog()));
  EXPECT_FALSE(logs_.WriteLog(QStringLiteral("t"), QStringLiteral("e")));
  // The failed write must not remove or replace what stands in the log's place.
  EXPECT_TRUE(QFileInfo(eventLog()).isDir());
}

TEST_F(LogsTest, ReadOnlyLogLosesTheLineQuietly) {
  ASSERT_TRUE(logs_.WriteLogP(QStringLiteral("first")));
  QFile::setPermissions(operationsLog(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
  QFile probe(operationsLog());
  // Some accounts, root among them, may write to read-only files, and then the refusal cannot be
  // provoked. Opening for append keeps the line already there.
  if (probe.open(QIODevice::WriteOnly | QIODevice::Append)) GTEST_SKIP() << "read-only files are writable here";
  EXPECT_FALSE(logs_.WriteLogP(QStringLiteral("second")));
  EXPECT_EQ(contents(operationsLog()), QByteArray("first\r\n"));
}

// On a full disk the line is lost, the operator is told once for each log,
// and the caller goes on.
TEST(LogsOnAFullDisk, TellTheFirstLostLineOnceAndGoOn) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  QStringList told;
  // The sink refers to the local list, so it must be cleared before the list goes out of scope.
  shell::setLogFailureSink([&](const QString& text) { told << text; });
  const shell::Logs logs(disk.path());
  ASSERT_TRUE(logs.WriteLog(QStringLiteral("t"), QStringLiteral("до")));
  disk.fill();
  // 5000 Cyrillic letters take 10,000 bytes in UTF-8. A short line might still fit into space the
  // log already holds on the disk.
  EXPECT_FALSE(logs.WriteLog(QStringLiteral("t"), QString(5000, u'я')));
  EXPECT_FALSE(logs.WriteLog(QStringLiteral("t"), QString(5000, u'ю')));
  EXPECT_FALSE(logs.WriteLogP(QString(5000, u'ж')));
  shell::setLogFailureSink({});
  // Three lines were lost but two messages arrive: the second event line adds none, while the
  // operations log reports for itself.
  ASSERT_EQ(told.size(), 2) << told.join(u'\n').toStdString();
  EXPECT_TRUE(told[0].contains(QStringLiteral("derado7RE.log")));
  EXPECT_TRUE(told[0].contains(QStringLiteral("недостаточно места на диске")));
  EXPECT_TRUE(told[1].contains(QStringLiteral("derado7RE_P.log")));
  disk.release();
  EXPECT_TRUE(logs.WriteLog(QStringLiteral("t"), QStringLiteral("после")));
  // Looks at the end of the log alone, so it makes no claim about what the lost lines may have
  // left before it.
  EXPECT_TRUE(disk.read(QStringLiteral("derado7RE.log")).endsWith("t;после\r\n"));
}

struct RotateCase {
  const char* name;
  qint64 eventSize;       // -1: no log
  qint64 operationsSize;  // -1: no log
  bool eventMoves;
  bool operationsMoves;
};
void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.name; }

class LogsRotate : public LogsTest, public testing::WithParamInterface<RotateCase> {};

TEST_P(LogsRotate, MovesOnlyALogPastItsLimit) {
  const RotateCase& c = GetParam();
  const QString archive = path(QStringLiteral("arch"));
  ASSERT_TRUE(QDir().mkpath(archive));
  if (c.eventSize >= 0) makeFile(eventLog(), c.eventSize);
  if (c.operationsSize >= 0) makeFile(operationsLog(), c.operationsSize);

  // Passes the folder with a trailing slash, while other tests pass it without; both forms must
  // work.
  logs_.rotate(archive + u'/');

  const QString eventCopy = archive + QStringLiteral("/derado7RE.log");
  const QString operationsCopy = archive + QStringLiteral("/derado7RE_P.log");
  EXPECT_EQ(QFileInfo::exists(eventCopy), c.eventMoves);
  EXPECT_EQ(QFileInfo::exists(operationsCopy), c.operationsMoves);
  // A log is still in its place exactly when it existed and was not due to move, which also covers
  // the missing logs of size -1.
  EXPECT_EQ(QFileInfo::exists(eventLog()), c.eventSize >= 0 && !c.eventMoves);
  EXPECT_EQ(QFileInfo::exists(operationsLog()), c.operationsSize >= 0 && !c.operationsMoves);
  if (c.eventMoves) {
    EXPECT_EQ(QFileInfo(eventCopy).size(), c.eventSize);
  }
  if (c.operationsMoves) {
    EXPECT_EQ(QFileInfo(operationsCopy).size(), c.operationsSize);
  }
}

// The limits are 10,000 bytes for events and 100,000 for operations, and a log must exceed its
// limit to move: 10,000 stays and 10,001 goes. The 50,000 case would fail if operations were
// measured against the event limit. The last argument names the tests after their cases, so case
// names must be unique and hold letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Logs, LogsRotate,
                         testing::Values(RotateCase{"AtTheLimitsBothStay", 10'000, 100'000, false, false},
                                         RotateCase{"OneByteOverBothMove", 10'001, 100'001, true, true},
                                         RotateCase{"EventOverOperationsUnder", 10'001, 99'999, true, false},
                                         RotateCase{"OperationsLimitIsItsOwn", 10'000, 50'000, false, false},
                                         RotateCase{"MissingLogsStayMissing", -1, -1, false, false}),
                         [](const testing::TestParamInfo<RotateCase>& info) { return std::string(info.param.name); });

TEST_F(LogsTest, MovedLogStartsAnewAndAnOldCopyIsNeverReplaced) {
  const QString archive = path(QStringLiteral("arch"));
  ASSERT_TRUE(QDir().mkpath(archive));
  makeFile(eventLog(), 10'001);
  logs_.rotate(archive);
  ASSERT_FALSE(QFileInfo::exists(eventLog()));

  // The next event starts a new log of one line.
  logs_.WriteLog(QStringLiteral("t"), QStringLiteral("e"));
  EXPECT_EQ(contents(eventLog()), QByteArray("t;e\r\n"));

  // A second oversized start finds the copy: the log stays and keeps growing.
  makeFile(eventLog(), 20'000);
  logs_.rotate(archive);
  EXPECT_EQ(QFileInfo(eventLog()).size(), 20'000);
  // Still the size of the first move, so the copy was neither overwritten nor added to.
  EXPECT_EQ(QFileInfo(archive + QStringLiteral("/derado7RE.log")).size(), 10'001);
  logs_.WriteLog(QStringLiteral("t"), QStringLiteral("e"));
  // The line "t;e" with CR LF is 5 bytes, so 20,000 becomes 20,005.
  EXPECT_EQ(QFileInfo(eventLog()).size(), 20'005);
}

TEST_F(LogsTest, ArchiveFolderAsTyped) {
  const QString root = dir_.path();
  // The trailing separator is optional, backslashes count as separators, and a relative folder is
  // taken from the folder of the logs.
  const struct {
    QString typed;
    QString copy;  // empty: the log stays
  } cases[] = {
      {root + QStringLiteral("/arch/"), root + QStringLiteral("/arch/derado7RE.log")},
      {root + QStringLiteral("/arch"), root + QStringLiteral("/arch/derado7RE.log")},
      {QDir::toNativeSeparators(root).replace(u'/', u'\\') + QStringLiteral("\\arch\\"),
       root + QStringLiteral("/arch/derado7RE.log")},
      {QStringLiteral("arch\\"), root + QStringLiteral("/arch/derado7RE.log")},
      {QStringLiteral("D:\\arch\\"), QString()},
      {root + QStringLiteral("/missing/"), QString()},
      {QString(), QString()},
  };
  // Just this one folder is made. rotate() does not create a typed folder that is missing, so the
  // log stays where it is.
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/arch")));
  for (const auto& c : cases) {
    // A copy left by the previous round would block the next move.
    QFile::remove(root + QStringLiteral("/arch/derado7RE.log"));
    makeFile(eventLog(), 10'001);
    logs_.rotate(c.typed);
    if (c.copy.isEmpty()) {
      EXPECT_EQ(QFileInfo(eventLog()).size(), 10'001) << c.typed.toStdString();
    } else {
      EXPECT_FALSE(QFileInfo::exists(eventLog())) << c.typed.toStdString();
      EXPECT_EQ(QFileInfo(c.copy).size(), 10'001) << c.typed.toStdString();
    }
  }
}

// With the default archive folder "c:\" nothing was ever moved: the folder
// does not exist here, and the logs grew without end.
TEST_F(LogsTest, RegressionBareDriveArchivesIntoTheArchiveFolderBesideTheLogs) {
  const QString archive = path(QStringLiteral("archive"));
  // A bare drive is recognised with either slash or none, in either letter case and with spaces
  // around it.
  for (const QString& typed : {QStringLiteral("c:\\"), QStringLiteral(" C: "), QStringLiteral("d:/")}) {
    SCOPED_TRACE(typed.toStdString());
    // Removes the result of the previous round, so each spelling has to create the folder anew.
    QDir(archive).removeRecursively();
    makeFile(eventLog(), 10'000);  // at the limit: nothing moves, nothing is made
    logs_.rotate(typed);
    EXPECT_FALSE(QFileInfo::exists(archive));

    makeFile(eventLog(), 10'001);
    makeFile(operationsLog(), 100'001);
    // Unlike a typed folder, the archive folder beside the logs is created on demand, once a log
    // is due to move.
    logs_.rotate(typed);
    EXPECT_FALSE(QFileInfo::exists(eventLog()));
    EXPECT_FALSE(QFileInfo::exists(operationsLog()));
    EXPECT_EQ(QFileInfo(archive + QStringLiteral("/derado7RE.log")).size(), 10'001);
    EXPECT_EQ(QFileInfo(archive + QStringLiteral("/derado7RE_P.log")).size(), 100'001);
  }
}

// One letter with a colon counts as a bare drive; "cc:" has two letters and is treated as a
// relative name under the program folder. In the other cases backslashes become slashes and a
// trailing separator is dropped, while paths that start with a drive and a folder, or with a
// slash, are not placed under the program folder.
TEST(ProgramPath, BareDriveStandsForTheArchiveFolderOtherPathsAsTyped) {
  QTemporaryDir dir;
  shell::setProgramFolder(dir.path());
  const QString root = shell::programFolder();
  const struct {
    const char* stored;
    QString resolved;
  } cases[] = {
      {"c:\\", root + QStringLiteral("archive")},
      {"E:", root + QStringLiteral("archive")},
      {"c:\\arch\\", QStringLiteral("c:/arch")},
      {"cc:\\", root + QStringLiteral("cc:")},
      {"forms\\nomenkl.lrf", root + QStringLiteral("forms/nomenkl.lrf")},
      {"/srv/arch/", QStringLiteral("/srv/arch")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::resolveProgramPath(QString::fromLatin1(c.stored)), c.resolved) << c.stored;
  }
  shell::setProgramFolder(QString());
}

// Both logs share this limit, are judged separately, and must exceed it: 10,000,000 bytes stay and
// one more is deleted.
TEST_F(LogsTest, ExitDeletesOnlyLogsPastTenMillionBytes) {
  const struct {
    qint64 eventSize;
    qint64 operationsSize;
    bool eventDeleted;
    bool operationsDeleted;
  } cases[] = {
      {10'000'000, 10'000'000, false, false},
      {10'000'001, 9'999'999, true, false},
      {9'999'999, 10'000'001, false, true},
      {10'000'001, 10'000'001, true, true},
  };
  for (const auto& c : cases) {
    // Both files are made anew in each round, since the previous one may have deleted either.
    makeFile(eventLog(), c.eventSize);
    makeFile(operationsLog(), c.operationsSize);
    logs_.deletelog();
    EXPECT_EQ(QFileInfo::exists(eventLog()), !c.eventDeleted) << c.eventSize;
    EXPECT_EQ(QFileInfo::exists(operationsLog()), !c.operationsDeleted) << c.operationsSize;
  }
  // Nothing to delete is no fault.
  QFile::remove(eventLog());
  QFile::remove(operationsLog());
  logs_.deletelog();
  // With both logs missing the call must also not create one.
  EXPECT_FALSE(QFileInfo::exists(eventLog()));
}

}  // namespace
