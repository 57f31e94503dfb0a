// The balance repair: the running balances FITOGO of the ledger rows of a period worked out again and mended.
#pragma once

#include "shell/db.h"

#include <QDate>

namespace stock {

struct RepairCounts {
  qint64 rows = 0;    // ledger rows read
  qint64 mended = 0;  // rows whose FITOGO was rewritten
};

// Walks the ledger rows dated in [from, to] by warehouse, goods and key,
// and within each pair works each row's balance out from the row before
// (+FKOL in, −FKOL out, unchanged otherwise), in ten-thousandths with ties
// to even. The pair's first row in the period and every stocktaking row
// (FCODEDOC 3) are taken as they stand and start the chain. Only rows that
// differ are updated; the kept rows follow through the ledger's update
// trigger; the journals' day totals are made anew. One posting unit: it commits, or inside an outer unit keeps its
// rows within it; on an error nothing changes. Throws shell::DbError.
RepairCounts repairBalances(shell::Db& db, const QDate& from, const QDate& to);

}  // namespace stock
