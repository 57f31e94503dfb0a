// Counting into a stocktaking: the entry line's buffer, codes and barcodes, summing and marks, the fill from the
// balances, and counts typed into the cell.
#include "inventory/stocktaking_counting.h"
#include "inventory/stocktaking_fixture.h"

#include <gtest/gtest.h>

namespace inventorytest {
namespace {

using stock::CountResult;
using Route = stock::StocktakingInputBuffer::Route;

// One entry as it is typed, without the closing Return, and the route and code expected from it.
// The code is what remains once a scanner prefix is removed.
struct TypedCase {
  const char* name;
  const char* typed;
  Route route;
  const char* code;
};

class StocktakingInputBufferRoutes : public testing::TestWithParam<TypedCase> {};

// Each key overwrites entry, so the checks see only what the final Return produced. The buffer
// must be empty after it, or the next code would be joined to this one.
TEST_P(StocktakingInputBufferRoutes, KeysAndBarcodes) {
  const TypedCase& c = GetParam();
  stock::StocktakingInputBuffer buffer;
  stock::StocktakingInputBuffer::Entry entry;
  for (QChar ch : QString::fromLatin1(c.typed) + u'\r') entry = buffer.feed(ch);
  EXPECT_EQ(entry.route, c.route);
  EXPECT_EQ(entry.code, QString::fromLatin1(c.code));
  EXPECT_TRUE(buffer.text().isEmpty());
}

// The cases sit on the border between the routes: "1234" is still a key, "12345" already a
// barcode, and "!" makes even "12" a barcode. The names become parts of test names, where
// googletest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Typed, StocktakingInputBufferRoutes,
                         testing::Values(TypedCase{"key", "123", Route::GoodsKey, "123"},
                                         TypedCase{"four_digits", "1234", Route::GoodsKey, "1234"},
                                         TypedCase{"five_digits_barcode", "12345", Route::Barcode, "12345"},
                                         TypedCase{"scanner_prefix", "!4600000000028", Route::Barcode, "4600000000028"},
                                         TypedCase{"prefix_short", "!12", Route::Barcode, "12"},
                                         TypedCase{"nothing", "", Route::None, ""}),
                         [](const testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

TEST_F(StocktakingFixture, LookUpsByKeyAndBarcode) {
  // Gives coffee a further barcode in a separate table, so the search has to look there as well as
  // at the goods' main code.
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (1, '6', '2000000000015')"));
  db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = ?"), {kSalt});
  // The closing Return may still be attached to the key. Failed searches give 0, which countGoods
  // in turn answers with NotFound.
  EXPECT_EQ(stock::goodsByKey(db(), QStringLiteral("5\r")), kTea);
  EXPECT_EQ(stock::goodsByKey(db(), QStringLiteral("8")), 0);  // deleted
  EXPECT_EQ(stock::goodsByKey(db(), QStringLiteral("x")), 0);
  EXPECT_EQ(stock::goodsByBarcode(db(), QStringLiteral("4600000000028")), kTea);
  EXPECT_EQ(stock::goodsByBarcode(db(), QStringLiteral("2000000000015")), kCoffee);
  EXPECT_EQ(stock::goodsByBarcode(db(), QStringLiteral("4600000000099")), 0);
  // Under the group filter: only ticked groups count, none ticked finds nothing.
  EXPECT_EQ(stock::goodsByBarcode(db(), QStringLiteral("4600000000028"), std::vector<int>{1}), kTea);
  // Tea belongs to group 1. Leaving the argument out means no filter at all, which is different
  // from passing an empty list of groups.
  EXPECT_EQ(stock::goodsByBarcode(db(), QStringLiteral("4600000000028"), std::vector<int>{2}), 0);
  EXPECT_EQ(stock::goodsByBarcode(db(), QStringLiteral("4600000000028"), std::vector<int>{}), 0);
}

// Covers each outcome of countGoods against one growing document, so the later checks depend on
// the lines added earlier.
TEST_F(StocktakingFixture, ScanningSumsMarksAndAddsOneByOne) {
  addLine(kTea, "10", "0").name = QStringLiteral("Чай");
  // Three scans raise the count from 0 to 3, and the difference follows as counted minus book: 3 -
  // 10 = -7.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(stock::countGoods(db(), document, kTea, true, 0).result, CountResult::Summed);
  EXPECT_EQ(document.lines[0].counted, money("3"));
  EXPECT_EQ(document.lines[0].name, QStringLiteral("_Чай"));
  EXPECT_EQ(document.lines[0].difference, money("-7"));

  // Not listed, with ledger rows: added as "." with count 1 and the newest row's values.
  const stock::CountOutcome added = stock::countGoods(db(), document, kCoffee, false, 0);
  ASSERT_EQ(added.result, CountResult::Added);
  // This reference is used only before the next countGoods call, as adding a line may move the
  // vector's contents.
  const stock::StocktakingLine& coffee = document.lines[static_cast<std::size_t>(added.line)];
  EXPECT_EQ(coffee.name, QStringLiteral(".Кофе"));
  EXPECT_EQ(coffee.ns, 2);
  EXPECT_EQ(coffee.book, money("4"));
  EXPECT_EQ(coffee.counted, money("1"));
  // One counted against a book balance of 4.
  EXPECT_EQ(coffee.difference, money("-3"));
  EXPECT_EQ(coffee.purchasePrice, money("150"));
  EXPECT_EQ(coffee.retailPrice, money("250"));
  EXPECT_GT(coffee.id, document.lines[0].id);

  // Scanned again with summing off: marked only.
  EXPECT_EQ(stock::countGoods(db(), document, kCoffee, false, 0).result, CountResult::Marked);
  // The scan mark goes in front of the "." that shows an added line, so both stay visible.
  EXPECT_EQ(document.lines[1].name, QStringLiteral("_.Кофе"));
  EXPECT_EQ(document.lines[1].counted, money("1"));

  // Goods without ledger rows and the key 0 are told apart by their results, but neither may add a
  // line.
  EXPECT_EQ(stock::countGoods(db(), document, kSalt, true, 0).result, CountResult::NoLedger);
  EXPECT_EQ(stock::countGoods(db(), document, 0, true, 0).result, CountResult::NotFound);
  EXPECT_EQ(document.lines.size(), 2u);
}

// The fill's options with the expected document written as one string, lines parted by "; ". The
// order is 0 for name, 1 for goods code and 2 for balance.
struct FillCase {
  const char* name;
  bool groupFilter;
  std::vector<int> groups;
  int order;
  bool withCount;
  const char* lines;  // FNS|FTOVAR|name|FKOLPC|FKOLF|FKOLD
};

class StocktakingFill : public StocktakingFixture, public testing::WithParamInterface<FillCase> {};

TEST_P(StocktakingFill, FromTheBalances) {
  const FillCase& c = GetParam();
  // Coffee still has its balance of 4, so an unfiltered fill must keep that stock visible: it
  // appears as goods 0 under a placeholder name.
  db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = ?"), {kCoffee});  // gone from the catalogue
  addLine(kSalt, "1", "1");                                                           // dropped by the fill
  stock::fillFromBalances(db(), document, {c.groupFilter, c.groups, c.order, c.withCount});
  QStringList lines;
  for (const stock::StocktakingLine& line : document.lines)
    lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                 .arg(line.ns)
                 .arg(line.goods)
                 .arg(line.name, line.book.toString(), line.counted.toString(), line.difference.toString());
  EXPECT_EQ(lines.join(QStringLiteral("; ")).toStdString(), c.lines);
}

// Without counts the difference is the whole balance with a minus, as in 8.5|0|-8.5. An empty
// group list matters only with the filter on: the first two cases pass one and still get three
// lines, the last gets none. The placeholder line is also missing when only group 1 is asked for.
INSTANTIATE_TEST_SUITE_P(
    Options, StocktakingFill,
    testing::Values(FillCase{"by_name",
                             false,
                             {},
                             0,
                             true,
                             "1|0|в номенклатуре товаров  отсутствует|4|4|0; 2|7|Сахар|8.5|8.5|0; 3|5|Чай|10|10|0"},
                    FillCase{"by_balance_without_count",
                             false,
                             {},
                             2,
                             false,
                             "1|0|в номенклатуре товаров  отсутствует|4|0|-4; 2|7|Сахар|8.5|0|-8.5; 3|5|Чай|10|0|-10"},
                    FillCase{"group_by_code", true, {1}, 1, true, "1|5|Чай|10|10|0; 2|7|Сахар|8.5|8.5|0"},
                    FillCase{"no_group_ticked", true, {}, 0, true, ""}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST(StocktakingCount, TypedCountsAreCheckedInTheCell) {
  QString why;
  // A comma is accepted as the decimal separator, whatever the regional one is.
  EXPECT_EQ(stock::parseCount(QStringLiteral("2,5"), &why), shell::Currency::parse(QStringLiteral("2.5")));
  // The cell takes this count; the limit that refuses it belongs to the save.
  EXPECT_EQ(stock::parseCount(QStringLiteral("100000"), &why), shell::Currency::fromInt(100000));
  for (const char* bad : {"abc", "-1", "1000000000000000", ""}) {
    // Cleared on each turn so that a reason left from the previous value cannot pass for this one.
    why.clear();
    EXPECT_FALSE(stock::parseCount(QString::fromLatin1(bad), &why)) << bad;
    EXPECT_FALSE(why.isEmpty()) << bad;
  }
}

}  // namespace
}  // namespace inventorytest
