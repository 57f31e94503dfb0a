// Shared checks of the backup and maintenance tests: a small shop's ledger, the ledger's chains and its kept rows.
#pragma once

#include "shell/db.h"

#include <QString>
#include <string>

namespace admintest {

// Two goods of group 7 and one of group 8 in warehouses 1 and 2, with ledger
// movements in and out, a receipt line, a sale line and a stocktaking line.
void addSmallShop(shell::Db& db);

// Empty when every ledger row's FITOGO follows the row before it of its
// warehouse and goods (stocktaking rows start again), else the first break.
std::string ledgerBreak(shell::Db& db);

// The kept rows and the reports' kept totals as they stand and as a rebuild from the rows gives them.
std::string keptRows(shell::Db& db);
std::string rebuiltKeptRows(shell::Db& db);

// The state a backup and restore must keep: every table's row count and the ledger.
std::string shopState(shell::Db& db);

}  // namespace admintest
