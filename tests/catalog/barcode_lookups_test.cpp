#include "catalog/goods_card_rules.h"
#include "catalog/goods_list_query.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

using catalog::GoodsListQuery;

// Barcodes shared by several rows, stored out of key order, so that a look-up
// that reads without an order and chooses wrongly among them shows.
class BarcodeLookUpTest : public testing::Test {
 protected:
  BarcodeLookUpTest() {
    const char* goods[] = {
        "(3, '3', 20, 'Арбуз', '1119', 0)",  //
        "(1, '1', 10, 'Яблоко', '111', 0)",  // 1 and 2 share a barcode; 3's begins with it
        "(2, '2', 10, 'Груша', '111', 0)",   //
        "(4, '4', 10, 'Банан', '222', 1)",   // deleted
        "(5, '5', 20, 'Вишня', '333', 0)",
    };
    for (const char* row : goods)
      db().exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FSHKOD, FUD) values ") +
                QString::fromUtf8(row));
    const char* extra[] = {"(1, '5', 'E1')", "(7, '1', 'E2')", "(3, '2', 'E2')", "(4, '4', 'E3')"};
    for (const char* row : extra)
      db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values ") + QString::fromUtf8(row));
    db().commit();
  }
  shell::Db& db() { return database_.db(); }
  testsupport::TestDatabase database_;
};

const QString kLongText = QString(300, u'1');

TEST_F(BarcodeLookUpTest, ListSearchFindsTheFirstRowInTheListsOrder) {
  const GoodsListQuery byName = catalog::openingGoodsList();
  const GoodsListQuery byKey = *catalog::sortedBy(byName, QStringLiteral("FKOD"));
  const GoodsListQuery group10 = catalog::groupFilter(false, 10, false, {});
  struct Case {
    const char* scanned;
    GoodsListQuery list;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"111", byName, 3},                            // three begin with it: Арбуз first by name
      {"111", byKey, 1},                             // the same three by key
      {"111", group10, 2},                           // Груша before Яблоко in group 10
      {"1119", byName, 3},                           // one match
      {"333", group10, std::nullopt},                // not in the list
      {"222", byName, std::nullopt},                 // deleted
      {"222", catalog::deletedGoodsView(false), 4},  //
      {"E2", byName, 2},                             // the extra row first by key names goods 2
      {"E1", byKey, 5},                              //
      {"E3", byName, std::nullopt},                  // its goods item is deleted
      {"E9", byName, std::nullopt},                  //
      {"1119", catalog::unitFilter(false, {}), 3},   // a list without an order
      {"11190", byName, std::nullopt},               //
  };
  for (const Case& c : cases)
    EXPECT_EQ(catalog::findByBarcode(db(), c.list, QString::fromUtf8(c.scanned)), c.expected) << c.scanned;
  // a list without an order takes any of the matches
  const std::optional<int> any = catalog::findByBarcode(db(), catalog::unitFilter(false, {}), QStringLiteral("111"));
  ASSERT_TRUE(any.has_value());
  EXPECT_TRUE(*any >= 1 && *any <= 3) << *any;
  // a text longer than the column matches nothing and is no error
  EXPECT_EQ(catalog::findByBarcode(db(), byName, kLongText), std::nullopt);
}

TEST_F(BarcodeLookUpTest, CardChecksNameTheFirstOwnerByKey) {
  struct Case {
    const char* what;
    QString found;
    const char* expected;
  };
  const Case cases[] = {
      {"extra shared by two rows", catalog::extraBarcodeOwner(db(), QStringLiteral("E2")), "2"},
      {"extra of one row", catalog::extraBarcodeOwner(db(), QStringLiteral("E1")), "5"},
      {"extra of a deleted item", catalog::extraBarcodeOwner(db(), QStringLiteral("E3")), "4"},
      {"no extra", catalog::extraBarcodeOwner(db(), QStringLiteral("E")), ""},
      {"long extra", catalog::extraBarcodeOwner(db(), kLongText), ""},
      {"main prefix of three", catalog::goodsCodeWithBarcodePrefix(db(), QStringLiteral("111"), 0), "1"},
      {"the item itself is no duplicate", catalog::goodsCodeWithBarcodePrefix(db(), QStringLiteral("111"), 1), "2"},
      {"only the item itself", catalog::goodsCodeWithBarcodePrefix(db(), QStringLiteral("1119"), 3), ""},
      {"shorter prefix", catalog::goodsCodeWithBarcodePrefix(db(), QStringLiteral("11"), 2), "1"},
      {"deleted goods count", catalog::goodsCodeWithBarcodePrefix(db(), QStringLiteral("222"), 0), "4"},
      {"no main", catalog::goodsCodeWithBarcodePrefix(db(), QStringLiteral("444"), 0), ""},
      {"long main", catalog::goodsCodeWithBarcodePrefix(db(), kLongText, 0), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, QString::fromUtf8(c.expected)) << c.what;
}

}  // namespace
