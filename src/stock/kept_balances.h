// The kept stock balances (TOSTATOK_LAST, TOSTATOK_CLOSE) rebuilt from the ledger in one pass.
#pragma once

#include "shell/db.h"

namespace stock {

struct KeptBalanceCounts {
  qint64 pairs = 0;        // TOSTATOK_LAST rows: warehouse and goods pairs with ledger rows
  qint64 closingRows = 0;  // TOSTATOK_CLOSE rows: a pair's closings of a year
};

// Replaces the kept balances with the ones the ledger TOSTATOK gives, as the
// ledger's triggers would have kept them: for the balance repair and for a
// ledger loaded with its triggers inactive. One posting unit: it commits,
// or inside an outer unit keeps its rows within it; on an error nothing
// changes. Throws shell::DbError.
KeptBalanceCounts rebuildKeptBalances(shell::Db& db);

// One warehouse and goods pair's kept row and month closings made anew from
// its ledger rows, and its goods' stock over the warehouses with them: the
// mend of a pair whose kept rows the check found off. One posting unit, as
// rebuildKeptBalances. Throws shell::DbError.
void rebuildPairBalances(shell::Db& db, int warehouse, int goods);

// The goods' stock over every warehouse (TOSTATOK_GOODS) as the kept rows
// give it, for the rebuild. While a GoodsTotalsHeld lives, the kept rows'
// trigger leaves the totals alone in the transaction (they are not worked
// out row by row while every kept row is written again); rebuildGoodsTotals
// then writes them whole from the kept rows and lets the trigger work
// again, as does the hold's end, also on an error. rebuildGoodsTotals gives
// the number of goods with a total. Throw shell::DbError.
class GoodsTotalsHeld {
 public:
  explicit GoodsTotalsHeld(shell::Db& db);
  ~GoodsTotalsHeld();
  GoodsTotalsHeld(const GoodsTotalsHeld&) = delete;
  GoodsTotalsHeld& operator=(const GoodsTotalsHeld&) = delete;

 private:
  shell::Db& db_;
};
qint64 rebuildGoodsTotals(shell::Db& db);

}  // namespace stock
