// The marks an upgrade leaves on a server (its lock and the record of its shutdown) never outlive it: a lock the
// server left half-made does not keep the shop from upgrading, a record left beside the upgraded database does not
// make a technician's later shutdown look like the upgrade's, and a desk that waited is told of maintenance only
// while a shutdown is in force.
#include "admin/schema_upgrade.h"
#include "admin/upgrade_hold.h"
#include "schema_fixtures.h"
#include "shell/database_hold.h"
#include "support/desk_process.h"
#include "support/firebird_server.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

namespace dbtest {
namespace upgrade_marks {

using shell::FirebirdServices;

const QString kMaintenance = QStringLiteral("её обслуживают");

class UpgradeMarksOnAServer : public testing::Test {
 public:
  static shell::ConnectionParams params(const QString& path) { return server_->params(path); }
  // The small database `path` of the server, reached as its databases are.
  static shell::ConnectionParams beside(const QString& path) { return params(path); }

 protected:
  static void SetUpTestSuite() {
    server_ = new testsupport::FirebirdServer;
    if (!server_->start()) return;
    shop_ = new QTemporaryDir;
    const QString local = shop_->filePath(QStringLiteral("shop/derado7re.fdb"));
    if (!copySchemaDatabase(QStringLiteral("version-26.sql"), local)) return;
    shopFile_ = local;
  }
  static void TearDownTestSuite() {
    delete server_;
    delete shop_;
    server_ = nullptr;
    shop_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(server_->running()) << text(server_->error());
    ASSERT_FALSE(shopFile_.isEmpty());
  }

  static QString serve(const QString& name) { return server_->copyDatabase(name, shopFile_); }
  QStringList deskArguments(const QString& database, const QString& desk) const {
    return {QStringLiteral("--database"), database,
            QStringLiteral("--host"),     server_->host(),
            QStringLiteral("--password"), testsupport::FirebirdServer::password(),
            QStringLiteral("--backup"),   dir_.filePath(desk),
            QStringLiteral("--desk"),     desk};
  }
  static testsupport::DeskRun runDesk(const QStringList& arguments, const QString& killAt = {}, int msecs = 180000) {
    return testsupport::finish(testsupport::startDesk(QStringLiteral(UPGRADE_DRILL), arguments, killAt), msecs);
  }
  static QString outcome(admin::SchemaOutcome outcome, int found, int reached) {
    return QStringLiteral("outcome %1 found %2 reached %3").arg(static_cast<int>(outcome)).arg(found).arg(reached);
  }
  // The technician's own tool, as he runs it.
  static bool gfix(const QStringList& arguments, const QString& path, QString* said = nullptr) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    environment.insert(QStringLiteral("ISC_PASSWORD"), testsupport::FirebirdServer::password());
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(DERADO7RE_GFIX), arguments + QStringList{server_->host() + u':' + path});
    tool.waitForFinished(60000);
    if (said) *said = QString::fromLocal8Bit(tool.readAll());
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  }

  QTemporaryDir dir_;
  static inline testsupport::FirebirdServer* server_ = nullptr;
  static inline QTemporaryDir* shop_ = nullptr;
  static inline QString shopFile_;
};

// The server stopped a moment after a desk had begun to make the lock (or its own mark): a file of a page that is
// no database, which nobody holds and nobody can attach to. Seen by the desk or reached through an alias, it goes,
// and the start upgrades.
struct HalfMade {
  const char* name;
  bool hidden;
  const char* suffix;  // of the file beside the live database
};

void PrintTo(const HalfMade& c, std::ostream* out) { *out << c.name; }

class HalfMadeMarker : public UpgradeMarksOnAServer, public testing::WithParamInterface<HalfMade> {};

TEST_P(HalfMadeMarker, IsRemovedAndTheStartUpgrades) {
  const HalfMade& c = GetParam();
  const QString path = serve(QString::fromLatin1(c.name) + QStringLiteral(".fdb"));
  ASSERT_FALSE(path.isEmpty());
  QString database = path;
  if (c.hidden) {
    database = QString::fromLatin1(c.name) + QStringLiteral("-alias");
    ASSERT_TRUE(server_->addAlias(database, path));
  }
  const QString file = server_->dataFolder() + QFileInfo(database).fileName() + QString::fromLatin1(c.suffix);
  {
    // Made and cut to its first page, as a stop of the server leaves it.
    shell::HeldMarker made;
    made.make(beside(file));
  }
  ASSERT_TRUE(QFile::resize(file, 4096));
  shell::HeldMarker probe;
  ASSERT_THROW(probe.hold(beside(file), false), shell::DbError) << "the file can still be attached";

  const testsupport::DeskRun run = runDesk(deskArguments(database, QStringLiteral("desk1")));
  EXPECT_EQ(run.count(outcome(admin::SchemaOutcome::Upgraded, 26, admin::kSchemaVersion)), 1) << run.text();
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_FALSE(FirebirdServices::shutdownMode(params(path)).has_value());
}

INSTANTIATE_TEST_SUITE_P(LockOrMark, HalfMadeMarker,
                         testing::Values(HalfMade{"LockFilesSeen", false, ".upgrade-lock"},
                                         HalfMade{"LockByAnAlias", true, ".upgrade-lock"},
                                         HalfMade{"DesksMarkFilesSeen", false, ".upgrading-desk1.hold"}),
                         [](const testing::TestParamInfo<HalfMade>& info) { return std::string(info.param.name); });

// A desk stopped between its rename and the end of its hold leaves its lock and record beside the upgraded,
// on-line database. A technician's shutdown after that is his: the next start leaves it in force and says so; once
// he brings the database on line, the start that finds it so removes what the stopped upgrade left.
TEST_F(UpgradeMarksOnAServer, ATechniciansShutdownAfterAnUpgradeStoppedAtItsEndIsLeftAlone) {
  const QString path = serve(QStringLiteral("swapped.fdb"));
  ASSERT_FALSE(path.isEmpty());
  const testsupport::DeskRun stopped =
      runDesk(deskArguments(path, QStringLiteral("desk1")), QStringLiteral("upgrade-swapped"));
  ASSERT_EQ(stopped.status, QProcess::CrashExit) << stopped.text();
  ASSERT_TRUE(QFileInfo::exists(shell::upgradeShutRecordPath(path)));

  QString said;
  ASSERT_TRUE(gfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")},
                   path, &said))
      << text(said);
  QElapsedTimer since;
  since.start();
  const testsupport::DeskRun desk = runDesk(deskArguments(path, QStringLiteral("desk2")), {}, 60000);
  EXPECT_NE(desk.code, 0) << desk.text();
  EXPECT_EQ(desk.count(QStringLiteral("message База данных закрыта для подключений: ") + kMaintenance), 1)
      << desk.text();
  EXPECT_EQ(desk.count(QStringLiteral("outcome")), 0) << desk.text();
  if (since.elapsed() < 20000) QThread::msleep(static_cast<unsigned long>(20000 - since.elapsed()));
  EXPECT_EQ(FirebirdServices::shutdownMode(params(path)), FirebirdServices::Shutdown::Full);

  ASSERT_TRUE(gfix({QStringLiteral("-online")}, path, &said)) << text(said);
  const testsupport::DeskRun after = runDesk(deskArguments(path, QStringLiteral("desk2")));
  EXPECT_EQ(after.count(outcome(admin::SchemaOutcome::Current, admin::kSchemaVersion, admin::kSchemaVersion)), 1)
      << after.text();
  EXPECT_FALSE(QFileInfo::exists(shell::upgradeShutRecordPath(path)));
  EXPECT_FALSE(QFileInfo::exists(shell::upgradeLockPath(path)));
}

// The moments at which a desk that waited for another desk's upgrade connects again. The one it calls when it saw
// the upgrade's lock a moment before, and its reconnection after a wait: the maintenance text only while a
// shutdown is in force, a database on line connected to.
struct Moment {
  const char* name;
  // Sets the database up; may return what the listener does at its first wait (the upgrade letting go).
  std::function<std::function<void()>(const QString& path, std::unique_ptr<shell::HeldMarker>& lock)> arrange;
  bool shutDown;  // a shutdown in force (a technician's): the maintenance text, no connection
};

void PrintTo(const Moment& m, std::ostream* out) { *out << m.name; }

class WaitingDeskReconnects : public UpgradeMarksOnAServer, public testing::WithParamInterface<Moment> {};

TEST_P(WaitingDeskReconnects, IsToldOfMaintenanceOnlyWhileAShutdownIsInForce) {
  const Moment& m = GetParam();
  const QString path = serve(QString::fromLatin1(m.name) + QStringLiteral(".fdb"));
  ASSERT_FALSE(path.isEmpty());
  std::unique_ptr<shell::HeldMarker> lock;
  const std::function<void()> letGo = m.arrange(path, lock);

  bool released = false;
  shell::ShutdownOwner owner = shell::ShutdownOwner::Maintenance;
  const QString explained = shell::explainShutdown(params(path), QStringLiteral("shutdown"), released, &owner);
  EXPECT_EQ(explained.contains(kMaintenance), m.shutDown) << text(explained);
  if (!m.shutDown && !explained.isEmpty()) {
    EXPECT_EQ(owner, shell::ShutdownOwner::LiveUpgrade) << "only a live upgrade keeps a desk off an on-line database";
  }

  AgreeingListener listener;
  listener.onWait = [&] {
    if (letGo) letGo();
    QThread::msleep(100);
    return listener.waits.size() < 50;
  };
  shell::Db db;
  const QString reason = admin::reopenAfterWait(db, params(path), listener);
  EXPECT_EQ(db.isConnected(), !m.shutDown) << text(reason);
  EXPECT_EQ(reason.contains(kMaintenance), m.shutDown) << text(reason);
  for (const QString& wait : std::as_const(listener.waits)) EXPECT_FALSE(wait.contains(kMaintenance)) << text(wait);
  db.close();
  if (FirebirdServices::shutdownMode(params(path))) FirebirdServices::bringOnline(params(path));
}

std::function<void()> lockHeld(const QString& path, std::unique_ptr<shell::HeldMarker>& lock) {
  lock = std::make_unique<shell::HeldMarker>();
  shell::ConnectionParams marker = UpgradeMarksOnAServer::beside(shell::upgradeLockPath(path));
  lock->make(marker);
  // The upgrade ends a moment later: its lock dropped, the database on line.
  return [&lock] {
    if (lock) lock->drop();
  };
}

std::function<void()> lockJustDropped(const QString& path, std::unique_ptr<shell::HeldMarker>& lock) {
  lockHeld(path, lock);
  lock->drop();
  return {};
}

std::function<void()> marksLeftOnLine(const QString& path, std::unique_ptr<shell::HeldMarker>&) {
  // What an upgrade stopped after its rename left: its lock and record, nobody holding them.
  for (const QString& left : {shell::upgradeLockPath(path), shell::upgradeShutRecordPath(path)}) {
    shell::HeldMarker made;
    made.make(UpgradeMarksOnAServer::beside(left));
  }
  return {};
}

std::function<void()> shutByHand(const QString& path, std::unique_ptr<shell::HeldMarker>&) {
  FirebirdServices::shutDown(UpgradeMarksOnAServer::params(path), FirebirdServices::Shutdown::Full);
  return {};
}

INSTANTIATE_TEST_SUITE_P(Moments, WaitingDeskReconnects,
                         testing::Values(Moment{"LockHeld", lockHeld, false},
                                         Moment{"LockJustDropped", lockJustDropped, false},
                                         Moment{"MarksLeftBesideADatabaseOnLine", marksLeftOnLine, false},
                                         Moment{"ShutDownByATechnician", shutByHand, true}),
                         [](const testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

}  // namespace upgrade_marks
}  // namespace dbtest
