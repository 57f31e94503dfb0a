// Shared test rows: goods, firms and stock-ledger movements written straight into a test database.
#pragma once

#include "shell/db.h"

#include <QString>

namespace testsupport {

// One TNOMENKL row; what a test does not set stays at a plain default.
// GoodsRow(5, "Чай", 100).withCost(60).withPackSize(12)
struct GoodsRow {
  GoodsRow(int fid, const QString& name, double price = 0) : fid(fid), name(name), price(price) {}

  int fid = 0;
  QString name;
  double price = 0;  // FCENAR
  double cost = 0;   // FCENAZ
  QString unit = QStringLiteral("шт.");
  double packSize = 0;       // FKOLUP
  double discountLimit = 0;  // FSKIDKA, percent
  double minStock = 0;       // FMINOST
  int warehouse = 0;         // FSKLAD
  int group = 0;
  QString barcode;  // FSHKOD
  QString code;     // FKOD; the decimal text of fid when empty
  QString extra;    // FSROK

  GoodsRow& withCost(double value) { return cost = value, *this; }
  GoodsRow& withUnit(const QString& value) { return unit = value, *this; }
  GoodsRow& withPackSize(double value) { return packSize = value, *this; }
  GoodsRow& withDiscountLimit(double value) { return discountLimit = value, *this; }
  GoodsRow& withMinStock(double value) { return minStock = value, *this; }
  GoodsRow& withWarehouse(int value) { return warehouse = value, *this; }
  GoodsRow& withGroup(int value) { return group = value, *this; }
  GoodsRow& withBarcode(const QString& value) { return barcode = value, *this; }
  GoodsRow& withCode(const QString& value) { return code = value, *this; }
  GoodsRow& withExtra(const QString& value) { return extra = value, *this; }
};

void addGoods(shell::Db& db, const GoodsRow& goods);

// One TFIRM row: own firm (kind 0) or buyer (kind 2).
void addFirm(shell::Db& db, int fid, const QString& code, const QString& shortName, double buyerDiscount = 0,
             int kind = 2);

// One stock-ledger row; the ledger's trigger keeps its balance and the kept
// newest row of the pair. direction 1 in, 2 out.
void addLedgerRow(shell::Db& db, int goods, int warehouse, int direction, double quantity);

}  // namespace testsupport
