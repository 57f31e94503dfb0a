/*
 * Checks how connection settings become an open Db: where the file is looked for, how the stored
 * password is turned back, what the maintenance tool is given and what is reported when the file
 * cannot be opened. The fixture gives each test a temporary program folder with its own copy of
 * the database, so files can be moved or locked freely. A shell script in the place of gfix writes
 * a log, from which the tests read the tool's arguments, environment and order of runs. Failures
 * arrive as DbError and must leave the Db closed.
 */
#include "shell/connection_setup.h"
#include "shell/crypt.h"
#include "shell/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A program folder holding a copy of the template database.
class ConnectionSetup : public testing::Test {
 protected:
  void SetUp() override {
    // The closing slash matters: file names are appended to this string directly.
    progDir = dir.path() + u'/';
    ASSERT_TRUE(testsupport::copyTemplateDatabase(progDir + QStringLiteral("derado7re.fdb")));
  }

  // A stand-in maintenance tool that records each run.
  void installRecordingTool() {
    ASSERT_TRUE(QDir().mkpath(progDir + QStringLiteral("Firebird/bin")));
    QFile tool(progDir + QStringLiteral("Firebird/bin/gfix"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    // The start is logged before the pause and the end after it, so two runs that overlapped would
    // mix their lines in the log.
    tool.write(
        "#!/bin/sh\n"
        "log=\"$(dirname \"$0\")/runs.log\"\n"
        "echo \"start $*\" >> \"$log\"\n"
        "echo \"password $ISC_PASSWORD user $ISC_USER\" >> \"$log\"\n"
        "sleep 0.1\n"
        "echo \"end\" >> \"$log\"\n");
    tool.close();
    // The tool is started as a program, so the script needs the execute permission.
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QStringList toolRuns() {
    QFile log(progDir + QStringLiteral("Firebird/bin/runs.log"));
    // No log means that the tool has not run, which is an empty list and not an error.
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  // Declared before the Db, so the connection is closed before the folder is deleted.
  QTemporaryDir dir;
  QString progDir;
  shell::Db db;
};

TEST_F(ConnectionSetup, DefaultSettingsOpenTheFileInTheProgramFolder) {
  shell::setUpConnection(db, shell::DatabaseSettings::defaults(progDir), progDir);
  EXPECT_TRUE(db.isConnected());
  EXPECT_TRUE(toolRuns().isEmpty());
}

TEST_F(ConnectionSetup, RelativeAndBackslashPathsLieUnderTheProgramFolder) {
  QDir().mkpath(progDir + QStringLiteral("base"));
  QFile::rename(progDir + QStringLiteral("derado7re.fdb"), progDir + QStringLiteral("base/derado7re.fdb"));
  shell::setProgramFolder(progDir);
  shell::DatabaseSettings settings;
  settings.DataBaseNameL = QStringLiteral("base\\derado7re.fdb");
  shell::setUpConnection(db, settings, progDir);
  // The program folder is shared by the whole process; it is emptied again so that later tests do
  // not inherit this one.
  shell::setProgramFolder(QString());
  EXPECT_TRUE(db.isConnected());
}

TEST_F(ConnectionSetup, ScrambledPasswordIsUnscrambledForTheConnection) {
  installRecordingTool();
  shell::DatabaseSettings settings = shell::DatabaseSettings::defaults(progDir);
  // The settings hold the scrambled form, while the parameters of the open connection must hold
  // the plain one.
  settings.DBpasswd = shell::CryptString(QStringLiteral("quartzfog"));
  shell::setUpConnection(db, settings, progDir);
  EXPECT_TRUE(db.isConnected());
  EXPECT_EQ(db.params().password, QStringLiteral("quartzfog"));
}

TEST_F(ConnectionSetup, MaintenanceToolRunsTwiceInOrderWithoutThePasswordOnItsCommandLine) {
  installRecordingTool();
  const QString dbFile = progDir + QStringLiteral("derado7re.fdb");
  shell::setUpConnection(db, shell::DatabaseSettings::defaults(progDir), progDir);
  EXPECT_TRUE(db.isConnected());
  // The first run sets the sweep interval to 0, which turns automatic sweeps off, and the second
  // sweeps at once. The password travels in the ISC_PASSWORD variable, because a command line can
  // be read in the process list. The first "end" before the second "start" shows that the runs do
  // not overlap.
  const QStringList expected = {QStringLiteral("start -h 0 %1 -user SYSDBA").arg(dbFile),
                                QStringLiteral("password quartzfog user SYSDBA"),
                                QStringLiteral("end"),
                                QStringLiteral("start -sweep %1 -user SYSDBA").arg(dbFile),
                                QStringLiteral("password quartzfog user SYSDBA"),
                                QStringLiteral("end")};
  EXPECT_EQ(toolRuns(), expected);
}

TEST_F(ConnectionSetup, AMissingDatabaseFileIsAnErrorAndTheConnectionStaysClosed) {
  shell::DatabaseSettings settings = shell::DatabaseSettings::defaults(progDir);
  settings.DataBaseNameL = progDir + QStringLiteral("none.fdb");
  EXPECT_THROW(shell::setUpConnection(db, settings, progDir), shell::DbError);
  EXPECT_FALSE(db.isConnected());
}

// The engine's words for a database file another process holds, as they come
// to an embedded connection while isql-fb is attached to the file.
TEST(HeldDatabase, OnlyTheEngineTextOfAHeldFileCounts) {
  // The phrase about an already opened database decides, whether a space or a line break joins it
  // to the rest. Another failure of the same lock operation does not count, nor does a missing
  // file, a refused login or an empty text.
  const struct {
    const char* text;
    bool held;
  } cases[] = {
      {R"(I/O error during "lock" operation for file "/srv/shop/derado7re.fdb" - Database already opened with )"
       "engine instance, incompatible with current",
       true},
      {"I/O error during \"lock\" operation for file \"/x.fdb\"\n-Database already opened with engine instance, "
       "incompatible with current",
       true},
      {R"(I/O error during "lock" operation for file "/x.fdb" - No locks available)", false},
      {R"(I/O error during "open" operation for file "/x.fdb" - Error while trying to open file - No such file )"
       "or directory",
       false},
      {"Your user name and password are not defined. Ask your database administrator to set up a Firebird login.",
       false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::isHeldByAnotherProcess(QString::fromUtf8(c.text)), c.held) << c.text;
}

// Regression: a database file held by another program was reported in the
// engine's English words.
TEST_F(ConnectionSetup, AFileHeldByAnotherProcessIsSaidSoInRussian) {
  const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
  // The lock has to come from a real second process, so without the tool there is nothing to test.
  if (isql.isEmpty()) GTEST_SKIP() << "no isql-fb to hold the file";
  const QString dbFile = progDir + QStringLiteral("derado7re.fdb");
  QProcess holder;
  holder.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), dbFile});
  ASSERT_TRUE(holder.waitForStarted(10000));
  // Attached once it has answered a query.
  holder.write("select 'attached' from rdb$database;\n");
  QByteArray answer;
  QDeadlineTimer deadline(30000);
  // Output may come in pieces, so it is gathered until the word appears. The loop also ends after
  // 30 seconds or when the process dies, and the assertion below then shows what it printed.
  while (!answer.contains("attached") && !deadline.hasExpired() && holder.state() == QProcess::Running) {
    holder.waitForReadyRead(200);
    answer += holder.readAllStandardOutput();
  }
  ASSERT_TRUE(answer.contains("attached")) << answer.toStdString() << holder.readAllStandardError().toStdString();

  // Caught by hand because the wording is checked as well as the type: the message must name the
  // file that is in use.
  try {
    shell::setUpConnection(db, shell::DatabaseSettings::defaults(progDir), progDir);
    ADD_FAILURE() << "opened a file another process holds";
  } catch (const shell::DbError& error) {
    EXPECT_EQ(error.text(),
              QStringLiteral("База данных занята другой программой: %1. Закройте её и запустите программу снова.")
                  .arg(dbFile));
  }
  EXPECT_FALSE(db.isConnected());

  // Once the other program lets go, the same settings connect.
  holder.closeWriteChannel();
  // isql ends when its input does; only after the process has gone is its hold on the file sure to
  // be released.
  ASSERT_TRUE(holder.waitForFinished(10000));
  // The same Db object is used again, so the refused attempt must have left it fit for another.
  shell::setUpConnection(db, shell::DatabaseSettings::defaults(progDir), progDir);
  EXPECT_TRUE(db.isConnected());
}

}  // namespace
