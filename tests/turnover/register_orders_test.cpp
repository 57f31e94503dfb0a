// The operations register sorted by each of its columns: pages of index walks against the one sorted read.
#include "turnover/register_orders.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"
#include "turnover/operations_register.h"

#include <gtest/gtest.h>

using turnovertest::DocumentRow;
using turnovertest::LineRow;

namespace {

const reports::Period kSortedApril{QDate(2024, 4, 1), QDate(2024, 4, 30)};

// Documents of several days (a few outside the period, of another warehouse,
// unposted), whose lines' keys run against the documents' order, with equal
// values and NULLs in every sorted column.
void addSortedDocuments(shell::Db& db) {
  testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай"), 15).withWarehouse(1));
  for (int d = 0; d < 90; ++d) {
    DocumentRow row;
    row.date = QDate(2024, 4, 1).addDays(d % 33 - 2);
    row.kind = d % 7 == 0 ? 1 : 0;
    row.warehouse = d % 6 == 0 ? 2 : 1;
    row.posted = d % 11 == 5 ? 0 : 1;
    for (int l = 0; l < d % 4; ++l) row.lines.push_back(LineRow{1, double(l + 1), 10, 15, 0, {}});
    d % 2 == 0 ? turnovertest::addSale(db, row) : turnovertest::addReceipt(db, row);
  }
  for (const char* lines : {"TDDRASCHOD", "TDDPRICHOD"}) {
    db.exec(QStringLiteral("update %1 set FID = 100000 - FID").arg(QLatin1String(lines)));
    db.exec(QStringLiteral("update %1 set FKOD = iif(mod(FID, 5) = 0, null, mod(FID, 4)), "
                           "FDESCR = iif(mod(FID, 7) = 0, null, 'Товар ' || mod(FID, 3)), "
                           "FCENAZ = iif(mod(FID, 6) = 0, null, mod(FID, 3)), FCENAR = mod(FID, 2) + 0.5, "
                           "FSUMZS = iif(mod(FID, 4) = 1, null, FKOL * 2), FSUMRS = FKOL * mod(FID, 3)")
                .arg(QLatin1String(lines)));
  }
  for (const char* journal : {"TJRASCHOD", "TJPRICHOD"})
    db.exec(QStringLiteral("update %1 set FTIME = decode(mod(FID, 4), 0, null, 1, time '09:00:00', 2, "
                           "time '09:00:00', time '18:30:00')")
                .arg(QLatin1String(journal)));
  db.commit();
}

std::vector<shell::CursorRow> readForwards(shell::Db& db, turnover::GoodsOrder& order, int page) {
  shell::KeyedCursor cursor(db, order.source);
  std::vector<shell::CursorRow> read = order.pages ? order.pages->first(page) : cursor.first(page);
  while (!read.empty()) {
    std::vector<shell::CursorRow> more =
        order.pages ? order.pages->after(read.back().position, page) : cursor.after(read.back().position, page);
    if (more.empty() || read.size() > 10000) break;
    for (shell::CursorRow& row : more) read.push_back(std::move(row));
  }
  return read;
}

// Every title, either kind: the pages read forwards, wherever a page ends
// (inside a run of equal values, inside a document, in the NULLs), hold the
// rows of the list's one sorted statement in its order.
TEST(RegisterOrders, EveryTitleReadsTheSortedStatementsRowsPageByPage) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addSortedDocuments(db);
  for (const turnover::RegisterKind kind : {turnover::RegisterKind::Sales, turnover::RegisterKind::Purchases})
    for (const bool byCounterparty : {false, true})
      for (const turnover::RegisterColumn& column : turnover::goodsColumns()) {
        SCOPED_TRACE(qPrintable(
            QStringLiteral("%1 kind %2 counterparty %3").arg(column.field).arg(int(kind)).arg(byCounterparty)));
        turnover::RegisterRequest request;
        request.period = kSortedApril;
        request.kind = kind;
        request.firmCode = QStringLiteral("F1");
        request.warehouse = 1;
        request.byCounterparty = byCounterparty;
        request.counterpartyCode = QStringLiteral("P1");
        shell::KeyedCursor sorted(db, turnover::goodsSource(request, column.field));
        const std::vector<shell::CursorRow> expected = sorted.first(10000);
        ASSERT_GT(expected.size(), 20u);
        for (const int page : {1, 3, 200}) {
          turnover::GoodsOrder order = turnover::goodsOrder(db, request, column.field);
          // Over most of the journal's keys the sorts walk an index; one
          // counterparty's rows are sorted.
          EXPECT_EQ(order.pages != nullptr || !order.source.plan.isEmpty(), !byCounterparty);
          const std::vector<shell::CursorRow> read = readForwards(db, order, page);
          ASSERT_EQ(read.size(), expected.size()) << "page " << page;
          for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].values, expected[i].values) << "page " << page << " row " << i;
            EXPECT_EQ(read[i].position, expected[i].position) << "page " << page << " row " << i;
          }
        }
      }
}

// Runs of one time, one date or one number longer than the walk reads
// whole: their lines are walked in key order past the long mark, or gathered
// and sorted by key below it once a run is long enough to be counted, and the
// pages still hold the sorted statement's rows in its order, wherever a page
// ends.
TEST(RegisterOrders, LongRunsOfOneValueAreWalkedByLineKey) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addSortedDocuments(db);
  for (const turnover::RegisterKind kind : {turnover::RegisterKind::Sales, turnover::RegisterKind::Purchases})
    for (const turnover::RegisterColumn& column : turnover::goodsColumns()) {
      if (!column.expression.startsWith(QStringLiteral("b."))) continue;
      SCOPED_TRACE(qPrintable(QStringLiteral("%1 kind %2").arg(column.field).arg(int(kind))));
      turnover::RegisterRequest request;
      request.period = kSortedApril;
      request.kind = kind;
      request.firmCode = QStringLiteral("F1");
      request.warehouse = 1;
      shell::KeyedCursor sorted(db, turnover::goodsSource(request, column.field));
      const std::vector<shell::CursorRow> expected = sorted.first(10000);
      ASSERT_GT(expected.size(), 20u);
      // (long mark, counted from): walked, walked or sorted, sorted.
      for (const auto& [longRun, askAt] : {std::pair{1, 64}, {2, 64}, {5, 64}, {5, 2}, {1000, 2}})
        for (const int page : {1, 3, 200}) {
          turnover::GoodsOrder order;
          order.source = turnover::goodsSource(request, column.field);
          order.pages = std::make_unique<turnover::DocumentOrderPages>(db, request, column, longRun, askAt);
          const std::vector<shell::CursorRow> read = readForwards(db, order, page);
          ASSERT_EQ(read.size(), expected.size())
              << "long run " << longRun << " asked at " << askAt << " page " << page;
          for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].values, expected[i].values)
                << "long run " << longRun << " asked at " << askAt << " page " << page << " row " << i;
            EXPECT_EQ(read[i].position, expected[i].position)
                << "long run " << longRun << " asked at " << askAt << " page " << page << " row " << i;
          }
        }
    }
}

// The name's walk: runs of one name cut by its steps, short runs sorted and
// long ones walked by key, wherever a page ends, hold the sorted statement's
// rows in its order.
TEST(RegisterOrders, NamesAreWalkedInRunsOfOneName) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addSortedDocuments(db);
  const turnover::RegisterColumn* name = nullptr;
  for (const turnover::RegisterColumn& column : turnover::goodsColumns())
    if (column.field == QStringLiteral("FDESCR")) name = &column;
  ASSERT_NE(name, nullptr);
  for (const turnover::RegisterKind kind : {turnover::RegisterKind::Sales, turnover::RegisterKind::Purchases}) {
    turnover::RegisterRequest request;
    request.period = kSortedApril;
    request.kind = kind;
    request.firmCode = QStringLiteral("F1");
    request.warehouse = 1;
    shell::KeyedCursor sorted(db, turnover::goodsSource(request, name->field));
    const std::vector<shell::CursorRow> expected = sorted.first(10000);
    ASSERT_GT(expected.size(), 20u);
    for (const int longRun : {1, 3, 1000})
      for (const int step : {2, 3, 256})
        for (const int page : {1, 3, 200}) {
          SCOPED_TRACE(qPrintable(
              QStringLiteral("kind %1 long run %2 step %3 page %4").arg(int(kind)).arg(longRun).arg(step).arg(page)));
          turnover::GoodsOrder order;
          order.source = turnover::goodsSource(request, name->field);
          order.pages = std::make_unique<turnover::LineNameOrderPages>(db, request, *name, longRun, step);
          const std::vector<shell::CursorRow> read = readForwards(db, order, page);
          ASSERT_EQ(read.size(), expected.size());
          for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].values, expected[i].values) << "row " << i;
            EXPECT_EQ(read[i].position, expected[i].position) << "row " << i;
          }
        }
  }
}

// A few days of a long journal: a walk would pass mostly other days' rows,
// so the period's lines are sorted, in the same order.
TEST(RegisterOrders, AShortPeriodOfALongJournalIsSorted) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай"), 15).withWarehouse(1));
  turnover::RegisterRequest request;
  request.period = {QDate(2023, 4, 3), QDate(2023, 4, 3)};
  request.kind = turnover::RegisterKind::Sales;
  request.firmCode = QStringLiteral("F1");
  request.warehouse = 1;
  for (int d = 0; d < 500; ++d) {
    DocumentRow row;
    row.date = QDate(2023, 1, 1).addDays(d / 2);
    row.lines = {LineRow{1, double(3 - d % 3), 10, 15, 0, {}}, LineRow{1, 1, 10, 15, 0, {}}};
    turnovertest::addSale(db, row);
  }
  for (const QString& field : {QStringLiteral("FKOL"), QStringLiteral("F_D_FNUMDOC"), QStringLiteral("F_D_FDATE")}) {
    turnover::GoodsOrder order = turnover::goodsOrder(db, request, field);
    // The date's index holds the period as its own range: walked whatever its length.
    EXPECT_EQ(order.pages != nullptr, field == QStringLiteral("F_D_FDATE")) << qPrintable(field);
    EXPECT_TRUE(order.source.plan.isEmpty()) << qPrintable(field);
    shell::KeyedCursor sorted(db, turnover::goodsSource(request, field));
    const std::vector<shell::CursorRow> expected = sorted.first(10000);
    ASSERT_FALSE(expected.empty()) << qPrintable(field);
    const std::vector<shell::CursorRow> read = readForwards(db, order, 2);
    ASSERT_EQ(read.size(), expected.size()) << qPrintable(field);
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].position, expected[i].position);
  }
}

}  // namespace
