// The kept totals: the check finds each kept table whose rows a script deleted, each repair rebuilds them all, and
// a desk selling on the same server never waits for the backup, its questions or its balance repair.
#include "admin/backup.h"
#include "admin/maintenance.h"
#include "stock/balance_repair.h"
#include "stock/kept_totals_check.h"
#include "stock/ledger_rows.h"
#include "support/balance_chains.h"
#include "support/firebird_server.h"
#include "support/goods_rows.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <functional>

namespace admintest {
namespace {

using shell::Currency;
using stock::Direction;
using stock::LedgerDocument;

// A shop moving from four months back to today: goods 1 and 3 in warehouse
// 1, goods 2 and 3 in warehouse 2, receipts and sales in the latest period
// (last month and this one) and before it, goods 4 in warehouse 2 only in two
// months before it, and the purchase and sales journals' rows of those days.
void addMovingShop(shell::Db& db, const QDate& today) {
  using testsupport::GoodsRow;
  testsupport::addGoods(db, GoodsRow(1, QStringLiteral("Чай"), 100).withWarehouse(1));
  testsupport::addGoods(db, GoodsRow(2, QStringLiteral("Кофе"), 250).withWarehouse(2));
  testsupport::addGoods(db, GoodsRow(3, QStringLiteral("Сахар"), 50).withWarehouse(1));
  testsupport::addGoods(db, GoodsRow(4, QStringLiteral("Соль"), 20).withWarehouse(2));
  const QDate lastMonth = stock::latestPeriodStart(today).addDays(4);
  const QDate older = lastMonth.addMonths(-2);
  struct Movement {
    QDate date;
    int goods, warehouse;
    LedgerDocument document;
    Direction direction;
    const char* quantity;
  };
  const Movement movements[] = {
      {older, 1, 1, LedgerDocument::Receipt, Direction::In, "20"},
      {older.addMonths(-1), 4, 2, LedgerDocument::Receipt, Direction::In, "30"},
      {older, 3, 1, LedgerDocument::Receipt, Direction::In, "5"},
      {older, 4, 2, LedgerDocument::Sale, Direction::Out, "8"},
      {lastMonth, 1, 1, LedgerDocument::Sale, Direction::Out, "3"},
      {lastMonth, 2, 2, LedgerDocument::Receipt, Direction::In, "10"},
      {lastMonth, 3, 2, LedgerDocument::Receipt, Direction::In, "6"},
      {today, 1, 1, LedgerDocument::Sale, Direction::Out, "2"},
      {today, 2, 2, LedgerDocument::Sale, Direction::Out, "1.5"},
      {today, 3, 1, LedgerDocument::Receipt, Direction::In, "4"},
  };
  int number = 0;
  for (const Movement& m : movements) {
    stock::LedgerRow row;
    row.number = QString::number(++number);
    row.date = m.date;
    row.goods = m.goods;
    row.warehouse = m.warehouse;
    row.document = m.document;
    row.direction = m.direction;
    row.quantity = *Currency::parse(QString::fromLatin1(m.quantity));
    row.retailSum = row.quantity * Currency::fromVariant(100.0);
    stock::writeLedgerRows(db, {row});
    const QString journal =
        m.document == LedgerDocument::Sale ? QStringLiteral("TJRASCHOD") : QStringLiteral("TJPRICHOD");
    db.exec(QStringLiteral("insert into %1 (FID, FNUMDOC, FDATE, FSKLAD, FREG1, FREG2, FUD, FSUMZ, FSUMR) values "
                           "(gen_id(GEN_%1_ID, 1), ?, ?, ?, 1, 0, 0, ?, ?)")
                .arg(journal),
            {number, m.date, m.warehouse, row.quantity.toDouble() * 60, row.retailSum.toDouble()});
  }
  db.commit();
}

// What a script deleted of each kept table, and the check's finding of it.
struct Deletion {
  const char* table;
  const char* sql;
  std::function<bool(const stock::KeptTotalsCheck&)> found;
  const char* named;  // the words of the operator's message that name it
};

const std::vector<Deletion>& deletions() {
  static const std::vector<Deletion> rows = {
      {"stock per warehouse", "delete from TOSTATOK_LAST where FTOVAR = 1",
       [](const stock::KeptTotalsCheck& c) {
         return c.balances == std::vector<std::pair<int, int>>{{1, 1}};
       },
       "остатки товаров на складах"},
      {"month closings", "delete from TOSTATOK_CLOSE where FTOVAR = 3",
       [](const stock::KeptTotalsCheck& c) {
         return c.closings == std::vector<std::pair<int, int>>{{1, 3}};
       },
       "закрытия месяцев"},
      {"goods' stock over the warehouses", "delete from TOSTATOK_GOODS where STOCK_TOVAR = 2",
       [](const stock::KeptTotalsCheck& c) { return c.goodsStock == std::vector<int>{2}; },
       "остатки товаров по всем складам"},
      {"year totals", "delete from TOSTATOK_YEAR where FTOVAR = 1",
       [](const stock::KeptTotalsCheck& c) { return c.yearTotals == std::vector<int>{1}; }, "годовые итоги"},
      // Goods that last moved before the latest period.
      {"stock of goods moved long ago", "delete from TOSTATOK_LAST where FTOVAR = 4",
       [](const stock::KeptTotalsCheck& c) {
         return c.balances == std::vector<std::pair<int, int>>{{2, 4}};
       },
       "остатки товаров на складах"},
      {"month closings of goods moved long ago", "delete from TOSTATOK_CLOSE where FTOVAR = 4",
       [](const stock::KeptTotalsCheck& c) {
         return c.closings == std::vector<std::pair<int, int>>{{2, 4}};
       },
       "закрытия месяцев"},
      {"goods' stock of goods moved long ago", "delete from TOSTATOK_GOODS where STOCK_TOVAR = 4",
       [](const stock::KeptTotalsCheck& c) { return c.goodsStock == std::vector<int>{4}; },
       "остатки товаров по всем складам"},
      {"year totals of goods moved long ago", "delete from TOSTATOK_YEAR where FTOVAR = 4",
       [](const stock::KeptTotalsCheck& c) { return c.yearTotals == std::vector<int>{4}; }, "годовые итоги"},
      {"a month of the journals' day totals", "delete from TJOURNAL_DAYS where JDAY_DATE < ?",
       [](const stock::KeptTotalsCheck& c) { return c.journalDays == 2; }, "дневные итоги журналов"},
  };
  return rows;
}

void deleteKept(shell::Db& db, const Deletion& deletion, const QDate& today = QDate::currentDate()) {
  const QDate thisMonth(today.year(), today.month(), 1);
  const QString sql = QString::fromLatin1(deletion.sql);
  db.exec(sql, sql.contains(u'?') ? QVariantList{thisMonth} : QVariantList{});
  db.commit();
}

TEST(KeptTotalsCheck, FindsEachKeptTableWhoseRowsAScriptDeletedAndNamesTheCommand) {
  // Today, and a day whose latest period runs over the turn of a year.
  for (const QDate& today : {QDate::currentDate(), QDate(2027, 1, 3)}) {
    SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
    {
      testsupport::TestDatabase base;
      addMovingShop(base.db(), today);
      const stock::KeptTotalsCheck sound = stock::checkKeptTotals(base.db(), today);
      EXPECT_TRUE(sound.clean()) << stock::keptTotalsProblem(sound).toStdString();
      EXPECT_EQ(stock::keptTotalsProblem(sound), "");
    }
    for (const Deletion& deletion : deletions()) {
      SCOPED_TRACE(deletion.table);
      testsupport::TestDatabase base;
      shell::Db& db = base.db();
      addMovingShop(db, today);
      deleteKept(db, deletion, today);
      const stock::KeptTotalsCheck check = stock::checkKeptTotals(db, today);
      EXPECT_TRUE(deletion.found(check)) << stock::keptTotalsProblem(check).toStdString();
      const QString problem = stock::keptTotalsProblem(check);
      EXPECT_TRUE(problem.contains(QString::fromUtf8(deletion.named))) << problem.toStdString();
      EXPECT_TRUE(problem.contains(QStringLiteral("«Полный перерасчет остатков»"))) << problem.toStdString();
      EXPECT_FALSE(db.inTransaction());
    }
  }
}

TEST(KeptTotalsRepairs, EachRebuildsEveryKeptTableAScriptDeletedRowsOf) {
  struct Repair {
    const char* name;
    std::function<QString(shell::Db&, const admin::BackupSettings&)> run;  // a failure's text, else empty
    bool saysWhatItMended;
  };
  const Repair repairs[] = {
      {"the backup's balance repair",
       [](shell::Db& db, const admin::BackupSettings& settings) {
         admin::BackupListener quiet;
         const admin::BackupOutcome outcome = admin::runBackupCommand(db, settings, quiet);
         return outcome.ok ? outcome.message : QStringLiteral("failed: ") + outcome.message;
       },
       true},
      {"the balance repair from a date",
       [](shell::Db& db, const admin::BackupSettings&) {
         const QDate today = QDate::currentDate();
         return stock::keptTotalsMended(stock::repairBalances(db, today.addDays(-40), today).kept);
       },
       true},
      {"«Полный перерасчет остатков»",
       [](shell::Db& db, const admin::BackupSettings& settings) {
         admin::BackupListener quiet;
         const admin::MaintenanceOutcome outcome = admin::fullRecalculation(db, "01.01.2000", settings, quiet);
         return outcome.ok() && outcome.repairError.isEmpty() ? QString() : outcome.message + outcome.repairError;
       },
       false},
      {"«Очистка остатков»",
       [](shell::Db& db, const admin::BackupSettings& settings) {
         const admin::MaintenanceOutcome outcome = admin::cleanLedger(db, {true, "1", "2", "", ""}, settings);
         return outcome.ok() ? QString() : outcome.message;
       },
       false},
  };
  for (const Repair& repair : repairs) {
    SCOPED_TRACE(repair.name);
    testsupport::TestDatabase base;
    shell::Db& db = base.db();
    addMovingShop(db, QDate::currentDate());
    for (const Deletion& deletion : deletions()) deleteKept(db, deletion);
    QTemporaryDir archive;
    const QString said = repair.run(db, {archive.path(), false, false});
    if (repair.saysWhatItMended) {
      for (const Deletion& deletion : deletions())
        EXPECT_TRUE(said.contains(QString::fromUtf8(deletion.named))) << said.toStdString();
    } else {
      EXPECT_EQ(said, "");
    }
    const auto [kept, rebuilt] = testsupport::keptAndRebuilt(db);
    EXPECT_EQ(kept, rebuilt);
    EXPECT_TRUE(stock::checkKeptTotals(db, QDate::currentDate()).clean());
  }
}

// ------------------------------------------------------------ a selling desk beside the manager's maintenance

// A seller's sale on its own connection, as the desk posts it: a read-committed transaction that waits one second
// at most for a row another desk holds. The database's text when it fails.
QString sell(shell::Db& seller, int number) {
  try {
    seller.beginReadCommitted(1);
    stock::LedgerRow row;
    row.number = QString::number(number);
    row.date = QDate::currentDate();
    row.goods = 1;
    row.warehouse = 1;
    row.document = LedgerDocument::Sale;
    row.direction = Direction::Out;
    row.quantity = Currency::fromVariant(1.0);
    row.retailSum = Currency::fromVariant(100.0);
    stock::writeLedgerRows(seller, {row});
    seller.exec(QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FDATE, FSKLAD, FREG1, FREG2, FUD, FSUMZ, FSUMR) "
                               "values (gen_id(GEN_TJRASCHOD_ID, 1), ?, current_date, 1, 1, 0, 0, 60, 100)"),
                {number});
    seller.commit();
    return {};
  } catch (const std::exception& error) {
    admin::rollbackQuietly(seller);
    return admin::reasonOf(error);
  }
}

// Every box of the backup held open while the seller sells.
struct SellingWhileAsked : admin::BackupListener {
  std::function<void()> sale;
  void stage(Stage) override { sale(); }
  void readyToRestore() override { sale(); }
};

TEST(MaintenanceOnAServer, ASaleOfAnotherDeskNeverWaitsForTheBackupItsQuestionsOrItsBalanceRepair) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  ASSERT_FALSE(path.isEmpty());
  shell::Db manager;
  manager.open(server.params(path));
  const QDate today = QDate::currentDate();
  addMovingShop(manager, today);
  shell::Db seller;
  seller.open(server.params(path));
  int number = 100;
  // The seller's own day totals row exists before the repair begins.
  ASSERT_EQ(sell(seller, ++number), "");

  // What the repair must write: the newest row of the goods sold, and the
  // kept rows and totals a script deleted.
  const auto spoil = [&] {
    manager.exec(
        QStringLiteral("update TOSTATOK set FITOGO = FITOGO + 7 where FID = (select max(FID) from TOSTATOK "
                       "where FTOVAR = 1 and FSCLAD = 1)"));
    for (const Deletion& deletion : deletions()) deleteKept(manager, deletion);
    // The manager's desk has read since the seller's last sale.
    manager.scalar(QStringLiteral("select count(*) from TOSTATOK"));
  };
  QStringList failures;
  const auto saleMeanwhile = [&] {
    const QString failed = sell(seller, ++number);
    if (!failed.isEmpty()) failures << failed;
  };

  spoil();
  int units = 0;
  const stock::RepairCounts repair = stock::repairBalances(manager, today.addDays(-10), today, [&] {
    ++units;
    saleMeanwhile();
  });
  EXPECT_EQ(repair.mended, 1);
  EXPECT_GE(units, 3);  // the chain, the day totals and the kept rows, each a unit of its own
  EXPECT_EQ(failures, QStringList());

  spoil();
  SellingWhileAsked asking;
  asking.sale = saleMeanwhile;
  QTemporaryDir archive;
  const admin::BackupOutcome backup = admin::runBackupCommand(manager, {archive.path(), true, false}, asking);
  EXPECT_EQ(failures, QStringList());
  // Backed up; not put in place of the live file while the seller is attached.
  EXPECT_FALSE(backup.replaced);
  EXPECT_TRUE(backup.message.contains(QStringLiteral("другие рабочие места"))) << backup.message.toStdString();
  EXPECT_FALSE(backup.backupFile.isEmpty());

  // The full recalculation rewrites every kept total: it does not begin while the seller works.
  admin::BackupListener quiet;
  const admin::MaintenanceOutcome recalculation =
      admin::fullRecalculation(manager, "01.01.2000", {archive.path(), true, false}, quiet);
  EXPECT_EQ(recalculation.result, admin::MaintenanceOutcome::Result::Refused);
  EXPECT_TRUE(recalculation.message.contains(QStringLiteral("другие рабочие места")))
      << recalculation.message.toStdString();
  EXPECT_FALSE(manager.inTransaction());
  saleMeanwhile();
  EXPECT_EQ(failures, QStringList());

  // Every sale made meanwhile counts, and the repairs left the books whole.
  EXPECT_EQ(manager.scalar(QStringLiteral("select count(*) from TJRASCHOD where FDATE = current_date and FSKLAD = 1"))
                .toInt(),
            1 + number - 100);
  EXPECT_EQ(testsupport::brokenChains(manager), "");
  const auto [kept, rebuilt] = testsupport::keptAndRebuilt(manager);
  EXPECT_EQ(kept, rebuilt);
}

}  // namespace
}  // namespace admintest
