// The stock balances list on a date: selection, filters, totals, sorts, look-ups, exports and the request from it.

#include "stock/ost_balances.h"
#include "inventory/stocktaking_file.h"
#include "shell/db.h"
#include "shell/db_error.h"
#include "stock/ost_exports.h"
#include "stock/ost_request.h"
#include "support/goods_rows.h"
#include "support/process_locale.h"
#include "support/small_disk.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>

namespace {

using shell::Currency;
using stock::BalanceColumn;
using stock::BalanceKind;
using stock::BalanceList;
using stock::BalanceRow;
using stock::BalanceSelection;
using testsupport::GoodsRow;

// A fixed day in place of the clock keeps the expected balances the same on every run.
const QDate kToday(2024, 6, 15);

// Writes one ledger row for firm F1. Direction 1 adds the quantity to the balance and 2 takes it
// away, so quantities are passed as positive numbers. The caller commits.
void move(shell::Db& db, int goods, int warehouse, int direction, double quantity, const QDate& date, double cost,
          double price) {
  db.exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FDATE, FCODEDOC, FCENAZ, FCENAR, "
                         "FPFIRM) values (gen_id(GEN_TOSTATOK_ID, 1), ?, ?, ?, ?, ?, 1, ?, ?, 'F1')"),
          {goods, warehouse, direction, quantity, date, cost, price});
}

// Reads the list through size() and at(), so rows hidden by the zero filter are left out and the
// order is the one shown.
std::vector<int> goodsOf(const BalanceList& list) {
  std::vector<int> goods;
  for (int i = 0; i < list.size(); ++i) goods.push_back(list.at(i).goods);
  return goods;
}

// Two groups, a goods item whose group row is gone, a zero and a negative
// balance, another warehouse, and a movement after the date a year back.
class BalancesFixture : public testing::Test {
 protected:
  void SetUp() override {
    shell::Db& db = base.db();
    db.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (1, '1', 'Чай', 0)"));
    db.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (2, '2', 'Сахар', 0)"));
    testsupport::addGoods(db, GoodsRow(10, QStringLiteral("Чай зелёный")).withGroup(1).withBarcode("4601"));
    testsupport::addGoods(db, GoodsRow(11, QStringLiteral("Сахар")).withGroup(2).withUnit(QStringLiteral("кг")));
    testsupport::addGoods(db, GoodsRow(12, QStringLiteral("Без группы")).withGroup(99));
    testsupport::addGoods(db, GoodsRow(13, QStringLiteral("Ноль")).withGroup(1));
    testsupport::addGoods(db, GoodsRow(14, QStringLiteral("Минус")).withGroup(2));
    db.exec(QStringLiteral("update TNOMENKL set FSHKOD2 = 'ART-10', FSTRANA = 'Индия' where FID = 10"));
    // The movements leave these balances in warehouse 1 on kToday: goods 10 has 5 + 3 = 8, 11 has
    // 2.5, 12 has 3, 13 has 1 - 1 = 0 and 14 has -2. Most tests below rest on these figures, so a
    // change here moves their sums too.
    move(db, 10, 1, 1, 5, QDate(2023, 5, 1), 60, 100);
    move(db, 10, 1, 1, 3, QDate(2024, 6, 1), 70, 110.5);
    move(db, 11, 1, 1, 2.5, QDate(2024, 6, 2), 0, 10.555);
    move(db, 12, 1, 1, 3, QDate(2024, 6, 3), 1, 10.555);
    move(db, 13, 1, 1, 1, QDate(2024, 6, 4), 5, 6);
    move(db, 13, 1, 2, 1, QDate(2024, 6, 5), 5, 6);
    move(db, 14, 1, 2, 2, QDate(2024, 6, 6), 4, 7);
    // Must stay out of the balance of 8 in warehouse 1; the look-up of a single goods item shows
    // it as a row of its own.
    move(db, 10, 2, 1, 9, QDate(2024, 6, 6), 70, 110.5);
    db.commit();
  }

  // No groups value means every group, while an empty vector means that no group is chosen and
  // gives an empty list.
  BalanceList select(std::optional<std::vector<int>> groups = std::nullopt, bool negative = false,
                     QDate date = kToday) {
    BalanceSelection selection{QStringLiteral("F1"), 1, date, std::move(groups), negative};
    return stock::selectBalances(base.db(), selection);
  }

  testsupport::TestDatabase base;
};

TEST_F(BalancesFixture, SelectionKeepsGoodsWithoutGroupAndFiltersZeroFromHeldRows) {
  BalanceList list = select();
  EXPECT_EQ(list.kind(), BalanceKind::All);
  // By name; the goods of group 99 (no group row) stays in.
  EXPECT_EQ(goodsOf(list), (std::vector<int>{12, 14, 13, 11, 10}));
  EXPECT_EQ(list.at(0).groupName, QString());
  EXPECT_EQ(list.at(4).groupName, QStringLiteral("Чай"));
  EXPECT_EQ(list.at(4).balance, money("8"));
  // Cost, price and date come from the latest movement up to the date asked for, here the receipt
  // of 1 June 2024, and not from an average of the two receipts.
  EXPECT_EQ(list.at(4).cost, money("70"));
  EXPECT_EQ(list.at(4).date, QDate(2024, 6, 1));
  EXPECT_EQ(list.at(4).article, QStringLiteral("ART-10"));

  // The filter hides rows without dropping them: heldRows() stays 5 while size() falls to 4, and
  // switching it off needs no new selection.
  list.setHideZero(true);
  EXPECT_EQ(goodsOf(list), (std::vector<int>{12, 14, 11, 10}));
  EXPECT_EQ(list.heldRows(), 5);
  list.setHideZero(false);
  EXPECT_EQ(list.size(), 5);

  // A year back only the first receipt had been made.
  const BalanceList yearBack = select(std::nullopt, false, kToday.addYears(-1));
  ASSERT_EQ(goodsOf(yearBack), std::vector<int>{10});
  EXPECT_EQ(yearBack.at(0).balance, money("5"));
  EXPECT_EQ(yearBack.at(0).price, money("100"));
}

TEST_F(BalancesFixture, GroupFilterAndNegativeSelection) {
  // The group filter leaves the zero balance of goods 13 in; hiding it is a separate step.
  EXPECT_EQ(goodsOf(select(std::vector<int>{1})), (std::vector<int>{13, 10}));
  EXPECT_EQ(goodsOf(select(std::vector<int>{1, 2})), (std::vector<int>{14, 13, 11, 10}));
  EXPECT_TRUE(select(std::vector<int>{}).isEmpty());

  const BalanceList negative = select(std::nullopt, true);
  EXPECT_EQ(negative.kind(), BalanceKind::Negative);
  ASSERT_EQ(goodsOf(negative), std::vector<int>{14});
  // From the procedure's sums: -2 × 4 and -2 × 7.
  EXPECT_EQ(negative.totals().purchase, money("-8"));
  EXPECT_EQ(negative.totals().retail, money("-14"));
}

TEST_F(BalancesFixture, TotalsRoundHalvesToEvenAndSortsNeedNoDatabase) {
  BalanceList list = select();
  list.setHideZero(true);
  // R: 3 × 10.555 = 31.665 and 2.5 × 10.555 = 26.3875, 8 × 110.5 = 884, -14:
  // 928.0525 → 928.05. Z: 3 + 0 + 560 - 8 = 555.
  const stock::BalanceTotals totals = list.totals();
  EXPECT_EQ(totals.retail, money("928.05"));
  EXPECT_EQ(totals.purchase, money("555"));
  // The second argument decides which sums are shown: 5 gives purchase and retail, 4 gives retail
  // alone.
  EXPECT_EQ(stock::totalsText(totals, 5, u','), QStringLiteral("555  /  928,05"));
  EXPECT_EQ(stock::totalsText(totals, 4, u','), QStringLiteral("928,05"));

  base.db().close();  // the sorts work on the rows held
  // Balances ascending: -2, 2.5, 3, 8.
  list.sortBy(BalanceColumn::Balance);
  EXPECT_EQ(goodsOf(list), (std::vector<int>{14, 11, 12, 10}));
  list.sortForPrint();  // by group, then name: 99 last
  EXPECT_EQ(goodsOf(list), (std::vector<int>{10, 14, 11, 12}));
  // Row numbers count from zero over the shown rows in their present order, so they go stale after
  // a sort or a change of filter.
  EXPECT_EQ(list.rowOfGoods(11), 2);
  EXPECT_FALSE(list.rowOfGoods(13));  // filtered out
}

// The name sort compares the ranks taken once: after any other sort it
// gives what a stable sort by the name texts gives, equal names keeping the
// order the rows stood in.
TEST(BalanceSorts, ByNameAfterOtherSortsAsAStableSortOfTheTexts) {
  std::vector<BalanceRow> rows;
  // The names differ by case, by a trailing blank or not at all, and one is null. Forty rows over
  // seven names, four codes and three balances give many ties, which is where an unstable sort
  // would show.
  const QString names[] = {QStringLiteral("Чай"),  QStringLiteral("чай"),  QStringLiteral("Ёлка"), QString(),
                           QStringLiteral("Чай "), QStringLiteral("Кофе"), QStringLiteral("Чай")};
  for (int i = 0; i < 40; ++i) {
    BalanceRow row;
    row.goods = i + 1;
    row.name = names[(i * 5) % 7];
    row.code = QString::number((i * 3) % 4);
    row.balance = Currency::fromUnits((i % 3) * 10000);
    rows.push_back(row);
  }
  BalanceList list(rows, BalanceKind::All);
  std::vector<BalanceRow> expected = rows;
  // Sorts the same vector again on each call, so ties keep the order left by the sort before, just
  // as the list must. The names are compared by their character codes, not by the rules of a
  // language: "Ё" comes before "К", and capitals before small letters.
  const auto sortExpected = [&](BalanceColumn column) {
    std::stable_sort(expected.begin(), expected.end(), [column](const BalanceRow& a, const BalanceRow& b) {
      return column == BalanceColumn::Name   ? a.name < b.name
             : column == BalanceColumn::Code ? a.code < b.code
                                             : a.balance < b.balance;
    });
  };
  for (const BalanceColumn column : {BalanceColumn::Name, BalanceColumn::Balance, BalanceColumn::Name,
                                     BalanceColumn::Code, BalanceColumn::Balance, BalanceColumn::Name}) {
    list.sortBy(column);
    sortExpected(column);
    std::vector<int> want;
    // Goods numbers are unique, so comparing them also checks the order of rows whose sort keys
    // are equal.
    for (const BalanceRow& row : expected) want.push_back(row.goods);
    EXPECT_EQ(goodsOf(list), want) << static_cast<int>(column);
  }
  // The list now sorts with its zero rows hidden, while the expected vector sorts all rows and
  // drops the zeros at the end. Both ways give the same order, as a stable sort does not let the
  // dropped rows affect the others.
  list.setHideZero(true);
  list.sortBy(BalanceColumn::Code);
  list.sortBy(BalanceColumn::Name);
  sortExpected(BalanceColumn::Code);
  sortExpected(BalanceColumn::Name);
  std::vector<int> want;
  for (const BalanceRow& row : expected)
    if (!row.balance.isZero()) want.push_back(row.goods);
  EXPECT_EQ(goodsOf(list), want);
}

TEST(BalanceTotals, KopecksHalfToEvenAndTexts) {
  struct Case {
    const char* price;
    const char* balance;
    const char* retail;
  };
  // Each product that falls on half a kopeck goes to the even neighbour: 3 × 10.555 = 31.665 gives
  // 31.66 and 3 × 10.565 = 31.695 gives 31.70. The sign makes no difference: -0.125 gives -0.12.
  const Case cases[] = {{"10.555", "3", "31.66"}, {"10.565", "3", "31.7"},   {"0.125", "1", "0.12"},
                        {"0.135", "1", "0.14"},   {"1234.5", "1", "1234.5"}, {"-0.125", "1", "-0.12"}};
  for (const Case& c : cases) {
    BalanceRow row;
    row.price = money(c.price);
    row.balance = money(c.balance);
    const BalanceList list({row}, BalanceKind::All);
    EXPECT_EQ(list.totals().retail, money(c.retail)) << c.price << " x " << c.balance;
  }
  EXPECT_EQ(stock::totalsText({money("1234.5"), money("2")}, 5, u','), QStringLiteral("1234,5  /  2"));
  EXPECT_EQ(stock::numberText(money("2.5"), u','), QStringLiteral("2,5"));
  // Number texts keep three decimals and round differently from the totals: 1.0005 goes up to
  // 1.001, where half to even would give 1.
  EXPECT_EQ(stock::numberText(money("1.0005"), u'.'), QStringLiteral("1.001"));
}

// The first page against the whole selection, on a ledger of 60 goods over
// eighteen months: equal and blank-padded names, goods without a catalogue
// row, zero and negative balances, prices in fractions of a kopeck, an
// undated row and rows after the dates asked for. Every page size and zero
// filter gives the whole list's first shown rows, and the same totals.
TEST(BalancePages, FirstRowsAndTotalsAreTheWholeSelections) {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  db.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (1, '1', 'Чай', 0)"));
  const QStringList names{QStringLiteral("Чай"),    QStringLiteral("  Аджика"), QStringLiteral("Ёлка"),
                          QStringLiteral("яблоко"), QStringLiteral("Zebra"),    QStringLiteral("")};
  // The fixed seed gives the same ledger on every run, so a failure can be repeated. Adding or
  // reordering a draw changes all the values after it.
  QRandomGenerator random(74);
  for (int goods = 100; goods < 160; ++goods) {
    // Goods 150 and up have no catalogue row: no name.
    if (goods < 150)
      testsupport::addGoods(
          db, GoodsRow(goods, names[goods % names.size()] + (goods % 4 == 0 ? QString() : QString::number(goods % 3)))
                  .withGroup(goods % 2));
    const int moves = 1 + static_cast<int>(random.bounded(6));
    for (int m = 0; m < moves; ++m) {
      // The offsets run from 0 to 539 days, so the last possible movement is on 23 June 2024.
      const QDate date = QDate(2023, 1, 1).addDays(static_cast<int>(random.bounded(540)));
      // Eighths are exact both in a double and in three decimals, so the quantities bring in no
      // rounding of their own.
      const double quantity = static_cast<double>(random.bounded(1, 2000)) / 8;
      const double cost = static_cast<double>(random.bounded(1, 100000)) / 1000;
      const double price = static_cast<double>(random.bounded(1, 100000)) / 1000;
      // Goods divisible by 7 move in warehouse 2, outside the selection. Every third movement of a
      // goods item is an issue, which can bring a balance below zero.
      move(db, goods, goods % 7 == 0 ? 2 : 1, m % 3 == 2 ? 2 : 1, quantity, date, cost, price);
    }
    // Goods 154 = 22 × 7 has its other movements in warehouse 2, so this row stands alone in
    // warehouse 1 and its balance there is zero on every date from 1 February 2023.
    if (goods % 11 == 0) move(db, goods, 1, 2, 0, QDate(2023, 2, 1), 1, 1);  // nothing moved: zero balance
  }
  db.commit();
  // The first date lies after every movement and the last before any of them, so the full ledger
  // and an empty selection are both covered.
  const std::vector<QDate> dates{QDate(2024, 6, 30), QDate(2024, 3, 10), QDate(2023, 6, 15), QDate(2023, 1, 1),
                                 QDate(2022, 12, 31)};
  // Takes the whole selection as the reference and compares each page with it. A failed ASSERT
  // leaves this lambda but not the test, so the later check still runs.
  const auto check = [&](const QString& where) {
    for (const QDate& date : dates) {
      const BalanceSelection selection{QStringLiteral("F1"), 1, date, std::nullopt, false};
      BalanceList whole = stock::selectBalances(db, selection);
      for (const bool hideZero : {false, true}) {
        whole.setHideZero(hideZero);
        // 1000 is more than the 60 goods, so that page has to hold the whole list.
        for (const int rows : {1, 7, 30, 1000}) {
          SCOPED_TRACE(qPrintable(QStringLiteral("%1, %2, hide zero %3, %4 rows")
                                      .arg(where, date.toString(Qt::ISODate))
                                      .arg(hideZero)
                                      .arg(rows)));
          stock::BalancePage page = stock::selectFirstBalances(db, selection, hideZero, rows);
          // The page may hold zero rows even when they were to be hidden, so the filter is set on
          // it too; otherwise the row indexes of the two lists would not match.
          page.list.setHideZero(hideZero);
          ASSERT_TRUE(page.totals);
          EXPECT_EQ(page.totals->purchase, whole.totals().purchase);
          EXPECT_EQ(page.totals->retail, whole.totals().retail);
          // complete must be true exactly when the page holds every row of the selection, counted
          // before the zero filter.
          EXPECT_EQ(page.complete, page.list.heldRows() == whole.heldRows());
          // A page may bring more rows than were asked for, but fewer just when the whole list is
          // shorter. The loop therefore stops at the shorter of the two.
          ASSERT_GE(page.list.size(), std::min(rows, whole.size()));
          for (int i = 0; i < std::min(page.list.size(), whole.size()); ++i) {
            EXPECT_EQ(page.list.at(i).goods, whole.at(i).goods) << i;
            EXPECT_EQ(page.list.at(i).balance, whole.at(i).balance) << i;
            EXPECT_EQ(page.list.at(i).price, whole.at(i).price) << i;
            EXPECT_EQ(page.list.at(i).date, whole.at(i).date) << i;
            EXPECT_EQ(page.list.at(i).name, whole.at(i).name) << i;
          }
          if (rows == 1000) {
            EXPECT_EQ(goodsOf(page.list), goodsOf(whole));
          }
        }
      }
    }
  };
  check(QStringLiteral("dated rows"));
  // An undated row: no date is served by the kept newest rows alone.
  db.exec(
      QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FCODEDOC, FCENAZ, FCENAR) "
                     "values (gen_id(GEN_TOSTATOK_ID, 1), 101, 1, 1, 5, 1, 2, 3)"));
  db.commit();
  check(QStringLiteral("an undated row"));
}

TEST(BalancePages, TotalsBeyondTheDatabasesIntegersAreLeftToTheWholeList) {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  testsupport::addGoods(db, GoodsRow(10, QStringLiteral("Алмаз")));
  testsupport::addGoods(db, GoodsRow(11, QStringLiteral("Бриллиант")));
  // Each of the two goods is worth 90,000,000 × 90,000,000 = 8.1 × 10^15. The page must then come
  // back with its totals unset, neither failing nor giving a wrong sum, and its rows stay usable.
  move(db, 10, 1, 1, 90'000'000, QDate(2024, 1, 1), 90'000'000, 90'000'000);
  move(db, 11, 1, 1, 90'000'000, QDate(2024, 1, 1), 90'000'000, 90'000'000);
  testsupport::addGoods(db, GoodsRow(12, QStringLiteral("Вольфрам")));
  move(db, 12, 1, 1, 1, QDate(2024, 1, 1), 1, 1);
  db.commit();
  const BalanceSelection selection{QStringLiteral("F1"), 1, QDate(2024, 2, 1), std::nullopt, false};
  const stock::BalancePage page = stock::selectFirstBalances(db, selection, true, 1);
  EXPECT_FALSE(page.totals);
  ASSERT_GE(page.list.size(), 1);
  EXPECT_EQ(page.list.at(0).goods, 10);
  // One row was asked for out of three goods, so the page must say that more are to come.
  EXPECT_FALSE(page.complete);
  // Neither a negative nor a group selection is read by pages.
  EXPECT_FALSE(stock::pageServes({QStringLiteral("F1"), 1, QDate(2024, 2, 1), std::nullopt, true}));
  EXPECT_FALSE(stock::pageServes({QStringLiteral("F1"), 1, QDate(2024, 2, 1), std::vector<int>{1}, false}));
  EXPECT_TRUE(
      stock::selectFirstBalances(db, {QStringLiteral("F1"), 1, QDate(), std::nullopt, false}, true, 5).list.isEmpty());
}

// selectionProblem gives the text to show to the user. selectBalances with such a selection
// returns an empty list and does not throw, so a caller who wants the reason has to ask for it
// first.
TEST_F(BalancesFixture, BadSelectionRunsNothing) {
  const BalanceSelection noDate{QStringLiteral("F1"), 1, QDate(), std::nullopt, false};
  const BalanceSelection noWarehouse{QStringLiteral("F1"), -1, kToday, std::nullopt, false};
  EXPECT_EQ(stock::selectionProblem(noDate), QStringLiteral("Неверная дата остатков."));
  EXPECT_EQ(stock::selectionProblem(noWarehouse), QStringLiteral("Не выбран склад."));
  EXPECT_TRUE(stock::selectBalances(base.db(), noDate).isEmpty());
}

TEST_F(BalancesFixture, LookupsBindTheirTextAndDropScannerPrefix) {
  shell::Db& db = base.db();
  db.exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (1, '11', '777')"));
  // This code itself holds "!" marks, so it tells the two look-ups apart: an article is searched
  // as typed, while a barcode loses everything up to the "!".
  db.exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (2, '12', '!!123')"));
  struct Case {
    const char* text;
    bool barcode;
    std::optional<int> goods;
  };
  // "777" is found through TSHKOD and "4601" through the goods row itself, with the blanks around
  // it trimmed. As an article "X!777" finds nothing, since its prefix stays on. The quote and the
  // "%" are plain characters: they neither break the query nor match every row.
  const Case cases[] = {
      {"X!777", true, 11},    {"777", true, 11},     {" 4601 ", true, 10}, {"PFX!4601", true, 10},
      {"!!123", false, 12},   {"ART-10", false, 10}, {"X!777", false, {}}, {"o'; drop", false, {}},
      {"o'; drop", true, {}}, {"", true, {}},        {"%", false, {}},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const auto found = c.barcode ? stock::goodsByBarcode(db, text) : stock::goodsByArticle(db, text);
    EXPECT_EQ(found, c.goods) << c.text << (c.barcode ? " barcode" : " article");
  }
  // No warehouse is given, so each warehouse with movements of the goods gives a row of its own: 8
  // in the first and 9 in the second.
  const BalanceList single = stock::selectSingleGoods(db, 10, kToday);
  ASSERT_EQ(single.size(), 2);
  EXPECT_EQ(single.at(0).warehouse, 1);
  EXPECT_EQ(single.at(0).balance, money("8"));
  EXPECT_EQ(single.at(1).warehouse, 2);
  EXPECT_EQ(single.at(1).balance, money("9"));
  EXPECT_TRUE(stock::selectSingleGoods(db, 11, kToday.addYears(-1)).isEmpty());
}

// Exports

class BalanceExports : public BalancesFixture {
 protected:
  // The name is read as Latin-1, so pass plain ASCII names.
  QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
};

TEST_F(BalanceExports, ExchangeFileBytes) {
  shell::Db& db = base.db();
  // Has to come before readCatalogue, which picks the value up; it ends up as the 12 in the
  // seventh field of the tea line.
  db.exec(QStringLiteral("update TNOMENKL set FKOLUP = 12 where FID = 10"));
  BalanceList list = select();
  list.setHideZero(true);
  const stock::Catalogue catalogue = stock::readCatalogue(db, list);
  // Fields four to six are cost, price and balance. The sugar came in at cost 0, and its cost
  // field takes the price 10,555 instead.
  const QByteArray expected = QStringLiteral(
                                  "Без группы;; ;1;10,555;3;0; ;;\r\n"
                                  "Минус;; ;4;7;-2;0; ;;\r\n"
                                  "Сахар;; ;10,555;10,555;2,5;0; ;;\r\n"
                                  "Чай зелёный;4601; ;70;110,5;8;12; ;Индия;\r\n")
                                  .toUtf8();
  EXPECT_EQ(stock::exchangeFileText(list, catalogue, u','), expected);

  // Two neighbouring rows giving the same line give one.
  BalanceRow row = list.at(0);
  // The list is built by hand because a selection has one row for each goods item, while the rule
  // concerns lines that come out equal one after the other.
  const BalanceList twice({row, row, list.at(1)}, BalanceKind::All);
  EXPECT_EQ(stock::exchangeFileText(twice, catalogue, u',').count("\r\n"), 2);

  ASSERT_TRUE(stock::writeWholeFile(file("x.csv"), expected).isEmpty());
  QFile written(file("x.csv"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), expected);  // no byte-order mark
  // Writers report failure through the returned text, empty on success, so a missing folder gives
  // a message and no exception.
  const QString failed = stock::writeWholeFile(dir.filePath(QStringLiteral("no/such/x.csv")), expected);
  EXPECT_TRUE(failed.startsWith(stock::kExportFailedText)) << failed.toStdString();
}

TEST_F(BalanceExports, StocktakingFileReadsBack) {
  BalanceList list = select();
  list.setHideZero(true);
  // Eleven fields, none after the last, the regional comma: 3 × 10.555 =
  // 31.665 gives 31,66, the half to the even kopeck.
  ASSERT_TRUE(stock::writeStocktakingFile(file("inv.csv"), list, u',').isEmpty());
  QFile written(file("inv.csv"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Splitting at the line feed leaves the carriage return on each line, so the expected texts end
  // in \r.
  const QList<QByteArray> lines = written.readAll().split('\n');
  EXPECT_EQ(lines[0], QStringLiteral("1;12;Без группы;3;3;0;10,555;31,66;0;1;3\r").toUtf8());
  // The fifth and sixth fields split the balance by sign: 3 gives 3 and 0, while -2 gives 0 and 2.
  // The sums keep the sign: -2 × 7 = -14 and -2 × 4 = -8.
  EXPECT_EQ(lines[1], QStringLiteral("2;14;Минус;-2;0;2;7;-14;0;4;-8\r").toUtf8());

  const stock::ExchangeFileRead read = stock::readExchangeFile(file("inv.csv"));
  ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  ASSERT_EQ(read.lines.size(), 4u);
  EXPECT_EQ(read.lines[3].goods, 10);
  EXPECT_EQ(read.lines[3].retailSum, money("884"));
  EXPECT_EQ(read.lines[3].purchaseSum, money("560"));  // the last field, without its ";"
  // 2.5 × 10.555 = 26.3875 was rounded when the file was written, so the reader gets 26.39 and not
  // the full product.
  EXPECT_EQ(read.lines[2].retailSum, money("26.39"));
  EXPECT_EQ(read.lines[2].book, money("2.5"));
}

// Read by any ";" reader, a name with ";" or a line break split the record
// and pushed the rest of it a column right: each stays one field of one line.
TEST_F(BalanceExports, NamesStayOneFieldOfOneRecord) {
  struct Case {
    const char* name;
    const char* written;
  };
  // A ";" becomes "_" and a run of line breaks becomes one blank. In the last case "\n;\n" turns
  // into " _ ", and the quotes stay as they are.
  const Case cases[] = {
      {"Кофе; молотый", "Кофе_ молотый"},
      {"Чай\r\nзелёный", "Чай зелёный"},
      {"Сок \"Добрый\"\n;\n1 л", "Сок \"Добрый\" _ 1 л"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BalanceRow row;
    row.goods = 10;
    row.name = QString::fromUtf8(c.name);
    row.price = money("2");
    row.cost = money("1");
    row.balance = money("3");
    const BalanceList list({row}, BalanceKind::All);
    const QString name = QString::fromUtf8(c.written);

    // With an empty catalogue the barcode and country fields stay blank and the seventh field is
    // 0.
    const QByteArray exchange = stock::exchangeFileText(list, {}, u',');
    EXPECT_EQ(exchange, (name + QStringLiteral(";; ;1;2;3;0; ;;\r\n")).toUtf8());

    const QByteArray stocktaking = stock::stocktakingFileText(list, u',');
    // The sums follow from the row: 3 × 2 = 6 retail and 3 × 1 = 3 purchase.
    EXPECT_EQ(stocktaking, (QStringLiteral("1;10;") + name + QStringLiteral(";3;3;0;2;6;0;1;3\r\n")).toUtf8());
    const stock::ExchangeFileRead read = stock::parseExchangeFile(stocktaking, QStringLiteral("inv.csv"));
    ASSERT_EQ(read.error, QString());
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0].name, name);
    EXPECT_EQ(read.lines[0].purchaseSum, money("3"));
  }
}

// A sheet's cell as a reader sees it: a number (<v> without a type) or a
// text (inline or shared string), with its style index.
struct SheetCell {
  bool number = false;
  QString value;
  QString style;
};

// Goes through the sheet once, remembering the reference of the last <c> opened, since the <v> or
// <t> inside it does not name its cell. For a shared string <v> holds an index and not the text,
// so the checks below need the texts to stand in the cells themselves.
QHash<QString, SheetCell> sheetCells(const QString& xml) {
  QHash<QString, SheetCell> cells;
  QXmlStreamReader reader(xml);
  QString ref;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == u"c") {
      ref = reader.attributes().value(QStringLiteral("r")).toString();
      const QString type = reader.attributes().value(QStringLiteral("t")).toString();
      // Makes the entry even when the cell has no value, so an empty cell is kept with its type
      // and style.
      SheetCell& cell = cells[ref];
      cell.number = type.isEmpty() || type == u"n";
      cell.style = reader.attributes().value(QStringLiteral("s")).toString();
    } else if (reader.name() == u"v" || reader.name() == u"t") {
      cells[ref].value = reader.readElementText();
    }
  }
  return cells;
}

TEST_F(BalanceExports, SpreadsheetCellsAndXlsx) {
  shell::Db& db = base.db();
  // Goods 10 gets the extra codes 11, 12 and 12 again. The export puts them after its own barcode
  // and names the repeated one once: "4601,11,12".
  db.exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (1, '10', '11')"));
  db.exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (2, '10', '12')"));
  db.exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (3, '10', '12')"));
  db.exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (4, '11', '21')"));
  const BalanceList list = select();
  const auto table = stock::spreadsheetTable(list, stock::readCatalogue(db, list), u',');
  // One title row and five goods. The zero filter is off, because the goods to be removed have to
  // be in the sheet.
  ASSERT_EQ(table.size(), 6u);
  EXPECT_EQ(table[0].join(u'|'), QStringLiteral("Штрихкод|Артикул|Наименование товара|Цена|Весовой|Мерность|Отдел|"
                                                "Налоговая ставка|Код товара|Удалять|"));
  EXPECT_EQ(table[5].join(u'|'), QStringLiteral("4601,11,12|ART-10|Чай зелёный|110,5|||Чай|0|10||8"));
  // Sugar, whose unit is кг, has 1 in the "Весовой" column; the tea has nothing there.
  EXPECT_EQ(table[4].join(u'|'), QStringLiteral("21||Сахар|10,555|1||Сахар|0|11||2,5"));
  EXPECT_EQ(table[3].join(u'|'), QStringLiteral("||Ноль|6|||Чай|0|13|1|"));  // zero: "Удалять"
  // A negative balance is marked for removal just like a zero one, and its balance cell is left
  // empty.
  EXPECT_EQ(table[2].join(u'|'), QStringLiteral("||Минус|7|||Сахар|0|14|1|"));

  // The shop's own locale gives the C library a decimal comma, which the
  // spreadsheet library's cells must not take: the same file under both.
  const std::string russian = testsupport::russianLocale();
  ASSERT_FALSE(russian.empty()) << "no Russian locale, and none could be compiled";
  for (const std::string& name : {std::string("C"), russian}) {
    SCOPED_TRACE(name);
    const testsupport::ProcessLocale locale(name);
    ASSERT_TRUE(locale.set());
    // Checks that the locale really gives a comma; with a point the second pass would prove
    // nothing.
    if (name != "C") {
      EXPECT_EQ(locale.localePoint(), ",");
    }
    const QString path = file("balances.xlsx");
    // Removes the file of the pass before, so that what is read below was written under this
    // locale.
    QFile::remove(path);
    ASSERT_TRUE(stock::writeSpreadsheet(path, table).isEmpty());
    // Reads one member of the archive through the unzip program, which must be on the path. If it
    // cannot run, the text is empty and the checks below fail.
    const auto unzip = [&](const char* member) {
      QProcess process;
      process.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QString::fromLatin1(member)});
      process.waitForFinished();
      return QString::fromUtf8(process.readAllStandardOutput());
    };
    EXPECT_TRUE(unzip("xl/workbook.xml").contains(QStringLiteral("name=\"Export\"")));
    // Prices, the tax rate and balances are numbers a spreadsheet sums; codes
    // and names stay text, the title row too.
    const QHash<QString, SheetCell> cells = sheetCells(unzip("xl/worksheets/sheet1.xml"));
    struct Expected {
      const char* cell;
      bool number;
      const char* value;
    };
    // Sheet row n is table[n - 1], so row 6 is the tea and row 3 the negative goods. The table's
    // "110,5" must arrive as the number 110.5. K1 would pass as an absent cell too, since the
    // look-up then gives an empty text cell.
    const Expected expected[] = {
        {"A1", false, "Штрихкод"},   {"D1", false, "Цена"},   {"K1", false, ""},
        {"A6", false, "4601,11,12"}, {"B6", false, "ART-10"}, {"C6", false, "Чай зелёный"},
        {"D6", true, "110.5"},       {"H6", true, "0"},       {"I6", false, "10"},
        {"K6", true, "8"},           {"D5", true, "10.555"},  {"E5", false, "1"},
        {"K5", true, "2.5"},         {"J3", false, "1"},      {"A5", false, "21"},
    };
    for (const Expected& e : expected) {
      const SheetCell cell = cells.value(QString::fromLatin1(e.cell));
      EXPECT_EQ(cell.number, e.number) << e.cell;
      EXPECT_EQ(cell.value, QString::fromUtf8(e.value)) << e.cell;
    }
    // The price column shows its kopecks.
    EXPECT_FALSE(cells.value(QStringLiteral("D6")).style.isEmpty());
    // With this format 110.5 shows as 110.50, while 10.555 keeps its third decimal.
    EXPECT_TRUE(unzip("xl/styles.xml").contains(QStringLiteral("formatCode=\"0.00#\"")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary left";
  }
  const QString failed = stock::writeSpreadsheet(dir.filePath(QStringLiteral("no/such.xlsx")), table);
  EXPECT_FALSE(failed.isEmpty());
}

// Each balances export written over an older file on a full disk: the older
// file stays byte for byte, nothing is left beside it, and the message names
// the file and the full disk.
TEST_F(BalanceExports, ExportsOnAFullDiskKeepTheOlderFile) {
  shell::Db& db = base.db();
  const BalanceList list = select();
  const stock::Catalogue catalogue = stock::readCatalogue(db, list);
  // Each writer is wrapped to take a path and return its error text, so the three exports go
  // through the same steps.
  struct Case {
    const char* file;
    std::function<QString(const QString& path)> write;
  };
  const Case cases[] = {
      {"exchange.csv",
       [&](const QString& path) {
         return stock::writeWholeFile(path, stock::exchangeFileText(list, catalogue, u','));
       }},
      {"inv.csv", [&](const QString& path) { return stock::writeStocktakingFile(path, list, u','); }},
      {"balances.xlsx",
       [&](const QString& path) {
         return stock::writeSpreadsheet(path, stock::spreadsheetTable(list, catalogue, u','));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A new disk for each export, so the files of one case cannot take room from the next.
    testsupport::SmallDisk disk;
    DERADO7RE_NEED_SMALL_DISK(disk);
    const QString name = QString::fromLatin1(c.file);
    disk.fillHolding(name);
    const QString error = c.write(disk.file(name));
    EXPECT_TRUE(error.startsWith(stock::kExportFailedText)) << error.toStdString();
    EXPECT_TRUE(disk.keptOlder(name, error));
    // With room again the same call must succeed, which shows that the full disk was the cause of
    // the failure and that the failed try left nothing in the way.
    disk.release();
    EXPECT_EQ(c.write(disk.file(name)), QString());
    EXPECT_NE(disk.read(name), testsupport::SmallDisk::kOlderFile);
    EXPECT_EQ(disk.entries(), QStringList{name});
  }
}

// The request

TEST_F(BalancesFixture, RequestLinesRefusedWrittenAndKeptOnFailure) {
  shell::Db& db = base.db();
  const BalanceList list = select();
  stock::BalanceRequest request = stock::BalanceRequest::open(db, QStringLiteral("F1"));
  ASSERT_GT(request.number(), 0);
  const BalanceRow& tea = list.at(*list.rowOfGoods(10));
  // add returns the reason for a refusal, empty when the line is taken. Zero, negative, empty and
  // malformed quantities must leave the request without lines.
  for (const char* bad : {"", "0", "-1", "abc", "1,2,3"})
    EXPECT_FALSE(request.add(db, tea, QString::fromLatin1(bad), QDateTime(kToday, QTime(10, 0))).isEmpty()) << bad;
  EXPECT_TRUE(request.lines().empty());

  // The decimal comma is accepted and reaches the table as 2.5.
  EXPECT_TRUE(request.add(db, tea, QStringLiteral("2,5"), QDateTime(kToday, QTime(10, 0))).isEmpty());
  EXPECT_TRUE(
      request.add(db, list.at(*list.rowOfGoods(11)), QStringLiteral("1"), QDateTime(kToday, QTime(10, 1))).isEmpty());
  // A key taken meanwhile by another row makes the second insert fail: nothing stays written.
  db.exec(QStringLiteral("insert into TZP (FID, FNUMDOC, FUD) values (?, 0, 0)"), {request.lines()[1].id});
  // Committed by itself, so that the undoing of the failed write does not remove the blocking row
  // as well.
  db.commit();
  EXPECT_THROW(request.write(db), shell::DbError);
  // The lines stay in the request after the failure, so the same write can be tried again without
  // entering them anew.
  EXPECT_EQ(request.lines().size(), 2u);
  EXPECT_EQ(
      testsupport::queryRows(db, QStringLiteral("select count(*) from TZP where FNUMDOC = ?"), {request.number()}),
      "0");

  db.exec(QStringLiteral("delete from TZP where FNUMDOC = 0"));
  db.commit();
  // Returns the number of lines written and empties the request.
  EXPECT_EQ(request.write(db), 2);
  EXPECT_TRUE(request.lines().empty());
  // The sum is quantity by cost: 2.5 × 70 = 175 for the tea and 1 × 0 = 0 for the sugar, whose
  // zero cost is not replaced by its price here.
  EXPECT_EQ(testsupport::queryRows(db,
                                   QStringLiteral("select FTOVAR, FDESCR, FIZM, FKOL, FCENAZ, FSUMZ, FFIRM, FPOST, FUD "
                                                  "from TZP where FNUMDOC = ? order by FID"),
                                   {request.number()}),
            "10|Чай зелёный|шт.|2.5|70|175|F1|F1|0; 11|Сахар|кг|1|0|0|F1|F1|0");
  EXPECT_EQ(request.write(db), 0);  // writing again writes nothing new
}

}  // namespace
