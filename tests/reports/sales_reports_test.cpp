// The sales reports' data: dynamics points, structure bars, counterparty and cash summaries, seller sales, debts.
#include "catalog/catalog_csv.h"
#include "fiscal/cash_book.h"
#include "reports/sales_charts.h"
#include "reports/sales_summary.h"
#include "reports/seller_debts.h"
#include "support/cash_rows.h"
#include "support/goods_rows.h"
#include "support/statement_plan.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <random>

using reports::Period;
using shell::Currency;
using turnovertest::DocumentRow;
using turnovertest::LineRow;

namespace {

// Fills a test database with documents, journal rows, stock movements and cash entries, runs the
// report functions over it and compares their figures with sums worked out by hand or by simpler
// queries. Most of the data goes in through document() and the add helpers; direct SQL then makes
// the states these don't give, such as a second journal row or another author. Dates are set
// around one fixed day, so results don't depend on when the tests run. Across the reports the same
// questions return: whether a document counts once, which sign a return takes, and whether saved
// or deleted rows count.
const QDate kDay(2026, 3, 10);

// Makes a document with a single line: one unit of goods 1, with half the sum as purchase price
// and the full sum as retail. A sum of 100 thus gives 50 and 100, which is why the purchases page
// expects half the sums passed in. Among sales, kind 0 is a sale and 1 a buyer's return; the
// receipts use 3 for a return. Posted 0 leaves the document only saved.
DocumentRow document(const QDate& date, double sum, int kind = 0, int posted = 1,
                     const QString& counterparty = QStringLiteral("P1"), int warehouse = 1) {
  DocumentRow d;
  d.date = date;
  d.kind = kind;
  d.posted = posted;
  d.counterparty = counterparty;
  d.warehouse = warehouse;
  d.lines = {LineRow{1, 1, sum / 2, sum, 0, {}}};
  return d;
}

// GoogleTest builds a new fixture object for every test, so the database member is constructed
// anew each time and the tests can count on exact totals.
class SalesReports : public testing::Test {
 protected:
  shell::Db& db() { return database.db(); }
  testsupport::TestDatabase database;
};

TEST_F(SalesReports, DynamicsGivesEveryDayOfThePeriodEndDayIncluded) {
  // Three journal rows on the first day: a sale of 100, a return of 120 and a
  // saved sale of 80, so 60 with the return counted against the sales and an
  // average of 30 over the two sales; nothing on the second, 50 and a deleted
  // row on the third.
  turnovertest::addSale(db(), document(kDay, 100));
  turnovertest::addSale(db(), document(kDay, 120, 1));
  turnovertest::addSale(db(), document(kDay, 80, 0, 0));
  turnovertest::addSale(db(), document(kDay.addDays(2), 50));
  DocumentRow deleted = document(kDay.addDays(2), 999);
  // Were this row counted, the third day would show 1049 instead of 50, and an average of 524.5.
  deleted.deleted = 1;
  turnovertest::addSale(db(), deleted);

  struct Case {
    reports::DynamicsMode mode;
    std::vector<double> values;
  };
  for (const Case& c :
       {Case{reports::DynamicsMode::Volume, {60, 0, 50}}, Case{reports::DynamicsMode::AverageReceipt, {30, 0, 50}}}) {
    const auto points = reports::salesDynamics(db(), Period{kDay, kDay.addDays(2)}, c.mode);
    ASSERT_EQ(points.size(), 3u);
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].x, static_cast<int>(i) + 1);
      EXPECT_EQ(points[i].label, kDay.addDays(static_cast<qint64>(i)).toString(QStringLiteral("dd.MM.yyyy")));
      // The second day has no sales to divide by, and its average must still come out as 0.
      EXPECT_DOUBLE_EQ(points[i].value, c.values[i]) << i;
    }
  }
  // Equal dates: the day's bar.
  const auto one = reports::salesDynamics(db(), Period{kDay, kDay}, reports::DynamicsMode::Volume);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_DOUBLE_EQ(one[0].value, 60);
}

// Halves go towards positive infinity, not away from zero: -1.5 gives -1 and -0.5 gives 0. The
// case 2.5 giving 3 rules out rounding halves to the even number, and 1234.4999 shows that the
// fraction isn't first rounded up to a half.
TEST(SalesStructureRounding, WholeNumbersHalvesUpwards) {
  const struct {
    const char* sum;
    std::int64_t whole;
  } cases[] = {{"1234.5", 1235}, {"1234.4999", 1234}, {"0", 0}, {"-0.5", 0}, {"-1.5", -1}, {"2.5", 3}};
  for (const auto& c : cases)
    EXPECT_EQ(reports::wholeHalfUp(*Currency::parse(QString::fromLatin1(c.sum))), c.whole) << c.sum;
}

// The bars against the per-goods statements read one goods item at a time.
TEST_F(SalesReports, StructureSumsMatchThePerGoodsStatementsOnRandomData) {
  // The seed is fixed and the numbers are cut with %, not with a standard distribution, whose
  // results may differ between libraries. The data is therefore the same on every run.
  std::mt19937 random(55);
  // Group 5 is marked deleted, which leaves 32 live groups, more than the 30 bars shown. The
  // number in the name is padded to two digits so that order by name is also order by number.
  for (int g = 1; g <= 33; ++g)
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (?, ?, ?, ?)"),
              {g, QString::number(g), QStringLiteral("Группа %1").arg(g, 2, 10, QLatin1Char('0')), g == 5 ? 1 : 0});
  for (int goods = 1; goods <= 120; ++goods) {
    testsupport::addGoods(db(), testsupport::GoodsRow(goods, QStringLiteral("Товар %1").arg(goods))
                                    .withGroup(1 + static_cast<int>(random() % 33)));
    // Marks goods 17, 34 and so on up to 119 as deleted; their movements stay in the table and
    // must not reach a bar.
    if (goods % 17 == 0) db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = ?"), {goods});
  }
  // Dates run from 20 days before kDay to 19 after it, 18 February to 29 March, so both periods
  // below have rows outside them or at their edges. Kind 1 rows are there to be left out: the
  // expected sums read kind 2 only.
  for (int row = 0; row < 900; ++row) {
    const int goods = 1 + static_cast<int>(random() % 120);
    const int kind = 1 + static_cast<int>(random() % 2);
    const QDate date = kDay.addDays(static_cast<qint64>(random() % 40) - 20);
    const double sum = static_cast<double>(random() % 100000) / 1000.0;
    db().exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FSUMRS, FDATE, FCODEDOC) "
                             "values (gen_id(GEN_TOSTATOK_ID, 1), ?, ?, ?, 1, ?, ?, 1)"),
              {goods, 1 + static_cast<int>(random() % 3), kind, sum, date});
  }

  // Days within a month, read from the rows; and whole months read from
  // the goods' year totals with the days before them from the rows.
  for (const Period& period : {Period{kDay, kDay.addDays(9)}, Period{QDate(2026, 2, 20), QDate(2026, 3, 31)}}) {
    std::vector<std::pair<QString, std::int64_t>> expected;
    // The first 30 live groups by name are 01 to 31 without 05, so 32 and 33 fall off the end. The
    // report has to cut at the same place for the bars to match.
    QSqlQuery groups = db().exec(QStringLiteral("select FID, FDESCR from TPGROUP where fud=0 order by fdescr"));
    while (shell::Db::next(groups) && expected.size() < 30) {
      Currency sum;
      QSqlQuery goods =
          db().exec(QStringLiteral("select FID from tnomenkl where fud=0 and fgroup=?"), {groups.value(0)});
      // Each goods item's sum passes through roundedSum before it is added, and wholeHalfUp is
      // applied once, to the group. The order matters: items of 0.4 and 0.4 make a bar of 1, while
      // rounding each to a whole number first would make 0.
      while (shell::Db::next(goods))
        sum += reports::roundedSum(db().scalar(QStringLiteral("select SUM(FSUMRS) from tostatok where ftovar=? and "
                                                              "fkodob=2 and FDATE between ? and ?"),
                                               {goods.value(0), period.from, period.to}));
      expected.emplace_back(groups.value(1).toString().trimmed(), reports::wholeHalfUp(sum));
    }

    const auto bars = reports::salesStructure(db(), period);
    ASSERT_EQ(bars.size(), 30u);
    for (std::size_t i = 0; i < bars.size(); ++i) {
      EXPECT_EQ(bars[i].name, expected[i].first);
      EXPECT_EQ(bars[i].value, expected[i].second) << bars[i].name.toStdString();
      // The colour goes by the bar's position, not by its group's number, so it stays in step
      // after the deleted group is skipped.
      EXPECT_EQ(bars[i].color, reports::structureColor(static_cast<int>(i)));
    }
    // Building twice gives the same bars.
    const auto again = reports::salesStructure(db(), period);
    for (std::size_t i = 0; i < bars.size(); ++i) EXPECT_EQ(again[i].value, bars[i].value);
  }
  EXPECT_EQ(reports::structureColor(0), 0x000000u);
  EXPECT_EQ(reports::structureColor(19), 0xA4A0A0u);
}

TEST_F(SalesReports, CounterpartySummaryCountsPostedDocumentsAndKeepsUnknownCounterparties) {
  testsupport::addFirm(db(), 12, QStringLiteral("P1"), QStringLiteral("Поставщик"), 0, 1);
  testsupport::addFirm(db(), 13, QStringLiteral("P2"), QStringLiteral("Другой"), 0, 1);
  // Returns only on the purchases page, from two counterparties and one
  // without a card; a saved return, another warehouse and another period
  // do not count.
  turnovertest::addReceipt(db(), document(kDay, 40, 3));
  turnovertest::addReceipt(db(), document(kDay, 60, 3, 1, QStringLiteral("P2")));
  turnovertest::addReceipt(db(), document(kDay, 10, 3, 1, QStringLiteral("P9")));
  turnovertest::addReceipt(db(), document(kDay, 500, 3, 0));
  turnovertest::addReceipt(db(), document(kDay, 500, 3, 1, QStringLiteral("P1"), 2));
  turnovertest::addReceipt(db(), document(kDay.addDays(5), 500, 3));

  const auto page = reports::purchasesPage(db(), Period{kDay, kDay.addDays(1)}, 1);
  EXPECT_TRUE(page.documents.empty());
  ASSERT_EQ(page.returns.size(), 3u);
  EXPECT_EQ(page.documentsTotal, Currency());
  EXPECT_EQ(page.returnsTotal, Currency::fromInt(55));  // purchase prices: half of 110
  // With no purchases the total is 0 - 55: returns are taken from the documents' sum, and the
  // result may go below zero.
  EXPECT_EQ(page.total, Currency::fromInt(-55));
  QStringList names;
  for (const auto& row : page.returns) names << row.name;
  // The test does not fix the order of the rows, so the names are sorted before comparing. The
  // counterparty without a card, P9, keeps its row with an empty name, which sorts first.
  names.sort();
  EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("Другой"), QStringLiteral("Поставщик")}));

  // Sales less the buyers' returns, at retail.
  turnovertest::addSale(db(), document(kDay, 100.25));
  turnovertest::addSale(db(), document(kDay, 30, 1, 1, QStringLiteral("P9")));
  // Only saved, so the returns stay at 30 rather than 100.
  turnovertest::addSale(db(), document(kDay, 70, 1, 0));
  // A sale with a second posted journal row, a return's: counted once, as a sale.
  const QString twice = turnovertest::addSale(db(), document(kDay, 8));
  // The new row carries FREG2 = 1, a return's mark, and the same number as the sale. The sales
  // total must be 100.25 + 8 = 108.25: counting the document per journal row would give 116.25,
  // and taking it as a return would raise the returns to 38.
  db().exec(QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FUD, FREG1, FREG2, "
                           "FREG3, FREG4, FPFIRM, FSKLAD) values (?, ?, 4, 8, ?, '10:00:00', 0, 1, 1, 0, 0, '1', 1)"),
            {db().idCounter(QStringLiteral("GEN_TJRASCHOD_ID")), twice, kDay});
  const auto sales = reports::salesPage(db(), Period{kDay, kDay}, 1);
  EXPECT_EQ(sales.documentsTotal, *Currency::parse(QStringLiteral("108.25")));
  EXPECT_EQ(sales.returnsTotal, Currency::fromInt(30));
  EXPECT_EQ(sales.total, *Currency::parse(QStringLiteral("78.25")));
}

TEST_F(SalesReports, CashSummaryCarriesTheBalanceAcrossDaysWithoutEntries) {
  using fiscal::CashDirection;
  testsupport::addCash(db(), CashDirection::Receipt, Currency::fromInt(100), QDate(2026, 1, 29));
  testsupport::addCash(db(), CashDirection::Receipt, Currency::fromInt(50), QDate(2026, 1, 31));
  testsupport::addCash(db(), CashDirection::Outflow, Currency::fromInt(30), QDate(2026, 1, 31));
  testsupport::addCash(db(), CashDirection::Outflow, *Currency::parse(QStringLiteral("20.5")), QDate(2026, 2, 2));

  // The period starts a day after the first entry, so the opening 100 has to come from entries
  // before it. Then 100 + 50 - 30 = 120 on the 31st, carried over 1 February, and 120 - 20.5 =
  // 99.5 from the 2nd on.
  const auto days = reports::cashSummary(db(), Period{QDate(2026, 1, 30), QDate(2026, 2, 3)});
  QStringList rows;
  for (const auto& day : days)
    rows << QStringLiteral("%1 %2 %3 %4")
                .arg(day.day.toString(QStringLiteral("dd.MM")), day.receipts.toString(), day.outflows.toString(),
                     day.balance.toString());
  EXPECT_EQ(rows, (QStringList{QStringLiteral("30.01 0 0 100"), QStringLiteral("31.01 50 30 120"),
                               QStringLiteral("01.02 0 0 120"), QStringLiteral("02.02 0 20.5 99.5"),
                               QStringLiteral("03.02 0 0 99.5")}));
  // Before the first entry the till is empty.
  const auto early = reports::cashSummary(db(), Period{QDate(2026, 1, 1), QDate(2026, 1, 1)});
  ASSERT_EQ(early.size(), 1u);
  EXPECT_EQ(early[0].balance, Currency());
}

// Blanks at the start of the entry go, but the one before the dash stays, so "  ivan - Иванов"
// yields "ivan " with its blank. Without a dash, or with the dash first, the seller is empty;
// further dashes are ignored.
TEST(SellerEntry, TheNameBeforeTheFirstDashAndTheSearchOfTenCharacters) {
  const struct {
    const char* entry;
    const char* seller;
  } cases[] = {{"ivan-Иванов-кассир", "ivan"}, {"  ivan - Иванов", "ivan "}, {"ivan", ""}, {"-admin", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(reports::sellerOfEntry(QString::fromUtf8(c.entry)), QString::fromUtf8(c.seller)) << c.entry;
  QString search;
  // Each call returns the new search text, which is fed back in. Eleven letters are typed, and the
  // last one, k, is dropped once ten are held.
  for (const QChar c : QStringLiteral("abcdefghijk")) search = reports::extendedSearch(search, c);
  EXPECT_EQ(search, QStringLiteral("abcdefghij"));
  // A blank can't start a search: the text stays empty.
  EXPECT_EQ(reports::extendedSearch(QString(), QStringLiteral(" ")), QString());
  // A blank between two words stays.
  EXPECT_EQ(reports::extendedSearch(QStringLiteral("Чай"), QStringLiteral(" ")), QStringLiteral("Чай "));
}

TEST_F(SalesReports, SellerSalesByAuthorAnyStateOneGoodsAndItsTotal) {
  testsupport::addGoods(db(), testsupport::GoodsRow(2, QStringLiteral("Кофе")));
  // Adds a sale and then sets its author by the number addSale returned. The name is bound as a
  // parameter, so the apostrophe in O'Neil needs no escaping; the empty author is written as a
  // literal '' so that the column gets an empty string whatever a null QString would be bound as.
  const auto sale = [&](const QString& author, int posted, int goods, double quantity, int kind = 0) {
    DocumentRow d = document(kDay, 10, kind, posted);
    d.lines = {LineRow{goods, quantity, 5, 10, 0, {}}};
    const QString number = turnovertest::addSale(db(), d);
    if (author.isEmpty())
      db().exec(QStringLiteral("update TDRASCHOD set FAVTOR = '' where FNUMDOC = ?"), {number});
    else
      db().exec(QStringLiteral("update TDRASCHOD set FAVTOR = ? where FNUMDOC = ?"), {author, number});
  };
  sale(QStringLiteral("O'Neil"), 1, 1, 2);
  sale(QStringLiteral("O'Neil"), 0, 1, 3);
  sale(QStringLiteral("O'Neil"), 1, 2, 1);
  sale(QStringLiteral("O'Neil"), 1, 1, 1, 1);  // a buyer's return
  sale(QStringLiteral("ivan"), 1, 1, 7);
  sale(QString(), 1, 1, 9);

  const Period period{kDay, kDay};
  // All four of O'Neil's lines show: the saved sale counts like the posted ones, and the return is
  // a line too. Filtering by goods 1 below drops only the sale of goods 2.
  EXPECT_EQ(reports::sellerSales(db(), QStringLiteral("O'Neil"), period, reports::SellerFilter::Lines).size(), 4u);
  // The return reads as one: its quantity taken away.
  QStringList quantities;
  for (const reports::SellerLine& line :
       reports::sellerSales(db(), QStringLiteral("O'Neil"), period, reports::SellerFilter::OneGoods, 1))
    quantities << line.quantity.toString();
  quantities.sort();
  EXPECT_EQ(quantities, (QStringList{QStringLiteral("-1"), QStringLiteral("2"), QStringLiteral("3")}));
  // The goods' total: 2 + 3 sold, 1 returned.
  const auto total = reports::sellerSales(db(), QStringLiteral("O'Neil"), period, reports::SellerFilter::GoodsTotal, 1);
  ASSERT_EQ(total.size(), 1u);
  EXPECT_EQ(total[0].quantity, Currency::fromInt(4));
  // The total stands for several documents, so it names none of them.
  EXPECT_TRUE(total[0].document.isEmpty());
  // An entry without "-" is the empty author.
  const auto nobody =
      reports::sellerSales(db(), reports::sellerOfEntry(QStringLiteral("admin")), period, reports::SellerFilter::Lines);
  ASSERT_EQ(nobody.size(), 1u);
  EXPECT_EQ(nobody[0].quantity, Currency::fromInt(9));
  EXPECT_TRUE(reports::sellerSales(db(), QStringLiteral("ivan"), Period{kDay.addDays(1), kDay.addDays(2)},
                                   reports::SellerFilter::Lines)
                  .empty());
}

// A document is a return when any of its journal rows is of kind 1, whatever
// their number, their date or its state: each line shows once, signed by the
// document's mark; a document without a journal row is a sale.
TEST_F(SalesReports, SellerSalesSignEachDocumentOnceWhateverItsJournalRows) {
  // Adds one more posted journal row to an existing document; the kind goes into FREG2, the column
  // that marks a return.
  const auto journalRow = [&](const QString& number, int kind, const QDate& date) {
    db().exec(QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FDATE, FUD, FREG1, FREG2) "
                             "values (gen_id(GEN_TJRASCHOD_ID, 1), ?, ?, 0, 1, ?)"),
              {number, date, kind});
  };
  // The quantities are all different, so a wrong sign or a lost line shows up in the total as
  // well. An empty journal function means the rows made by addSale are left as they are.
  const struct {
    const char* what;
    int kind;
    double quantity;
    const char* shown;
    std::function<void(const QString&)> journal;
  } cases[] = {
      {"a sale", 0, 2, "2", {}},
      {"a return", 1, 3, "-3", {}},
      {"a return journalled twice", 1, 5, "-5", [&](const QString& n) { journalRow(n, 1, kDay); }},
      {"a sale with a return's journal row", 0, 7, "-7", [&](const QString& n) { journalRow(n, 1, kDay); }},
      {"a return journalled the next day", 1, 11, "-11",
       [&](const QString& n) {
         // Moves only the journal row out of the period; the document keeps its own date, kDay.
         // The line must still show, and still as a return, so neither the period nor the mark may
         // depend on the journal's date.
         db().exec(QStringLiteral("update TJRASCHOD set FDATE = ? where FNUMDOC = ?"), {kDay.addDays(1), n});
       }},
      {"a sale without a journal row", 0, 13, "13",
       [&](const QString& n) { db().exec(QStringLiteral("delete from TJRASCHOD where FNUMDOC = ?"), {n}); }},
  };
  // Maps each generated number back to its case, so the lines can be checked in whatever order the
  // report gives them.
  QHash<QString, const char*> documents;
  for (const auto& c : cases) {
    DocumentRow d = document(kDay, 10, c.kind);
    d.lines = {LineRow{1, c.quantity, 5, 10, 0, {}}};
    const QString number = turnovertest::addSale(db(), d);
    db().exec(QStringLiteral("update TDRASCHOD set FAVTOR = 'petr' where FNUMDOC = ?"), {number});
    if (c.journal) c.journal(number);
    documents.insert(number, c.what);
  }

  const Period period{kDay, kDay};
  const auto lines = reports::sellerSales(db(), QStringLiteral("petr"), period, reports::SellerFilter::Lines);
  // The hash below would hide a doubled line, since a second insert overwrites the first; the
  // count catches it. Joining the journal row by row would give eight lines here, two each for the
  // documents with two journal rows.
  EXPECT_EQ(lines.size(), std::size(cases));
  QHash<QString, QString> shown;
  for (const reports::SellerLine& line : lines) shown.insert(documents.value(line.document), line.quantity.toString());
  for (const auto& c : cases) EXPECT_EQ(shown.value(c.what), QString::fromLatin1(c.shown)) << c.what;
  const auto one = reports::sellerSales(db(), QStringLiteral("petr"), period, reports::SellerFilter::OneGoods, 1);
  EXPECT_EQ(one.size(), std::size(cases));
  // 2 + 13 sold, 3 + 5 + 7 + 11 returned.
  const auto total = reports::sellerSales(db(), QStringLiteral("petr"), period, reports::SellerFilter::GoodsTotal, 1);
  ASSERT_EQ(total.size(), 1u);
  EXPECT_EQ(total[0].quantity, Currency::fromInt(-11));
}

// The return mark is asked by the document's number alone: asked with the
// kind too, the engine walked the journal's kind index at every ask. No
// table is read whole.
TEST_F(SalesReports, SellerSalesAskTheReturnMarkByNumberAlone) {
  for (const reports::SellerFilter filter :
       {reports::SellerFilter::Lines, reports::SellerFilter::OneGoods, reports::SellerFilter::GoodsTotal}) {
    // Looks at the engine's plan for the statement, not at its results. J is the journal's alias
    // there, and NATURAL is the plan's word for reading a table from end to end.
    const QString plan = testsupport::statementPlan(db(), reports::sellerSalesStatement(filter));
    EXPECT_TRUE(plan.contains(QStringLiteral("J INDEX (IDX_TJRASCHOD_NUMDOC)"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("NATURAL"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("REG2"))) << plan.toStdString();
  }
}

// The constructor fills the database before each test with one document per state: unpaid 100 and
// 40, paid 200, not posted 300 and 5. The first has two journal rows, so the tests can tell a row
// count from a document count.
class Debts : public SalesReports {
 protected:
  Debts() {
    testsupport::addFirm(db(), 21, QStringLiteral("K'1"), QStringLiteral("Клиент; О'Нил"));
    testsupport::addFirm(db(), 22, QStringLiteral("K2"), QStringLiteral("Другой"));
    // Posted and unpaid, twice in the journal.
    twice = turnovertest::addSale(db(), document(kDay, 100, 0, 1, QStringLiteral("K'1")));
    // Copies the document's journal row under a new FID, keeping its number, sum and date.
    db().exec(QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FSUMR, FDATE, FUD, FREG1, FREG2) "
                             "select gen_id(GEN_TJRASCHOD_ID, 1), FNUMDOC, FSUMR, FDATE, 0, 1, 0 from TJRASCHOD "
                             "where FNUMDOC = ?"),
              {twice});
    // Posted and paid by a cash order.
    const QString paid = turnovertest::addSale(db(), document(kDay, 200, 0, 1, QStringLiteral("K2")));
    db().exec(QStringLiteral("update TDRASCHOD set FPORDER = 7 where FNUMDOC = ?"), {paid});
    turnovertest::addSale(db(), document(kDay, 40, 0, 1, QStringLiteral("K2")));
    // Not posted.
    turnovertest::addSale(db(), document(kDay, 300, 0, 0, QStringLiteral("K'1")));
    turnovertest::addSale(db(), document(kDay, 5, 0, 0, QStringLiteral("K2")));
    // Has to run after the last sale is added: it gives every document without a cash order the
    // value 0 and leaves the paid one at 7.
    db().exec(QStringLiteral("update TDRASCHOD set FPORDER = 0 where FPORDER is null"));
  }
  // Without a client the optional stays empty and the debts of all clients are read. The reports::
  // prefix is needed on the return type, since inside this class plain Debts means the fixture.
  reports::Debts run(reports::DebtKind kind, std::optional<QString> client = {}) {
    return reports::debts(db(), {Period{kDay, kDay}, kind, client});
  }
  // Kept because the number is made while the document is added, and the export test needs it for
  // the expected line.
  QString twice;
};

TEST_F(Debts, BothKindsWithAndWithoutTheClientTotalEachDocumentOnce) {
  // Rows are counted per journal row but sums per document. Unpaid gives two rows for the 100 and
  // one for the 40, so 3 rows with a total of 140, not 240. An unknown client gives no rows and a
  // total of 0, not an error.
  const struct {
    reports::DebtKind kind;
    std::optional<QString> client;
    std::size_t rows;
    const char* total;
  } cases[] = {
      {reports::DebtKind::NotPaid, {}, 3, "140"},
      {reports::DebtKind::NotPaid, QStringLiteral("K'1"), 2, "100"},
      {reports::DebtKind::NotPosted, {}, 2, "305"},
      {reports::DebtKind::NotPosted, QStringLiteral("K2"), 1, "5"},
      {reports::DebtKind::NotPosted, QStringLiteral("nobody"), 0, "0"},
  };
  for (const auto& c : cases) {
    const auto result = run(c.kind, c.client);
    EXPECT_EQ(result.rows.size(), c.rows) << c.total;
    EXPECT_EQ(result.total, *Currency::parse(QString::fromLatin1(c.total))) << c.total;
  }
}

TEST_F(Debts, ExportWritesNineFieldsOnceAndNamesAFileItCannotWrite) {
  const auto result = run(reports::DebtKind::NotPaid, QStringLiteral("K'1"));
  // Two rows go into the export, yet the file must hold a single line, as both belong to the same
  // document.
  ASSERT_EQ(result.rows.size(), 2u);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("dz.csv"));
  QString error;
  ASSERT_TRUE(reports::writeDebtsFile(path, result.rows, &error)) << error.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Compared as bytes, so the Windows-1251 encoding, the CRLF ending and the absence of any header
  // line are checked together. The 50 and 100 are the purchase and retail sums from document().
  const QByteArray expected = catalog::encodeWindows1251(QStringLiteral("Клиент; О'Нил;%1;50;100;%2;10:00:00;;1;\r\n")
                                                             .arg(twice, kDay.toString(QStringLiteral("dd.MM.yyyy"))));
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(reports::debtLines(result.rows).front().count(u';'), 9);  // the name holds one of its own

  // A file that cannot be written is named in the message.
  for (const QString& bad : {dir.filePath(QStringLiteral("missing/dz.csv")), dir.path()}) {
    // Cleared so that a message left from the previous path can't satisfy the check. The first
    // path lies in a folder that doesn't exist, and the second is itself a folder, which can't be
    // opened as a file for writing.
    error.clear();
    EXPECT_FALSE(reports::writeDebtsFile(bad, result.rows, &error)) << bad.toStdString();
    EXPECT_TRUE(error.contains(bad)) << error.toStdString();
  }
}

}  // namespace
