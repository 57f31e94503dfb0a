/*
 * Writes single goods, firm and stock-ledger rows with plain inserts through the caller's Db.
 */
#include "support/goods_rows.h"

namespace testsupport {

void addGoods(shell::Db& db, const GoodsRow& goods) {
  // FUD and FDEL are fixed at 0, so 15 columns take 13 bound values, in column order. An empty
  // code becomes the id's text: fid 5 gives "5".
  db.exec(QStringLiteral(
              "insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FKOLUP, FSHKOD, FSROK, FCENAR, "
              "FCENAZ, FUD, FSKLAD, FSKIDKA, FMINOST, FDEL) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 0)"),
          {goods.fid, goods.code.isEmpty() ? QString::number(goods.fid) : goods.code, goods.group, goods.name,
           goods.unit, goods.packSize, goods.barcode, goods.extra, goods.price, goods.cost, goods.warehouse,
           goods.discountLimit, goods.minStock});
}

void addFirm(shell::Db& db, int fid, const QString& code, const QString& shortName, double buyerDiscount, int kind) {
  // The kind is bound before the discount, unlike the parameter order.
  db.exec(
      QStringLiteral("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FPRIZNAK, FSKIDKA_POKUP) values (?, ?, ?, ?, ?)"),
      {fid, code, shortName, kind, buyerDiscount});
}

void addLedgerRow(shell::Db& db, int goods, int warehouse, int direction, double quantity) {
  // The generator numbers the row, so repeated calls need no id.
  db.exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FDATE, FCODEDOC) "
                         "values (gen_id(GEN_TOSTATOK_ID, 1), ?, ?, ?, ?, current_date, 1)"),
          {goods, warehouse, direction, quantity});
}

}  // namespace testsupport
