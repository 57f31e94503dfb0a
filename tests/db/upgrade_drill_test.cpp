// The upgrade as a program start of its own: stopped dead at every named step, the next start goes on from the
// last whole step; and on a server with another desk attached it waits until that desk has closed.
#include "admin/backup.h"
#include "admin/schema_upgrade.h"
#include "admin/table_reconciliation.h"
#include "schema_fixtures.h"
#include "stock/kept_balances.h"
#include "support/firebird_server.h"
#include "support/test_database.h"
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
#include <cstdio>
#include <memory>
#include <random>

namespace dbtest {
namespace {

QProcess* startDrill(const QStringList& arguments, const QString& killAt = QString()) {
  auto* process = new QProcess;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DERADO7RE_KILL_AT"));
  if (!killAt.isEmpty()) environment.insert(QStringLiteral("DERADO7RE_KILL_AT"), killAt);
  process->setProcessEnvironment(environment);
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->start(QStringLiteral(UPGRADE_DRILL), arguments);
  return process;
}

struct DrillRun {
  QProcess::ExitStatus status = QProcess::NormalExit;
  QStringList lines;
  bool has(const QString& prefix) const {
    for (const QString& line : lines)
      if (line.startsWith(prefix)) return true;
    return false;
  }
  std::string text() const { return lines.join(u'\n').toStdString(); }
};

DrillRun finish(QProcess* process) {
  DrillRun run;
  process->waitForFinished(300000);
  run.status = process->exitStatus();
  run.lines = QString::fromUtf8(process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  delete process;
  return run;
}

// What gfix says, or why it said nothing useful.
QString gfix(const QStringList& arguments) {
  QProcess gfix;
  gfix.setProcessChannelMode(QProcess::MergedChannels);
  gfix.start(QStringLiteral(DERADO7RE_GFIX), arguments);
  if (!gfix.waitForFinished(120000)) return QStringLiteral("gfix did not finish");
  const QString said = QString::fromUtf8(gfix.readAll()).trimmed();
  if (gfix.exitStatus() != QProcess::NormalExit || gfix.exitCode() != 0)
    return QStringLiteral("gfix exit %1: %2").arg(gfix.exitCode()).arg(said);
  return said;
}

// The errors the engine's full validation finds in the file (no connection
// may be open): empty when the file is whole.
//
// A process stopped dead leaves what the engine puts right by itself:
// - rows of the killed transaction, which the engine backs out when it next
//   meets them; until then their index entries may be missing, since the
//   killed process had not written them. The sweep backs them all out.
// - pointer-page bits behind their data pages. A page the sweep had done
//   and the killed transaction then wrote to may still be marked swept, and
//   the sweep passes it by with the killed rows on it. A first validation
//   pass that may write puts those bits right (it mends no rows and no
//   index), and the sweep comes after it.
// - pages allocated but never linked: harmless, counted as warnings.
QString validationErrors(const QString& path) {
  const QStringList user = {QStringLiteral("-user"), QStringLiteral("SYSDBA"), path};
  const QString bits = gfix(QStringList{QStringLiteral("-v"), QStringLiteral("-full")} + user);
  if (bits.startsWith(QStringLiteral("gfix "))) return bits;
  const QString swept = gfix(QStringList{QStringLiteral("-sweep")} + user);
  if (!swept.isEmpty()) return swept;
  const QString said = gfix(QStringList{QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-n")} + user);
  QStringList errors;
  for (const QString& line : said.split(u'\n', Qt::SkipEmptyParts))
    if (!line.contains(QStringLiteral("warnings")) && !line.startsWith(QStringLiteral("Summary"))) errors << line;
  return errors.join(u'\n');
}

shell::ConnectionParams fileParams(const QString& path) {
  shell::ConnectionParams params;
  params.databaseName = path;
  params.password = QStringLiteral("quartzfog");
  return params;
}

// Which whole step the schema shows: each step leaves a mark the step before
// lacks. -1: marks of two steps mixed, half a step.
int stepTheSchemaShows(shell::Db& db) {
  const bool lockTable = admin::hasRelation(db, QStringLiteral("TKASSA_LOCK"));
  const bool keptTrigger =
      db.scalar(QStringLiteral("select 1 from rdb$triggers where rdb$trigger_name = 'TNOMENKL_KEPT'")).isValid();
  const bool oldIndex = admin::hasIndex(db, QStringLiteral("IDX_TNOMENKL_KOD"));
  const bool lockRow = lockTable && db.scalar(QStringLiteral("select count(*) from TKASSA_LOCK")).toInt() == 1;
  const int keyWidth =
      db.scalar(QStringLiteral("select f.rdb$character_length from rdb$relation_fields rf "
                               "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                               "where rf.rdb$relation_name = 'TNOMENKL' and rf.rdb$field_name = 'FKOD'"))
          .toInt();
  const bool orderIndex = admin::hasIndex(db, QStringLiteral("IDX_TJRASCHOD_SUMR_ID"));
  const bool serviceIndex = admin::hasIndex(db, QStringLiteral("IDX_TVIP_SHORTNAME_ID"));
  const bool turnoverIndex = admin::hasIndex(db, QStringLiteral("IDX_TDDUSLUGA_DATE"));
  const bool repricingHeader = admin::hasRelation(db, QStringLiteral("TPCNDOC"));
  const bool ledgerKindIndex = admin::hasIndex(db, QStringLiteral("IDX_TOSTATOK_SKLAD_KIND_DATE"));
  db.rollback();
  if (ledgerKindIndex)
    return repricingHeader && turnoverIndex && serviceIndex && orderIndex && lockRow && keptTrigger && !oldIndex &&
                   keyWidth == 20
               ? 8
               : -1;
  if (repricingHeader)
    return turnoverIndex && serviceIndex && orderIndex && lockRow && keptTrigger && !oldIndex && keyWidth == 20 ? 7
                                                                                                                : -1;
  if (turnoverIndex)
    return serviceIndex && orderIndex && lockRow && keptTrigger && !oldIndex && keyWidth == 20 ? 6 : -1;
  if (serviceIndex) return orderIndex && lockRow && keptTrigger && !oldIndex && keyWidth == 20 ? 5 : -1;
  if (orderIndex) return lockRow && keptTrigger && !oldIndex && keyWidth == 20 ? 4 : -1;
  if (!lockTable && !keptTrigger && oldIndex && keyWidth == 6) return 0;
  if (lockTable && !lockRow && !keptTrigger && oldIndex && keyWidth == 6) return 1;
  if (lockRow && keptTrigger && !oldIndex && keyWidth == 6) return 2;
  if (lockRow && keptTrigger && !oldIndex && keyWidth == 20) return 3;
  return -1;
}

// The file after the upgrade: the new schema whole, every row of the shop's
// tables as before, the kept balances equal to a rebuild, the engine's full
// validation clean. The shop's columns and rows are taken before the upgrade.
void expectUpgradedAndWhole(const QString& path, TableColumns columns, TableRows rowsBefore) {
  testsupport::TestDatabase fresh;
  const std::vector<std::string> want = describeSchema(fresh.db());
  auto db = std::make_unique<shell::Db>();
  db->open(fileParams(path));
  std::vector<std::string> have;
  // Under load the engine has now and then failed to find a definition's
  // source text here ("BLOB not found"), once on a second connection too:
  // its garbage collector was taking the upgrade's old versions of the
  // definitions at the same moment. The validation below must find the file
  // whole, the program never reads those texts, and a later connection must
  // read them all.
  for (int attempt = 1;; ++attempt) {
    try {
      have = describeSchema(*db);
      break;
    } catch (const shell::DbError& error) {
      std::printf("schema read %d failed: %s\n%s\nread again on a new connection\n", attempt, qPrintable(error.text()),
                  qPrintable(error.statement()));
      if (attempt == 5) throw;
      QThread::msleep(200);
      db = std::make_unique<shell::Db>();
      db->open(fileParams(path));
    }
  }
  EXPECT_EQ(schemaDifference(have, want), "");
  columns.erase(QStringLiteral("TOSTATOK_LAST"));
  columns.erase(QStringLiteral("TOSTATOK_MONTH"));
  rowsBefore.erase("TOSTATOK_LAST");
  rowsBefore.erase("TOSTATOK_MONTH");
  EXPECT_EQ(tableRows(*db, columns), rowsBefore);
  const std::string kept = keptBalances(*db);
  stock::rebuildKeptBalances(*db);
  EXPECT_EQ(keptBalances(*db), kept);
  db.reset();
  EXPECT_EQ(text(validationErrors(path)), "");
}

struct KillCase {
  const char* step;
  int version;  // where the stop leaves the database
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.step; }

class UpgradeKillDrill : public testing::TestWithParam<KillCase> {};

TEST_P(UpgradeKillDrill, LeavesAWholeStepAndTheNextStartGoesOn) {
  const KillCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("db/derado7re.fdb"));
  ASSERT_TRUE(copySchemaDatabase(QStringLiteral("unversioned-1.sql"), path));
  TableColumns columns;
  TableRows rowsBefore;
  {
    shell::Db db;
    db.open(fileParams(path));
    fillShop(db);
    columns = tableColumns(db);
    rowsBefore = tableRows(db, columns);
  }
  const QStringList arguments = {QStringLiteral("--database"), path,
                                 QStringLiteral("--backup"),   dir.filePath(QStringLiteral("backup")),
                                 QStringLiteral("--log"),      dir.path()};

  const DrillRun stopped = finish(startDrill(arguments, QString::fromLatin1(c.step)));
  ASSERT_EQ(stopped.status, QProcess::CrashExit) << stopped.text();
  ASSERT_TRUE(stopped.has(QStringLiteral("told "))) << stopped.text();
  {
    shell::Db db;
    db.open(fileParams(path));
    EXPECT_EQ(admin::readSchemaVersion(db), c.version);
    if (c.version == 0) {
      EXPECT_EQ(stepTheSchemaShows(db), 0);
    }
  }

  const DrillRun resumed = finish(startDrill(arguments));
  ASSERT_EQ(resumed.status, QProcess::NormalExit) << resumed.text();
  // Whatever the stop, the copies taken before the upgrade are whole backups
  // under their names, and no piece of one is left beside them.
  const QDir backups(dir.filePath(QStringLiteral("backup")));
  const QStringList copies = backups.entryList(QDir::Files | QDir::Hidden);
  EXPECT_FALSE(copies.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(admin::upgradeCopyPath(path)));
  for (const QString& name : copies)
    EXPECT_TRUE(name.endsWith(QStringLiteral(".fbk")) && admin::isBackupFile(backups.filePath(name)))
        << name.toStdString();
  const admin::SchemaOutcome outcome =
      c.version == admin::kSchemaVersion ? admin::SchemaOutcome::Current : admin::SchemaOutcome::Upgraded;
  EXPECT_TRUE(resumed.has(QStringLiteral("outcome %1 found %2 reached %3")
                              .arg(static_cast<int>(outcome))
                              .arg(c.version)
                              .arg(admin::kSchemaVersion)))
      << resumed.text();
  expectUpgradedAndWhole(path, columns, rowsBefore);
}

// Every stop before the rename leaves the live file as it was; the one after it leaves the upgraded file.
INSTANTIATE_TEST_SUITE_P(
    Steps, UpgradeKillDrill,
    testing::Values(KillCase{"upgrade-backup-temp-written", 0}, KillCase{"upgrade-backup", 0},
                    KillCase{"upgrade-copy-restored", 0}, KillCase{"upgrade-version-table", 0},
                    KillCase{"upgrade-1-run", 0}, KillCase{"upgrade-1-written", 0}, KillCase{"upgrade-1-committed", 0},
                    KillCase{"upgrade-2-run", 0}, KillCase{"upgrade-2-written", 0}, KillCase{"upgrade-2-committed", 0},
                    KillCase{"upgrade-3-run", 0}, KillCase{"upgrade-3-written", 0}, KillCase{"upgrade-3-committed", 0},
                    KillCase{"upgrade-4-run", 0}, KillCase{"upgrade-4-written", 0}, KillCase{"upgrade-4-committed", 0},
                    KillCase{"upgrade-5-run", 0}, KillCase{"upgrade-5-written", 0}, KillCase{"upgrade-5-committed", 0},
                    KillCase{"upgrade-6-run", 0}, KillCase{"upgrade-6-written", 0}, KillCase{"upgrade-6-committed", 0},
                    KillCase{"upgrade-7-run", 0}, KillCase{"upgrade-7-written", 0}, KillCase{"upgrade-7-committed", 0},
                    KillCase{"upgrade-8-run", 0}, KillCase{"upgrade-8-written", 0}, KillCase{"upgrade-8-committed", 0},
                    KillCase{"upgrade-25-committed", 0}, KillCase{"upgrade-copy-checked", 0},
                    KillCase{"upgrade-swapped", admin::kSchemaVersion}),
    [](const testing::TestParamInfo<KillCase>& info) {
      return QString::fromLatin1(info.param.step).replace(u'-', u'_').toStdString();
    });

// Stopped dead at a random moment of the whole upgrade (the backup, the copy's
// restore, inside a step's commit, the check, the rename), then started again:
// every run ends upgraded and whole. DERADO7RE_UPGRADE_DRILL_RUNS sets how many
// runs (the long drill: 100 and more); DERADO7RE_UPGRADE_DRILL_SEED repeats one.
TEST(UpgradeRandomKillDrill, EveryRunEndsUpgradedAndWhole) {
  const int runs = qEnvironmentVariableIsSet("DERADO7RE_UPGRADE_DRILL_RUNS")
                       ? qEnvironmentVariableIntValue("DERADO7RE_UPGRADE_DRILL_RUNS")
                       : 3;
  const unsigned seed = qEnvironmentVariableIsSet("DERADO7RE_UPGRADE_DRILL_SEED")
                            ? static_cast<unsigned>(qEnvironmentVariableIntValue("DERADO7RE_UPGRADE_DRILL_SEED"))
                            : std::random_device{}();
  std::printf("upgrade drill: %d runs, seed %u\n", runs, seed);
  std::mt19937 random(seed);

  QTemporaryDir dir;
  const QString shop = dir.filePath(QStringLiteral("shop/derado7re.fdb"));
  ASSERT_TRUE(copySchemaDatabase(QStringLiteral("unversioned-1.sql"), shop));
  TableColumns columns;
  TableRows rowsBefore;
  {
    shell::Db db;
    db.open(fileParams(shop));
    fillShop(db);
    columns = tableColumns(db);
    rowsBefore = tableRows(db, columns);
  }
  const auto arguments = [&](const QString& folder) {
    return QStringList{QStringLiteral("--database"), QDir(folder).filePath(QStringLiteral("derado7re.fdb")),
                       QStringLiteral("--backup"), QDir(folder).filePath(QStringLiteral("backup"))};
  };
  const auto freshCopy = [&](const QString& folder) {
    QDir().mkpath(folder);
    return QFile::copy(shop, QDir(folder).filePath(QStringLiteral("derado7re.fdb")));
  };

  // How long a whole upgrade takes here: the stops fall anywhere inside it.
  const QString timed = dir.filePath(QStringLiteral("timed"));
  ASSERT_TRUE(freshCopy(timed));
  QElapsedTimer clock;
  clock.start();
  const DrillRun whole = finish(startDrill(arguments(timed)));
  const qint64 length = clock.elapsed();
  ASSERT_EQ(whole.status, QProcess::NormalExit) << whole.text();

  int stopped = 0;
  for (int run = 1; run <= runs; ++run) {
    const QString folder = dir.filePath(QStringLiteral("run%1").arg(run));
    ASSERT_TRUE(freshCopy(folder));
    // The first, timed run is the slowest (nothing cached yet): the stops fall inside the later ones.
    const qint64 after = std::uniform_int_distribution<qint64>(0, length * 4 / 5)(random);
    QProcess* process = startDrill(arguments(folder));
    if (!process->waitForFinished(static_cast<int>(after))) {
      process->kill();
      ++stopped;
    }
    const DrillRun first = finish(process);
    const DrillRun again = finish(startDrill(arguments(folder)));
    SCOPED_TRACE(QStringLiteral("run %1, stopped after %2 ms of %3 ms, seed %4")
                     .arg(run)
                     .arg(after)
                     .arg(length)
                     .arg(seed)
                     .toStdString());
    ASSERT_EQ(again.status, QProcess::NormalExit) << first.text() << "\n" << again.text();
    EXPECT_TRUE(again.has(QStringLiteral("outcome ")) &&
                (again.has(QStringLiteral("outcome %1 ").arg(static_cast<int>(admin::SchemaOutcome::Upgraded))) ||
                 again.has(QStringLiteral("outcome %1 ").arg(static_cast<int>(admin::SchemaOutcome::Current)))))
        << again.text();
    EXPECT_FALSE(QFileInfo::exists(admin::upgradeCopyPath(QDir(folder).filePath(QStringLiteral("derado7re.fdb")))));
    expectUpgradedAndWhole(QDir(folder).filePath(QStringLiteral("derado7re.fdb")), columns, rowsBefore);
    if (testing::Test::HasFatalFailure()) return;
    QDir(folder).removeRecursively();
  }
  std::printf("upgrade drill: %d of %d runs stopped dead\n", stopped, runs);
}

// ------------------------------------------------------------ on a server

// A database of the last unversioned schema with a shop's rows, served by a server of the test's own.
QString servedShop(testsupport::FirebirdServer& server, QTemporaryDir& dir) {
  const QString local = dir.filePath(QStringLiteral("local/derado7re.fdb"));
  if (!copySchemaDatabase(QStringLiteral("unversioned-3.sql"), local)) return {};
  {
    shell::Db db;
    db.open(fileParams(local));
    fillShop(db);
  }
  return server.copyDatabase(QStringLiteral("shop.fdb"), local);
}

TEST(UpgradeOnAServer, WaitsUntilTheOtherDeskHasClosedThenUpgrades) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << text(server.error());
  QTemporaryDir dir;
  const QString path = servedShop(server, dir);
  ASSERT_FALSE(path.isEmpty());
  auto otherDesk = std::make_unique<shell::Db>();
  otherDesk->open(server.params(path));
  otherDesk->scalar(QStringLiteral("select count(*) from TNOMENKL"));

  QProcess* upgrading = startDrill({QStringLiteral("--database"), path, QStringLiteral("--host"), server.host(),
                                    QStringLiteral("--password"), testsupport::FirebirdServer::password(),
                                    QStringLiteral("--backup"), dir.filePath(QStringLiteral("backup"))});
  // The upgrading desk says that the others must close first, and keeps waiting.
  QByteArray said;
  while (!said.contains("\nwait ") && upgrading->state() != QProcess::NotRunning) {
    upgrading->waitForReadyRead(1000);
    said += upgrading->readAllStandardOutput();
  }
  ASSERT_TRUE(said.contains("\nwait ")) << said.toStdString();
  EXPECT_TRUE(QString::fromUtf8(said).contains(QStringLiteral("Закройте программу на них"))) << said.toStdString();
  EXPECT_EQ(upgrading->state(), QProcess::Running);
  {
    shell::Db look;
    look.open(server.params(path));
    EXPECT_EQ(admin::readSchemaVersion(look), 0) << "nothing written while it waits";
    EXPECT_FALSE(admin::hasRelation(look, QStringLiteral("TDB_VERSION")));
  }

  otherDesk.reset();  // the other desk closes the program
  const DrillRun run = finish(upgrading);
  ASSERT_EQ(run.status, QProcess::NormalExit);
  EXPECT_TRUE(run.has(QStringLiteral("outcome %1 found 0 reached %2")
                          .arg(static_cast<int>(admin::SchemaOutcome::Upgraded))
                          .arg(admin::kSchemaVersion)))
      << said.toStdString() << run.text();
  // The backup of a served database comes through gbak to the desk's folder.
  const QStringList backups = QDir(dir.filePath(QStringLiteral("backup"))).entryList({QStringLiteral("*.fbk")});
  ASSERT_EQ(backups.size(), 1);
  EXPECT_GT(QFileInfo(QDir(dir.filePath(QStringLiteral("backup"))).filePath(backups.first())).size(), 0);

  // The server made and upgraded the copy beside the live file, and the copy took its place.
  EXPECT_FALSE(QFileInfo::exists(admin::upgradeCopyPath(path)));
  shell::Db db;
  db.open(server.params(path));
  testsupport::TestDatabase fresh;
  EXPECT_EQ(schemaDifference(describeSchema(db), describeSchema(fresh.db())), "");
}

TEST(UpgradeOnAServer, GivingUpTheWaitWritesNothing) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << text(server.error());
  QTemporaryDir dir;
  const QString path = servedShop(server, dir);
  ASSERT_FALSE(path.isEmpty());
  shell::Db otherDesk;
  otherDesk.open(server.params(path));
  shell::Db desk;
  desk.open(server.params(path));
  const std::vector<std::string> before = describeSchema(desk);
  desk.rollback();

  AgreeingListener listener;
  listener.onWait = [] { return false; };
  admin::SchemaUpgradeOptions options;
  options.backupFolder = dir.filePath(QStringLiteral("backup"));
  const admin::SchemaResult result = admin::bringSchemaUp(desk, options, listener);
  EXPECT_EQ(result.outcome, admin::SchemaOutcome::Declined);
  ASSERT_EQ(listener.waits.size(), 1);
  EXPECT_TRUE(listener.waits.first().contains(QStringLiteral("(1)"))) << text(listener.waits.first());
  EXPECT_EQ(describeSchema(desk), before);
  EXPECT_FALSE(QDir(options.backupFolder).exists());
}

}  // namespace
}  // namespace dbtest
