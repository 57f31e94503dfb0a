// The upgrade on a server holds the database for itself from the backup to the swap: another desk (this program or
// any other client) is refused meanwhile and told which desk upgrades; desks that start together upgrade once and
// the others go on with the upgraded database, keeping what was sold meanwhile; an upgrade stopped dead while it
// held the database lets it go at the next connect; a full backup folder ends the upgrade at once.
#include "admin/upgrade_hold.h"
#include "admin/schema_upgrade.h"
#include "schema_fixtures.h"
#include "shell/database_hold.h"
#include "support/firebird_server.h"
#include "support/small_disk.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace dbtest {
namespace upgrade_hold {

struct DeskRun {
  QProcess::ExitStatus status = QProcess::NormalExit;
  int code = -1;
  QStringList lines;
  bool has(const QString& prefix) const {
    for (const QString& line : lines)
      if (line.startsWith(prefix)) return true;
    return false;
  }
  std::string text() const { return lines.join(u'\n').toStdString(); }
};

QProcess* startDesk(const QStringList& arguments, const QString& killAt = QString()) {
  auto* process = new QProcess;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DERADO7RE_KILL_AT"));
  if (!killAt.isEmpty()) environment.insert(QStringLiteral("DERADO7RE_KILL_AT"), killAt);
  process->setProcessEnvironment(environment);
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->start(QStringLiteral(UPGRADE_DRILL), arguments);
  return process;
}

DeskRun finishDesk(QProcess* process, int msecs = 180000) {
  DeskRun run;
  if (!process->waitForFinished(msecs)) {
    process->kill();
    process->waitForFinished(5000);
  }
  run.status = process->exitStatus();
  run.code = process->exitCode();
  run.lines = QString::fromUtf8(process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  delete process;
  return run;
}

// What a sale writes, as far as the upgrade is concerned: a committed row of the shop's.
void sell(shell::Db& db, int key) {
  db.exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (?, '1000', ?)"),
          {key, QStringLiteral("29%1").arg(key, 11, 10, QLatin1Char('0'))});
  db.commit();
}

int soldRows(shell::Db& db) {
  const int rows = db.scalar(QStringLiteral("select count(*) from TSHKOD where FID >= 5000")).toInt();
  db.rollback();
  return rows;
}

// One server and one small shop of schema 26 for the suite: each case serves a copy of its own.
class UpgradeHeldOnAServer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testsupport::FirebirdServer;
    if (!server_->start()) return;
    shop_ = new QTemporaryDir;
    const QString local = shop_->filePath(QStringLiteral("shop/derado7re.fdb"));
    if (!copySchemaDatabase(QStringLiteral("version-26.sql"), local)) return;
    shell::ConnectionParams params;
    params.databaseName = local;
    params.password = QStringLiteral("quartzfog");
    shell::Db db;
    db.open(params);
    fillShop(db);
    db.commit();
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
  // A database at the newest version: the build's template.
  static QString newestShop() { return testsupport::templateDatabasePath(); }
  static shell::ConnectionParams params(const QString& path) { return server_->params(path); }
  QStringList deskArguments(const QString& path, const QString& desk) const {
    return {QStringLiteral("--database"), path,
            QStringLiteral("--host"),     server_->host(),
            QStringLiteral("--password"), testsupport::FirebirdServer::password(),
            QStringLiteral("--backup"),   dir_.filePath(desk),
            QStringLiteral("--desk"),     desk};
  }
  int versionOf(const QString& path) const {
    shell::Db db;
    db.open(params(path));
    const int version = admin::readSchemaVersion(db);
    db.rollback();
    return version;
  }

  QTemporaryDir dir_;
  static inline testsupport::FirebirdServer* server_ = nullptr;
  static inline QTemporaryDir* shop_ = nullptr;
  static inline QString shopFile_;
};

// Tries other clients on the live database at two moments of the upgrade: while the copy is made and between the
// check of the copy and the swap.
class KnockingListener : public AgreeingListener {
 public:
  std::function<void(const QString&)> knock;
  void progress(const QString& text, int done, int total) override {
    AgreeingListener::progress(text, done, total);
    for (const QString& moment : {QStringLiteral("Копия базы данных"), QStringLiteral("Проверка обновлённой")})
      if (text.startsWith(moment) && !knocked.contains(moment)) {
        knocked << moment;
        knock(moment);
      }
  }
  QStringList knocked;
};

TEST_F(UpgradeHeldOnAServer, AnotherDeskIsRefusedUntilTheSwapAndTheUpgraderReadsTheNewVersion) {
  const QString path = serve(QStringLiteral("held.fdb"));
  ASSERT_FALSE(path.isEmpty());
  shell::Db desk;
  desk.open(params(path));
  sell(desk, 5000);

  QStringList refusals;
  QStringList olderProgram;
  KnockingListener listener;
  listener.knock = [&](const QString& moment) {
    // This program's connection: refused by the engine, the desk told who upgrades.
    try {
      shell::Db other;
      other.open(params(path));
      sell(other, 6000);
      refusals << moment + QStringLiteral(": attached and wrote");
    } catch (const shell::DbError& error) {
      bool released = true;
      refusals << shell::explainShutdown(params(path), error.serverMessage(), released);
      if (released) refusals << moment + QStringLiteral(": released");
    }
    // Any other client (an older program): isql writing a row.
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral(DERADO7RE_ISQL),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                testsupport::FirebirdServer::password(), server_->host() + u':' + path});
    isql.write("insert into TSHKOD (FID, FKOD, FSHKOD) values (7000, '1000', '2900000007000');\ncommit;\n");
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    olderProgram << QString::fromUtf8(isql.readAll()).simplified();
  };
  admin::SchemaUpgradeOptions options;
  options.backupFolder = dir_.filePath(QStringLiteral("backup"));
  options.desk = QStringLiteral("kassa-7");
  const admin::SchemaResult result = admin::bringSchemaUp(desk, options, listener);

  ASSERT_EQ(listener.knocked.size(), 2) << text(result.message);
  for (const QString& refusal : refusals)
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("База данных обновляется на рабочем месте kassa-7, подождите")))
        << text(refusal);
  EXPECT_EQ(refusals.size(), 2) << text(refusals.join(u'\n'));
  for (const QString& said : olderProgram) EXPECT_TRUE(said.contains(QStringLiteral("shutdown"))) << text(said);

  EXPECT_EQ(result.outcome, admin::SchemaOutcome::Upgraded) << text(result.message);
  EXPECT_EQ(result.reached, admin::kSchemaVersion);
  ASSERT_TRUE(desk.isConnected());
  EXPECT_EQ(admin::readSchemaVersion(desk), admin::kSchemaVersion);
  EXPECT_EQ(soldRows(desk), 1) << "the sale before the upgrade stays, nobody wrote during it";
  desk.close();
  EXPECT_EQ(versionOf(path), admin::kSchemaVersion);
  EXPECT_FALSE(QFile::exists(admin::upgradeCopyPath(path, options.desk)));
}

TEST_F(UpgradeHeldOnAServer, WhereTheDeskCannotSeeTheFileTheServerPutsTheCheckedCopyInPlaceAndDropsIt) {
  const QString path = serve(QStringLiteral("hidden.fdb"));
  ASSERT_FALSE(path.isEmpty());
  ASSERT_TRUE(server_->addAlias(QStringLiteral("hiddenshop"), path));
  const shell::ConnectionParams hidden = params(QStringLiteral("hiddenshop"));
  shell::Db desk;
  desk.open(hidden);
  sell(desk, 5000);

  QStringList refusals;
  KnockingListener listener;
  listener.knock = [&](const QString&) {
    try {
      shell::Db other;
      other.open(hidden);
      refusals << QStringLiteral("attached");
    } catch (const shell::DbError& error) {
      bool released = true;
      refusals << shell::explainShutdown(hidden, error.serverMessage(), released);
    }
  };
  admin::SchemaUpgradeOptions options;
  options.backupFolder = dir_.filePath(QStringLiteral("backup"));
  options.desk = QStringLiteral("desk9");
  const admin::SchemaResult result = admin::bringSchemaUp(desk, options, listener);
  EXPECT_EQ(result.outcome, admin::SchemaOutcome::Upgraded) << text(result.message);
  EXPECT_EQ(result.reached, admin::kSchemaVersion);
  ASSERT_EQ(refusals.size(), 2);
  for (const QString& refusal : refusals)
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("База данных обновляется на рабочем месте desk9"))) << text(refusal);
  EXPECT_EQ(admin::readSchemaVersion(desk), admin::kSchemaVersion);
  EXPECT_EQ(soldRows(desk), 1);
  // The copy and the mark are dropped from the server.
  const QStringList left = QDir(server_->dataFolder()).entryList({QStringLiteral("hiddenshop.upgrading*")});
  EXPECT_TRUE(left.filter(QRegularExpression(QStringLiteral("desk9(\\.hold)?$"))).isEmpty()) << text(left.join(u' '));
  // Nor any backup: gbak carried them over from this desk, so the server made only databases.
  const QStringList backups =
      QDir(server_->dataFolder()).entryList({QStringLiteral("*.fbk"), QStringLiteral("*.swapping")});
  EXPECT_TRUE(backups.isEmpty()) << text(backups.join(u' '));
}

// Kills the server dead at the first line of the in-place replace that contains `at`, and starts it again; reads
// the checked copy beforehand (its rows and its schema), which the live database is to become.
class ServerKillingListener : public AgreeingListener {
 public:
  ServerKillingListener(testsupport::FirebirdServer& server, shell::ConnectionParams copy, QString at)
      : server_(server), copy_(std::move(copy)), at_(std::move(at)) {}
  void progress(const QString& text, int done, int total) override {
    AgreeingListener::progress(text, done, total);
    if (text.startsWith(QStringLiteral("Проверка обновлённой")) && schema.empty()) {
      shell::Db copy;
      copy.open(copy_);
      rows = tableRows(copy, tableColumns(copy));
      schema = describeSchema(copy);
      copy.rollback();
    }
    if (killed || !text.startsWith(QStringLiteral("Замена рабочей базы данных")) || !text.contains(at_)) return;
    killed = true;
    server_.kill();
    restarted = server_.start();
  }
  bool killed = false;
  bool restarted = false;
  TableRows rows;
  std::vector<std::string> schema;

 private:
  testsupport::FirebirdServer& server_;
  shell::ConnectionParams copy_;
  QString at_;
};

TEST_F(UpgradeHeldOnAServer, AServerKilledWhileTheLiveDatabaseIsReplacedInPlaceIsFinishedAtTheNextStart) {
  // The tables made and empty; every row in and the indexes not yet made.
  const std::pair<const char*, const char*> moments[] = {{"cut1", "restoring data for table"},
                                                         {"cut2", "activating and creating deferred index"}};
  for (const auto& [alias, at] : moments) {
    SCOPED_TRACE(at);
    const QString name = QString::fromLatin1(alias);
    const QString path = serve(name + QStringLiteral(".fdb"));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(server_->addAlias(name, path));
    shell::Db desk;
    desk.open(params(name));
    sell(desk, 5000);
    admin::SchemaUpgradeOptions options;
    options.backupFolder = dir_.filePath(QStringLiteral("backup"));
    options.desk = QStringLiteral("desk5");
    ServerKillingListener listener(*server_, params(admin::upgradeCopyPath(name, options.desk)),
                                   QString::fromLatin1(at));
    const admin::SchemaResult result = admin::bringSchemaUp(desk, options, listener);
    ASSERT_TRUE(listener.killed) << text(result.message);
    ASSERT_TRUE(listener.restarted) << text(server_->error());
    ASSERT_FALSE(listener.schema.empty());
    EXPECT_EQ(result.outcome, admin::SchemaOutcome::Failed);
    EXPECT_FALSE(result.message.contains(QStringLiteral("не изменена"))) << text(result.message);
    desk.close();

    // The next start finishes the replace from the copy left on the server, then finds the database current.
    const DeskRun next = finishDesk(startDesk(deskArguments(name, QStringLiteral("desk6"))));
    EXPECT_TRUE(next.has(QStringLiteral("swap "))) << next.text();
    EXPECT_TRUE(next.has(QStringLiteral("outcome %1 found %2 reached %2")
                             .arg(static_cast<int>(admin::SchemaOutcome::Current))
                             .arg(admin::kSchemaVersion)))
        << next.text();
    shell::Db db;
    db.open(params(name));
    EXPECT_EQ(db.scalar(QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE")).toInt(), 0);
    db.rollback();
    EXPECT_EQ(describeSchema(db), listener.schema);
    EXPECT_EQ(tableRows(db, tableColumns(db)), listener.rows);
    EXPECT_EQ(soldRows(db), 1);
    db.close();
    // Nothing of the upgrade is left on the server: only databases were made there, and they are dropped.
    const QStringList left = QDir(server_->dataFolder())
                                 .entryList({name + QStringLiteral(".upgrading*"), name + QStringLiteral(".swapping*"),
                                             QStringLiteral("*.fbk")});
    EXPECT_TRUE(left.isEmpty()) << text(left.join(u' '));
  }
}

TEST_F(UpgradeHeldOnAServer, ADeskStoppedDeadAsItReplacesTheLiveDatabaseInPlaceLeavesTheReplaceToTheNextStart) {
  const QString name = QStringLiteral("deadswap");
  const QString path = serve(name + QStringLiteral(".fdb"));
  ASSERT_FALSE(path.isEmpty());
  ASSERT_TRUE(server_->addAlias(name, path));
  const DeskRun stopped =
      finishDesk(startDesk(deskArguments(name, QStringLiteral("desk7")), QStringLiteral("swap-restore")));
  ASSERT_EQ(stopped.status, QProcess::CrashExit) << stopped.text();

  // Nobody works on the database any more, but it is not let go as it is: the replace is finished first.
  try {
    shell::Db db;
    db.open(params(name));
    FAIL() << "the live database was open to all in the middle of its replace";
  } catch (const shell::DbError& error) {
    bool released = true;
    const QString said = shell::explainShutdown(params(name), error.serverMessage(), released);
    EXPECT_FALSE(released);
    EXPECT_TRUE(said.contains(QStringLiteral("прервана"))) << text(said);
  }
  const DeskRun next = finishDesk(startDesk(deskArguments(name, QStringLiteral("desk8"))));
  EXPECT_TRUE(next.has(QStringLiteral("swap "))) << next.text();
  EXPECT_TRUE(next.has(QStringLiteral("outcome %1 found %2 reached %2")
                           .arg(static_cast<int>(admin::SchemaOutcome::Current))
                           .arg(admin::kSchemaVersion)))
      << next.text();
  const QStringList left = QDir(server_->dataFolder())
                               .entryList({name + QStringLiteral(".upgrading*"), name + QStringLiteral(".swapping*")});
  EXPECT_TRUE(left.isEmpty()) << text(left.join(u' '));
}

TEST_F(UpgradeHeldOnAServer, DesksStartingTogetherUpgradeOnceAndKeepWhatWasSoldMeanwhile) {
  const QString path = serve(QStringLiteral("together.fdb"));
  ASSERT_FALSE(path.isEmpty());
  std::vector<QProcess*> desks;
  for (const char* name : {"desk1", "desk2", "desk3"})
    desks.push_back(startDesk(deskArguments(path, QString::fromLatin1(name))));

  // A seller who starts as soon as the database is upgraded sells while the other desks still wait for them.
  shell::Db seller;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 120000) {
    try {
      // As the program starts: no look inside while an upgrade holds its lock.
      if (shell::upgradeLockHeld(params(path))) throw shell::DbError({}, {}, {});
      seller.open(params(path));
      if (admin::readSchemaVersion(seller) == admin::kSchemaVersion) break;
      seller.rollback();
      seller.close();
    } catch (const shell::DbError&) {
      // Refused while one desk upgrades.
    }
    QThread::msleep(50);
  }
  ASSERT_TRUE(seller.isConnected());
  seller.rollback();
  for (int sale = 0; sale < 40; ++sale) {
    sell(seller, 5000 + sale);
    QThread::msleep(25);
  }
  seller.close();

  int upgraded = 0;
  int current = 0;
  for (QProcess* process : desks) {
    const DeskRun run = finishDesk(process);
    ASSERT_EQ(run.status, QProcess::NormalExit) << run.text();
    EXPECT_EQ(run.code, 0) << run.text();
    if (run.has(QStringLiteral("outcome %1 ").arg(static_cast<int>(admin::SchemaOutcome::Upgraded)))) ++upgraded;
    if (run.has(QStringLiteral("outcome %1 found %2 reached %2")
                    .arg(static_cast<int>(admin::SchemaOutcome::Current))
                    .arg(admin::kSchemaVersion)))
      ++current;
  }
  EXPECT_EQ(upgraded, 1);
  EXPECT_EQ(current, 2);
  int backups = 0;
  for (const char* name : {"desk1", "desk2", "desk3"})
    backups +=
        static_cast<int>(QDir(dir_.filePath(QString::fromLatin1(name))).entryList({QStringLiteral("*.fbk")}).size());
  EXPECT_EQ(backups, 1) << "one upgrade, one copy taken before it";

  shell::Db db;
  db.open(params(path));
  EXPECT_EQ(admin::readSchemaVersion(db), admin::kSchemaVersion);
  EXPECT_EQ(soldRows(db), 40) << "every sale made while the others waited stays";
}

TEST_F(UpgradeHeldOnAServer, AnUpgradeStoppedDeadWhileHoldingLetsTheDatabaseGoAtTheNextConnect) {
  const QString path = serve(QStringLiteral("stopped.fdb"));
  ASSERT_FALSE(path.isEmpty());
  const DeskRun stopped =
      finishDesk(startDesk(deskArguments(path, QStringLiteral("desk1")), QStringLiteral("upgrade-held")));
  ASSERT_EQ(stopped.status, QProcess::CrashExit) << stopped.text();

  // Nobody works on the database any more: the next desk that connects brings it on line, and finds it as it was.
  shell::Db db;
  try {
    db.open(params(path));
    FAIL() << "the stopped upgrade left the database open to all";
  } catch (const shell::DbError& error) {
    bool released = false;
    const QString held = shell::explainShutdown(params(path), error.serverMessage(), released);
    EXPECT_TRUE(released) << text(held);
  }
  db.open(params(path));
  EXPECT_EQ(admin::readSchemaVersion(db), 26);
  sell(db, 5000);
  db.close();

  const DeskRun again = finishDesk(startDesk(deskArguments(path, QStringLiteral("desk1"))));
  EXPECT_TRUE(again.has(QStringLiteral("outcome %1 found 26 reached %2")
                            .arg(static_cast<int>(admin::SchemaOutcome::Upgraded))
                            .arg(admin::kSchemaVersion)))
      << again.text();
  db.open(params(path));
  EXPECT_EQ(soldRows(db), 1);
}

// Stopped dead once its backup had the database in single-user shutdown (nothing attached any more): the next
// start, let in through the one place, takes the dead upgrade's shutdown for what it is and upgrades.
TEST_F(UpgradeHeldOnAServer, AnUpgradeStoppedDeadDuringItsBackupIsTakenOverByTheNextStart) {
  const QString path = serve(QStringLiteral("backup-stopped.fdb"));
  ASSERT_FALSE(path.isEmpty());
  const DeskRun stopped =
      finishDesk(startDesk(deskArguments(path, QStringLiteral("desk1")), QStringLiteral("upgrade-backup")));
  ASSERT_EQ(stopped.status, QProcess::CrashExit) << stopped.text();
  ASSERT_EQ(shell::FirebirdServices::shutdownMode(params(path)), shell::FirebirdServices::Shutdown::Single);

  const DeskRun again = finishDesk(startDesk(deskArguments(path, QStringLiteral("desk2"))), 90000);
  EXPECT_TRUE(again.has(QStringLiteral("outcome %1 found 26 reached %2")
                            .arg(static_cast<int>(admin::SchemaOutcome::Upgraded))
                            .arg(admin::kSchemaVersion)))
      << again.text();
  EXPECT_EQ(versionOf(path), admin::kSchemaVersion);
  EXPECT_FALSE(shell::FirebirdServices::shutdownMode(params(path)).has_value());
}

// A shutdown made by hand is nobody's upgrade: a desk starting leaves it alone, whether it is refused (Full, beside
// a lock an earlier upgrade left) or let in through the one place (Single, a database at the newest version), and
// the technician brings it on line.
struct ByHand {
  const char* name;
  shell::FirebirdServices::Shutdown level;
  bool current;  // the database is at the newest version already
};

void PrintTo(const ByHand& c, std::ostream* out) { *out << c.name; }

class MaintenanceByHand : public UpgradeHeldOnAServer, public testing::WithParamInterface<ByHand> {};

TEST_P(MaintenanceByHand, IsLeftAloneByADeskStarting) {
  const ByHand& c = GetParam();
  const QString path = c.current ? server_->copyDatabase(QStringLiteral("current.fdb"), newestShop())
                                 : serve(QStringLiteral("maintained.fdb"));
  ASSERT_FALSE(path.isEmpty());
  if (!c.current) {
    // The lock an upgrade that ended long ago left behind, nobody attached to it.
    shell::ConnectionParams lock = params(path);
    lock.databaseName = shell::upgradeLockPath(path);
    shell::HeldMarker left;
    left.make(lock);
  }
  shell::FirebirdServices::shutDown(params(path), c.level);

  const DeskRun desk = finishDesk(startDesk(deskArguments(path, QStringLiteral("desk1"))), 60000);
  EXPECT_NE(desk.code, 0) << desk.text();
  EXPECT_TRUE(desk.has(QStringLiteral("message База данных закрыта для подключений: её обслуживают"))) << desk.text();
  EXPECT_FALSE(desk.has(QStringLiteral("outcome %1").arg(static_cast<int>(admin::SchemaOutcome::Upgraded))));
  EXPECT_EQ(shell::FirebirdServices::shutdownMode(params(path)), c.level);
  EXPECT_NO_THROW(shell::FirebirdServices::bringOnline(params(path)));
  EXPECT_EQ(versionOf(path), c.current ? admin::kSchemaVersion : 26);
}

INSTANTIATE_TEST_SUITE_P(
    Shutdowns, MaintenanceByHand,
    testing::Values(ByHand{"FullBesideALeftoverLock", shell::FirebirdServices::Shutdown::Full, false},
                    ByHand{"SingleOnACurrentDatabase", shell::FirebirdServices::Shutdown::Single, true}),
    [](const testing::TestParamInfo<ByHand>& info) { return std::string(info.param.name); });

TEST_F(UpgradeHeldOnAServer, ADeskStoppedDeadWhileTheServerRestoresItsCopyLeavesTheNextStartUpgrading) {
  const QString path = serve(QStringLiteral("restoring.fdb"));
  ASSERT_FALSE(path.isEmpty());
  const DeskRun stopped =
      finishDesk(startDesk(deskArguments(path, QStringLiteral("desk1")), QStringLiteral("upgrade-copy-restoring")));
  ASSERT_EQ(stopped.status, QProcess::CrashExit) << stopped.text();
  // The server may still be restoring the copy: the desk started again waits for it instead of failing.
  const DeskRun again = finishDesk(startDesk(deskArguments(path, QStringLiteral("desk1"))));
  EXPECT_TRUE(again.has(QStringLiteral("outcome %1 found 26 reached %2")
                            .arg(static_cast<int>(admin::SchemaOutcome::Upgraded))
                            .arg(admin::kSchemaVersion)))
      << again.text();
  EXPECT_EQ(versionOf(path), admin::kSchemaVersion);
  EXPECT_TRUE(QDir(server_->dataFolder()).entryList({QStringLiteral("restoring.fdb.upgrading*")}).isEmpty());
}

// A desk stopped while the server restored its copy (or during its backup, its mark held), another desk upgrading
// meanwhile, the first starting again: no copy or mark of either stays beside the live database, whether the desks
// see the server's files or reach the database by an alias of the server's (they then cannot list its folder).
struct Left {
  const char* name;
  bool hidden;
  const char* killAt;
};

void PrintTo(const Left& c, std::ostream* out) { *out << c.name; }

class LeftCopies : public UpgradeHeldOnAServer, public testing::WithParamInterface<Left> {};

TEST_P(LeftCopies, TheCopyOfADeskStoppedWhileItWasRestoredGoesWhoeverUpgradesNext) {
  const Left& c = GetParam();
  const QString path = serve(QStringLiteral("left.fdb"));
  ASSERT_FALSE(path.isEmpty());
  QString database = path;
  if (c.hidden) {
    const QString alias = QStringLiteral("lefthidden") + QString::fromLatin1(c.name).toLower();
    ASSERT_TRUE(server_->addAlias(alias, path));
    database = alias;
  }
  const DeskRun stopped =
      finishDesk(startDesk(deskArguments(database, QStringLiteral("desk1")), QString::fromLatin1(c.killAt)));
  ASSERT_EQ(stopped.status, QProcess::CrashExit) << stopped.text();
  const DeskRun other = finishDesk(startDesk(deskArguments(database, QStringLiteral("desk2"))));
  EXPECT_TRUE(other.has(QStringLiteral("outcome %1").arg(static_cast<int>(admin::SchemaOutcome::Upgraded))))
      << other.text();
  const DeskRun first = finishDesk(startDesk(deskArguments(database, QStringLiteral("desk1"))));
  EXPECT_TRUE(first.has(QStringLiteral("outcome %1").arg(static_cast<int>(admin::SchemaOutcome::Current))))
      << first.text();
  const QStringList left =
      QDir(server_->dataFolder()).entryList({QStringLiteral("left.fdb.upgrad*"), QStringLiteral("lefthidden*")});
  EXPECT_TRUE(left.isEmpty()) << text(left.join(u' '));
}

INSTANTIATE_TEST_SUITE_P(SeenOrNot, LeftCopies,
                         testing::Values(Left{"FilesSeen", false, "upgrade-copy-restoring"},
                                         Left{"ByAnAlias", true, "upgrade-copy-restoring"},
                                         Left{"ByAnAliasStoppedInItsBackup", true, "upgrade-backup"}),
                         [](const testing::TestParamInfo<Left>& info) { return std::string(info.param.name); });

// Cancels the upgrade once the named long step has begun.
class CancellingListener : public AgreeingListener {
 public:
  explicit CancellingListener(QString at) : at_(std::move(at)) {}
  bool cancelRequested() override {
    for (const QString& text : progressTexts)
      if (text.startsWith(at_)) return true;
    return false;
  }

 private:
  QString at_;
};

TEST_F(UpgradeHeldOnAServer, ACancelledUpgradeLeavesTheLiveDatabaseAsItWasAndOpenToAll) {
  for (const QString& at : {QStringLiteral("Резервная копия"), QStringLiteral("Копия базы данных"),
                            QStringLiteral("Шаг 1"), QStringLiteral("Проверка обновлённой")}) {
    SCOPED_TRACE(at.toStdString());
    const QString path = serve(QStringLiteral("cancelled.fdb"));
    ASSERT_FALSE(path.isEmpty());
    shell::Db desk;
    desk.open(params(path));
    CancellingListener listener(at);
    admin::SchemaUpgradeOptions options;
    options.backupFolder = dir_.filePath(QStringLiteral("backup"));
    options.desk = QStringLiteral("desk4");
    const admin::SchemaResult result = admin::bringSchemaUp(desk, options, listener);
    EXPECT_EQ(result.outcome, admin::SchemaOutcome::Declined) << text(result.message);
    EXPECT_TRUE(result.message.contains(QStringLiteral("отменено на этом рабочем месте")) &&
                result.message.contains(QStringLiteral("не изменена (версия 26)")) &&
                result.message.contains(QStringLiteral("предложено снова при следующем запуске")))
        << text(result.message);
    EXPECT_EQ(result.reached, 26);
    desk.close();
    shell::Db other;
    other.open(params(path));
    EXPECT_EQ(admin::readSchemaVersion(other), 26);
    sell(other, 5000);
    other.close();
    EXPECT_TRUE(QDir(server_->dataFolder()).entryList({QStringLiteral("cancelled.fdb.upgrading*")}).isEmpty());
  }
}

TEST_F(UpgradeHeldOnAServer, AFullBackupDiskEndsTheUpgradeAtOnceNamingTheDisk) {
  testsupport::SmallDisk disk(256 * 1024);
  DERADO7RE_NEED_SMALL_DISK(disk);
  const QString path = serve(QStringLiteral("full.fdb"));
  ASSERT_FALSE(path.isEmpty());
  disk.fill();
  QStringList arguments = deskArguments(path, QStringLiteral("desk1"));
  arguments[arguments.indexOf(QStringLiteral("--backup")) + 1] = disk.path() + QStringLiteral("backup");
  QDir().mkpath(disk.path() + QStringLiteral("backup"));
  QElapsedTimer clock;
  clock.start();
  const DeskRun run = finishDesk(startDesk(arguments), 60000);
  EXPECT_LT(clock.elapsed(), 60000) << "the upgrade ends within a minute";
  ASSERT_EQ(run.status, QProcess::NormalExit) << run.text();
  EXPECT_TRUE(
      run.has(QStringLiteral("outcome %1 found 26 reached 26").arg(static_cast<int>(admin::SchemaOutcome::Failed))))
      << run.text();
  const QString message = run.lines.filter(QStringLiteral("message ")).join(u'\n');
  EXPECT_TRUE(message.contains(QStringLiteral("нет места")) && message.contains(disk.path().chopped(1)))
      << text(message);
  disk.release();
  // The live database is as it was and open to every desk.
  EXPECT_EQ(versionOf(path), 26);
}

// The engine takes Full without effect while a desk that looked in holds the one place Single leaves: the hold
// asks again until the database's header says Full, so nobody gets in after that desk has gone.
TEST_F(UpgradeHeldOnAServer, FullIsInForceEvenWhenADeskHeldTheOnePlaceAsItWasAsked) {
  const QString path = serve(QStringLiteral("place.fdb"));
  ASSERT_FALSE(path.isEmpty());
  admin::LiveHold hold(params(path), QStringLiteral("kassa-1"));
  ASSERT_TRUE(hold.claim());
  hold.take(shell::FirebirdServices::Shutdown::Single);
  hold.letBackupIn();
  // A desk takes the one place, as one that looks in does, and leaves a moment later.
  auto desk = std::make_unique<shell::HeldMarker>();
  desk->hold(params(path), false);
  std::thread knocker([&] {
    QThread::msleep(300);
    desk.reset();
  });
  hold.take(shell::FirebirdServices::Shutdown::Full);
  knocker.join();
  EXPECT_EQ(shell::FirebirdServices::shutdownMode(params(path)), shell::FirebirdServices::Shutdown::Full);
  for (int look = 0; look < 3; ++look) {
    shell::Db late;
    EXPECT_THROW(late.open(params(path)), shell::DbError) << "a desk got in after the hold was taken";
    QThread::msleep(50);
  }
  EXPECT_TRUE(hold.end().isEmpty());
  shell::Db after;
  after.open(params(path));
  EXPECT_EQ(after.scalar(QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE")).toInt(), 0);
}

}  // namespace upgrade_hold
}  // namespace dbtest
