// Shared check of the running balances: the stock ledger's per goods and warehouse, the cash book's.
#pragma once

#include <string>

namespace shell {
class Db;
}

namespace testsupport {

// Each ledger row's balance is its predecessor's (by key, same goods and
// warehouse) plus or minus its quantity; each cash-book row's is the one
// before plus its amount, an outflow's ("Расход") amount kept positive and
// taken off. Empty when all hold, else the first row that breaks.
std::string brokenChains(shell::Db& db);

// The kept balances as text: each pair's newest row (key, balance, latest
// month) and every month closing. Equal before and after
// stock::rebuildKeptBalances when the triggers kept them right.
std::string keptRows(shell::Db& db);

}  // namespace testsupport
