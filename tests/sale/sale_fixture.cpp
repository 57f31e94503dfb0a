/*
 * Seeds the database with two goods and a buyer firm, commits them, and gives the session its
 * rights and the document its retail header. Tests then build a sale with addLine, which stores
 * cells but no sums, so recalculateAll has to run before sums matter. Afterwards count and value
 * read the tables back, while failOn plants a database error for the code under test.
 */
#include "sale_fixture.h"

#include "desk_setup.h"

#include "sale/sale_totals.h"

namespace saletest {

SaleFixture::SaleFixture() {
  using testsupport::GoodsRow;
  testsupport::addGoods(db(), GoodsRow(5, QStringLiteral("Чай чёрный"), 100).withCost(60));
  testsupport::addGoods(db(), GoodsRow(6, QStringLiteral("Кофе"), 250).withCost(150));
  testsupport::addFirm(db(), 7, QStringLiteral("77"), QStringLiteral("Покупатель"));
  db().commit();
  services.session.rights = 7;
  // The new sale as the reset leaves it: own firm, warehouse and retail buyer.
  setRetailHeader(document, services.settings.osnprod);
}

int SaleFixture::addLine(const QString& goods, const QString& name, const QString& quantity, const QString& price,
                         const QString& cost, const QString& codes) {
  const int row = document.appendLine();
  document.setCell(row, sale::ColGoods, goods);
  document.setCell(row, sale::ColName, name);
  document.setCell(row, sale::ColUnit, QStringLiteral("шт."));
  document.setCell(row, sale::ColQuantity, quantity);
  document.setCell(row, sale::ColPrice, price);
  document.setCell(row, sale::ColCost, cost);
  document.setCell(row, sale::ColCodes, codes);
  document.currentRow = row;
  return row;
}

void SaleFixture::recalculateAll() {
  // Starts at 1, so row 0 is passed over and a document without lines recalculates nothing.
  for (int row = 1; row < document.rowCount(); ++row) sale::recalculateLine(context, document, row, vatIndex);
}

int SaleFixture::count(const QString& table, const QString& where, const QVariantList& values) {
  // Table and condition become part of the SQL text; data belongs in values, one per question
  // mark.
  const QString sql = QStringLiteral("select count(*) from ") + table +
                      (where.isEmpty() ? QString() : QStringLiteral(" where ") + where);
  return db().scalar(sql, values).toInt();
}

QVariant SaleFixture::value(const QString& sql, const QVariantList& values) { return db().scalar(sql, values); }

// The exception and trigger names are fixed, so one database takes a single call: a second would
// stop at the duplicate exception.
void SaleFixture::failOn(const QString& table, const QString& event, const QString& when) {
  db().exec(QStringLiteral("create exception SALE_TEST_FAILURE 'the test makes this statement fail'"));
  db().commit();
  db().exec(QStringLiteral("create trigger SALE_TEST_FAIL for %1 active %2 position 10 as begin if (%3) then "
                           "exception SALE_TEST_FAILURE; end")
                .arg(table, event, when));
  db().commit();
}

}  // namespace saletest
