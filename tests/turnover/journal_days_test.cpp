// The journals' day totals: kept equal to a rebuild through every kind of journal write, from two connections;
// the journal sums read from them equal the journals' rows summed on random documents; trimming and the balance
// repair make them anew.
#include "admin/trimming.h"
#include "reports/period_report.h"
#include "stock/balance_repair.h"
#include "support/test_database.h"
#include "support/test_values.h"
#include "turnover/period_totals.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QSqlQuery>
#include <random>

namespace {

// The kept totals as a report sees them: the writers' rows of a key summed,
// keys that sum to nothing left out.
std::string keptTotals(shell::Db& db) {
  // Grouping leaves out JDAY_STRIPE, so totals spread over several stripes equal a rebuild that
  // spreads them otherwise. The fixed order lets the two results be compared as plain text.
  return testsupport::queryRows(
      db,
      QStringLiteral("select JDAY_SIDE, JDAY_DATE, JDAY_SKLAD, JDAY_REG1, JDAY_REG2, JDAY_UD, sum(JDAY_COUNT), "
                     "sum(JDAY_SUMZ), sum(JDAY_SUMR) from TJOURNAL_DAYS group by 1, 2, 3, 4, 5, 6 having "
                     "sum(JDAY_COUNT) <> 0 or sum(JDAY_SUMZ) <> 0 or sum(JDAY_SUMR) <> 0 order by 1, 2, 3, 4, 5, 6"));
}

// The totals a rebuild gives, in a transaction taken back.
std::string rebuiltTotals(shell::Db& db) {
  // The rebuild is read inside its own transaction and then rolled back. The rollback drops
  // whatever else is uncommitted on db, so callers must commit their writes first.
  turnover::rebuildJournalDays(db);
  const std::string rebuilt = keptTotals(db);
  db.rollback();
  return rebuilt;
}

// One step of a sequence: the steps run in order on the same rows, so a later one relies on what
// the earlier ones left. Moving or removing a step changes what those after it act on.
struct Write {
  const char* what;
  int connection;  // 0 or 1: which of two attachments writes
  const char* sql;
};

// Each write is committed before the totals are compared with a rebuild.
const Write kWrites[] = {
    {"sale saved", 0,
     "insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FREG1, FREG2, FUD, FSKLAD) values "
     "(1, '1', 10.125, 12.005, '2024-12-31', 0, 0, 0, 1)"},
    {"sale posted", 0, "update TJRASCHOD set FREG1 = 1 where FID = 1"},
    {"print mark only", 0, "update TJRASCHOD set FREG3 = 1, FNUMFR = '7' where FID = 1"},
    {"sale posted by another desk", 1,
     "insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FREG1, FREG2, FUD, FSKLAD) values "
     "(2, '2', 0.005, 0.015, '2024-12-31', 1, 0, 0, 1)"},
    {"return without warehouse or sums", 1,
     "insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FREG1, FREG2, FUD, FSKLAD) values "
     "(3, '3', null, null, '2025-01-01', 1, 1, 0, null)"},
    {"sums changed", 1, "update TJRASCHOD set FSUMR = 12.995, FSUMZ = 0.0049 where FID = 1"},
    {"moved to another day and warehouse", 0, "update TJRASCHOD set FDATE = '2025-01-01', FSKLAD = 2 where FID = 2"},
    {"deleted mark", 1, "update TJRASCHOD set FUD = 1 where FID = 1"},
    {"taken back by the other desk", 1, "update TJRASCHOD set FREG1 = 0 where FID = 2"},
    {"row deleted", 0, "delete from TJRASCHOD where FID = 3"},
    {"purchase", 0,
     "insert into TJPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FREG1, FREG2, FUD, FSKLAD) values "
     "(1, '1', 100.005, 120.5, '2025-01-01', 1, 0, 0, 1)"},
    {"write-off, return to supplier, transfer", 1,
     "insert into TJPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FREG1, FREG2, FUD, FSKLAD) "
     "select 1 + FREG2, FREG2, 1.115 * FREG2, 2.225 * FREG2, '2025-01-01', 1, FREG2, 0, 1 from "
     "(select 1 as FREG2 from rdb$database union all select 3 from rdb$database union all select 4 from "
     "rdb$database)"},
    {"purchase's kind changed", 0, "update TJPRICHOD set FREG2 = 3 where FID = 1"},
    {"every sale deleted", 0, "delete from TJRASCHOD"},
};

TEST(JournalDays, EqualARebuildAfterEveryKindOfJournalWriteFromTwoDesks) {
  testsupport::TestDatabase database;
  shell::Db& first = database.db();
  shell::Db second;
  second.open(database.params());
  shell::Db* const desks[] = {&first, &second};
  for (const Write& write : kWrites) {
    SCOPED_TRACE(write.what);
    // The desks change each other's rows; the commit after each write lets the other desk update
    // the same row without a conflict.
    shell::Db& db = *desks[write.connection];
    db.exec(QString::fromLatin1(write.sql));
    db.commit();
    const std::string kept = keptTotals(first);
    // Ends the transaction that read the kept totals, so the rebuild starts in one of its own.
    first.rollback();
    EXPECT_EQ(kept, rebuiltTotals(first));
  }
  // The last write took every sale away: added and taken back, their sums leave nothing behind.
  EXPECT_EQ(
      first
          .scalar(QStringLiteral("select count(*) from (select 1 as N from TJOURNAL_DAYS where JDAY_SIDE = 2 group "
                                 "by JDAY_DATE, JDAY_SKLAD, JDAY_REG1, JDAY_REG2, JDAY_UD having "
                                 "sum(JDAY_COUNT) <> 0 or sum(JDAY_SUMZ) <> 0 or sum(JDAY_SUMR) <> 0)"))
          .toInt(),
      0);
}

// The journals' posted, undeleted sums by kind, row by row.
turnover::JournalSums rowByRow(shell::Db& db, const turnover::TotalsRequest& request) {
  // The reference for the day totals: it adds up the journals themselves and does not read
  // TJOURNAL_DAYS. A kind without rows keeps its default sum.
  turnover::JournalSums sums;
  for (const bool sales : {false, true}) {
    QVariantList values{request.period.from, request.period.to};
    QString sql = QStringLiteral(
                      "select FREG2, sum(FSUMZ), sum(FSUMR) from %1 where FDATE between ? and ? and "
                      "FUD <> 1 and FREG1 = 1")
                      .arg(sales ? QStringLiteral("TJRASCHOD") : QStringLiteral("TJPRICHOD"));
    if (request.byWarehouse) {
      // Added before the group by, with its value last in the list, so that the placeholders and
      // values stay in step.
      sql += QStringLiteral(" and FSKLAD = ?");
      values << request.warehouse;
    }
    QSqlQuery query = db.exec(sql + QStringLiteral(" group by FREG2"), values);
    while (shell::Db::next(query)) {
      // Rounding is applied to the sum of a whole kind, not to each row.
      const shell::Currency z = reports::roundedSum(query.value(1));
      const shell::Currency r = reports::roundedSum(query.value(2));
      // Receipt kinds have one sum each, at cost or at retail as the request asks; sales and
      // returns fill both.
      const shell::Currency side = request.receiptsAtCost ? z : r;
      // The two journals use the same kind numbers for different things, so those of sales are
      // moved up by 10: kind 1 is a write-off among receipts, but becomes 11, a customer's return,
      // among sales.
      switch (sales ? 10 + query.value(0).toInt() : query.value(0).toInt()) {
        case 0:
          sums.purchases = side;
          break;
        case 1:
          sums.writeOffs = side;
          break;
        case 3:
          sums.supplierReturns = side;
          break;
        case 4:
          sums.transfers = side;
          break;
        case 10:
          sums.costSales = z;
          sums.retailSales = r;
          break;
        case 11:
          sums.costReturns = z;
          sums.retailReturns = r;
          break;
        // Receipts of kind 2, which the random documents include, belong to none of these sums.
        default:
          break;
      }
    }
  }
  // The field sales is not filled here; the test compares it with costSales or retailSales, as the
  // request asks.
  return sums;
}

// Both dates belong to the period, as in the between of the row query.
struct PeriodCase {
  const char* name;
  QDate from, to;
};

// The random rows are first dated from 2024-11-01 to 2025-02-28 and are only ever moved forwards,
// so the last period finds none. The others begin or end inside a month, or take whole months, or
// a single day.
const PeriodCase kPeriods[] = {
    {"the whole span", QDate(2024, 10, 1), QDate(2025, 3, 31)},
    {"mid-month across the year", QDate(2024, 12, 17), QDate(2025, 1, 11)},
    {"one day", QDate(2025, 1, 1), QDate(2025, 1, 1)},
    {"a month to its last day", QDate(2024, 11, 1), QDate(2024, 11, 30)},
    {"before any row", QDate(2023, 1, 1), QDate(2023, 12, 31)},
};

// Two desks write and then change random documents. The day totals are then held against a
// rebuild, and the journal sums against the rows, for each mix of period, warehouse and price
// basis.
TEST(JournalDays, GiveTheJournalSumsOfTheRowsOnRandomDocuments) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  shell::Db other;
  other.open(database.params());
  // The fixed seed repeats the same documents on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(20261215);
  // Gives 0 to n - 1, so pick(7) can index the seven sums.
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  // Sums on half kopecks and past them; states saved, posted and deferred; deleted marks.
  const double sums[] = {0.005, 10.125, 3.3333, 1.115, 99.995, 0.0001, 1000.5};
  const int receiptKinds[] = {0, 1, 3, 4, 2};
  for (int key = 1; key <= 600; ++key) {
    // Even keys are sales and odd ones receipts, while multiples of three go through the second
    // desk: 6 is its sale, 9 its receipt.
    const bool sale = key % 2 == 0;
    shell::Db& writer = key % 3 == 0 ? other : db;
    // The values stand in braces, which fixes the order of the random picks from left to right.
    writer.exec(QStringLiteral("insert into %1 (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FREG1, FREG2, FUD, FSKLAD) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(sale ? QStringLiteral("TJRASCHOD") : QStringLiteral("TJPRICHOD")),
                {key, QString::number(key), sums[pick(7)], sums[pick(7)], QDate(2024, 11, 1).addDays(pick(120)),
                 pick(4) == 0 ? 0 : 1, sale ? pick(2) : receiptKinds[pick(5)], pick(8) == 0 ? 1 : 0, 1 + pick(3)});
  }
  // Both transactions have been open side by side through the 600 inserts, so the day totals had
  // to take rows of the same days from two uncommitted writers.
  db.commit();
  other.commit();
  // Then some are posted, repriced, moved or taken away by either desk.
  for (int n = 0; n < 150; ++n) {
    shell::Db& writer = n % 2 == 0 ? other : db;
    // The desk changes each round and the journal every second one, so four rounds cover both
    // desks on both journals.
    const QString journal = n % 4 < 2 ? QStringLiteral("TJRASCHOD") : QStringLiteral("TJPRICHOD");
    // The key may belong to the other journal or be deleted already; the statement then finds no
    // row and the round changes nothing.
    const int key = 1 + pick(600);
    switch (pick(4)) {
      case 0:
        // Turns posted into saved and back: 1 becomes 0, 0 becomes 1.
        writer.exec(QStringLiteral("update %1 set FREG1 = 1 - FREG1 where FID = ?").arg(journal), {key});
        break;
      case 1:
        writer.exec(QStringLiteral("update %1 set FSUMR = ? where FID = ?").arg(journal), {sums[pick(7)], key});
        break;
      case 2:
        // Takes the document out of one day's totals and into another's, often across a month's
        // end.
        writer.exec(QStringLiteral("update %1 set FDATE = FDATE + 40 where FID = ?").arg(journal), {key});
        break;
      default:
        writer.exec(QStringLiteral("delete from %1 where FID = ?").arg(journal), {key});
        break;
    }
    // Committed in each round, because the other desk may pick the same row next.
    writer.commit();
  }
  // The two calls may be evaluated in either order; it makes no difference, as the rebuild is
  // rolled back.
  EXPECT_EQ(keptTotals(db), rebuiltTotals(db));

  for (const PeriodCase& period : kPeriods)
    for (const int warehouse : {0, 1, 3})
      for (const bool atCost : {false, true}) {
        SCOPED_TRACE(testing::Message() << period.name << ", warehouse " << warehouse << ", at cost " << atCost);
        turnover::TotalsRequest request;
        request.period = {period.from, period.to};
        // Warehouse 0 in the loop stands for all warehouses: the filter is then off and the number
        // is not used by the row query.
        request.byWarehouse = warehouse != 0;
        request.warehouse = warehouse;
        request.receiptsAtCost = atCost;
        request.salesAtCost = atCost;
        const turnover::JournalSums kept = turnover::journalSums(db, request, nullptr, turnover::DiscountSums::Skipped);
        const turnover::JournalSums rows = rowByRow(db, request);
        EXPECT_EQ(kept.purchases, rows.purchases);
        EXPECT_EQ(kept.writeOffs, rows.writeOffs);
        EXPECT_EQ(kept.supplierReturns, rows.supplierReturns);
        EXPECT_EQ(kept.transfers, rows.transfers);
        EXPECT_EQ(kept.retailSales, rows.retailSales);
        EXPECT_EQ(kept.costSales, rows.costSales);
        EXPECT_EQ(kept.retailReturns, rows.retailReturns);
        EXPECT_EQ(kept.costReturns, rows.costReturns);
        // Total sales follow the price basis, while the cost and retail fields above are compared
        // under both.
        EXPECT_EQ(kept.sales, atCost ? rows.costSales : rows.retailSales);
      }
}

TEST(JournalDays, TrimmingLeavesTheDaysAfterTheCutAsARebuild) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  shell::Db other;
  other.open(database.params());
  // Key 1 falls on 2024-12-21 and key 40 on 2025-01-29, one document a day, so the cut on
  // 2025-01-10 has 21 documents up to it and 19 after it.
  for (int key = 1; key <= 40; ++key) {
    shell::Db& writer = key % 2 == 0 ? other : db;
    writer.exec(QStringLiteral("insert into %1 (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FREG1, FREG2, FUD, FSKLAD) "
                               "values (?, ?, ?, ?, ?, 1, 0, 0, 1)")
                    .arg(key % 3 == 0 ? QStringLiteral("TJPRICHOD") : QStringLiteral("TJRASCHOD")),
                {key, QString::number(key), 0.005 * key, 1.015 * key, QDate(2024, 12, 20).addDays(key)});
    writer.commit();
  }
  admin::TrimInput input;
  input.cut = QDate(2025, 1, 10);
  input.today = QDate(2025, 3, 1);
  input.runTime = QTime(12, 0);
  input.firm = QStringLiteral("1");
  input.user = QStringLiteral("ivan");
  input.basis = QStringLiteral("Срез БД");
  const admin::TrimOutcome outcome = admin::trimDatabase(db, input);
  ASSERT_EQ(outcome.status, admin::TrimOutcome::Status::Trimmed) << text(outcome.message);
  const std::string kept = keptTotals(db);
  // Also shows that the trimming was committed: otherwise this would bring the old days back and
  // the count below would not be 0.
  db.rollback();
  EXPECT_EQ(kept, rebuiltTotals(db));
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TJOURNAL_DAYS where JDAY_DATE <= ?"), {input.cut}).toInt(),
            0);
  // Guards against a trimming that took everything, since empty totals would pass both checks
  // above.
  EXPECT_GT(db.scalar(QStringLiteral("select sum(JDAY_COUNT) from TJOURNAL_DAYS")).toInt(), 0);
}

TEST(JournalDays, TheBalanceRepairMakesThemAnewAfterAWriterThatWentPastThem) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  db.exec(
      QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FREG1, FREG2, FUD, FSKLAD) "
                     "values (1, '1', 1.005, 2.005, '2025-01-10', 1, 0, 0, 1)"));
  db.commit();
  // The totals as the journal write left them, before the damage, serve as the expected result.
  const std::string kept = keptTotals(db);
  db.rollback();
  // A bulk load that went past the triggers: the totals lost, a row they never saw.
  db.exec(QStringLiteral("delete from TJOURNAL_DAYS"));
  db.exec(
      QStringLiteral("insert into TJOURNAL_DAYS (JDAY_SIDE, JDAY_DATE, JDAY_SKLAD, JDAY_REG1, JDAY_REG2, JDAY_UD, "
                     "JDAY_STRIPE, JDAY_COUNT, JDAY_SUMZ, JDAY_SUMR) values (1, '2025-01-10', 1, 1, 0, 0, 5, 1, "
                     "3, 3)"));
  // Committed, so that the repair starts from the damaged totals as any other connection would
  // find them.
  db.commit();
  // January holds both the sale of the 10th and the stray row of the same day.
  stock::repairBalances(db, QDate(2025, 1, 1), QDate(2025, 1, 31));
  // Equality needs both: the sale's lost totals are back, and the stray row of side 1 with its
  // sums of 3 is gone.
  EXPECT_EQ(keptTotals(db), kept);
  db.rollback();
}

}  // namespace
