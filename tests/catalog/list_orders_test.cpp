// The goods lists' reads as Firebird plans them: a row by its key alone, every title-click order by an index walk.
#include "catalog/goods_list_model.h"
#include "catalog/goods_list_query.h"
#include "sale/sale_picker.h"
#include "support/goods_rows.h"
#include "support/statement_plan.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

using catalog::GoodsListQuery;

struct ListOrder {
  QString name;
  GoodsListQuery query;
};

// Every order a title click offers: the goods list's columns and the sale
// picker's catalogue columns.
std::vector<ListOrder> titleClickOrders() {
  std::vector<ListOrder> orders;
  for (const catalog::GridColumn& column : catalog::goodsGridColumns())
    orders.push_back({QStringLiteral("goods list by ") + column.field,
                      *catalog::sortedBy(catalog::openingGoodsList(), column.field)});
  for (const QString& field : {QStringLiteral("FKOD"), QStringLiteral("FCENAR"), QStringLiteral("FDESCR")})
    orders.push_back(
        {QStringLiteral("sale picker by ") + field, *sale::pickerSortedBy(sale::pickerCatalogue(), field)});
  return orders;
}

class ListOrders : public testing::Test {
 protected:
  ListOrders() {
    for (int fid = 1; fid <= 30; ++fid) {
      testsupport::addGoods(db(), testsupport::GoodsRow(fid, QStringLiteral("Товар %1").arg(31 - fid), fid % 7)
                                      .withBarcode(QStringLiteral("46%1").arg(fid, 11, 10, QLatin1Char('0'))));
    }
    db().commit();
  }
  shell::Db& db() { return database_.db(); }

 private:
  testsupport::TestDatabase database_;
};

// A jump to a far row (type-ahead, a scanned code, the search window's
// choice) reads the row by its key alone: with the list's order the server
// would walk the order's index from its start to find it.
TEST_F(ListOrders, TheRowOfAJumpIsReadByItsKeyAlone) {
  for (const ListOrder& order : titleClickOrders()) {
    SCOPED_TRACE(order.name.toStdString());
    shell::KeyedCursor cursor(db(), catalog::goodsCursorSource(order.query, {QStringLiteral("FDESCR")}));
    const QString plan = testsupport::statementPlan(db(), cursor.rowStatement());
    EXPECT_TRUE(plan.contains(QStringLiteral("INDEX (RDB$PRIMARY1)"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("ORDER"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("SORT"))) << plan.toStdString();
    // And the list lands on it, its neighbours around it.
    const shell::KeyedCursor::Around around = cursor.around(17, 2, 2);
    ASSERT_GE(around.at, 0);
    EXPECT_EQ(around.rows[static_cast<size_t>(around.at)].position.key, 17);
  }
}

// The first page after a title click is an index walk, never a sort of the
// whole table.
TEST_F(ListOrders, EveryTitleClickOrderWalksAnIndex) {
  for (const ListOrder& order : titleClickOrders()) {
    SCOPED_TRACE(order.name.toStdString());
    shell::KeyedCursor cursor(db(), catalog::goodsCursorSource(order.query, {QStringLiteral("FDESCR")}));
    const QString plan = testsupport::statementPlan(db(), cursor.firstStatement());
    EXPECT_TRUE(plan.contains(QStringLiteral(" ORDER "))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("SORT"))) << plan.toStdString();
  }
}

// Type-ahead on a column the list is not ordered by: the few rows the
// column's index finds are sorted, the many read in the list's order; the
// answer is the first of them in the list's order either way.
TEST_F(ListOrders, TypeAheadOnAnotherColumnFindsTheFirstRowInTheListsOrder) {
  const GoodsListQuery byName = catalog::openingGoodsList();
  struct Case {
    const char* typed;
    int expected;  // the name order runs down the keys
  } cases[] = {{"1", 19}, {"2", 21}, {"30", 30}, {"9", 9}, {"31", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::optional<int> found =
        catalog::findByTypeAhead(db(), byName, QStringLiteral("FKOD"), QString::fromLatin1(c.typed));
    EXPECT_EQ(found.value_or(0), c.expected);
  }
  // The key's digits (the picker's code column): ranges of the key.
  const Case keys[] = {{"1", 19}, {"2", 21}, {"3", 30}, {"30", 30}, {"0", 0}, {"05", 0}, {"300", 0}, {"1x", 0}};
  for (const Case& c : keys) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(catalog::findByKeyPrefix(db(), byName, QString::fromLatin1(c.typed)).value_or(0), c.expected);
  }
}

}  // namespace
