// Package stocktaking: the package balances of a warehouse on a date, a counted change, and the deletions of TUPAK
// rows.
#pragma once

#include "shell/currency.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace shell {
class Db;
}

namespace stock {

// A row of SP_GETOSTATOK_U.
struct PackageBalance {
  int fid = 0;
  QDate date;  // of the goods item's last operation
  int goods = 0;
  shell::Currency quantity;
  int packages = 0;
  int warehouse = 0;
  QString name;
};
std::vector<PackageBalance> packageBalances(shell::Db& db, int warehouse, const QDate& date);

// A counted change: the package count and quantity as typed. Checked before
// anything is written; the refusal names the field.
struct PackageCount {
  QString packagesText;  // Edit1: a whole number
  QString quantityText;  // Edit2: an amount, point or comma
  QDate date;            // DateEdit3
};
// Writes the counted row for the balance row in one committed unit. The
// refusal (nothing written), or empty.
QString writePackageCount(shell::Db& db, const std::optional<PackageBalance>& current, const PackageCount& count);

// Each a committed unit of its own.
void clearWarehousePackages(shell::Db& db, int warehouse);
void deleteGoodsPackages(shell::Db& db, int warehouse, int goods);

}  // namespace stock
