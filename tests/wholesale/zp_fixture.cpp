/*
 * Prepares the rows the supplier request tests start from. The constructor adjusts cards and a
 * firm that already exist, adds three goods and two firms, and commits; tests then add receipts
 * and ledger rows through the two helpers, which commit their own work too.
 */
#include "zp_fixture.h"

namespace wholesaletest {

SupplierRequestFixture::SupplierRequestFixture() {
  using testsupport::GoodsRow;
  db().exec(QStringLiteral("update TNOMENKL set FMINOST = 10 where FID = 5"));
  addGoods(GoodsRow(7, QStringLiteral("Кофе"), 300).withCost(200).withMinStock(1), 250);
  addGoods(GoodsRow(8, QStringLiteral("Какао снято"), 90).withCost(50).withMinStock(5), 80);
  db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 8"));
  addGoods(GoodsRow(9, QStringLiteral("Мёд"), 400).withCost(250).withMinStock(2), 350);
  testsupport::addFirm(db(), 21, QString::fromLatin1(kSupplier), QStringLiteral("Поставщик чая"), 0, 1);
  testsupport::addFirm(db(), 22, QString::fromLatin1(kOtherSupplier), QStringLiteral("Пасека"), 0, 1);
  db().exec(QStringLiteral("update TFIRM set FFULLNAME = 'ООО Поставщик чая', FADDRESS = 'Тула' where FID = 21"));
  db().exec(QStringLiteral("update TFIRM set FFULLNAME = 'ООО Моя фирма', FADDRESS = 'Москва' where FID = 11"));
  db().commit();
}

int SupplierRequestFixture::addReceipt(const QString& supplier, std::initializer_list<ReceiptLine> lines, int deleted) {
  const int receipt = ++nextReceipt_;
  db().exec(QStringLiteral("insert into TDPRICHOD (FID, FNUMDOC, FDATE, FFIRM, FSCLAD, FUD) "
                           "values (?, ?, current_date, ?, ?, ?)"),
            {receipt, QString::number(receipt), supplier, kWarehouse, deleted});
  for (const ReceiptLine& line : lines)
    db().exec(QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FDESCR, FKOL, FIZM, FCENAZ) "
                             "values (?, ?, ?, ?, 1, 'шт.', ?)"),
              {++nextLine_, QString::number(receipt), line.goods, QString::fromUtf8(line.name), line.cost});
  db().commit();
  return receipt;
}

void SupplierRequestFixture::stock(int goods, double quantity) {
  // The sign picks the row's kind and the amount goes in unsigned: -3 is passed as kind 2 with 3,
  // while 3 is passed as kind 1 with 3.
  testsupport::addLedgerRow(db(), goods, kWarehouse, quantity < 0 ? 2 : 1, quantity < 0 ? -quantity : quantity);
  db().commit();
}

}  // namespace wholesaletest
