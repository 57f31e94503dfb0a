#include "shell/connection_setup.h"
#include "shell/crypt.h"
#include "shell/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A program folder holding a copy of the template database.
class ConnectionSetup : public testing::Test {
 protected:
  void SetUp() override {
    progDir = dir.path() + u'/';
    ASSERT_TRUE(testsupport::copyTemplateDatabase(progDir + QStringLiteral("derado7re.fdb")));
  }

  // A stand-in maintenance tool that records each run.
  void installRecordingTool() {
    ASSERT_TRUE(QDir().mkpath(progDir + QStringLiteral("Firebird/bin")));
    QFile tool(progDir + QStringLiteral("Firebird/bin/gfix"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write(
        "#!/bin/sh\n"
        "log=\"$(dirname \"$0\")/runs.log\"\n"
        "echo \"start $*\" >> \"$log\"\n"
        "echo \"password $ISC_PASSWORD user $ISC_USER\" >> \"$log\"\n"
        "sleep 0.1\n"
        "echo \"end\" >> \"$log\"\n");
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QStringList toolRuns() {
    QFile log(progDir + QStringLiteral("Firebird/bin/runs.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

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
  shell::setProgramFolder(QString());
  EXPECT_TRUE(db.isConnected());
}

TEST_F(ConnectionSetup, ScrambledPasswordIsUnscrambledForTheConnection) {
  installRecordingTool();
  shell::DatabaseSettings settings = shell::DatabaseSettings::defaults(progDir);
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

}  // namespace
