// The maintenance tools: the full recalculation, the deletions, the ledger clean-up and a script run.
#include "admin/maintenance.h"

#include "backup_fixture.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace admintest {
namespace {

using Result = admin::MaintenanceOutcome::Result;

// gtest builds a new Shop for each test, so every test starts from its own small shop and an empty
// backup folder. The order of members matters: db refers into base, and settings takes its path
// from archive.
struct Shop : ::testing::Test {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  QTemporaryDir archive;
  admin::BackupSettings settings{archive.path(), false, false};
  void SetUp() override { addSmallShop(db); }
  // Leaves one stored total that no longer fits its ledger, for ledgerBreak to report. It is
  // committed so that the damage lasts beyond this transaction.
  void breakBalance() {
    db.exec(QStringLiteral("update TOSTATOK set FITOGO = 99 where FID = 2"));
    db.commit();
  }
  // The table name goes straight into the SQL, so pass a plain literal. The commit ends the
  // reading transaction, but it also commits any change the test has pending on this connection.
  int count(const QString& table) {
    const int n = db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    db.commit();
    return n;
  }
  QStringList backups() const { return QDir(archive.path()).entryList({"*.bak"}, QDir::Files); }
};

TEST_F(Shop, FullRecalculationMendsTheLedgerThenBacksUpAndRestores) {
  breakBalance();
  admin::BackupListener quiet;
  // Letters, a day that does not exist, nothing, a day in the future and a year-first date. Each
  // must be refused before any work, so the ledger stays broken and no backup appears.
  for (const char* typed : {"abc", "31.02.2020", "", "01.01.2999", "2013-08-10"}) {
    const admin::MaintenanceOutcome refused = admin::fullRecalculation(db, typed, settings, quiet);
    EXPECT_EQ(refused.result, Result::Refused) << typed;
    EXPECT_NE(ledgerBreak(db), "") << typed;
  }
  EXPECT_TRUE(backups().isEmpty());

  const QDateTime now = QDateTime::currentDateTime();
  // Blanks around the date are accepted. The time is passed in so that the backup name can be
  // foretold: 5 March 2024 at 09:07 would give 240305_0907_Derado7RE.bak.
  const admin::MaintenanceOutcome done = admin::fullRecalculation(db, " 10.08.2013 ", settings, quiet, now);
  ASSERT_TRUE(done.ok()) << done.message.toStdString();
  EXPECT_TRUE(done.repairError.isEmpty());
  EXPECT_EQ(backups(), QStringList({now.toString("yyMMdd_HHmm") + "_Derado7RE.bak"}));
  EXPECT_TRUE(db.isConnected());
  EXPECT_EQ(ledgerBreak(db), "");
  // The stored rows must equal those worked out anew from the ledger, a stronger check than the
  // absence of a break.
  EXPECT_EQ(keptRows(db), rebuiltKeptRows(db));
}

TEST_F(Shop, DeletionsRunOnlyAfterABackup) {
  // A folder that was never created, so the backup cannot be written. Each tool must then stop
  // before its first deletion, which the two counts confirm.
  admin::BackupSettings nowhere{archive.filePath("missing"), false, false};
  EXPECT_EQ(admin::deleteAllOperationsSaved(db, nowhere).result, Result::NoBackup);
  EXPECT_EQ(admin::deleteGoodsGroup(db, "7", nowhere).result, Result::NoBackup);
  EXPECT_EQ(admin::cleanLedger(db, {false, "1", "", "F1", ""}, nowhere).result, Result::NoBackup);
  EXPECT_EQ(count("TOSTATOK"), 6);
  EXPECT_EQ(count("TNOMENKL"), 3);
}

TEST_F(Shop, DeletingAllOperationsRestartsTheKeys) {
  const admin::MaintenanceOutcome done = admin::deleteAllOperationsSaved(db, settings);
  ASSERT_TRUE(done.ok()) << done.message.toStdString();
  EXPECT_EQ(backups().size(), 1);
  for (const char* table : {"TOSTATOK", "TDDPRICHOD", "TDDRASCHOD", "TINVS", "TOSTATOK_LAST"})
    EXPECT_EQ(count(table), 0) << table;
  EXPECT_EQ(count("TNOMENKL"), 3);
  // The two counters restart at different values, 101 and 1. The goods list is not an operation
  // and keeps its 3 rows.
  EXPECT_EQ(db.idCounter("GEN_TDDRASCHOD_ID"), 101);
  EXPECT_EQ(db.idCounter("GEN_TOSTATOK_ID"), 1);
  db.commit();
  EXPECT_EQ(keptRows(db), rebuiltKeptRows(db));
}

TEST_F(Shop, DeletingAGroupTakesItsGoodsWithEveryRowOfThem) {
  // The whole text must be a number within range: 501 is too large, and "7 or 1=1" is not taken as
  // 7. A refusal comes before the backup, so the folder stays empty.
  for (const char* typed : {"abc", "-1", "501", "7 or 1=1", ""})
    EXPECT_EQ(admin::deleteGoodsGroup(db, typed, settings).result, Result::Refused) << typed;
  EXPECT_TRUE(backups().isEmpty());

  // A valid number with no goods behind it is a success that deletes nothing, not a refusal.
  ASSERT_TRUE(admin::deleteGoodsGroup(db, "99", settings).ok());
  EXPECT_EQ(count("TOSTATOK"), 6);

  const admin::MaintenanceOutcome done = admin::deleteGoodsGroup(db, " 7 ", settings);
  ASSERT_TRUE(done.ok()) << done.message.toStdString();
  // Goods 1 and 2 belong to group 7, so only 3 is left, both in the goods list and in the rows
  // that refer to it.
  EXPECT_EQ(testsupport::queryRows(db, "select FID from TNOMENKL"), "3");
  EXPECT_EQ(testsupport::queryRows(db, "select distinct FTOVAR from TOSTATOK"), "3");
  EXPECT_EQ(testsupport::queryRows(db, "select FTOVAR from TDDPRICHOD"), "3");
  for (const char* table : {"TDDRASCHOD", "TINVS"}) EXPECT_EQ(count(table), 0) << table;
  EXPECT_EQ(keptRows(db), rebuiltKeptRows(db));
}

// The trigger makes the last step fail after the dependent rows are already deleted. All 6 ledger
// rows must come back, so both steps have to share one transaction. The backup was taken before
// them and stays.
TEST_F(Shop, ADeletionRefusedHalfwayIsUndoneWholeAndSaysWhy) {
  // The goods' own rows go first; the goods themselves are then refused.
  db.exec(QStringLiteral("create exception E_GOODS_KEPT 'goods are kept'"));
  db.commit();
  db.exec(
      QStringLiteral("create trigger T_GOODS_KEPT for TNOMENKL before delete as begin exception E_GOODS_KEPT; end"));
  db.commit();
  const admin::MaintenanceOutcome failed = admin::deleteGoodsGroup(db, "7", settings);
  EXPECT_EQ(failed.result, Result::Failed);
  EXPECT_TRUE(failed.message.contains(QStringLiteral("goods are kept"))) << failed.message.toStdString();
  EXPECT_EQ(backups().size(), 1);
  EXPECT_EQ(count("TOSTATOK"), 6);
  EXPECT_EQ(count("TNOMENKL"), 3);
}

TEST_F(Shop, CleanUpKeepsTheSetWarehousesAndGivesEachItsFirm) {
  struct Case {
    admin::WarehouseSettings warehouses;
    const char* rows;  // FID|FSCLAD|FPFIRM
  };
  const Case cases[] = {
      // One warehouse for both: a row that had firm2 ends with firm, every other one with firm2.
      {{true, "1", "1", "F1", "F2"}, "1|1|F1; 2|1|F2; 4|2|null; 5|1|F2; 6|1|F2"},
      // Only the first warehouse's rows survive, yet rows moved to the second take firm2.
      {{false, "1", "2", "F1", "F2"}, "1|1|F1; 2|1|F1; 4|2|F2; 5|1|F1; 6|1|F1"},
  };
  // Each case gets its own database, because the clean-up rewrites the rows. Row 1 is given F2
  // first, so that the first case can show it turning into F1 while the others take F2. Row 3 is
  // missing from both results.
  for (const Case& c : cases) {
    testsupport::TestDatabase fresh;
    addSmallShop(fresh.db());
    fresh.db().exec("update TOSTATOK set FPFIRM = 'F2' where FID = 1");
    fresh.db().commit();
    const admin::MaintenanceOutcome done = admin::cleanLedger(fresh.db(), c.warehouses, settings);
    ASSERT_TRUE(done.ok()) << done.message.toStdString();
    EXPECT_EQ(testsupport::queryRows(fresh.db(), "select FID, FSCLAD, FPFIRM from TOSTATOK order by FID"), c.rows);
    fresh.db().commit();
    EXPECT_EQ(keptRows(fresh.db()), rebuiltKeptRows(fresh.db()));
  }
  // An empty first warehouse, a blank second one with the flag set, and a warehouse that is not a
  // number. All three are refused, and the ledger of the fixture keeps its 6 rows.
  for (const admin::WarehouseSettings& unset :
       {admin::WarehouseSettings{false, "", "2", "F1", "F2"}, admin::WarehouseSettings{true, "1", " ", "F1", "F2"},
        admin::WarehouseSettings{false, "склад", "", "F1", ""}})
    EXPECT_EQ(admin::cleanLedger(db, unset, settings).result, Result::NoWarehouses);
  EXPECT_EQ(count("TOSTATOK"), 6);
}

TEST_F(Shop, AScriptWithABadStatementNamesItsLineAndLeavesNothingHalfApplied) {
  QTemporaryDir folder;
  const QString script = folder.filePath("fix.sql");
  const QString log = folder.filePath("upd.log");
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "-- mend prices\n"
      "update TNOMENKL set FCENAR = 1 where FID = 1;\n"
      "\n"
      "update TNOMENKL\n"
      "  set FCENAR = 2 where FID = 2;\n"
      "update NO_SUCH_TABLE set X = 1;\n"
      "update TNOMENKL set FCENAR = 3 where FID = 3;\n");
  file.close();
  // The script runs on a connection of its own, opened from the parameters, so the test first ends
  // its transaction here.
  db.commit();
  const admin::MaintenanceOutcome failed = admin::runScriptFile(db.params(), script, log);
  EXPECT_EQ(failed.result, Result::Failed);
  EXPECT_TRUE(failed.message.contains("строке 6")) << failed.message.toStdString();
  // The first two updates had succeeded, so the old prices show that they were undone.
  EXPECT_EQ(testsupport::queryRows(db, "select FCENAR from TNOMENKL order by FID"), "100; 200; 50");
  db.commit();
  QFile written(log);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(written.readAll());
  EXPECT_TRUE(text.contains("NO_SUCH_TABLE")) << text.toStdString();
  EXPECT_TRUE(text.contains("строке 6")) << text.toStdString();

  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("update TNOMENKL set FCENAR = 7 where FID = 1;\nCOMMIT;\nupdate TNOMENKL set FCENAR = 8 where FID = 2;\n");
  file.close();
  const admin::MaintenanceOutcome done = admin::runScriptFile(db.params(), script, log);
  EXPECT_TRUE(done.ok());
  EXPECT_EQ(done.logError, "");
  EXPECT_EQ(testsupport::queryRows(db, "select FCENAR from TNOMENKL order by FID"), "7; 8; 50");
  db.commit();

  // A log on a device that takes no byte: the script runs all the same and
  // the lost log is told, with the file and the reason, never passed over.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("update TNOMENKL set FCENAR = 9 where FID = 3;\n");
  file.close();
  // On Linux this device opens normally and fails each write for lack of space, so the failure
  // comes from writing the log and not from opening it.
  const admin::MaintenanceOutcome logless = admin::runScriptFile(db.params(), script, "/dev/full");
  EXPECT_TRUE(logless.ok()) << logless.message.toStdString();
  EXPECT_TRUE(logless.logError.contains("/dev/full")) << logless.logError.toStdString();
  EXPECT_TRUE(logless.logError.contains("недостаточно места на диске")) << logless.logError.toStdString();
  EXPECT_EQ(testsupport::queryRows(db, "select FCENAR from TNOMENKL order by FID"), "7; 8; 9");
}

}  // namespace
}  // namespace admintest
