// The balance repair: the running balances FITOGO of the ledger rows of a period worked out again and mended.
#pragma once

#include "shell/db.h"
#include "stock/kept_totals_check.h"

#include <QDate>
#include <functional>

namespace stock {

struct RepairCounts {
  qint64 rows = 0;         // ledger rows read
  qint64 mended = 0;       // rows whose FITOGO was rewritten
  qint64 journalDays = 0;  // day keys of the journals' totals put right
  KeptTotalsCheck kept;    // the kept totals found off and mended (the day totals of every day)
};

// Walks the ledger rows dated in [from, to] by warehouse, goods and key,
// and within each pair works each row's balance out from the row before
// (+FKOL in, −FKOL out, unchanged otherwise), in ten-thousandths with ties
// to even. The pair's first row in the period and every stocktaking row
// (FCODEDOC 3) are taken as they stand and start the chain. Only rows that
// differ are updated; the kept rows follow through the ledger's update
// trigger. Then the journals' day totals are brought to their rows, and the
// kept totals the check finds off (the kept rows, the closings' and year
// totals' rows whole, their month values in the latest period before `to`)
// are made anew (mendKeptTotals).
// The caller's transaction ends first (no posting unit may be open around
// it, or the units nest and nothing is committed before the outer one). The
// writes go in short units of whole chains, each committed at once, so a
// desk posting meanwhile waits for one unit at most; `betweenUnits` (may be
// empty) runs after each. On an error the units committed stay (each is a
// sound step: a chain mended whole) and the rest is not done. Throws
// shell::DbError.
RepairCounts repairBalances(shell::Db& db, const QDate& from, const QDate& to,
                            const std::function<void()>& betweenUnits = {});

}  // namespace stock
