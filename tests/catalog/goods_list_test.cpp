/*
 * Checks the goods list below its window: the queries are run as statements against a test
 * database, then come the commands that prepare, delete and restore goods, and last the keyed
 * cursor and the window model that read long lists in pages. A query builder returns a statement
 * together with its values, and the tests run that pair and compare the keys that come back. The
 * command tests inherit the six goods and add a list state and a message table. The cursor tests
 * use larger sets of rows and compare paged reads with one full read. Fixtures are built anew for
 * each test with their own database object.
 */
#include "catalog/ean13.h"
#include "catalog/goods_commands.h"
#include "catalog/goods_list_model.h"
#include "catalog/goods_list_query.h"
#include "shell/message_table.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QSqlQuery>

namespace {

using catalog::GoodsListQuery;
using catalog::GoodsRows;

// Six goods in two groups; 6 is deleted, 3 has a quote in its name and unit
// (and, Latin, sorts before the Cyrillic names).
class GoodsListTest : public testing::Test {
 protected:
  // The tuples are raw SQL text, so a quote inside a value is doubled: 'O''Neil' is stored as
  // O'Neil. Expected results throughout the file depend on these rows, so a changed group, unit,
  // warehouse or article here shifts several tests at once.
  GoodsListTest() {
    const char* rows[] = {
        "(1, '1', 10, 'Чай', 'шт.', '4600000000001', 'marka;', 0, 1, 'A-1')",
        "(2, '2', 10, 'Абрикос', 'кг', '2200000000002', 'sort;', 0, 2, 'A-2')",
        "(3, '3', 20, 'O''Neil', 'O''k', '2200000000003', 'marka;x', 0, 1, 'B''1')",
        "(4, '4', 20, 'Булка', 'шт.', '4600000000004', '_', 0, 2, 'A-0')",
        "(5, '5', 10, 'Вафли', 'шт.', '4600000000005', 'marka;', 0, 1, 'C-1')",
        "(6, '6', 10, 'Гвозди', 'шт.', '4600000000006', 'marka;', 1, 1, 'C-2')",
    };
    // A tuple is pasted behind the column list, so its ten values must stay in the order of those
    // columns, ending with FUD, FSKLAD and FSHKOD2.
    for (const char* r : rows)
      db().exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FSHKOD, FSROK, FUD, FSKLAD, "
                               "FSHKOD2) values ") +
                QString::fromUtf8(r));
    // The extra barcodes refer to goods by the text in FKOD. The three rows cover a live item, the
    // deleted item 6 and a code that is not a number at all.
    db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (1, '4', 'EXTRA-4')"));
    db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (2, '6', 'EXTRA-6')"));
    db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (3, '1 or 1', 'EXTRA-X')"));
    db().commit();
  }
  shell::Db& db() { return database_.db(); }
  // Runs the query exactly as built, with its values bound separately, and returns the keys in the
  // order the database gave them.
  QList<int> keys(const GoodsListQuery& q) {
    QSqlQuery query = db().exec(q.sql(), q.values());
    QList<int> out;
    while (query.next()) out << query.value(QStringLiteral("FID")).toInt();
    // Without an ORDER BY the database may return rows in any order, so such results are sorted by
    // key to give a stable comparison. Ordered queries are left alone, because their order is part
    // of what is checked.
    if (q.orderField.isEmpty()) std::sort(out.begin(), out.end());
    return out;
  }

  testsupport::TestDatabase database_;
};

TEST_F(GoodsListTest, EachCommandListsItsRowsWithTypedTextsBound) {
  struct Case {
    const char* name;
    GoodsListQuery query;
    QList<int> expected;  // in the list's order; sorted keys when it has none
  };
  // The first flag does not mean the same in each builder. For the deleted view, the property and
  // the group it is the state before the click, so false switches the filter on; for the warehouse
  // and the unit, true means the filter applies. The name order is O'Neil, Абрикос, Булка, Вафли,
  // Чай, which gives 3, 2, 4, 5, 1. The unit filter is the one that also lists the deleted item 6,
  // and it does not trim its text, while the property filter does.
  const Case cases[] = {
      {"opening by name", catalog::openingGoodsList(), {3, 2, 4, 5, 1}},
      {"deleted view on", catalog::deletedGoodsView(false), {6}},
      {"deleted view off", catalog::deletedGoodsView(true), {1, 2, 3, 4, 5}},
      {"property", catalog::propertyFilter(false, QStringLiteral(" marka ")), {3, 5, 1}},
      {"property empty", catalog::propertyFilter(false, {}), {3, 2, 4, 5, 1}},
      {"property quote", catalog::propertyFilter(false, QStringLiteral("a'")), {}},
      {"property off", catalog::propertyFilter(true, QStringLiteral("marka")), {3, 2, 4, 5, 1}},
      {"group", catalog::groupFilter(false, 10, false, QStringLiteral("кг")), {2, 5, 1}},
      {"group and unit", catalog::groupFilter(false, 10, true, QStringLiteral("шт.")), {5, 1}},
      {"group off", catalog::groupFilter(true, 10, true, QStringLiteral("шт.")), {3, 2, 4, 5, 1}},
      {"group click", *catalog::groupClicked(true, 20), {3, 4}},
      {"warehouse", catalog::warehouseFilter(true, 1), {1, 3, 5}},
      {"warehouse off", catalog::warehouseFilter(false, 1), {1, 2, 3, 4, 5}},
      {"unit keeps deleted", catalog::unitFilter(true, QStringLiteral("шт.")), {1, 4, 5, 6}},
      {"unit with a quote", catalog::unitFilter(true, QStringLiteral("O'k")), {3}},
      {"unit leading blank", catalog::unitFilter(true, QStringLiteral(" шт.")), {}},
      {"unit longer than its column", catalog::unitFilter(true, QStringLiteral("1 or 1=1")), {}},
      {"unit off", catalog::unitFilter(false, QStringLiteral("кг")), {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) EXPECT_EQ(keys(c.query), c.expected) << c.name;
  // With the group filter off, a click on a group yields no query, which tells the caller to leave
  // the list as it is.
  EXPECT_FALSE(catalog::groupClicked(false, 20).has_value());
}

// A title click supplies a column name, which cannot be bound as a value, so sortedBy accepts only
// names it knows and returns nothing for the rest. The rows of the list it was given stay the
// same; only the order changes.
TEST_F(GoodsListTest, TitleClickOrdersByAFixedColumnAndKeepsTheRows) {
  const GoodsListQuery group = catalog::groupFilter(false, 10, false, {});
  // Codes are stored as text, and text order would put 10 before 2. The code title therefore
  // orders by the numeric key FID.
  const auto byCode = catalog::sortedBy(group, QStringLiteral("FKOD"));
  ASSERT_TRUE(byCode);
  EXPECT_EQ(byCode->orderField, QStringLiteral("FID"));
  EXPECT_EQ(keys(*byCode), (QList<int>{1, 2, 5}));
  // The name is matched without regard to case. The articles A-0, A-1, A-2, B'1 and C-1 belong to
  // goods 4, 1, 2, 3 and 5, which is the expected order.
  const auto byArticle = catalog::sortedBy(catalog::deletedGoodsView(true), QStringLiteral("fshkod2"));
  ASSERT_TRUE(byArticle);
  EXPECT_EQ(keys(*byArticle), (QList<int>{4, 1, 2, 3, 5}));
  EXPECT_EQ(catalog::sortedBy(*byArticle, QStringLiteral("FSHKOD2")), byArticle);  // a second click: same order
  // A known column with something added is refused as a whole, and so are a column number and an
  // empty name.
  for (const char* bad : {"FDESCR desc", "FID; delete from TNOMENKL", "1", ""})
    EXPECT_FALSE(catalog::sortedBy(group, QString::fromUtf8(bad))) << bad;
  // The accepted columns depend on the list: the group list refuses FGROUP but takes the code
  // column, again in lower case.
  EXPECT_FALSE(catalog::sortedBy(catalog::openingGroupList(), QStringLiteral("FGROUP")));
  EXPECT_TRUE(catalog::sortedBy(catalog::openingGroupList(), QStringLiteral("fkod")));
}

TEST_F(GoodsListTest, GroupListStatementsRun) {
  // Group 10 is live in warehouse 1 and group 20 is deleted in warehouse 2, so a count alone shows
  // which conditions a statement applied. The warehouse filter for 2 finds nothing because its
  // only group is deleted, while the unit filter counts deleted groups too.
  db().exec(
      QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD, FIZM) values (10, '10', 'Б', 0, 1, 'шт.')"));
  db().exec(QStringLiteral(
      "insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD, FIZM) values (20, '20', 'А', 1, 2, 'O''k')"));
  const auto count = [&](const catalog::GroupListQuery& q) {
    QSqlQuery query = db().exec(q.sql(), q.values());
    int n = 0;
    while (query.next()) ++n;
    return n;
  };
  EXPECT_EQ(count(catalog::openingGroupList()), 1);
  EXPECT_EQ(count(catalog::deletedGroupsView(false)), 1);
  EXPECT_EQ(count(catalog::groupWarehouseFilter(true, 2)), 0);
  EXPECT_EQ(count(catalog::groupUnitFilter(true, QStringLiteral("  O'k "))), 1);  // trimmed, deleted included
  EXPECT_EQ(count(catalog::groupUnitFilter(false, {})), 2);
  EXPECT_EQ(count(catalog::groupTreeList()), 1);
}

// A scanned text is tried as an extra barcode and as the beginning of a main barcode, and a hit
// counts only if the item is in the list passed in. That is why EXTRA-6 gives nothing in the live
// list but 6 in the deleted view. The prefix 46000 fits the live goods 1, 4 and 5, and the name
// order puts Булка, key 4, first.
TEST_F(GoodsListTest, BarcodeSearchStaysInTheList) {
  const GoodsListQuery live = catalog::openingGoodsList();
  struct Case {
    const char* scanned;
    GoodsListQuery list;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"EXTRA-4", live, 4},             // extra barcode names its goods item
      {"EXTRA-6", live, std::nullopt},  // its goods item is not in the list
      {"EXTRA-6", catalog::deletedGoodsView(false), 6},
      {"EXTRA-X", live, std::nullopt},  // an extra barcode whose code is no key
      {"46000", live, 4},               // begins-with, first in the list's order
      {"4600000000001", catalog::groupFilter(false, 20, false, {}), std::nullopt},
      {"46'", live, std::nullopt},
      {"1' or '1'='1", live, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(catalog::findByBarcode(db(), c.list, QString::fromUtf8(c.scanned)), c.expected) << c.scanned;
}

// Type-ahead looks within the given list and only in columns meant for searching. Code 6 exists
// but is deleted, and units starting with шт exist but FIZM is not searchable, so both give no
// key.
TEST_F(GoodsListTest, TypeAheadFindsByPrefixInTheSearchableColumns) {
  const GoodsListQuery live = catalog::openingGoodsList();
  EXPECT_EQ(catalog::findByTypeAhead(db(), live, QStringLiteral("FDESCR"), QStringLiteral("O'")), 3);
  EXPECT_EQ(catalog::findByTypeAhead(db(), live, QStringLiteral("FSHKOD2"), QStringLiteral("C")), 5);
  EXPECT_EQ(catalog::findByTypeAhead(db(), live, QStringLiteral("FKOD"), QStringLiteral("6")), std::nullopt);
  EXPECT_EQ(catalog::findByTypeAhead(db(), live, QStringLiteral("FIZM"), QStringLiteral("шт")), std::nullopt);

  // The sixth letter is dropped, not shifted in, so the text stays булка. Five Cyrillic letters
  // take ten bytes in UTF-8. The second check shows that a fifth letter still fits.
  QString text;
  for (const char* letter : {"б", "у", "л", "к", "а", "ы"})
    text = catalog::typeAheadAppend(text, QString::fromUtf8(letter));
  EXPECT_EQ(text, QStringLiteral("булка"));
  EXPECT_EQ(catalog::typeAheadAppend(QStringLiteral("булк"), QStringLiteral("а")), QStringLiteral("булка"));
}

// A key is accepted only if the whole trimmed text consists of digits and fits an int. The value
// 99999999999 is all digits but exceeds the 32-bit range, so it gives no key instead of a wrapped
// one.
TEST(GoodsListKey, OnlyDigitsAreAKey) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"42", 42},
      {" 7 ", 7},
      {"1 or 1=1", std::nullopt},
      {"", std::nullopt},
      {"12a", std::nullopt},
      {"-1", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& [typed, expected] : cases)
    EXPECT_EQ(catalog::parseGoodsKey(QString::fromUtf8(typed)), expected) << typed;
}

// ---- commands ---------------------------------------------------------------

class GoodsCommandTest : public GoodsListTest {
 protected:
  // The state a command receives from the list. Group 20 and warehouse 7 differ from the values
  // stored with goods 1, so a test can tell whether a result came from the list or from the item.
  // A currentFid of 0 stands for an empty list.
  catalog::GoodsListState state(int currentFid) {
    catalog::GoodsListState s;
    s.list = catalog::openingGoodsList();
    s.currentFid = currentFid;
    s.currentGroup = 20;
    s.skladFid = 7;
    s.skladName = QStringLiteral("Скл");
    return s;
  }
  // Stores just the key, the code and the live flag, which is enough for the next key to be
  // computed past this item.
  void store(const catalog::GoodsRecord& g) {
    db().exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FUD) values (?, ?, 0)"), {g.FID, g.FKOD});
  }
  shell::MessageTable messages_;
};

// Preparing a container computes its key and barcode without inserting a row, so the same key
// comes back until an item with it is stored. After 99900 is stored, the next container gets
// 99901.
TEST_F(GoodsCommandTest, ContainerKeysStartAt99900AndOrdinaryGoodsNeverTakeThem) {
  const auto first = catalog::prepareContainer(db(), messages_, state(0));
  ASSERT_TRUE(first.ok) << first.error.toStdString();
  EXPECT_EQ(first.record.FID, 99900);
  EXPECT_EQ(first.record.FSHKOD, QStringLiteral("1234567899900"));
  EXPECT_EQ(first.fields.FSHKOD, QStringLiteral("1234567899900"));
  EXPECT_EQ(first.record.FDESCR, QStringLiteral("Tara!!!"));
  EXPECT_EQ(first.record.FIZM, QStringLiteral("кг"));
  EXPECT_EQ(first.record.FGROUP, 20);
  EXPECT_FALSE(first.handOff);
  EXPECT_EQ(catalog::prepareContainer(db(), messages_, state(0)).record.FID, 99900);  // never saved: key reused
  store(first.record);
  EXPECT_EQ(catalog::prepareContainer(db(), messages_, state(0)).record.FID, 99901);

  // Only 99900 was stored, yet the ordinary item must land beyond 99901, the container key
  // prepared last. The next check expects the highest key to reach at least 99901 as well, which
  // the stored 99900 alone would not give.
  const auto ordinary = catalog::prepareAdd(db(), messages_, state(0), 30);
  ASSERT_TRUE(ordinary.ok);
  EXPECT_GT(ordinary.record.FID, 99901);
  EXPECT_GE(catalog::highestGoodsKey(db()), 99901);

  // With no key to continue from, containers start at 99900; otherwise they take the next number,
  // so 120000 gives 120001.
  EXPECT_EQ(catalog::containerKey(std::nullopt), 99900);
  EXPECT_EQ(catalog::containerKey(120000), 120001);
  // The code replaces the tail of a 13-digit run that starts 123456789012. Code 5 keeps twelve of
  // those digits and gives 1234567890125, while 99900 keeps eight and gives 1234567899900. The
  // last digit is thus the code's own.
  EXPECT_EQ(catalog::containerBarcode(QStringLiteral("5")), QStringLiteral("1234567890125"));
}

// The code column holds the decimal text of any key: goods and containers go
// past six digits, and only a key past the key column's range is refused.
TEST_F(GoodsCommandTest, KeysPastSixDigitsAreTakenUpToTheLargestKey) {
  db().exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FUD) values (999999, '999999', 0)"));
  const auto container = catalog::prepareContainer(db(), messages_, state(0));
  ASSERT_TRUE(container.ok) << container.error.toStdString();
  EXPECT_EQ(container.record.FID, 1000000);
  EXPECT_EQ(container.record.FKOD, QStringLiteral("1000000"));

  // A generator set to n hands out n + 1 next, so the settings in these tests are one below the
  // expected key.
  db().exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 1234566"));
  const auto add = catalog::prepareAdd(db(), messages_, state(0), 30);
  ASSERT_TRUE(add.ok) << add.error.toStdString();
  EXPECT_EQ(add.record.FKOD, QStringLiteral("1234567"));
  EXPECT_EQ(add.fields.FSHKOD, *catalog::internalBarcode(QStringLiteral("1234567")));

  // 2147483647 is the largest 32-bit integer. The next value has to be held in a wider type to be
  // recognised and named in the message instead of wrapping to a negative key.
  db().exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 2147483647"));
  const auto past = catalog::prepareAdd(db(), messages_, state(0), 30);
  EXPECT_FALSE(past.ok);
  EXPECT_EQ(past.error, QStringLiteral("Код товара 2147483648 больше наибольшего ключа товара 2147483647"));
}

// The internal barcode is a leading 2, the code, sevens up to twelve digits and an EAN-13 check
// digit. For code 125 that is 212577777777; the odd places sum to 32 and the even ones to 34, so
// 32 + 3 * 34 = 134 and the check digit is 6.
TEST_F(GoodsCommandTest, AddTakesTheGeneratorAndItsInternalBarcode) {
  db().exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 124"));
  const auto add = catalog::prepareAdd(db(), messages_, state(0), 30);
  ASSERT_TRUE(add.ok);
  EXPECT_TRUE(add.isNew);
  EXPECT_EQ(add.record.FID, 125);
  EXPECT_EQ(add.record.FKOD, QStringLiteral("125"));
  // The record carries the prompt text as its name, while the edit field for the name starts
  // empty. The two must not be filled from one another.
  EXPECT_EQ(add.record.FDESCR, messages_.mess(catalog::kGoodsPage, catalog::goods_msg::kEnterName));
  EXPECT_EQ(add.fields.FSHKOD, QStringLiteral("2125777777776"));
  EXPECT_TRUE(add.fields.FDESCR.isEmpty());
  EXPECT_EQ(add.markup, QStringLiteral("30"));
  EXPECT_EQ(add.caption, messages_.mess(catalog::kSelect1Page, catalog::select1_msg::kNewGoods));
  ASSERT_TRUE(add.handOff);
  EXPECT_EQ(add.handOff->goodsCurFid, 0);  // empty list
  EXPECT_EQ(add.handOff->newGoodsBarcode, QStringLiteral("2125777777776"));
  EXPECT_EQ(add.handOff->goodsListSql, catalog::openingGoodsList());
  EXPECT_EQ(add.skladFid, 7);
}

TEST_F(GoodsCommandTest, ChangeAndQuickChangeOpenTheStoredItem) {
  const auto change = catalog::prepareChange(db(), messages_, state(3), 30);
  ASSERT_TRUE(change.ok);
  EXPECT_FALSE(change.isNew);
  EXPECT_EQ(change.record.FDESCR, QStringLiteral("O'Neil"));
  EXPECT_FALSE(change.pricesEditable);
  EXPECT_EQ(change.skladFid, 1);  // the item's own warehouse
  EXPECT_EQ(change.handOff->goodsEditFid, 3);
  EXPECT_FALSE(catalog::prepareChange(db(), messages_, state(0), 30).ok);  // empty list

  // An item with warehouse 0 has none of its own, so the list's warehouse name decides. The name
  // Скл is the beginning of Склад 9, which gives 9 and not the list's own number 7.
  db().exec(QStringLiteral("update TNOMENKL set FSKLAD=0 where FID=3"));
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (9, '9', 'Склад 9', 'm')"));
  const auto quick = catalog::prepareQuickChange(db(), state(3));
  ASSERT_TRUE(quick.ok);
  EXPECT_EQ(quick.skladFid, 9);  // first warehouse named like the list's
  EXPECT_TRUE(quick.caption.isEmpty());
  EXPECT_FALSE(quick.handOff);
}

TEST_F(GoodsCommandTest, CopyCarriesTheDataButTakesTheCurrentGroupAndANewKey) {
  // Fills fields that a copy keeps (price and discount) and fields it must leave empty (comment
  // and article), so the checks below can tell them apart.
  db().exec(QStringLiteral("update TNOMENKL set FCENAR=12.5, FSKIDKA=3, FCOMMENT='n', FSHKOD2='art' where FID=1"));
  db().exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 16"));
  const auto copy = catalog::prepareCopy(db(), messages_, state(1), 30);
  ASSERT_TRUE(copy.ok);
  EXPECT_EQ(copy.record.FID, 17);
  // Code 17 ends in the fill digit 7. With a leading 2 it would give 217777777777, the same twelve
  // digits as code 1, so it starts with 4 here; the check digit for 417777777777 is 3.
  EXPECT_EQ(copy.record.FSHKOD, QStringLiteral("4177777777773"));
  EXPECT_EQ(copy.fields.FSHKOD, QStringLiteral("4177777777773"));  // not a shared placeholder
  EXPECT_EQ(copy.record.FGROUP, 20);                               // the group list's row, not the source's 10
  EXPECT_EQ(copy.record.FDESCR, QStringLiteral("Чай"));
  EXPECT_EQ(copy.fields.FCENAR, QStringLiteral("12.5"));
  EXPECT_EQ(copy.fields.FSKIDKA, QStringLiteral("3"));
  EXPECT_TRUE(copy.record.FCOMMENT.isEmpty());
  EXPECT_TRUE(copy.record.FSHKOD2.isEmpty());
  EXPECT_EQ(copy.skladFid, 1);
  EXPECT_EQ(copy.handOff->goodsCurFid, 1);
}

// Deleting works by code, not by key, and two goods may share a code. Both rows with the code O'1
// are switched together, so the sum of FUD goes from 0 to 2 and back to 0.
TEST_F(GoodsCommandTest, DeleteAndRestoreActOnEveryItemOfTheCode) {
  db().exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FUD) values (30, 'O''1', 0)"));
  db().exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FUD) values (31, 'O''1', 0)"));
  const auto fuds = [&] {
    QSqlQuery q = db().exec(QStringLiteral("select sum(FUD) from TNOMENKL where FKOD=?"), {QStringLiteral("O'1")});
    q.next();
    return q.value(0).toInt();
  };
  EXPECT_EQ(catalog::deleteGoods(db(), messages_, QStringLiteral(" O'1 ")),
            messages_.mess(catalog::kGoodsPage, catalog::goods_msg::kDeleted));
  EXPECT_EQ(fuds(), 2);
  EXPECT_EQ(catalog::restoreGoods(db(), messages_, QStringLiteral("O'1")),
            messages_.mess(catalog::kGoodsPage, catalog::goods_msg::kRestored));
  EXPECT_EQ(fuds(), 0);
  // The text is compared as one value and equals no code, so goods 6 remains the only deleted
  // item.
  catalog::deleteGoods(db(), messages_, QStringLiteral("1 or 1=1"));
  EXPECT_EQ(keys(catalog::deletedGoodsView(false)), (QList<int>{6}));
  EXPECT_EQ(catalog::deleteQuestion(messages_).caption, messages_.mess(catalog::kGoodsPage, 15));
}

}  // namespace

// ---- the keyed cursor and the window over it --------------------------------

namespace {

// 40 rows: FSTRANA in runs of equal values with NULLs among them, FCENAR
// numbers with NULLs; the key order differs from either order.
class KeyedCursorTest : public testing::Test {
 protected:
  // Since 41 is prime, i * 17 mod 41 gives each key from 1 to 40 once, in a scattered order
  // starting 17, 34, 10. Each fifth country and each seventh price is NULL, and four rows are
  // deleted, which leaves 36 live ones.
  KeyedCursorTest() {
    for (int i = 1; i <= 40; ++i) {
      const int fid = (i * 17) % 41;  // 1..40 scattered
      const QVariant country = i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("C%1").arg(i % 3));
      const QVariant price = i % 7 == 0 ? QVariant() : QVariant(double(i % 4) + 0.5);
      db().exec(
          QStringLiteral("insert into TNOMENKL (FID, FKOD, FDESCR, FSTRANA, FCENAR, FUD) values (?, ?, ?, ?, ?, ?)"),
          {fid, QString::number(fid), QStringLiteral("N%1").arg(i % 6), country, price, i % 9 == 0 ? 1 : 0});
    }
    db().commit();
  }
  shell::Db& db() { return database_.db(); }
  // The keys of the full ordered statement, NULLs first.
  QList<qint64> expected(const GoodsListQuery& q) {
    // This cursor is not read from; it only lends its conditions and its ORDER BY, so that one
    // plain statement can serve as the yardstick for the pages.
    const shell::KeyedCursor cursor(db(), catalog::goodsCursorSource(q, {}));
    QString sql = QStringLiteral("select FID from TNOMENKL");
    if (!cursor.source().conditions.isEmpty())
      sql += QStringLiteral(" where ") + cursor.source().conditions.join(QStringLiteral(" and "));
    QSqlQuery query = db().exec(sql + cursor.orderBy(false), q.values());
    QList<qint64> out;
    while (query.next()) out << query.value(0).toLongLong();
    return out;
  }
  static QList<qint64> keysOf(const std::vector<shell::CursorRow>& rows) {
    QList<qint64> out;
    for (const shell::CursorRow& row : rows) out << row.position.key;
    return out;
  }

 private:
  testsupport::TestDatabase database_;
};

// Sets the order field directly instead of going through sortedBy, so the cursor can be tried on
// columns chosen for their NULLs and repeated values.
GoodsListQuery ordered(const char* field) {
  GoodsListQuery q = catalog::openingGoodsList();
  q.orderField = QString::fromLatin1(field);
  return q;
}

}  // namespace

// Pages of every size, both ways, from every row: the same rows as the full
// statement, across runs of equal values and the null section.
TEST_F(KeyedCursorTest, PagesBothWaysMatchTheFullStatement) {
  struct Case {
    const char* name;
    GoodsListQuery query;
  };
  GoodsListQuery group = ordered("FSTRANA");
  group.rows = GoodsRows::All;
  const Case cases[] = {{"text with NULLs", ordered("FSTRANA")},
                        {"number with NULLs", ordered("FCENAR")},
                        {"name (prefix expression)", ordered("FDESCR")},
                        {"key order (no order)", catalog::deletedGoodsView(true)},
                        {"deleted rows included", group}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<qint64> all = expected(c.query);
    // Guards the test itself: with a short list, pages of seven would hardly cross a run of equal
    // values.
    ASSERT_GT(all.size(), 20);
    shell::KeyedCursor cursor(db(), catalog::goodsCursorSource(c.query, {QStringLiteral("FID")}));
    EXPECT_EQ(keysOf(cursor.first(7)), all.mid(0, 7));
    EXPECT_EQ(keysOf(cursor.last(7)), all.mid(all.size() - 7));
    EXPECT_EQ(cursor.count(), all.size());
    for (const int page : {1, 3, 7}) {
      // Forward from the first row to the end, and back from the last one.
      std::vector<shell::CursorRow> rows = cursor.first(page);
      QList<qint64> forward = keysOf(rows);
      // The position of the last row is where the next page starts, and an empty page ends the
      // walk. A row skipped or repeated within a run of equal values would make the collected keys
      // differ from the full list.
      while (!rows.empty()) {
        rows = cursor.after(rows.back().position, page);
        forward << keysOf(rows);
      }
      EXPECT_EQ(forward, all) << "page " << page;
      rows = cursor.last(page);
      QList<qint64> backward = keysOf(rows);
      while (!rows.empty()) {
        rows = cursor.before(rows.front().position, page);
        // Pages read backwards still arrive in list order, so each goes in front of what was
        // collected before.
        backward = keysOf(rows) + backward;
      }
      EXPECT_EQ(backward, all) << "page " << page;
    }
    for (int at = 0; at < all.size(); ++at) {
      const shell::KeyedCursor::Around around = cursor.around(all[at], 3, 3);
      ASSERT_GE(around.at, 0);
      // Near the ends fewer neighbours exist. In the list of 36, row 1 gives rows 0 to 4, row 10
      // gives rows 7 to 13, and row 35 gives rows 32 to 35.
      const int from = std::max(0, at - 3);
      EXPECT_EQ(keysOf(around.rows), all.mid(from, std::min<qsizetype>(at + 4, all.size()) - from));
      EXPECT_EQ(cursor.countBefore(around.rows[static_cast<size_t>(around.at)].position), at);
    }
    EXPECT_EQ(keysOf(cursor.fromOffset(5, 4)), all.mid(5, 4));
    // No row has the key 999, and a row index of -1 reports that.
    EXPECT_EQ(cursor.around(999, 2, 2).at, -1);
  }
}

TEST_F(KeyedCursorTest, TypeAheadFindsTheFirstRowOfTheOrderByAProbe) {
  GoodsListQuery byName = ordered("FDESCR");
  const QList<qint64> all = expected(byName);
  // The first "N3" in the order: the smallest key among them (names tie).
  const std::optional<int> found =
      catalog::findByTypeAhead(db(), byName, QStringLiteral("FDESCR"), QStringLiteral("N3"));
  ASSERT_TRUE(found);
  // The live rows named N3 have the keys 7, 9, 10, 28 and 29, so the expected hit is 7.
  QList<qint64> n3;
  for (const qint64 fid : all)
    if (db().scalar(QStringLiteral("select FDESCR from TNOMENKL where FID=?"), {fid}).toString().startsWith("N3"))
      n3 << fid;
  EXPECT_EQ(*found, n3.first());
  EXPECT_FALSE(catalog::findByTypeAhead(db(), byName, QStringLiteral("FDESCR"), QStringLiteral("N9")));
  // The stored name must begin with the typed text, not the other way round, so N31 does not find
  // N3.
  EXPECT_FALSE(catalog::findByTypeAhead(db(), byName, QStringLiteral("FDESCR"), QStringLiteral("N31")));
}

// A few thousand rows: a jump far down, then scrolling both ways across the
// window's edges gives exactly the full statement's rows, and the window
// never holds more than its cap.
TEST(GoodsListWindowModel, ScrollingFromAJumpGivesEveryRowOnceWithinTheCap) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  // Of 3000 rows, the 60 whose key is a multiple of 50 are deleted, leaving 2940. The names take
  // 251 different values, so about twelve rows share a name and the key has to settle their order.
  db.exec(
      QStringLiteral("execute block as declare i integer = 1; begin while (i <= 3000) do begin "
                     "insert into TNOMENKL (FID, FKOD, FDESCR, FUD) values (:i, :i, 'Item ' || mod(:i * 37, 251), "
                     "iif(mod(:i, 50) = 0, 1, 0)); i = i + 1; end end"));
  db.commit();
  catalog::GoodsListModel model(db);
  model.open(catalog::openingGoodsList());
  const QList<qint64> all = model.allKeys();
  ASSERT_EQ(all.size(), 2940);
  const qint64 far = all[2000];
  const int row = model.jumpTo(static_cast<int>(far));
  ASSERT_GE(row, 0);
  EXPECT_EQ(model.fid(row), far);
  // Up to the top, a page at a time, then down to the end.
  while (model.fetchPrevious() > 0) ASSERT_LE(model.rowCount(), catalog::GoodsListModel::kCap);
  EXPECT_TRUE(model.atStart());
  QList<qint64> seen;
  for (int r = 0; r < model.rowCount(); ++r) seen << model.fid(r);
  int dropped = 0;
  // The signal reports a negative shift when rows leave the top of the window, and the sum is kept
  // as a positive count. It is connected only after the way up, so it counts just the shifts on
  // the way down.
  QObject::connect(&model, &catalog::GoodsListModel::rowsShifted, [&](int delta) { dropped -= delta; });
  for (;;) {
    const int before = model.rowCount();
    const int droppedBefore = dropped;
    const bool more = model.fetchNext();
    ASSERT_LE(model.rowCount(), catalog::GoodsListModel::kCap);
    // At the cap, new rows at the bottom push old ones out at the top, so the row count alone
    // understates what was read. If it stays the same while 100 rows are dropped, 100 were added.
    const int added = model.rowCount() - before + (dropped - droppedBefore);
    for (int r = model.rowCount() - added; r < model.rowCount(); ++r) seen << model.fid(r);
    // Checked only after the rows are collected, so that rows added by the last call are still
    // counted.
    if (!more) break;
  }
  EXPECT_EQ(seen, all);
  EXPECT_EQ(model.fid(model.rowCount() - 1), all.last());
  // Ends and a place counted from the top.
  model.toFirst();
  EXPECT_EQ(model.fid(0), all.first());
  model.toOffset(1234);
  EXPECT_EQ(model.fid(0), all[1234]);
  EXPECT_EQ(model.offset(), 1234);
  model.toLast();
  EXPECT_EQ(model.fid(model.rowCount() - 1), all.last());
  EXPECT_EQ(model.jumpTo(50), -1);  // deleted: not in the list
}
