/*
 * Fills a fresh database and an in-memory purchase document so that a receipt test can start from
 * a known state. The constructor seeds and commits the rows, points the services at a temporary
 * folder and writes the header; lines are then added to the document by the test itself. The
 * header and line helpers change only the document, while the counting and reading helpers query
 * the database. Error triggers are put in and taken out as a pair, and both of those calls commit
 * whatever the test has open.
 */
#include "receipt_fixture.h"

#include "support/goods_rows.h"
#include "support/test_values.h"

#include <QFile>

namespace receipttest {

ReceiptFixture::ReceiptFixture() {
  using testsupport::GoodsRow;
  testsupport::addGoods(db(), GoodsRow(kTea, QStringLiteral("Чай чёрный"), 100)
                                  .withCost(60)
                                  .withMinStock(3)
                                  .withBarcode(QStringLiteral("4600000000028")));
  testsupport::addGoods(db(), GoodsRow(kCoffee, QStringLiteral("Кофе «Арабика»"), 250).withCost(150));
  testsupport::addFirm(db(), 2, QStringLiteral("2"), QStringLiteral("Вторая фирма"), 0, 0);
  testsupport::addFirm(db(), 17, QStringLiteral("17"), QStringLiteral("Поставщик"), 0, 1);
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (?, '2', 'Магазин', '')"),
            {kShopWarehouse});
  // Committed at once, so that a test may roll back its own work and still keep the seeded goods
  // and firms.
  db().commit();
  services.logs = shell::Logs(folder.path());
  services.session.user_name = QStringLiteral("Кладовщик");
  services.session.rights = 7;
  services.settings.commit_it = true;
  services.settings.avt_cena = QStringLiteral("0");
  purchaseHeader();
}

// Can be called again for another warehouse: it sets the same header fields anew and leaves the
// lines alone.
void ReceiptFixture::purchaseHeader(int warehouse) {
  document.setVle(receipt::VleFirmCode, QStringLiteral("Firm1"), QStringLiteral("1"));
  document.setVle(receipt::VleFirmName, QStringLiteral("Namefirm1"), QStringLiteral("Моя фирма"));
  document.setVle(receipt::VleSecondFirmCode, QStringLiteral("Firm2"), QStringLiteral("2"));
  document.setVle(receipt::VleSecondFirmName, QStringLiteral("Namefirm2"), QStringLiteral("Вторая фирма"));
  document.setVle(receipt::VleSupplierCode, QStringLiteral("Postav"), QStringLiteral("17"));
  document.setVle(receipt::VleSupplierName, QStringLiteral("Namepostav"), QStringLiteral("Поставщик"));
  document.ed_firm = QStringLiteral("Моя фирма");
  document.ed_post = QStringLiteral("Поставщик");
  document.ed_osn = QStringLiteral("Прямая поставка");
  document.ed_date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
  document.warehouse = warehouse;
}

int ReceiptFixture::addLine(int goods, const QString& quantity, const QString& purchase, const QString& retail) {
  const int row = document.appendLine();
  document.setCell(row, receipt::ColGoods, QString::number(goods));
  document.setCell(row, receipt::ColName, goods == kTea ? QStringLiteral("Чай чёрный") : QStringLiteral("Товар"));
  document.setCell(row, receipt::ColUnit, QStringLiteral("шт."));
  document.setCell(row, receipt::ColQuantity, quantity);
  document.setCell(row, receipt::ColPurchasePrice, purchase);
  document.setCell(row, receipt::ColRetailPrice, retail);
  // Quantity "2" at price "60" gives 120. Text that does not parse gives an empty sum, so a test
  // can also enter a malformed line.
  const auto product = [&](const QString& price) {
    const auto q = Currency::parse(quantity);
    const auto p = Currency::parse(price);
    return q && p ? document.amountText(q->multiplied(*p).rounded(2)) : QString();
  };
  document.setCell(row, receipt::ColPurchaseSum, product(purchase));
  document.setCell(row, receipt::ColRetailSum, product(retail));
  document.setCell(row, receipt::ColPackages, QStringLiteral("1"));
  document.setCell(row, receipt::ColPackSize, QStringLiteral("1"));
  document.currentRow = row;
  return row;
}

// The condition is joined in as SQL text; only `values` are bound, to its question marks in order.
int ReceiptFixture::count(const QString& table, const QString& where, const QVariantList& values) {
  const QString sql = QStringLiteral("select count(*) from ") + table +
                      (where.isEmpty() ? QString() : QStringLiteral(" where ") + where);
  return db().scalar(sql, values).toInt();
}

QVariant ReceiptFixture::value(const QString& sql, const QVariantList& values) { return db().scalar(sql, values); }

void ReceiptFixture::failOn(const QString& table, const QString& event, const QString& when) {
  // Work left open is committed here, so a later rollback in the test undoes only what came after
  // this call.
  if (db().inTransaction()) db().commit();
  db().exec(QStringLiteral("create exception RECEIPT_TEST_FAILURE 'the test makes this statement fail'"));
  db().commit();
  // The exception is committed beforehand because the trigger's body refers to it. Both names are
  // fixed, so one trigger can exist at a time, and dropTrigger must run before the next failOn.
  db().exec(QStringLiteral("create trigger RECEIPT_TEST_FAIL for %1 active %2 position 10 as begin if (%3) then "
                           "exception RECEIPT_TEST_FAILURE; end")
                .arg(table, event, when));
  db().commit();
}

void ReceiptFixture::dropTrigger() {
  if (db().inTransaction()) db().commit();
  // The trigger goes first, since the exception cannot be dropped while the trigger depends on it.
  db().exec(QStringLiteral("drop trigger RECEIPT_TEST_FAIL"));
  db().exec(QStringLiteral("drop exception RECEIPT_TEST_FAILURE"));
  db().commit();
}

QString ReceiptFixture::operationsLog() {
  // A log that cannot be opened, for instance because nothing was written yet, reads as empty
  // text.
  QFile file(services.logs.operationsLogPath());
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace receipttest
