// The shop-scale database the benchmarks share: its figures, where the build keeps it, a fresh copy per benchmark.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace benchdata {

// What the generated database holds (see make_shop_database.cpp for the rules).
inline constexpr int kGroups = 2'000;
inline constexpr int kGoods = 200'000;
inline constexpr int kExtraBarcodes = 300'000;
inline constexpr int kLedgerRows = 2'500'000;
inline constexpr int kWarehouses = 3;  // keys 1..3
inline constexpr int kLedgerDays = 730;

// The database generated once per build folder.
QString shopDatabasePath();

// Fills the empty database opened on `db` (a copy of the template) with the
// shop's data and checks a sample of the ledger against the trigger's rule.
// Prints its steps to stdout. Throws shell::DbError or std::runtime_error.
void generateShopData(shell::Db& db);

// A fresh copy of the shop database in a temporary folder of its own, opened
// on the embedded engine.
class ShopDatabase {
 public:
  ShopDatabase();
  ~ShopDatabase();

  shell::Db& db() { return *db_; }
  QString path() const { return path_; }
  QString folder() const;  // with a trailing '/'
  const shell::ConnectionParams& params() const { return db_->params(); }

 private:
  QTemporaryDir dir_;
  QString path_;
  std::unique_ptr<shell::Db> db_;
};

}  // namespace benchdata
