// The goods reports by group against the plain statements they stand for, run per report or per goods item on random
// documents.
#include "reports/goods_reports.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <random>

using shell::Currency;
using turnovertest::DocumentRow;
using turnovertest::LineRow;

namespace {

// Builds each report on a small shop and compares it with simple SQL over the same tables, so the
// expected figures are computed and not written down. The parameterised tests fill the shop with
// random rows in SetUp and run once for each choice of groups. They walk the expected rows and the
// report's rows in step, which needs the same full sort order on both sides, and then check that
// the report has no rows left over. Tests with a few fixed documents cover buyers' returns, the
// group list and the size remarks. The period exists twice, as dates for the reports and as text
// for the SQL, and both forms must name the same days.
const reports::Period kMarch{QDate(2024, 3, 1), QDate(2024, 3, 31)};
const QString kFrom = QStringLiteral("01.03.2024");
const QString kTo = QStringLiteral("31.03.2024");

// A deleted value of 1 goes into FUD and keeps the group out of the live list. A null name stores
// a group without a name.
void addGroup(shell::Db& db, int fid, const QString& name, int deleted = 0, int warehouse = 1) {
  db.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD) values (?, ?, ?, ?, ?)"),
          {fid, QString::number(fid), name, deleted, warehouse});
}

// One stock-ledger row with its date, kind and prices; the trigger keeps the balance.
void addMovement(shell::Db& db, int goods, int warehouse, int direction, int documentKind, QDate date, double quantity,
                 double cost, double price) {
  // The generator hands out rising keys, so the row added last has the highest FID. The
  // consolidated report relies on that to find the latest balance.
  db.exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FCODEDOC, FDATE, FKOL, FCENAZ, FCENAR) "
                         "values (gen_id(GEN_TOSTATOK_ID, 1), ?, ?, ?, ?, ?, ?, ?, ?)"),
          {goods, warehouse, direction, documentKind, date, quantity, cost, price});
}

// Groups 1 to 3 live (3 with an apostrophe, 5 with no name), 4 deleted;
// goods 1 to 12 spread over them and a goods item of no group; sales,
// receipts and ledger rows of two warehouses in and around March.
void addRandomShop(shell::Db& db, unsigned seed) {
  addGroup(db, 1, QStringLiteral("Бакалея"));
  addGroup(db, 2, QStringLiteral("Напитки"), 0, 2);
  addGroup(db, 3, QStringLiteral("Чай O'Brien"));
  addGroup(db, 4, QStringLiteral("Архив"), 1);
  addGroup(db, 5, QString());
  // Indexed by goods key, so entry 0 is a filler. Goods 1, 2 and 10 fall in group 1, goods 9 in
  // the deleted group 4, and goods 12 gets 0, which means no group.
  const int groupOf[] = {0, 1, 1, 2, 2, 3, 3, 5, 5, 4, 1, 2, 0};
  for (int g = 1; g <= 12; ++g)
    testsupport::addGoods(
        db, testsupport::GoodsRow(g, QStringLiteral("Товар %1").arg(g), 10 + g).withCost(5 + g).withGroup(groupOf[g]));
  // A fixed seed gives the same shop on each run, so a failure can be repeated.
  std::mt19937 random(seed);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // Both edges of March and the days just outside it, so a period wrong by one day at either end
  // changes the figures.
  const QDate dates[] = {QDate(2024, 2, 29), QDate(2024, 3, 1), QDate(2024, 3, 15), QDate(2024, 3, 31),
                         QDate(2024, 4, 1)};
  for (int d = 0; d < 30; ++d) {
    DocumentRow doc;
    doc.date = dates[pick(0, 4)];
    doc.warehouse = pick(1, 2);
    // Kind 1 is the reverse of the plain document: a buyer's return among the sales, a write-off
    // among the receipts.
    doc.kind = pick(0, 1);
    // About one document in four is not posted and, independently, one in six is deleted, so the
    // reports' conditions on both have something to leave out.
    doc.posted = pick(0, 3) == 0 ? 0 : 1;
    doc.deleted = pick(0, 5) == 0 ? 1 : 0;
    // Quantities run from -0.5 to 5.5, so negative lines occur. Dividing by 7 and 3 gives prices
    // with no exact decimal form, which puts the rounding of the totals to the test.
    for (int l = pick(1, 3); l > 0; --l)
      doc.lines.push_back(LineRow{pick(1, 12), pick(-1, 5) + 0.5, pick(1, 300) / 7.0, pick(1, 400) / 3.0, 0, {}});
    if (d % 2)
      turnovertest::addSale(db, doc);
    else
      turnovertest::addReceipt(db, doc);
  }
  // Direction and document kind are drawn separately, so all four pairs of them can occur.
  // Quantities end in .25, which a double holds exactly.
  for (int r = 0; r < 80; ++r)
    addMovement(db, pick(1, 12), pick(1, 2), pick(1, 2), pick(1, 2), dates[pick(0, 4)], pick(1, 9) + 0.25,
                pick(1, 300) / 7.0, pick(1, 400) / 3.0);
}

// One choice of groups. The name becomes part of the test's name; filter false means no filter at
// all, which is not the same as a filter with nothing ticked.
struct GroupCase {
  const char* name;
  bool filter;
  std::vector<int> ticked;
};

const GroupCase kGroupCases[] = {
    {"FilterOff", false, {}},
    {"TwoGroups", true, {1, 3}},
    {"NamelessGroup", true, {5}},
    {"NoneTicked", true, {}},
};

class GoodsReports : public testing::TestWithParam<GroupCase> {
 protected:
  void SetUp() override { addRandomShop(database.db(), 7); }
  // The two constructors differ: without arguments the filter lets all goods through, while an
  // empty list accepts nothing but group 100000.
  reports::GroupFilter filter() const {
    return GetParam().filter ? reports::GroupFilter(GetParam().ticked) : reports::GroupFilter();
  }
  // The same choice as text for the SQL. An empty list gives "100000", which keeps "in (...)"
  // valid and matches no group of this shop.
  QString keys() const { return reports::groupKeyList(GetParam().ticked); }

  testsupport::TestDatabase database;
};

// The margin's rows and totals equal those of its plain statement, dates and
// the key list as text, for each group choice.
TEST_P(GoodsReports, MarginEqualsItsGroupedStatement) {
  shell::Db& db = database.db();
  // A card with a far key makes the sold goods few beside the catalogue: the
  // groups are then looked up by key instead of read with every card.
  for (const auto& [warehouse, farCard] : {std::pair{1, false}, {2, false}, {1, true}, {2, true}}) {
    // The far card is added once, on the third pass, and is still there on the fourth. It is never
    // sold, so it changes how the groups are looked up but not the expected rows.
    if (farCard && warehouse == 1)
      testsupport::addGoods(db, testsupport::GoodsRow(100000, QStringLiteral("Дальний")).withGroup(1));
    // A buyer's return (FREG2 1) counts against the sales.
    QString sql = QStringLiteral(
                      "select a.ftovar,a.FDESCR,sum(iif(b.freg2=1,-fkol,fkol)) as sumkol,"
                      "sum(iif(b.freg2=1,-fsumrs,fsumrs)) as sumrs,sum(iif(b.freg2=1,-fsumzs,fsumzs)) as sumzs,"
                      "sum(iif(b.freg2=1,-(fsumrs-fsumzs),fsumrs-fsumzs)) as sum_m from tddraschod a "
                      "join TJRASCHOD b on a.FNUMDOC = b.FNUMDOC "
                      "where   b.fsklad=%1 and b.freg1=1 and b.fdate between '%2' and '%3'")
                      .arg(warehouse)
                      .arg(kFrom, kTo);
    // Goods with equal margins are ordered by key. Without this second key their order would be
    // open, and the comparison by position could fail at random.
    sql += GetParam().filter ? QStringLiteral(
                                   " and (select fgroup from tnomenkl where fid=a.FTOVAR) in (%1) "
                                   "group by a.FTOVAR,a.FDESCR order by sum_m, a.ftovar")
                                   .arg(keys())
                             : QStringLiteral("  group by a.FTOVAR,a.FDESCR order by sum_m, a.ftovar");
    QSqlQuery expected = db.exec(sql);
    const reports::MarginReport report = reports::marginReport(db, warehouse, kMarch, filter());
    Currency sales, cost;
    std::size_t i = 0;
    while (shell::Db::next(expected)) {
      // Stops the test when the report has too few rows, before the next line would read past its
      // end.
      ASSERT_LT(i, report.rows.size());
      const reports::MarginRow& row = report.rows[i++];
      EXPECT_EQ(row.goods, expected.value(0).toInt());
      // Row figures are doubles and may be added up in another order than in the database, so they
      // are compared with a small tolerance.
      EXPECT_NEAR(row.quantity, expected.value(2).toDouble(), 1e-9);
      EXPECT_NEAR(row.sales, expected.value(3).toDouble(), 1e-9);
      EXPECT_NEAR(row.cost, expected.value(4).toDouble(), 1e-9);
      EXPECT_NEAR(row.margin, expected.value(5).toDouble(), 1e-9);
      // The totals add up the rounded sum of each row, not the raw sums, so they can be compared
      // exactly.
      sales += reports::roundedSum(expected.value(3));
      cost += reports::roundedSum(expected.value(4));
    }
    // The loop stops with the expected rows, so only this check notices extra rows in the report.
    EXPECT_EQ(i, report.rows.size());
    EXPECT_EQ(report.salesTotal, sales);
    EXPECT_EQ(report.costTotal, cost);
    EXPECT_EQ(report.marginTotal(), sales - cost);
  }
}

// Each movement kind over each warehouse equals the ledger statement of its
// direction and document kind.
TEST_P(GoodsReports, MovementReportEqualsItsGroupedStatement) {
  shell::Db& db = database.db();
  // The goods report always filters by group.
  const reports::GroupFilter groups(GetParam().ticked);
  for (int kind = 0; kind < 4; ++kind) {
    // The report's kind is turned into the pair of ledger codes that the statement below looks
    // for.
    const auto codes = reports::movementCodes(static_cast<reports::MovementKind>(kind));
    for (int warehouse : {1, 2}) {
      // Sums are quantity times price row by row, so movements of one goods item at different
      // prices are each valued at their own price. The largest quantity comes first, then the
      // lower key.
      QSqlQuery expected = db.exec(
          QStringLiteral("select b.fgroup,a.FTOVAR,b.FDESCR,sum(a.fkol) as sumkol,sum(a.fkol*a.fcenar) as sumsum,"
                         "sum(a.fkol*a.fcenaz) as sum_z from tostatok a join tnomenkl b on a.ftovar=b.fid "
                         "where  a.fkodob=%1 and a.fcodedoc=%2 and b.fgroup in (%3) and a.fsclad=%4 and a.fdate "
                         "between '%5' and '%6'  group by a.ftovar,b.fdescr,b.fgroup order by sumkol desc, a.ftovar")
              .arg(codes.direction)
              .arg(codes.document)
              .arg(keys())
              .arg(warehouse)
              .arg(kFrom, kTo));
      const auto report =
          reports::movementReport(db, static_cast<reports::MovementKind>(kind), warehouse, kMarch, groups);
      Currency retail, cost;
      std::size_t i = 0;
      while (shell::Db::next(expected)) {
        ASSERT_LT(i, report.rows.size());
        const reports::MovementRow& row = report.rows[i++];
        EXPECT_EQ(row.goods, expected.value(1).toInt());
        EXPECT_NEAR(row.quantity, expected.value(3).toDouble(), 1e-9);
        EXPECT_NEAR(row.retail, expected.value(4).toDouble(), 1e-9);
        EXPECT_NEAR(row.cost, expected.value(5).toDouble(), 1e-9);
        retail += reports::roundedSum(expected.value(4));
        cost += reports::roundedSum(expected.value(5));
      }
      EXPECT_EQ(i, report.rows.size()) << "kind " << kind;
      EXPECT_EQ(report.retailTotal, retail);
      EXPECT_EQ(report.costTotal, cost);
      // Only kind 0, the sales, has a margin; the other kinds must report zero even though both of
      // their sums are filled.
      EXPECT_EQ(report.marginTotal(), kind == 0 ? retail - cost : Currency());
    }
  }
}

// The consolidated report equals its per-goods statements cell by cell.
TEST_P(GoodsReports, ConsolidatedEqualsPerGoodsStatements) {
  if (!GetParam().filter) GTEST_SKIP() << "the consolidated report always filters";
  shell::Db& db = database.db();
  reports::ConsolidatedRequest request;
  request.period = kMarch;
  // None of the statements below asks for a warehouse, so the expected figures cover both
  // warehouses although the request names the first.
  request.warehouse = 1;
  request.groups = GetParam().ticked;
  // Keeps the last progress value. It stays 0 when no goods match, which is also the row count
  // expected then.
  int lastDone = 0;
  const auto report = reports::consolidatedReport(db, request, [&lastDone](int done, int) { lastDone = done; });
  // Each goods item of the groups that is not hidden gets a row, even without any movement. The
  // names sort as text, so "Товар 10" comes before "Товар 2".
  QSqlQuery goods = db.exec(QStringLiteral("select fid, fdescr from tnomenkl where fgroup in (%1) and fud<>1 "
                                           "order by fdescr asc, fid")
                                .arg(keys()));
  // Gives the first value, or a null one when there is no row, so that nothing found stays
  // distinct from a sum of zero.
  const auto one = [&db](const QString& sql) {
    QSqlQuery query = db.exec(sql);
    return shell::Db::next(query) ? query.value(0) : QVariant();
  };
  // In order: received, sold, stock, purchase sum, sale sum.
  Currency totals[5];
  std::size_t i = 0;
  while (shell::Db::next(goods)) {
    const QString id = goods.value(0).toString();
    ASSERT_LT(i, report.rows.size());
    const QStringList row = reports::consolidatedCells(report.rows[i++]);
    const QString period = QStringLiteral(" and fdate between '%1' and '%2' group by ftovar").arg(kFrom, kTo);
    const QVariant in = one(QStringLiteral("Select sum(fkol) as sump from Tostatok  where ftovar=") + id +
                            QStringLiteral(" and fkodob=1 and  fcodedoc=1") + period);
    // A return is entered with direction 1, so it is not in this sum and has to be taken off
    // separately below.
    const QVariant sold = one(QStringLiteral("Select sum(fkol) as sump from Tostatok  where ftovar=") + id +
                              QStringLiteral(" and fkodob=2 and  fcodedoc=2") + period);
    // A buyer's return counts against the sales: the posted returns' quantities, and every return's line sums.
    const QString returns = QStringLiteral(
                                " from tddraschod d join tjraschod j on j.fnumdoc = d.fnumdoc where "
                                "j.freg2 = 1 and j.fdate between '%1' and '%2' and d.ftovar = ")
                                .arg(kFrom, kTo) +
                            id;
    const QVariant returnedQuantity =
        one(QStringLiteral("select sum(d.fkol)") + returns + QStringLiteral(" and j.freg1 = 1"));
    const QVariant returnedSum = one(QStringLiteral("select sum(d.fsumrs)") + returns);
    // Empty only if there was neither a sale nor a return. Otherwise the missing side counts as
    // nothing: 2 returned and none sold gives -2.
    const QVariant out = sold.isNull() && returnedQuantity.isNull()
                             ? QVariant()
                             : QVariant((reports::roundedSum(sold) - reports::roundedSum(returnedQuantity)).toDouble());
    // The highest key is the latest movement. The period does not limit it, so stock and prices
    // are the current ones, not those at the end of March.
    QSqlQuery last = db.exec(QStringLiteral("Select fitogo, fcenaz, fcenar from Tostatok  where ftovar=") + id +
                             QStringLiteral(" order by fid desc"));
    const bool hasLast = shell::Db::next(last);
    // The dates are joined on with plus signs, so %1 stays open for the table name, which is
    // filled in where the text is used.
    const QString inPeriod = QStringLiteral(" and fnumdoc in (select fnumdoc from %1 where fdate  between '") + kFrom +
                             QStringLiteral("' and '") + kTo + QStringLiteral("')");
    // Posted purchases only: no write-off, and nothing not posted or deleted.
    const QVariant z =
        one(QStringLiteral("select sum(fsumzs) from tddprichod where ftovar=") + id +
            QStringLiteral(" and fnumdoc in (select fnumdoc from tjprichod where fdate between '%1' and '%2' and "
                           "freg2 = 0 and freg1 = 1 and fud = 0)")
                .arg(kFrom, kTo));
    QVariant r = one(QStringLiteral("select sum(fsumrs) from tddraschod where ftovar=") + id +
                     inPeriod.arg(QStringLiteral("tdraschod")));
    // The sum above holds the returns as positive amounts. Taking them off once removes them, the
    // second time counts them against the sales: 151.80 sold and 75.90 returned add up to 227.70,
    // less 2 × 75.90 leaves 75.90.
    if (!r.isNull() && !returnedSum.isNull()) r = r.toDouble() - 2 * returnedSum.toDouble();
    // The cells in column order. Goods without a ledger row show empty stock and prices, not
    // zeros, and the last cell, the size remarks, is empty here.
    const QStringList expected = {id,
                                  goods.value(1).toString().trimmed(),
                                  reports::numberText(in),
                                  reports::numberText(out),
                                  hasLast ? reports::numberText(last.value(0)) : QString(),
                                  hasLast ? reports::numberText(last.value(1)) : QString(),
                                  hasLast ? reports::numberText(last.value(2)) : QString(),
                                  reports::numberText(z),
                                  reports::numberText(r),
                                  QString()};
    EXPECT_EQ(row, expected);
    totals[0] += reports::roundedSum(in);
    totals[1] += reports::roundedSum(out);
    if (hasLast) totals[2] += reports::roundedSum(last.value(0));
    totals[3] += reports::roundedSum(z);
    totals[4] += reports::roundedSum(r);
  }
  EXPECT_EQ(i, report.rows.size());
  // The last progress call must name the full number of rows.
  EXPECT_EQ(lastDone, static_cast<int>(report.rows.size()));
  EXPECT_EQ(report.received, totals[0]);
  EXPECT_EQ(report.sold, totals[1]);
  EXPECT_EQ(report.stock, totals[2]);
  EXPECT_EQ(report.purchaseSum, totals[3]);
  EXPECT_EQ(report.saleSum, totals[4]);
}

// One milk sold as 2 and 1 returned: the margin and the consolidated report show one sold, and the sale sum of
// one, as the turnover report nets them; an unposted return takes nothing off the quantity.
TEST(GoodsReportReturns, ABuyersReturnCountsAgainstTheSales) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addGroup(db, 1, QStringLiteral("Молочное"));
  testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Молоко"), 75.9).withCost(60).withGroup(1));
  // Adds a sale (kind 0) or a return (kind 1) of the same milk on the same day, so that the
  // quantity and the posting are all that differ.
  const auto document = [&db](int kind, int posted, double quantity) {
    DocumentRow doc;
    doc.date = QDate(2024, 3, 12);
    doc.warehouse = 1;
    doc.kind = kind;
    doc.posted = posted;
    doc.lines = {LineRow{1, quantity, 60, 75.9, 0, {}}};
    turnovertest::addSale(db, doc);
    // The consolidated report takes the quantity sold from the ledger, so a posted document gets
    // its row here: direction 2 for a sale, 1 for goods coming back, both with document kind 2.
    if (posted) addMovement(db, 1, 1, kind == 1 ? 1 : 2, 2, doc.date, quantity, 60, 75.9);
  };
  document(0, 1, 2);  // the sale
  document(1, 1, 1);  // the return

  const reports::MarginReport margin = reports::marginReport(db, 1, kMarch, reports::GroupFilter());
  ASSERT_EQ(margin.rows.size(), 1u);
  EXPECT_NEAR(margin.rows[0].quantity, 1, 1e-9);
  EXPECT_NEAR(margin.rows[0].sales, 75.9, 1e-9);
  EXPECT_NEAR(margin.rows[0].cost, 60, 1e-9);
  // For the one milk left, 75.90 less 60 is 15.90.
  EXPECT_NEAR(margin.rows[0].margin, 15.9, 1e-9);
  EXPECT_EQ(margin.salesTotal, Currency::fromDouble(75.9));
  EXPECT_EQ(margin.marginTotal(), Currency::fromDouble(15.9));

  reports::ConsolidatedRequest request{kMarch, 1, {1}, false};
  // 12 March lies in both periods, so the two ways of reading must give the same figures.
  for (const reports::Period& period : {kMarch, reports::Period{QDate(2024, 3, 10), QDate(2024, 3, 20)}}) {
    request.period = period;  // whole months from the kept totals, days from the rows
    const auto consolidated = reports::consolidatedReport(db, request);
    ASSERT_EQ(consolidated.rows.size(), 1u);
    EXPECT_NEAR(consolidated.rows[0].sold, 1, 1e-9);
    EXPECT_NEAR(consolidated.rows[0].saleSum, 75.9, 1e-9);
    EXPECT_EQ(consolidated.sold, Currency::fromDouble(1));
    EXPECT_EQ(consolidated.saleSum, Currency::fromDouble(75.9));
  }

  document(1, 0, 1);  // saved, not posted: its sum counts as the sale sum counts unposted lines
  request.period = kMarch;
  const auto consolidated = reports::consolidatedReport(db, request);
  // The quantity stays at 2 - 1 = 1, because only posted returns are taken off it.
  EXPECT_NEAR(consolidated.rows[0].sold, 1, 1e-9);
  // The line sums are now 151.80 + 75.90 + 75.90 = 303.60, and the two returns are taken off
  // twice, 2 × 151.80 = 303.60, which leaves 0.
  EXPECT_NEAR(consolidated.rows[0].saleSum, 0, 1e-9);
  EXPECT_NEAR(reports::marginReport(db, 1, kMarch, reports::GroupFilter()).rows[0].quantity, 1, 1e-9);
}

// Names each run after its group choice, such as FilterOff. GoogleTest needs these names to be
// unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Groups, GoodsReports, testing::ValuesIn(kGroupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GoodsReportGroups, LiveGroupsByNameKeepTheirKeysAndNoneTickedAsksForNoGroup) {
  testsupport::TestDatabase database;
  addRandomShop(database.db(), 1);
  const auto groups = reports::liveGroups(database.db());
  std::vector<int> keys;
  for (const auto& g : groups) keys.push_back(g.key);
  EXPECT_EQ(keys, (std::vector<int>{5, 1, 2, 3}));  // the nameless group first; the deleted one left out
  // The text is the key, a space and the name, so a group without a name keeps the space at the
  // end.
  EXPECT_EQ(groups.front().text(), QStringLiteral("5 "));
  EXPECT_EQ(groups.back().text(), QStringLiteral("3 Чай O'Brien"));
  // With a warehouse given, only its own groups are listed; left out, as above, the groups of both
  // warehouses come back.
  const auto second = reports::liveGroups(database.db(), 2);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second.front().key, 2);
  EXPECT_EQ(reports::groupKeyList({}), QStringLiteral("100000"));
  // The keys keep the order they were given in and are not sorted by the function's caller here.
  EXPECT_EQ(reports::groupKeyList({3, 7}), QStringLiteral("3,7"));
  // A group keyed 100000 is what "none ticked" finds.
  EXPECT_TRUE(reports::GroupFilter(std::vector<int>{}).accepts(100000));
  EXPECT_FALSE(reports::GroupFilter(std::vector<int>{}).accepts(1));
  // Goods without a group fail any filter, as a null does in the SQL "in".
  EXPECT_FALSE(reports::GroupFilter({1}).accepts(QVariant()));
}

// Size remarks: the 11th and 12th characters of each barcode with a stock
// above nothing ("04" of ...0421); a short barcode gives an empty size;
// nothing without `siz`.
TEST(GoodsReportConsolidated, SizeRemarksOnlyWithSizesAndAPositiveCount) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addGroup(db, 1, QStringLiteral("Обувь"));
  testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Ботинки"), 100).withGroup(1));
  int key = 1;
  // The three long codes all have "04" as their 11th and 12th characters, so a wrongly counted one
  // would show up as another "04" entry.
  for (const char* code : {"20000000000421", "20000000000431", "123456", "20000000000441"})
    db.exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (?, '1', ?)"), {key++, code});
  // Books one document with a single line and then writes the barcode into it by document number,
  // so the update touches just that line. A sale lowers the count of its barcode, a receipt raises
  // it.
  const auto receive = [&db](const QString& barcode, double quantity, bool sale) {
    DocumentRow doc;
    doc.date = QDate(2024, 3, 5);
    doc.lines = {LineRow{1, quantity, 50, 100, 0, {}}};
    const QString number = sale ? turnovertest::addSale(db, doc) : turnovertest::addReceipt(db, doc);
    db.exec(QStringLiteral("update %1 set FSHKOD = ? where FNUMDOC = ?")
                .arg(sale ? QStringLiteral("TDDRASCHOD") : QStringLiteral("TDDPRICHOD")),
            {barcode, number});
  };
  receive(QStringLiteral("20000000000421"), 1, false);
  receive(QStringLiteral("20000000000421"), 1, false);
  receive(QStringLiteral("20000000000431"), 1, false);
  receive(QStringLiteral("20000000000431"), 1, true);  // sold out: 0
  receive(QStringLiteral("123456"), 1, false);
  receive(QStringLiteral("20000000000441"), 1, true);  // below 0
  reports::ConsolidatedRequest request{kMarch, 1, {1}, true};
  // Two receipts of the first code give "04-2,". The short code has no size, so its single piece
  // reads "-1,": the dash is the separator, not a minus sign. The codes with counts 0 and -1 are
  // left out.
  EXPECT_EQ(reports::consolidatedReport(db, request).rows.at(0).remarks, QStringLiteral("04-2,-1,"));
  // The same documents again, so the empty remarks come from the switch alone.
  request.sizes = false;
  EXPECT_EQ(reports::consolidatedReport(db, request).rows.at(0).remarks, QString());
}

}  // namespace
