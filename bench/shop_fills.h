// Rows a benchmark adds to its copy of the shop, written once per build folder and copied by later callers.
#pragma once

#include "shell/db.h"

#include <QByteArray>
#include <functional>

namespace benchdata {

// Runs `fill` on the database opened on `db`; when `db` is a fresh copy of
// the shop on the embedded engine or on a benchmark's own server (no row written since it was opened, no
// other attachment), the first call of a build folder keeps the filled file
// beside the shop's, and later calls with the same recipe on a shop in the
// same state (its file, its generators) close `db`, put a copy of that file
// in place of theirs and open it again, instead of writing the rows anew:
// so the server run of a benchmark copies what its embedded run wrote.
// `recipe` holds everything the rows depend on beyond the shop: the
// arguments, the statements' texts, today's date where they read it; and
// `fill` must commit what it writes. A file lock keeps parallel processes
// from making one twice; a file is kept only once whole (written apart,
// then renamed). DERADO7RE_BENCH_FILLS=0 runs every fill in place.
void fillOnce(shell::Db& db, const QByteArray& recipe, const std::function<void(shell::Db&)>& fill);

// The sparse shape of the stock, in place of the shop's ledger on `db` (a
// fresh copy of the shop): every goods item kept in each of the kWarehouses
// warehouses, four ledger rows a pair (2,400,000 rows) over the ledger's
// kLedgerDays up to today, the first a receipt; the kept rows rebuilt from
// them. Through fillOnce: written once per build folder (some minutes), copied
// after.
void makeSparseLedger(shell::Db& db);

}  // namespace benchdata
