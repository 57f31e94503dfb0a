// The kept totals (stock, month closings, goods' stock, year and journal day totals) checked against their rows,
// mended where they are off, and rebuilt whole.
#pragma once

#include "shell/db.h"
#include "stock/kept_balances.h"

#include <QDate>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace stock {

// What the check found off in each kept table: the keys to mend.
struct KeptTotalsCheck {
  QDate from;                                 // the period checked month by month began on that day
  std::vector<std::pair<int, int>> balances;  // TOSTATOK_LAST: warehouse and goods pairs
  std::vector<std::pair<int, int>> closings;  // TOSTATOK_CLOSE: pairs whose last month's closing is off
  std::vector<int> goodsStock;                // TOSTATOK_GOODS: goods
  std::vector<int> yearTotals;                // TOSTATOK_YEAR: goods
  qint64 journalDays = 0;                     // TJOURNAL_DAYS: day keys whose sums differ
  bool clean() const {
    return balances.empty() && closings.empty() && goodsStock.empty() && yearTotals.empty() && journalDays == 0;
  }
};

// The latest period the check reads: from the first day of the month before
// `today`'s to `today`.
QDate latestPeriodStart(const QDate& today);

// Compares the kept totals with their rows' sums, reading only (grouped
// statements over the rows and the kept tables). Whole: every pair's kept
// row against the ledger (also a kept row left without ledger rows), every
// goods item's stock over the warehouses against its kept rows, the number
// of each pair's closing years, and each goods item's year totals to each
// year's end; so a row a script deleted is found however long ago its goods
// last moved, in one pass over the ledger. By the latest period: the
// closings of the month before `today`'s of the pairs moved in `today`'s
// month, the year totals of the period's months, and the journals' day
// totals of the period. Ends the caller's transaction. Throws shell::DbError.
KeptTotalsCheck checkKeptTotals(shell::Db& db, const QDate& today);

// For the operator: which kept totals are off and which command mends
// them; empty when the check found nothing.
QString keptTotalsProblem(const KeptTotalsCheck& check);
// What a mend put right, for the operator; empty when nothing.
QString keptTotalsMended(const KeptTotalsCheck& mended);

// Runs `work` in a posting unit of its own, committed at once. A desk posting
// the same goods meanwhile may have written the rows it rewrites after the
// unit began (a conflict, or a key already there): then it is tried again in
// a fresh transaction, which sees them, up to three times in all; inside an
// outer unit it is not. Throws shell::DbError.
void inShortUnit(shell::Db& db, const std::function<void()>& work);

// Mends what checkKeptTotals finds, each key in a short unit of its own
// (committed at once), so that a sale never waits for more than one pair's
// or goods item's rows; `betweenUnits` (may be empty) runs after each. What
// was found and mended. Throws shell::DbError; the units committed stay.
KeptTotalsCheck mendKeptTotals(shell::Db& db, const QDate& today, const std::function<void()>& betweenUnits = {});

// The journals' day totals brought to their rows' sums (of the days from
// `from`, or of every day when `from` is invalid) by rows of the rebuild's
// stripe 0 only: the desks' own stripes are never written, so a posting
// desk never waits for it. In the caller's transaction. The day keys changed.
qint64 mendJournalDays(shell::Db& db, const QDate& from = {});

// A goods item's year totals made anew from its ledger rows, in the
// caller's transaction.
void rebuildGoodsYearRows(shell::Db& db, int goods);

// Every kept total made anew from the rows, as the database cut does: the
// kept balances with their closings and goods' stock, the year totals and
// the journals' day totals. One posting unit. Throws shell::DbError.
KeptBalanceCounts rebuildEveryKeptTotal(shell::Db& db);

}  // namespace stock
