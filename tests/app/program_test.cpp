#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

namespace {

// The program as a user starts it, on the offscreen platform.
class Program : public testing::Test {
 protected:
  void start() {
    // With a settings file the start-up asks nothing before it connects.
    QFile ini(home.filePath(QStringLiteral("Derado7RE.ini")));
    if (!ini.exists() && ini.open(QIODevice::WriteOnly)) ini.write("[DB]\r\nHostName=localhost\r\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DERADO7RE_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(DERADO7RE_PROGRAM), {});
    ASSERT_TRUE(process.waitForStarted(10000));
  }

  // True once the database engine is loaded in the program.
  bool engineLoaded() {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libEngine12");
  }

  void waitForEngine() {
    QDeadlineTimer deadline(20000);
    while (!engineLoaded() && !deadline.hasExpired()) QThread::msleep(50);
    ASSERT_TRUE(engineLoaded());
    QThread::msleep(500);  // the rest of the start-up
  }

  QTemporaryDir home;
  QProcess process;
};

// A log-out or a Ctrl+C ends the program even though the database engine
// catches those signals for itself; with and without a database.
TEST_F(Program, EndsOnTerminationSignal) {
  for (bool withDatabase : {true, false}) {
    if (withDatabase) {
      ASSERT_TRUE(testsupport::copyTemplateDatabase(home.filePath(QStringLiteral("derado7re.fdb"))));
    } else {
      QFile::remove(home.filePath(QStringLiteral("derado7re.fdb")));
    }
    start();
    waitForEngine();
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(10000)) << "still running, database " << withDatabase;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
  }
}

}  // namespace
