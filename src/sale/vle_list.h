// VleList: the hidden header list VLE of the sale and the wholesale documents: fixed rows "name=value".
#pragma once

#include "shell/currency.h"

#include <QString>
#include <QStringList>

namespace shell {
class Db;
struct Settings;
}  // namespace shell

namespace sale {

// The rows of VLE the documents read; each row is "name=value".
enum VleRow : int {
  VleFirmCode = 0,
  VleFirmName = 1,
  VleWarehouseKey = 2,
  VleWarehouseName = 3,
  VleBuyerCode = 8,
  VleBuyerName = 9,
  VleRowCount = 10
};

// The rows as a new document names them; rows 4 to 7 carry nothing the
// documents read. The documents read the value part.
class VleList {
 public:
  VleList();

  QStringList VLE;
  QString vleValue(int row) const;
  void setVle(int row, const QString& name, const QString& value);

  QString firmCode() const { return vleValue(VleFirmCode).trimmed(); }
  QString firmName() const { return vleValue(VleFirmName); }
  QString warehouseKey() const { return vleValue(VleWarehouseKey).trimmed(); }
  QString warehouseName() const { return vleValue(VleWarehouseName); }
  QString buyerCode() const { return vleValue(VleBuyerCode).trimmed(); }
  QString buyerName() const { return vleValue(VleBuyerName); }
};

// The parties a new document starts with, as the settings name them.
struct OpeningParties {
  QString firmName;  // own firm's short name
  shell::Currency firmDiscount;
  QString warehouseName;
  QString buyerName;
};

// Sets the rows of the own firm (setting firm), the warehouse (sklad) and
// the buyer (pokup) in `list`, each code with its name as the lists give it
// (empty for a code they lack); returns the names and the firm's discount.
OpeningParties setOpeningParties(shell::Db& db, const shell::Settings& s, VleList& list);

}  // namespace sale
