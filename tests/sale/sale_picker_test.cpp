// The sale picker's lists: the rows of each view, today's stock from the kept balances, and the type-ahead look-ups.
#include "sale/sale_picker.h"
#include "sale_fixture.h"

#include <QDate>
#include <QRegularExpression>
#include <map>

namespace saletest {
namespace {

using catalog::GoodsListModel;
using catalog::GoodsListQuery;
using testsupport::GoodsRow;

// Two groups and goods beside the fixture's tea (5) and coffee (6): a
// deleted item (25) and one taken off sale (26); goods 24 carries the code
// "5", which is the tea's key.
class PickerLists : public SaleFixture {
 protected:
  PickerLists() {
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (10, '10', 'Бакалея', 0)"));
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (11, '11', 'Напитки', 0)"));
    testsupport::addGoods(db(), GoodsRow(21, QStringLiteral("Гречка"), 80).withGroup(10).withExtra("_"));
    testsupport::addGoods(db(), GoodsRow(22, QStringLiteral("Рис"), 90).withGroup(10).withExtra("vin O'Neil"));
    testsupport::addGoods(db(), GoodsRow(23, QStringLiteral("Сигареты"), 150).withGroup(11).withExtra("marka;"));
    testsupport::addGoods(db(),
                          GoodsRow(24, QStringLiteral("Пиво"), 120).withGroup(11).withCode("5").withExtra("marka;"));
    testsupport::addGoods(db(), GoodsRow(25, QStringLiteral("Удалённый"), 10).withGroup(10).withExtra("marka;"));
    testsupport::addGoods(db(), GoodsRow(26, QStringLiteral("Снятый"), 20).withGroup(10));
    db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 25"));
    db().exec(QStringLiteral("update TNOMENKL set FDEL = 1 where FID = 26"));
    db().commit();
  }

  // A ledger row dated `days` from today.
  void ledger(int goods, int warehouse, int direction, double quantity, int days = 0) {
    db().exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FDATE, FCODEDOC) "
                             "values (gen_id(GEN_TOSTATOK_ID, 1), ?, ?, ?, ?, ?, 1)"),
              {goods, warehouse, direction, quantity, QDate::currentDate().addDays(days)});
  }

  // The list's rows as the picker's grid reads them: key and stock column.
  std::vector<std::pair<int, QString>> rows(const GoodsListQuery& query) {
    GoodsListModel list(db(), sale::pickerColumns());
    list.open(query);
    std::vector<std::pair<int, QString>> result;
    for (int row = 0; row < list.rowCount(); ++row)
      result.emplace_back(list.fid(row), list.index(row, sale::kPickerStockColumn).data().toString());
    return result;
  }

  std::vector<int> keys(const GoodsListQuery& query) {
    std::vector<int> result;
    for (const auto& [key, stock] : rows(query)) result.push_back(key);
    return result;
  }
};

TEST_F(PickerLists, EachViewListsTheRowsOfItsStatementAndTakesTypedTextAsAValue) {
  const struct {
    const char* name;
    GoodsListQuery query;
    std::vector<int> keys;
  } cases[] = {
      {"catalogue: live goods by name", sale::pickerCatalogue(), {21, 6, 24, 22, 23, 26, 5}},
      {"entry line //: on sale, by key", sale::pickerEntryLine(std::nullopt), {5, 6, 21, 22, 23, 24}},
      {"entry line /10", sale::pickerEntryLine(10), {21, 22}},
      {"group 10 by name", sale::pickerGroup(10), {21, 22, 26}},
      {"property with a quote", sale::pickerProperty(QStringLiteral(" O'Neil ")), {22}},
      {"property of a group", sale::pickerGroupProperty(11, QStringLiteral("marka")), {24, 23}},
      {"property left out when deleted", sale::pickerProperty(QStringLiteral("marka")), {24, 23}},
      {"a statement typed as the text", sale::pickerProperty(QStringLiteral("%' or ''='")), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys(c.query), c.keys) << c.name;
}

// Warehouse 1 and 2; coffee has a sale dated tomorrow in warehouse 1 and a
// pair whose only row is dated tomorrow.
TEST_F(PickerLists, StockViewSumsTodaysStockOfEveryWarehouseAsTheStockProcedureGivesIt) {
  ledger(21, 1, 1, 5);
  ledger(22, 1, 1, 3);
  ledger(22, 1, 2, 3);
  ledger(23, 1, 1, 2);
  ledger(23, 2, 2, 5);
  ledger(24, 1, 1, 4);
  ledger(24, 2, 1, 1);
  ledger(25, 1, 1, 7);
  ledger(6, 1, 1, 10);
  ledger(6, 1, 2, 4, 1);
  ledger(6, 2, 2, 1, 1);
  db().commit();

  using Rows = std::vector<std::pair<int, QString>>;
  EXPECT_EQ(rows(sale::pickerStock(false)), (Rows{{21, "5"}, {6, "10"}, {24, "5"}, {22, "0"}, {23, "-3"}}));
  EXPECT_EQ(rows(sale::pickerStock(true)), (Rows{{21, "5"}, {6, "10"}, {24, "5"}}));
  EXPECT_EQ(rows(sale::pickerGroupStock(11, false)), (Rows{{24, "5"}, {23, "-3"}}));
  EXPECT_EQ(rows(sale::pickerGroupStock(11, true)), (Rows{{24, "5"}}));
  EXPECT_EQ(rows(sale::pickerPropertyStock(QStringLiteral("O'Neil"), false)), (Rows{{22, "0"}}));
  EXPECT_TRUE(rows(sale::pickerPropertyStock(QStringLiteral("O'Neil"), true)).empty());

  // The same figures as the stock procedure's rows for today, summed per goods.
  std::map<int, double> procedure;
  QSqlQuery read = db().exec(
      QStringLiteral("select a.FID, sum(b.FITOGO) from TNOMENKL a join SP_GETOSTATOK_O(?) b on a.FID = b.FTOVAR "
                     "where a.FUD <> 1 group by a.FID"),
      {QDate::currentDate()});
  while (shell::Db::next(read)) procedure[read.value(0).toInt()] = read.value(1).toDouble();
  std::map<int, double> picker;
  for (const auto& [key, stock] : rows(sale::pickerStock(false))) picker[key] = stock.toDouble();
  EXPECT_EQ(picker, procedure);
}

// A group's stock is read whole and ordered in the program: the rows, their
// values and their positions are the cursor's own, in the cursor's order, for
// every order a picker offers, both stock rules and one warehouse. Names
// that tell the orders apart: equal for 400 characters, a blank or a tab at
// the end, none at all, a character beyond 16 bits, the Latin before the
// Cyrillic; prices equal or missing.
TEST_F(PickerLists, AGroupsStockReadWholeKeepsTheCursorsRowsAndOrder) {
  const QString long400 = QString(400, u'Ж');
  const struct {
    int fid;
    QVariant name;
    QVariant price;
  } goods[] = {
      {31, long400 + QStringLiteral("б"), 10},
      {32, long400 + QStringLiteral("а"), 10},
      {33, QStringLiteral("Чай "), QVariant()},
      {34, QStringLiteral("Чай\t"), 10},
      {35, QVariant(), 5},
      {36, QStringLiteral("Чай \U0001F375"), QVariant()},
      {37, QStringLiteral("Tea"), 7.5},
      {38, QStringLiteral("Чай"), -2},
  };
  for (const auto& g : goods) {
    testsupport::addGoods(db(), GoodsRow(g.fid, QStringLiteral("x")).withGroup(12));
    db().exec(QStringLiteral("update TNOMENKL set FDESCR = ?, FCENAR = ?, FCENAO = ?, FCENAZ = ? where FID = ?"),
              {g.name, g.price, g.price, g.price, g.fid});
  }
  ledger(31, 1, 1, 4);
  ledger(31, 2, 1, 2);
  ledger(32, 1, 1, 1);
  ledger(32, 1, 2, 1);  // nothing left
  ledger(33, 2, 1, 3);
  ledger(34, 1, 1, 6);
  ledger(34, 1, 2, 8, 2);  // a sale the day after tomorrow: today's 6 counts
  ledger(35, 1, 1, 2, 1);  // only tomorrow's row: no stock today
  ledger(36, 1, 2, 5);
  ledger(37, 2, 1, 9);
  ledger(38, 1, 1, 1);
  ledger(38, 1, 1, 1, 3);
  db().commit();

  const QStringList columns = {QStringLiteral("FTOVAR"), QStringLiteral("FCENAO"), QStringLiteral("FDESCR"),
                               QStringLiteral("FITOGO"), QStringLiteral("FCENAR"), QStringLiteral("FKOD"),
                               QStringLiteral("FGROUP")};
  for (const char* order : {"FDESCR", "FID", "FCENAO", "FCENAR", "FCENAZ", "FITOGO"}) {
    for (const bool aboveZero : {false, true}) {
      for (const std::optional<int> warehouse : {std::optional<int>(), std::optional<int>(1)}) {
        GoodsListQuery query = sale::pickerGroupStock(12, aboveZero);
        query.orderField = QString::fromLatin1(order);
        query.stockWarehouse = warehouse;
        const std::string what =
            std::string(order) + (aboveZero ? " above zero" : " kept") + (warehouse ? " in warehouse 1" : "");
        const std::optional<std::vector<shell::CursorRow>> whole = catalog::readGroupStock(db(), query, columns, 500);
        ASSERT_TRUE(whole.has_value()) << what;
        shell::KeyedCursor cursor(db(), catalog::goodsCursorSource(query, columns));
        const std::vector<shell::CursorRow> paged = cursor.first(500);
        ASSERT_EQ(whole->size(), paged.size()) << what;
        ASSERT_FALSE(paged.empty()) << what;
        for (size_t i = 0; i < paged.size(); ++i) {
          const shell::CursorRow& mine = (*whole)[i];
          const shell::CursorRow& theirs = paged[i];
          ASSERT_EQ(mine.position.key, theirs.position.key) << what << " row " << i;
          EXPECT_EQ(mine.position.order, theirs.position.order) << what << " row " << i;
          for (qsizetype c = 0; c < columns.size(); ++c) {
            // Names come without their padding; the grid shows them trimmed.
            const QVariant& a = mine.values[c];
            const QVariant& b = theirs.values[c];
            if (columns[c] == QLatin1String("FDESCR"))
              EXPECT_EQ(a.toString(), QString(b.toString()).remove(QRegularExpression(QStringLiteral(" +$"))))
                  << what << " row " << i;
            else
              EXPECT_EQ(a, b) << what << " row " << i << " " << columns[c].toStdString();
          }
        }
      }
    }
  }
  // A group larger than the list holds is left to the cursor.
  EXPECT_FALSE(catalog::readGroupStock(db(), sale::pickerGroupStock(12, false), columns, 3).has_value());
  // So is an order by a text column other than the name.
  GoodsListQuery byUnit = sale::pickerGroupStock(12, false);
  byUnit.orderField = QStringLiteral("FIZM");
  EXPECT_FALSE(catalog::readGroupStock(db(), byUnit, columns, 500).has_value());
}

// Sorted by its stock, the stock view walks the goods' kept totals: the rows
// and their order are the sorted statement's, read forwards and backwards in
// pages, around a row and at the end. Stocks equal, zero, negative and made
// of fractions, goods in one warehouse or three, deleted goods and goods
// without stock; then a row dated ahead, which leaves the order to the
// statement.
TEST_F(PickerLists, SortingByStockWalksTheKeptTotalsInTheSortedStatementsOrder) {
  for (int fid = 40; fid < 70; ++fid) {
    testsupport::addGoods(db(), GoodsRow(fid, QStringLiteral("Товар ") + QString::number(fid % 7)).withGroup(10));
    if (fid % 10 == 3) continue;  // no stock
    const double quantity = fid % 4 == 0 ? 0.1 * (fid % 5) : fid % 6;
    ledger(fid, 1, fid % 3 == 0 ? 2 : 1, quantity);
    if (fid % 2 == 0) ledger(fid, 2, 1, 0.2);
    if (fid % 5 == 0) ledger(fid, 3, 2, 0.3, -40);
  }
  db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID in (44, 51)"));
  ledger(21, 1, 1, 2);
  ledger(25, 1, 1, 3);  // deleted
  db().commit();

  const QStringList columns = {QStringLiteral("FTOVAR"), QStringLiteral("FCENAR"), QStringLiteral("FITOGO"),
                               QStringLiteral("FDESCR"), QStringLiteral("FKOD"),   QStringLiteral("FGROUP")};
  const auto keysOf = [](const std::vector<shell::CursorRow>& rows) {
    std::vector<qint64> keys;
    for (const shell::CursorRow& row : rows) keys.push_back(row.position.key);
    return keys;
  };
  const auto check = [&](const GoodsListQuery& query, bool walked, const std::string& what) {
    SCOPED_TRACE(what);
    const shell::CursorSource source = catalog::goodsListSource(db(), query, columns);
    EXPECT_EQ(source.table.contains(QStringLiteral("TOSTATOK_GOODS")), walked);
    // The sorted statement, both ways.
    shell::KeyedCursor plain(db(), catalog::goodsCursorSource(query, columns));
    const std::vector<shell::CursorRow> expected = plain.first(1000);
    std::vector<shell::CursorRow> descending = plain.last(1000);
    ASSERT_GT(expected.size(), 10u);
    ASSERT_EQ(keysOf(descending), keysOf(expected));
    shell::KeyedCursor walk(db(), source);
    for (const int size : {1, 4, 100}) {
      std::vector<shell::CursorRow> down = walk.first(size);
      for (std::vector<shell::CursorRow> page = down; static_cast<int>(page.size()) == size;) {
        page = walk.after(down.back().position, size);
        down.insert(down.end(), page.begin(), page.end());
      }
      ASSERT_EQ(keysOf(down), keysOf(expected)) << size;
      for (size_t i = 0; i < down.size(); ++i) {
        EXPECT_EQ(down[i].values, expected[i].values) << size << " row " << i;
        EXPECT_EQ(down[i].position.order.toDouble(), expected[i].position.order.toDouble()) << size << " row " << i;
      }
      std::vector<shell::CursorRow> up = walk.last(size);
      for (std::vector<shell::CursorRow> page; (page = walk.before(up.front().position, size)).size() > 0;)
        up.insert(up.begin(), page.begin(), page.end());
      EXPECT_EQ(keysOf(up), keysOf(expected)) << size;
    }
    const qint64 middle = expected[expected.size() / 2].position.key;
    const shell::KeyedCursor::Around around = walk.around(middle, 3, 3);
    ASSERT_EQ(around.at, 3);
    EXPECT_EQ(keysOf(around.rows), keysOf(std::vector<shell::CursorRow>(
                                       expected.begin() + static_cast<std::ptrdiff_t>(expected.size() / 2 - 3),
                                       expected.begin() + static_cast<std::ptrdiff_t>(expected.size() / 2 + 4))));
    EXPECT_EQ(walk.around(25, 3, 3).at, -1);  // a deleted goods item is no row
    EXPECT_EQ(walk.count(), static_cast<qint64>(expected.size()));
  };
  for (const bool aboveZero : {false, true}) {
    GoodsListQuery query = sale::pickerStock(aboveZero);
    query.orderField = QStringLiteral("FITOGO");
    check(query, true, aboveZero ? "above zero" : "kept");
  }
  // The picker's title click opens the list on the walk, as the statement orders it.
  GoodsListModel list(db(), sale::pickerColumns());
  list.open(*sale::pickerSortedBy(sale::pickerStock(false), QStringLiteral("FITOGO")));
  ASSERT_GT(list.rowCount(), 10);
  for (int row = 1; row < list.rowCount(); ++row)
    EXPECT_LE(list.value(row - 1, QStringLiteral("FITOGO")).toString().toDouble(),
              list.value(row, QStringLiteral("FITOGO")).toString().toDouble())
        << row;

  // A sale dated tomorrow: that goods item's total is not today's stock.
  ledger(45, 1, 2, 1, 1);
  db().commit();
  GoodsListQuery query = sale::pickerStock(false);
  query.orderField = QStringLiteral("FITOGO");
  check(query, false, "a row dated ahead");
}

TEST_F(PickerLists, TypeAheadFindsTheFirstRowInTheListsOrder) {
  const struct {
    const char* field;
    const char* typed;
    std::optional<int> found;
  } cases[] = {
      {"FKOD", "5", 24},     // beer's code "5" comes before the tea by name
      {"FID", "2", 21},      // the code column bound to the key
      {"FTOVAR", "22", 22},  // ... in the stock view
      {"FDESCR", "Ри", 22},  // case as typed
      {"FDESCR", "ри", std::nullopt},
      {"FCENAR", "90", 22},
      {"FCENAR", "80,00", 21},
      {"FCENAR", "12,5", std::nullopt},
      {"FITOGO", "1", std::nullopt},  // no search in the stock column
  };
  for (const auto& c : cases)
    EXPECT_EQ(sale::pickerTypeAhead(db(), sale::pickerCatalogue(), c.field, QString::fromUtf8(c.typed)), c.found)
        << c.field << " " << c.typed;
}

}  // namespace
}  // namespace saletest
