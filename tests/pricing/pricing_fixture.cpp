/*
 * Fills the fixture's database with goods, an own firm, two warehouses and stock, and gives the
 * tests helpers to read it back, to make a statement fail and to post. The constructor commits its
 * rows, then sets the session and the settings to match them. Tests fill the shared document, and
 * post() hands it to stock::postRepricing with the shared context and header. A trigger planted by
 * failOn() acts on later statements only, so it has to be called before the step it should break.
 */
#include "pricing_fixture.h"

#include "support/goods_rows.h"

namespace pricingtest {

PricingFixture::PricingFixture() {
  using testsupport::GoodsRow;
  testsupport::addGoods(db(), GoodsRow(5, QStringLiteral("Чай чёрный"), 120)
                                  .withCost(80)
                                  .withWarehouse(kWarehouse)
                                  .withBarcode(QStringLiteral("4600000000011")));
  testsupport::addGoods(db(), GoodsRow(6, QStringLiteral("Сахар"), 50).withCost(30).withWarehouse(kWarehouse));
  testsupport::addGoods(db(), GoodsRow(7, QStringLiteral("Кофе"), 300)
                                  .withCost(200)
                                  .withWarehouse(kOtherWarehouse)
                                  .withBarcode(QStringLiteral("4600000000028")));
  testsupport::addGoods(db(), GoodsRow(8, QStringLiteral("Снятый товар"), 10).withWarehouse(kWarehouse));
  db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 8"));
  // The barcode 123 is also the key of the goods added next, so a test can tell a lookup by key
  // from one by barcode.
  testsupport::addGoods(db(), GoodsRow(9, QStringLiteral("Мёд"), 400)
                                  .withCost(250)
                                  .withWarehouse(kWarehouse)
                                  .withBarcode(QStringLiteral("123")));
  testsupport::addGoods(db(), GoodsRow(123, QStringLiteral("Соль"), 20).withCost(10).withWarehouse(kWarehouse));
  // A second barcode for goods 6, whose code is stored here with a leading blank.
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (1, ' 6', '2000000000008')"));
  testsupport::addFirm(db(), 11, QStringLiteral("5"), QStringLiteral("Моя фирма"), 0, 0);
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (1, '1', 'Основной', ' ')"));
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (2, '2', 'Второй', ' ')"));
  // Goods 5: 1.5 in this warehouse, 10 in the other (not counted).
  testsupport::addLedgerRow(db(), 5, kWarehouse, 1, 1.5);
  testsupport::addLedgerRow(db(), 5, kOtherWarehouse, 1, 10);
  db().commit();
  services.session.rights = 7;
  services.settings.firm = QStringLiteral("5");
  services.settings.sklad = QString::number(kWarehouse);
}

// Table and condition are pasted into the SQL as they are; only the values are bound, one for each
// question mark.
int PricingFixture::count(const QString& table, const QString& where, const QVariantList& values) {
  return db()
      .scalar(QStringLiteral("select count(*) from ") + table +
                  (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
              values)
      .toInt();
}

std::string PricingFixture::rows(const QString& sql, const QVariantList& values) {
  return testsupport::queryRows(db(), sql, values);
}

std::string PricingFixture::prices(int goods) {
  return rows(QStringLiteral("select FCENAR, FCENAZ from TNOMENKL where FID = ?"), {goods});
}

// The exception and the trigger have fixed names, so a second call on the same database would fail
// on creating them again.
void PricingFixture::failOn(const QString& table, const QString& event, const QString& when) {
  if (db().inTransaction()) db().commit();
  db().exec(QStringLiteral("create exception PRICING_TEST_FAILURE 'the test makes this statement fail'"));
  // The trigger's body names the exception, so the exception is committed first.
  db().commit();
  // The three-argument arg() replaces all markers in one pass, so a percent sign inside the
  // condition is left alone.
  db().exec(QStringLiteral("create trigger PRICING_TEST_FAIL for %1 active %2 position 10 as begin if (%3) then "
                           "exception PRICING_TEST_FAILURE; end")
                .arg(table, event, when));
  db().commit();
}

stock::RepricingResult PricingFixture::post(const stock::RepricingProbe& probe) {
  return stock::postRepricing(context, document, header, probe);
}

}  // namespace pricingtest
