// The balance repair over a period: a broken chain mended, a sound one untouched, stocktaking rows and each pair's
// first row taken as they stand, rows outside the period left alone, and the kept rows following.

#include "stock/balance_repair.h"
#include "stock/kept_balances.h"
#include "stock/ledger_rows.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDate>
#include <string>
#include <vector>

namespace {

using shell::Currency;
using stock::Direction;
using stock::LedgerDocument;

constexpr int kTea = 5;
constexpr int kCoffee = 6;

// One ledger row as test data. The quantity is a positive text that writeLedger() parses into
// Currency; the direction, not a sign, tells whether it adds or subtracts.
struct Movement {
  int daysAgo;
  int goods;
  int warehouse;
  LedgerDocument document;
  Direction direction;
  const char* quantity;
  const char* counted;  // a stocktaking row's counted balance, else nullptr
};

// In key order: keys 1..8. Balances: 10, 15, 13, 20 (counted), 19, 2.5, 2.4999, 3.
const std::vector<Movement>& movements() {
  // Three chains, one for each pair of goods and warehouse: tea in 0 (keys 1 to 5), coffee in 0 (6
  // and 7), tea in 2 (8). The counted 20 replaces 13 + 1 = 14, and the next row continues from it:
  // 20 - 1 = 19.
  static const std::vector<Movement> rows = {
      {20, kTea, 0, LedgerDocument::Receipt, Direction::In, "10", nullptr},  // before the period
      {5, kTea, 0, LedgerDocument::Receipt, Direction::In, "5", nullptr},
      {4, kTea, 0, LedgerDocument::Sale, Direction::Out, "2", nullptr},
      {3, kTea, 0, LedgerDocument::Stocktaking, Direction::In, "1", "20"},
      {2, kTea, 0, LedgerDocument::Receipt, Direction::Out, "1", nullptr},
      {1, kCoffee, 0, LedgerDocument::Receipt, Direction::In, "2.5", nullptr},
      {1, kCoffee, 0, LedgerDocument::Sale, Direction::Out, "0.0001", nullptr},
      {0, kTea, 2, LedgerDocument::Posting, Direction::In, "3", nullptr},
  };
  return rows;
}

// Rows are written one by one because a counted balance is put on the row with the highest key. It
// must be there before the next row is written, or that row would chain from the uncounted
// balance.
void writeLedger(shell::Db& db) {
  for (const Movement& m : movements()) {
    stock::LedgerRow row;
    row.number = QStringLiteral("1");
    row.date = QDate::currentDate().addDays(-m.daysAgo);
    row.goods = m.goods;
    row.warehouse = m.warehouse;
    row.document = m.document;
    row.direction = m.direction;
    row.quantity = *Currency::parse(QString::fromLatin1(m.quantity));
    stock::writeLedgerRows(db, {row});
    if (m.counted)
      db.exec(QStringLiteral("update TOSTATOK set FITOGO = ? where FID = (select max(FID) from TOSTATOK)"),
              {QString::fromLatin1(m.counted).toDouble()});
  }
  db.commit();
}

// Ordered by key, so a balance's position in the text is its row's key.
std::string balances(shell::Db& db) {
  return testsupport::queryRows(db, QStringLiteral("select FITOGO from TOSTATOK order by FID"));
}

std::string kept(shell::Db& db) {
  return testsupport::queryRows(db,
                                QStringLiteral("select FSCLAD, FTOVAR, FID, FITOGO from TOSTATOK_LAST order by 1, 2"));
}

TEST(BalanceRepair, MendsOnlyWhatTheChainOfThePeriodContradicts) {
  const std::string sound = "10; 15; 13; 20; 19; 2.5; 2.4999; 3";
  struct Case {
    const char* what;
    int key;        // the row spoilt, 0 none
    double spoilt;  // its FITOGO
    qint64 mended;
    const char* after;
  };
  // Key 3 spoilt to 99 is recomputed as 15 - 2 = 13. Key 4 set to 7 is a count and stands, so key
  // 5 becomes 7 - 1 = 6. Key 2 set to 16 opens the period and stands, so key 3 becomes 14, and the
  // count at key 4 stops the change. Against 2.4999, 2.49994 is off by 0.00004 and stays, while
  // 2.49996 is off by 0.00006 and is mended.
  const std::vector<Case> cases = {
      {"sound chain", 0, 0, 0, "10; 15; 13; 20; 19; 2.5; 2.4999; 3"},
      {"broken middle row", 3, 99, 1, "10; 15; 13; 20; 19; 2.5; 2.4999; 3"},
      {"broken newest row", 5, 0, 1, "10; 15; 13; 20; 19; 2.5; 2.4999; 3"},
      {"stocktaking row kept, chain from it", 4, 7, 1, "10; 15; 13; 7; 6; 2.5; 2.4999; 3"},
      {"first row of the period kept", 2, 16, 1, "10; 16; 14; 20; 19; 2.5; 2.4999; 3"},
      {"within half a ten-thousandth", 7, 2.49994, 0, "10; 15; 13; 20; 19; 2.5; 2.49994; 3"},
      {"beyond half a ten-thousandth", 7, 2.49996, 1, "10; 15; 13; 20; 19; 2.5; 2.4999; 3"},
      {"row before the period", 1, 0, 0, "0; 15; 13; 20; 19; 2.5; 2.4999; 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new database for each case, so keys start at 1 again and no earlier repair shows through.
    testsupport::TestDatabase database;
    shell::Db& db = database.db();
    writeLedger(db);
    ASSERT_EQ(balances(db), sound);
    if (c.key != 0) {
      db.exec(QStringLiteral("update TOSTATOK set FITOGO = ? where FID = ?"), {c.spoilt, c.key});
      // Committed first, so the transaction check below speaks of the repair alone.
      db.commit();
    }
    const stock::RepairCounts counts =
        stock::repairBalances(db, QDate::currentDate().addDays(-10), QDate::currentDate());
    EXPECT_FALSE(db.inTransaction());  // committed
    // Keys 2 to 8: both end days belong to the period, and key 1 is 20 days old. Rows are counted
    // whether mended or not.
    EXPECT_EQ(counts.rows, 7);
    EXPECT_EQ(counts.mended, c.mended);
    EXPECT_EQ(balances(db), c.after);
    // The kept rows are what the ledger gives.
    const std::string keptAfter = kept(db);
    // Rebuilding from the ledger must change nothing; a repair that left a kept row behind would
    // show up here.
    stock::rebuildKeptBalances(db);
    EXPECT_EQ(kept(db), keptAfter);
  }
}

}  // namespace
