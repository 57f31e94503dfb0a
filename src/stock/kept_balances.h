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

}  // namespace stock
