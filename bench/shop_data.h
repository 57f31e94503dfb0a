// The shop-scale database the benchmarks share: its figures, where the build keeps it, a fresh copy per benchmark.
#pragma once

#include "shell/db.h"
#include "support/test_database.h"

#include <QDate>
#include <QString>

namespace benchdata {

// What the generated database holds (see shop_data.cpp for the rules).
inline constexpr int kGroups = 2'000;
inline constexpr int kGoods = 200'000;
inline constexpr int kExtraBarcodes = 300'000;
inline constexpr int kLedgerRows = 2'500'000;
inline constexpr int kWarehouses = 3;  // keys 1..3
inline constexpr int kLedgerDays = 730;

// The services a benchmark adds to its copy of the shop (addServices).
inline constexpr int kServices = 20'000;
inline constexpr int kServiceClients = 5'000;
inline constexpr int kServiceMasters = 20;
inline constexpr int kServiceDocuments = 300'000;

// The database generated once per build folder.
QString shopDatabasePath();

// Fills the empty database opened on `db` (a copy of the template) with the
// shop's data and checks a sample of the ledger against the trigger's rule.
// Prints its steps to stdout. Throws shell::DbError or std::runtime_error.
void generateShopData(shell::Db& db);

// The rows the balance repair reads, besides its period's chains, to mend
// every kept total they stand for, read plainly: the latest period's ledger
// rows (from the first of last month), the kept tables and the journals with
// their day totals. The raw side of a benchmark of the repair.
void readKeptTotalsRowsPlainly(shell::Db& db, const QDate& today);

// Adds the services of firm 1 (keys 1..kServices, each with a tariff token),
// kServiceClients client cards with money on their accounts, the masters,
// and kServiceDocuments posted service documents of one or two lines over
// the last year; moves the generators past the keys and commits. Not part of
// the generated shop: the services benchmarks add it to their own copies, on
// a fresh copy by copying the file the first of them wrote (fillOnce).
void addServices(shell::Db& db);

// The documents a report benchmark adds to its copy of the shop
// (addDocuments): a year of sales of three lines and receipts of ten.
inline constexpr int kDocumentSales = 150'000;
inline constexpr int kDocumentReceipts = 20'000;

// Adds `sales` posted sale documents (header, journal row, three lines) and
// `receipts` receipt documents (ten lines each) spread evenly over the
// `days` days from `first`, over the kWarehouses warehouses and firm "1";
// every tenth sale a return, every fiftieth saved only, receipts of kinds
// 0, 1 and 3. Keys follow the generators, which are moved past them; commits.
// On a fresh copy, the same rows asked for before are copied (fillOnce),
// from kKeptDocumentsFrom sales.
inline constexpr int kKeptDocumentsFrom = 10'000;
void addDocuments(shell::Db& db, int sales, int receipts, const QDate& first, int days);

// A fresh copy of the shop database in a temporary folder of its own, opened
// on the embedded engine.
class ShopDatabase : public testsupport::TestDatabase {
 public:
  ShopDatabase() : TestDatabase(shopDatabasePath()) {}
};

}  // namespace benchdata
