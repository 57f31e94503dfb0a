/*
 * Builds the shop that the stocktaking tests start from and gives them helpers to add lines, book
 * stock, force database errors and read results. The constructor commits the goods and their
 * balances, then fills the document header in memory. Lines added later also stay in memory until
 * a test saves or posts the document, whereas stock goes straight through the ledger writer. A
 * forced failure lasts until dropTrigger, and its fixed names allow only one at a time.
 */
#include "inventory/stocktaking_fixture.h"

#include "inventory/stocktaking_counting.h"
#include "stock/ledger_rows.h"
#include "support/goods_rows.h"
#include "support/test_values.h"

namespace inventorytest {

StocktakingFixture::StocktakingFixture() {
  using testsupport::GoodsRow;
  shell::Db& d = db();
  d.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (1, '1', 'Бакалея', 0)"));
  d.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (2, '2', 'Напитки', 0)"));
  testsupport::addGoods(d, GoodsRow(kTea, QStringLiteral("Чай"), 100)
                               .withCost(60)
                               .withGroup(1)
                               .withBarcode(QStringLiteral("4600000000028")));
  testsupport::addGoods(d, GoodsRow(kCoffee, QStringLiteral("Кофе"), 250).withCost(150).withPackSize(2).withGroup(2));
  // No package size is given here, unlike coffee, and that is what makes sugar a weighed item.
  // Salt below gets no addStock call, so it is in the catalogue without a balance.
  testsupport::addGoods(d, GoodsRow(kSugar, QStringLiteral("Сахар"), 50).withCost(30).withGroup(1));
  testsupport::addGoods(d, GoodsRow(kSalt, QStringLiteral("Соль"), 20).withCost(10).withGroup(1));
  addStock(kTea, "10", "60", "100");
  addStock(kCoffee, "4", "150", "250");
  addStock(kSugar, "8.5", "30", "50");
  // Committed so that a rollback inside a test can't take the starting goods and balances away.
  d.commit();
  services.session.user_name = QStringLiteral("Кладовщик");
  document.header.date = QDate::currentDate();
  document.header.time = QTime::currentTime();
  document.header.firm = 1;
  document.header.firmCode = QStringLiteral("1");
  document.header.warehouse = kWarehouse;
  document.header.basis = QStringLiteral("Плановое мероприятие");
  document.header.author = services.session.user_name;
}

// The returned reference points into document.lines, so the next addLine may invalidate it; change
// the line before adding another.
stock::StocktakingLine& StocktakingFixture::addLine(int goods, const char* book, const char* counted,
                                                    const char* retail, const char* purchase) {
  stock::StocktakingLine line;
  line.id = stock::newLineKeys(db(), 1).front();
  line.ns = static_cast<int>(document.lines.size()) + 1;
  line.goods = goods;
  line.name = QStringLiteral("Товар %1").arg(goods);
  line.book = money(book);
  line.counted = money(counted);
  line.retailPrice = money(retail);
  line.purchasePrice = money(purchase);
  // The sum follows the book quantity, not the count: book 10, counted 11 at 60 gives 600, not
  // 660.
  line.purchaseSum = line.book.multiplied(line.purchasePrice).rounded(2);
  document.lines.push_back(line);
  return document.lines.back();
}

void StocktakingFixture::addStock(int goods, const char* quantity, const char* purchase, const char* retail,
                                  int warehouse) {
  stock::LedgerRow row;
  row.number = QStringLiteral("1");
  row.date = QDate::currentDate();
  row.time = QTime::currentTime();
  row.goods = goods;
  row.quantity = money(quantity);
  row.purchasePrice = money(purchase);
  row.retailPrice = money(retail);
  row.warehouse = warehouse;
  row.firmCode = QStringLiteral("1");
  row.direction = stock::Direction::In;
  row.document = stock::LedgerDocument::Receipt;
  stock::writeLedgerRows(db(), {row});
}

// Any open transaction is committed first, so a test's pending changes become permanent here. The
// exception is committed before the trigger that names it. The condition goes into the trigger
// body as SQL text and can refer to the row being changed.
void StocktakingFixture::failOn(const QString& table, const QString& event, const QString& when) {
  if (db().inTransaction()) db().commit();
  db().exec(QStringLiteral("create exception STOCKTAKING_TEST_FAILURE 'the test makes this statement fail'"));
  db().commit();
  db().exec(QStringLiteral("create trigger STOCKTAKING_TEST_FAIL for %1 active %2 position 10 as begin if (%3) then "
                           "exception STOCKTAKING_TEST_FAILURE; end")
                .arg(table, event, when));
  db().commit();
}

// The trigger goes first because it depends on the exception. This also commits whatever the test
// had pending.
void StocktakingFixture::dropTrigger() {
  if (db().inTransaction()) db().commit();
  db().exec(QStringLiteral("drop trigger STOCKTAKING_TEST_FAIL"));
  db().exec(QStringLiteral("drop exception STOCKTAKING_TEST_FAILURE"));
  db().commit();
}

int StocktakingFixture::count(const QString& sql, const QVariantList& values) {
  return db().scalar(sql, values).toInt();
}

// Goods without a current balance read as zero, so salt gives 0 rather than an error.
Currency StocktakingFixture::stockOf(int goods, int warehouse) {
  return stock::currentStock(db(), warehouse, goods).value_or(Currency());
}

}  // namespace inventorytest
