// Shared checks of the running balances (ledger and cash book) and of what is kept beside the rows.
#pragma once

#include <string>
#include <utility>

namespace shell {
class Db;
}

namespace testsupport {

// Each ledger row's balance is its predecessor's (by key, same goods and
// warehouse) plus or minus its quantity; each cash-book row's is the one
// before plus its amount, an outflow's ("Расход") amount kept positive and
// taken off. Empty when all hold, else the first row that breaks.
std::string brokenChains(shell::Db& db);

// Everything kept beside the ledger and the journals, as text: each pair's
// newest row (key, balance, latest month), every month closing, the goods'
// stock over the warehouses, the goods' year totals and the journals' day
// totals (their writers' rows summed). Equal before and after rebuildKept
// when the triggers kept them right.
std::string keptRows(shell::Db& db);

// The reports' kept totals alone: the goods' year totals and the journals'
// day totals summed over their writers.
std::string keptTotalsRows(shell::Db& db);

// All of it built again from the rows, in the caller's transaction.
void rebuildKept(shell::Db& db);

// keptRows as it is, and after rebuildKept.
std::pair<std::string, std::string> keptAndRebuilt(shell::Db& db);

}  // namespace testsupport
