// The database cut at a date: balances kept, older rows removed, later ones untouched, refusals change nothing.
#include "admin/trimming.h"

#include "backup_fixture.h"
#include "fiscal/cash_book.h"
#include "stock/ledger_rows.h"
#include "support/cash_rows.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "trimming_fixture.h"

#include <gtest/gtest.h>
#include <map>
#include <utility>
#include <vector>

namespace admintest {
namespace {

using shell::Currency;
using testsupport::queryRows;

// Every pair's chain, the kept newest rows and month closings as a rebuild gives them.
void expectBalancesWhole(shell::Db& db) {
  EXPECT_EQ(ledgerBreak(db), "");
  const std::string kept = keptRows(db), months = monthRows(db);
  EXPECT_EQ(kept, rebuiltKeptRows(db));
  EXPECT_EQ(months, monthRows(db));
}

// The steps heard and, per step, the row counts reported with their totals.
struct Counter : admin::TrimListener {
  std::vector<admin::TrimStep> steps;
  std::map<admin::TrimStep, std::vector<std::pair<qint64, qint64>>> reports;
  void step(admin::TrimStep s) override { steps.push_back(s); }
  void rows(qint64 done, qint64 total) override { reports[steps.back()].push_back({done, total}); }
  // Every `every` rows at least, up to the step's total.
  std::string gaps(admin::TrimStep s, qint64 every) const {
    const auto found = reports.find(s);
    if (found == reports.end()) return "none";
    qint64 last = 0;
    for (const auto& [done, total] : found->second) {
      if (done - last > every || done > total) return "gap at " + std::to_string(done);
      last = done;
    }
    return last == found->second.back().second ? "ok" : "ends at " + std::to_string(last);
  }
};

TEST(Trimming, KeepsEachWarehousesStockAndRemovesOnlyWhatLiesUpToTheCut) {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  addTwoWarehouses(db);
  const QDate dates[] = {kCut, kAfter, kToday};
  std::vector<std::string> before;
  for (int warehouse : {1, 2})
    for (const QDate& date : dates) before.push_back(stockAt(db, warehouse, date));
  // The cash rows that stay, and the newest one up to the cut, whose key and balance the opening row takes.
  const std::string cashAfter = queryRows(db,
                                          QStringLiteral("select FID, FITOGO from TKASSA where FDATE > ? or FID = "
                                                         "(select max(FID) from TKASSA where FDATE <= ?) order by FID"),
                                          {kCut, kCut});
  db.commit();

  Counter listener;
  const admin::TrimOutcome outcome = admin::trimDatabase(db, trimInput(kCut), &listener);
  ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
  EXPECT_EQ(listener.steps.back(), admin::TrimStep::Committing);
  // Five opening lines and rows, seven ledger rows: reported every two rows (trimInput's progressEvery).
  for (admin::TrimStep s : {admin::TrimStep::WritingStocktakings, admin::TrimStep::DeletingLedger,
                            admin::TrimStep::WritingBalances, admin::TrimStep::DeletingDocuments})
    EXPECT_EQ(listener.gaps(s, 2), "ok") << admin::trimStepText(s).toStdString();
  EXPECT_EQ(listener.reports[admin::TrimStep::WritingBalances].back(), std::make_pair(qint64(5), qint64(5)));

  std::size_t i = 0;
  for (int warehouse : {1, 2})
    for (const QDate& date : dates) EXPECT_EQ(stockAt(db, warehouse, date), before[i++]) << warehouse;
  expectBalancesWhole(db);

  // Up to the cut only the opening rows are left, keyed below every later row.
  EXPECT_EQ(queryRows(db,
                      QStringLiteral("select FSCLAD, FTOVAR, FKOL, FITOGO, FUP, FSUMZS, FSUMRS, FKODOB, FCODEDOC, "
                                     "FPFIRM from TOSTATOK where FDATE <= ? order by FSCLAD, FTOVAR"),
                      {kCut}),
            "1|1|18|18|2|182.25|279.99|1|3|1; 1|2|5|5|1|50.62|77.78|1|3|1; 1|3|0|0|0|0|0|1|3|1; "
            "2|1|10|10|1|101.25|155.55|1|3|1; 2|99|4|4|1|40.5|62.22|1|3|1");
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TOSTATOK where FDATE <= ? and FID > (select min(FID) from "
                                     "TOSTATOK where FDATE > ?)"),
                      {kCut, kCut})
                .toInt(),
            0);

  // One technical stocktaking a warehouse; the later one stays, the earlier goes.
  EXPECT_EQ(queryRows(db, QStringLiteral("select FSKLAD, FDATE, FTIME, FFIRM, FREG, FAVTOR, FOSN, FSUMR, FSUMZ from "
                                         "TINV where FID <> 21 order by FSKLAD")),
            "1|2026-02-28|09:30:00.000|1|1|admin|Срез БД 01.06.2026|357.765|232.875; "
            "2|2026-02-28|09:30:00.000|1|1|admin|Срез БД 01.06.2026|217.77|141.75");
  EXPECT_EQ(queryRows(db, QStringLiteral("select FID from TINV where FID in (20, 21)")), "21");
  EXPECT_EQ(queryRows(db, QStringLiteral("select S.FTOVAR, S.FDESCR, S.FKOLPC, S.FKOLF from TINVS S join TINV H on "
                                         "H.FID = S.FNUMDOC where H.FSKLAD = 2 order by S.FNS")),
            "1|Чай|10|10; 0|в номенклатуре товаров  отсутствует|4|4");

  // The later sale keeps all its lines; the earlier one goes whole.
  EXPECT_EQ(queryRows(db, QStringLiteral("select FNUMDOC, count(*) from TDDRASCHOD group by FNUMDOC")), "11|3");
  EXPECT_EQ(queryRows(db, QStringLiteral("select FID from TDRASCHOD")), "11");
  EXPECT_EQ(queryRows(db, QStringLiteral("select FID from TJRASCHOD")), "11");
  EXPECT_EQ(queryRows(db, QStringLiteral("select FID, FITOGO from TKASSA order by FID")), cashAfter);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSAP where FDATE <= ?"), {kCut}).toInt(), 0);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSAR")).toInt(), 1);
  db.commit();
  EXPECT_TRUE(outcome.counts.contains(QStringLiteral("Удалено строк журнала склада: 7")))
      << outcome.counts.join(u'\n').toStdString();

  // A second cut later on removes the first one's stocktakings and works the same way.
  const QDate later(2026, 3, 31);
  const std::string stockLater = stockAt(db, 1, kToday) + stockAt(db, 2, kToday);
  const admin::TrimOutcome second = admin::trimDatabase(db, trimInput(later));
  ASSERT_TRUE(second.ok()) << second.message.toStdString();
  EXPECT_EQ(stockAt(db, 1, kToday) + stockAt(db, 2, kToday), stockLater);
  for (qint64 key : outcome.stocktakings)
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TINV where FID = ?"), {key}).toInt(), 0);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TINV where FDATE = ?"), {later}).toInt(), 2);
  db.commit();
  expectBalancesWhole(db);
}

TEST(Trimming, NoStockAtTheCutWritesNoBalanceButRemovesTheDocuments) {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай"), 100));
  ledger(db, kAfter, 1, 1, stock::Direction::In, 3);
  sale(db, 10, kBefore, 2);
  db.commit();
  const admin::TrimOutcome outcome = admin::trimDatabase(db, trimInput(kCut));
  ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
  EXPECT_EQ(outcome.balanceRows, 0);
  EXPECT_EQ(queryRows(db, QStringLiteral("select count(*) from TINV")), "0");
  EXPECT_EQ(queryRows(db, QStringLiteral("select count(*) from TDDRASCHOD")), "0");
  EXPECT_EQ(queryRows(db, QStringLiteral("select FTOVAR, FITOGO from TOSTATOK")), "1|3");
  db.commit();
  expectBalancesWhole(db);
}

// The cash rows up to the cut fold into one opening row: the balance goes on
// as before, whether rows stay after the cut or none does, and through a
// second cut.
TEST(Trimming, KeepsTheCashBalanceAtEveryCut) {
  struct Case {
    const char* name;
    std::vector<QDate> cuts;
  };
  const Case cases[] = {
      {"cash rows stay after the cut", {kCut}},
      {"the cut on the last cash row's day", {kAfter}},
      {"the cut after every cash row", {kAfter.addDays(20)}},
      {"two cuts", {kCut, kAfter.addDays(20)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TestDatabase base;
    shell::Db& db = base.db();
    addTwoWarehouses(db);
    testsupport::addCash(db, fiscal::CashDirection::Receipt, Currency::fromInt(30), kEarly);
    const Currency balance = fiscal::cashBalance(db);
    ASSERT_EQ(balance, Currency::fromInt(155));
    for (const QDate& cut : c.cuts) {
      const std::string later =
          queryRows(db, QStringLiteral("select FID, FITOGO from TKASSA where FDATE > ? order by FID"), {cut});
      db.commit();
      const admin::TrimOutcome outcome = admin::trimDatabase(db, trimInput(cut));
      ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
      EXPECT_EQ(queryRows(db, QStringLiteral("select FID, FITOGO from TKASSA where FDATE > ? order by FID"), {cut}),
                later);
      EXPECT_EQ(
          queryRows(db, QStringLiteral("select FDATE, FSUMDOC, FOBOROT, FFIO, FAVTOR from TKASSA where FDATE <= ?"),
                    {cut}),
          queryRows(
              db,
              QStringLiteral("select cast(? as date), FITOGO, 'Остаток', cast(? as varchar(250)), 'admin' from TKASSA "
                             "where FID = (select max(FID) from TKASSA where FDATE <= ?)"),
              {cut, QStringLiteral("Срез БД ") + cut.toString(QStringLiteral("dd.MM.yyyy")), cut}));
      EXPECT_EQ(fiscal::cashBalance(db), balance);
      db.commit();
    }
    testsupport::addCash(db, fiscal::CashDirection::Receipt, Currency::fromInt(10), kToday);
    EXPECT_EQ(fiscal::cashBalance(db), Currency::fromInt(165));
    db.commit();
  }
}

// Each refusal or failure leaves every row as it was, with its reason.
TEST(Trimming, RefusesOrFailsWithoutChangingAnything) {
  struct Case {
    const char* name;
    QDate cut;
    std::function<void(shell::Db&)> prepare;
    admin::TrimOutcome::Status status;
    const char* says;
  };
  const Case cases[] = {
      {"cut after today", kToday.addDays(1), {}, admin::TrimOutcome::Status::Refused, "позже сегодняшней"},
      {"a later row keyed before an earlier one", kCut,
       [](shell::Db& db) {
         // Posted after the goods' earlier row but dated after the cut,
         // then the earlier row of the same goods posted back-dated.
         ledger(db, kAfter, 2, 1, stock::Direction::In, 1, QStringLiteral("30"));
         ledger(db, kBefore, 2, 1, stock::Direction::In, 1, QStringLiteral("31"));
       },
       admin::TrimOutcome::Status::Refused, "«Кофе» на складе 1 — документ № 30 (приход) от 10.03.2026"},
      {"no free keys below the rows that stay", kCut,
       [](shell::Db& db) {
         // The coffee's only row, second of the ledger, dated after the cut:
         // one key below it for four opening rows.
         db.exec(QStringLiteral("update TOSTATOK set FDATE = ? where FID = 2"), {kAfter});
       },
       admin::TrimOutcome::Status::Refused, "проведено недостаточно операций"},
      {"a delete the database refuses", kCut,
       [](shell::Db& db) {
         db.exec(QStringLiteral("create exception TRIM_TEST_LOCKED 'locked by test'"));
         db.exec(
             QStringLiteral("create trigger TRIM_TEST_BD for TKASSAR before delete as begin exception "
                            "TRIM_TEST_LOCKED; end"));
         db.commit();
         testsupport::addCash(db, fiscal::CashDirection::Outflow, Currency::fromInt(5), kBefore);
       },
       admin::TrimOutcome::Status::Failed, "Не проведено\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TestDatabase base;
    shell::Db& db = base.db();
    addTwoWarehouses(db);
    if (c.prepare) c.prepare(db);
    db.commit();
    const std::string state = everything(db);
    const admin::TrimOutcome outcome = admin::trimDatabase(db, trimInput(c.cut));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says))) << outcome.message.toStdString();
    EXPECT_EQ(everything(db), state);
  }
}

}  // namespace
}  // namespace admintest
