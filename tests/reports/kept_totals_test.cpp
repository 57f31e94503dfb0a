// The goods' year totals against a rebuild from the ledger after every kind of write, and the movements they give
// against the ledger's rows over periods of every shape.
#include "reports/kept_totals.h"
#include "admin/trimming.h"
#include "shell/message_table.h"
#include "stock/balance_repair.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>

namespace {

std::string keptTotals(shell::Db& db) {
  return testsupport::queryRows(db, QStringLiteral("select * from TOSTATOK_YEAR order by FYEAR, FTOVAR"));
}

// What the trigger kept, then what a rebuild writes from the rows.
void expectEqualToRebuild(shell::Db& db, const char* after) {
  const std::string kept = keptTotals(db);
  reports::rebuildGoodsYearTotals(db);
  EXPECT_EQ(kept, keptTotals(db)) << after;
}

void addRow(shell::Db& db, int goods, int warehouse, int direction, int document, const QDate& date,
            const QVariant& quantity, const QVariant& retailSum) {
  db.exec(QStringLiteral("insert into TOSTATOK (FTOVAR, FSCLAD, FKODOB, FCODEDOC, FDATE, FKOL, FSUMRS, FCENAR) "
                         "values (?, ?, ?, ?, ?, ?, ?, 10.005)"),
          {goods, warehouse, direction, document, date, quantity, retailSum});
}

// A year of rows around a new year: receipts, sales, buyer returns (1/2),
// write-offs (2/1), transfers and stocktakings (0/3), half-kopeck sums,
// quantities of three places and a few NULLs; dated at random or in the
// order of their keys.
void addRandomLedger(shell::Db& db, unsigned seed, int rows, bool inDateOrder = false) {
  std::mt19937 random(seed);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const int kinds[][2] = {{1, 1}, {2, 2}, {1, 2}, {2, 1}, {1, 5}, {2, 5}, {0, 3}};
  for (int r = 0; r < rows; ++r) {
    const auto& kind = kinds[pick(0, 6)];
    const QDate date = QDate(2024, 11, 20).addDays(inDateOrder ? r * 120 / rows : pick(0, 120));
    const QVariant quantity = pick(0, 30) == 0 ? QVariant() : QVariant(pick(-2000, 9000) / 1000.0);
    const QVariant sum = pick(0, 30) == 0 ? QVariant() : QVariant(pick(-100000, 900000) / 200.0);
    addRow(db, pick(1, 9), pick(1, 3), kind[0], kind[1], date, quantity, sum);
  }
}

struct Write {
  const char* name;
  const char* sql;
};

// Every way the ledger's rows change: a posting's rows, a re-posting's
// delete, maintenance moving rows between goods, dates, years and kinds, a
// rewrite of other columns, a row without goods or date.
const Write kWrites[] = {
    {"SaleRows",
     "insert into TOSTATOK (FTOVAR, FSCLAD, FKODOB, FCODEDOC, FDATE, FKOL, FSUMRS) "
     "select FTOVAR, FSCLAD, 2, 2, FDATE, 1.5, 15.005 from TOSTATOK where FID <= 5"},
    {"ReturnRows",
     "insert into TOSTATOK (FTOVAR, FSCLAD, FKODOB, FCODEDOC, FDATE, FKOL, FSUMRS) "
     "values (3, 1, 1, 2, '2025-01-31', 2, 20.01)"},
    {"StocktakingRow",
     "insert into TOSTATOK (FTOVAR, FSCLAD, FKODOB, FCODEDOC, FDATE, FKOL) "
     "values (3, 1, 0, 3, '2025-01-31', 7)"},
    {"DeletedDocument", "delete from TOSTATOK where mod(FID, 7) = 0"},
    {"LastRowOfAYearDeleted", "delete from TOSTATOK where FTOVAR = 4 and FDATE < '2025-01-01'"},
    {"MovedToAnotherMonth", "update TOSTATOK set FDATE = dateadd(1 month to FDATE) where mod(FID, 5) = 1"},
    {"MovedAcrossTheYear", "update TOSTATOK set FDATE = '2024-12-31' where mod(FID, 11) = 2"},
    {"MovedToOtherGoods", "update TOSTATOK set FTOVAR = 8 where FTOVAR = 9"},
    {"KindChanged", "update TOSTATOK set FKODOB = 2, FCODEDOC = 2 where mod(FID, 13) = 3"},
    {"QuantityAndSumChanged", "update TOSTATOK set FKOL = FKOL * 2, FSUMRS = null where mod(FID, 9) = 4"},
    {"PricesRewritten", "update TOSTATOK set FCENAR = 1, FITOGO = 0 where mod(FID, 3) = 0"},
    {"UndatedAndWithoutGoods", "update TOSTATOK set FDATE = null where mod(FID, 17) = 5"},
    {"GoodsCleared", "update TOSTATOK set FTOVAR = null where mod(FID, 19) = 6"},
};

class YearTotalsAfterWrite : public testing::TestWithParam<Write> {};

TEST_P(YearTotalsAfterWrite, EqualARebuild) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addRandomLedger(db, 11, 300);
  expectEqualToRebuild(db, "the rows added");
  db.exec(QString::fromLatin1(GetParam().sql));
  expectEqualToRebuild(db, GetParam().name);
  db.commit();
}

INSTANTIATE_TEST_SUITE_P(Writes, YearTotalsAfterWrite, testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(YearTotals, BalanceRepairAndAnEmptiedLedgerLeaveThemEqualToARebuild) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addRandomLedger(db, 5, 200);
  db.exec(QStringLiteral("update TOSTATOK set FITOGO = FITOGO + 1 where mod(FID, 4) = 0"));
  db.commit();
  stock::repairBalances(db, QDate(2024, 1, 1), QDate(2025, 12, 31));
  expectEqualToRebuild(db, "the balance repair");
  db.exec(QStringLiteral("delete from TOSTATOK"));
  EXPECT_EQ(keptTotals(db), "");
}

// The cut at a date folds the ledger's rows up to it into opening rows: the
// totals of the years it leaves are a rebuild's.
TEST(YearTotals, TrimmingLeavesThemEqualToARebuild) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addRandomLedger(db, 3, 300, true);
  db.commit();
  admin::TrimInput input = admin::trimInputTexts(shell::MessageTable());
  input.cut = QDate(2024, 12, 31);
  input.today = QDate(2025, 6, 1);
  input.runTime = QTime(9, 30);
  input.firm = QStringLiteral("1");
  input.user = QStringLiteral("admin");
  const admin::TrimOutcome outcome = admin::trimDatabase(db, input);
  ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
  EXPECT_EQ(
      testsupport::queryRows(db, QStringLiteral("select count(*) from TOSTATOK_YEAR where FYEAR = 2025")),
      testsupport::queryRows(db, QStringLiteral("select count(distinct FTOVAR) from TOSTATOK where FDATE >= "
                                                "'2025-01-01' and ((FKODOB = 1 and FCODEDOC = 1) or FKODOB = 2)")));
  expectEqualToRebuild(db, "the trimming");
}

// Each shape of period: within a month, a whole month, starting or ending
// mid-month, across the new year, whole months across it, a single day, a
// period before any row.
const reports::Period kPeriods[] = {
    {QDate(2024, 12, 3), QDate(2024, 12, 17)}, {QDate(2024, 12, 1), QDate(2024, 12, 31)},
    {QDate(2024, 11, 25), QDate(2025, 1, 31)}, {QDate(2024, 12, 1), QDate(2025, 2, 10)},
    {QDate(2024, 11, 21), QDate(2025, 3, 2)},  {QDate(2024, 12, 1), QDate(2025, 2, 28)},
    {QDate(2025, 1, 1), QDate(2025, 1, 1)},    {QDate(2024, 12, 29), QDate(2025, 1, 3)},
    {QDate(2020, 1, 1), QDate(2024, 10, 31)},  {QDate(2024, 1, 1), QDate(2025, 12, 31)},
    {QDate(2025, 2, 1), QDate(2025, 3, 31)},
};

std::string text(const QHash<int, reports::KeptMovement>& movements) {
  std::vector<int> keys(movements.keyBegin(), movements.keyEnd());
  std::sort(keys.begin(), keys.end());
  std::string out;
  for (int key : keys) {
    const reports::KeptMovement& m = movements[key];
    out += std::to_string(key) + ": in " + m.received.toString().toStdString() + " x" + std::to_string(m.receivedRows) +
           ", out " + m.sold.toString().toStdString() + " x" + std::to_string(m.soldRows) + ", retail " +
           m.outgoingRetail.toString().toStdString() + "\n";
  }
  return out;
}

TEST(YearTotals, GiveTheRowsMovementsOverEveryShapeOfPeriod) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addRandomLedger(db, 23, 600);
  // Goods 9's rows lie in December only: in a period of other whole months
  // it has a year row and nothing to show.
  db.exec(QStringLiteral("update TOSTATOK set FDATE = '2024-12-10' where FTOVAR = 9"));
  db.commit();
  for (const reports::Period& period : kPeriods) {
    const std::string expected = text(reports::keptMovementsFromRows(db, period));
    EXPECT_EQ(text(reports::keptMovements(db, period)), expected)
        << period.from.toString(Qt::ISODate).toStdString() << " - " << period.to.toString(Qt::ISODate).toStdString();
  }
}

TEST(YearTotals, PeriodPartsAreTheWholeMonthsAndTheDaysAroundThem) {
  struct Case {
    reports::Period period;
    std::vector<reports::Period> rows;
    QDate first, last;
  };
  const Case cases[] = {
      {{QDate(2024, 3, 5), QDate(2024, 3, 20)}, {{QDate(2024, 3, 5), QDate(2024, 3, 20)}}, {}, {}},
      {{QDate(2024, 2, 1), QDate(2024, 2, 29)}, {}, QDate(2024, 2, 1), QDate(2024, 2, 1)},
      {{QDate(2023, 12, 15), QDate(2024, 12, 14)},
       {{QDate(2023, 12, 15), QDate(2023, 12, 31)}, {QDate(2024, 12, 1), QDate(2024, 12, 14)}},
       QDate(2024, 1, 1),
       QDate(2024, 11, 1)},
      {{QDate(2024, 1, 31), QDate(2024, 3, 1)},
       {{QDate(2024, 1, 31), QDate(2024, 1, 31)}, {QDate(2024, 3, 1), QDate(2024, 3, 1)}},
       QDate(2024, 2, 1),
       QDate(2024, 2, 1)},
      {{QDate(2024, 1, 20), QDate(2024, 2, 10)}, {{QDate(2024, 1, 20), QDate(2024, 2, 10)}}, {}, {}},
  };
  for (const Case& c : cases) {
    const reports::PeriodParts parts = reports::periodParts(c.period);
    ASSERT_EQ(parts.rowSpans.size(), c.rows.size()) << c.period.from.toString(Qt::ISODate).toStdString();
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(parts.rowSpans[i].from, c.rows[i].from);
      EXPECT_EQ(parts.rowSpans[i].to, c.rows[i].to);
    }
    EXPECT_EQ(parts.firstMonth, c.first);
    EXPECT_EQ(parts.lastMonth, c.last);
  }
}

}  // namespace
