// Period totals and margin per check-box combination; the reference balance on a small ledger.
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "support/test_values.h"
#include "turnover/document_rows.h"
#include "turnover/period_totals.h"
#include "turnover/reference_balance.h"

#include <gtest/gtest.h>
#include <QHash>
#include <QSqlQuery>
#include <optional>
#include <random>

using shell::Currency;
using turnovertest::DocumentRow;
using turnovertest::LineRow;

namespace {

const reports::Period kMarch{QDate(2024, 3, 1), QDate(2024, 3, 31)};

// Warehouse 1: a purchase, a write-off, a return to the supplier, a transfer,
// a sale with its discount and a return with its own; beside them documents
// that must not count (deleted, saved only, another month) and a purchase of
// warehouse 2.
void addPeriodDocuments(shell::Db& db) {
  testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай"), 15).withCost(10));
  // Defaults stand for a posted, undeleted March document of warehouse 1. The prices are fixed at
  // cost 10 and retail 15, so an expected amount is a quantity times one of them.
  const auto doc = [](int kind, double quantity, double discount = 0, int warehouse = 1, int posted = 1,
                      int deleted = 0, QDate date = QDate(2024, 3, 10)) {
    DocumentRow d;
    d.date = date;
    d.kind = kind;
    d.warehouse = warehouse;
    d.posted = posted;
    d.deleted = deleted;
    d.lines = {LineRow{1, quantity, 10, 15, discount, {}}};
    return d;
  };
  turnovertest::addReceipt(db, doc(0, 10));
  turnovertest::addReceipt(db, doc(1, 1));
  turnovertest::addReceipt(db, doc(3, 2));
  turnovertest::addReceipt(db, doc(4, 3));
  // The three receipts of 100 differ from a counted one by a single condition: deleted, not
  // posted, and dated after the period. Any of them let in would add 1000 at cost.
  turnovertest::addReceipt(db, doc(0, 100, 0, 1, 1, 1));
  turnovertest::addReceipt(db, doc(0, 100, 0, 1, 0, 0));
  turnovertest::addReceipt(db, doc(0, 100, 0, 1, 1, 0, QDate(2024, 4, 1)));
  turnovertest::addReceipt(db, doc(0, 5, 0, 2));
  turnovertest::addSale(db, doc(0, 4, 2));
  turnovertest::addSale(db, doc(1, 1, 0.5));
  // The discounts 7 and 9 belong to sales that must not count, so a leak shows in the discount
  // total as well as in the sales.
  turnovertest::addSale(db, doc(0, 50, 7, 1, 1, 1));
  turnovertest::addSale(db, doc(0, 50, 9, 1, 0, 0));
}

// The amounts are kept as text and turned into Currency by money() in the test. The name becomes
// part of the test's name, so it has to be unique and made of letters, digits or underscores.
struct TotalsCase {
  const char* name;
  bool byWarehouse, receiptsAtCost, salesAtCost;
  const char *purchases, *writeOffs, *returns, *transfers, *sales, *saleReturns, *discounts;
  bool balanceEnabled;
};

class Totals : public testing::TestWithParam<TotalsCase> {};

TEST_P(Totals, FollowTheCheckBoxesAndCountPostedUndeletedDocuments) {
  testsupport::TestDatabase database;
  addPeriodDocuments(database.db());
  const TotalsCase& c = GetParam();
  turnover::TotalsRequest request;
  request.period = kMarch;
  request.byWarehouse = c.byWarehouse;
  request.warehouse = 1;
  request.receiptsAtCost = c.receiptsAtCost;
  request.salesAtCost = c.salesAtCost;
  const turnover::PeriodTotals t = turnover::periodTotals(database.db(), request);
  EXPECT_EQ(t.purchases, money(c.purchases));
  EXPECT_EQ(t.writeOffs, money(c.writeOffs));
  EXPECT_EQ(t.supplierReturns, money(c.returns));
  EXPECT_EQ(t.transfers, money(c.transfers));
  EXPECT_EQ(t.purchasesLessReturns, money(c.purchases) - money(c.returns));
  EXPECT_EQ(t.sales, money(c.sales));
  EXPECT_EQ(t.saleReturns, money(c.saleReturns));
  EXPECT_EQ(t.discounts, money(c.discounts));
  // Sale lines are stored after their discount: net sales take it off no second time.
  EXPECT_EQ(t.netSales, money(c.sales) - money(c.saleReturns));
  // These two ignore the check boxes and are the same in every case: (4 − 1) × 15 = 45 at retail
  // and (4 − 1) × 10 = 30 at cost.
  EXPECT_EQ(t.retailSold, money("45"));
  EXPECT_EQ(t.costSold, money("30"));
  EXPECT_EQ(turnover::marginOf(QStringLiteral("45"), QStringLiteral("30")), money("15"));
  EXPECT_EQ(t.balanceEnabled, c.balanceEnabled);
}

// Purchases at warehouse 1 are 10 × 10 = 100 at cost or 10 × 15 = 150 at retail; with every
// warehouse, cost gives 100 + 50 = 150. Discounts are 2 − 0.5 = 1.5, and 0 when sales are at cost.
// The balance is enabled when both boxes agree.
const TotalsCase kTotalsCases[] = {
    {"CostAndRetail", true, true, false, "100", "10", "20", "30", "60", "15", "1.5", false},
    {"RetailAndRetail", true, false, false, "150", "15", "30", "45", "60", "15", "1.5", true},
    {"CostAndCost", true, true, true, "100", "10", "20", "30", "40", "10", "0", true},
    {"RetailAndCost", true, false, true, "150", "15", "30", "45", "40", "10", "0", false},
    {"AllWarehousesCostAndRetail", false, true, false, "150", "10", "20", "30", "60", "15", "1.5", false},
    {"AllWarehousesCostAndCost", false, true, true, "150", "10", "20", "30", "40", "10", "0", true},
};

// Without this function the cases would be numbered instead of named in the test output.
INSTANTIATE_TEST_SUITE_P(Turnover, Totals, testing::ValuesIn(kTotalsCases),
                         [](const testing::TestParamInfo<TotalsCase>& info) { return info.param.name; });

TEST(TotalsMargin, BlankFieldsGiveNoMargin) {
  EXPECT_FALSE(turnover::marginOf(QStringLiteral(" "), QStringLiteral("3")));
  EXPECT_FALSE(turnover::marginOf(QStringLiteral("3"), QString()));
  // A comma is accepted as the decimal separator alongside the point.
  EXPECT_EQ(turnover::marginOf(QStringLiteral("10,5"), QStringLiteral("0.25")), money("10.25"));
}

// FKODOB 1 and FCODEDOC 1 mark the row as a receipt for the walk further down. The generator's
// keys grow, so rows of one item are walked in the order of these calls. FITOGO is not written
// here, though the walk reads it.
void addLedger(shell::Db& db, int goods, int warehouse, const QDate& date, double quantity, double price) {
  db.exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FDATE, FCODEDOC, FCENAR, FCENAZ, "
                         "FPFIRM) values (gen_id(GEN_TOSTATOK_ID, 1), ?, ?, 1, ?, ?, 1, ?, 0, 'F1')"),
          {goods, warehouse, quantity, date, price});
}

// Opening stock priced so that every product ends on half a kopeck.
void addBalanceFixture(shell::Db& db) {
  for (int goods = 1; goods <= 3; ++goods)
    testsupport::addGoods(db, testsupport::GoodsRow(goods, QStringLiteral("Товар %1").arg(goods)).withWarehouse(1));
  // Rounded to the even kopeck, the three products are 0.12, 0.02 and 0.14, together 0.28.
  // Rounding halves up would give 0.13 + 0.02 + 0.15 = 0.30.
  addLedger(db, 1, 1, QDate(2024, 2, 20), 1, 0.125);
  addLedger(db, 2, 1, QDate(2024, 2, 20), 3, 0.005);
  addLedger(db, 3, 1, QDate(2024, 2, 20), 1, 0.145);
  addLedger(db, 1, 2, QDate(2024, 2, 21), 4, 0.1);
  // Brings goods 1 to 3 pieces at the new price, so the closing stock is 3 × 0.2 + 0.02 + 0.14 =
  // 0.76.
  addLedger(db, 1, 1, QDate(2024, 3, 10), 2, 0.2);
  // Another warehouse's receipt at a new price revalues nothing here.
  addLedger(db, 1, 2, QDate(2024, 3, 11), 5, 0.9);

  // The documents are added beside the ledger rows: the ledger gives the stock values, the
  // documents the purchased 2 × 0.2 = 0.4 and the sold 1 × 1.
  DocumentRow purchase;
  purchase.date = QDate(2024, 3, 10);
  purchase.lines = {LineRow{1, 2, 0.1, 0.2, 0, {}}};
  turnovertest::addReceipt(db, purchase);
  DocumentRow sale;
  sale.date = QDate(2024, 3, 12);
  sale.lines = {LineRow{1, 1, 0.1, 1, 0, {}}};
  turnovertest::addSale(db, sale);
  db.exec(QStringLiteral("insert into TINV (FID, FDATE, FSKLAD, FSUMD, FREG) values (1, ?, 1, 0.05, 1)"),
          {QDate(2024, 3, 15)});
  // Warehouse 2's stocktaking is large enough to be noticed if the warehouse condition is lost.
  db.exec(QStringLiteral("insert into TINV (FID, FDATE, FSKLAD, FSUMD, FREG) values (2, ?, 2, 70, 1)"),
          {QDate(2024, 3, 15)});
  db.exec(QStringLiteral("insert into TPCN (FID, FTOVAR, FDATE, FSUMRN, FSUMRO) values (1, 1, ?, 5, 3)"),
          {QDate(2024, 3, 16)});
  // The balance reads the opening stock on a connection of its own: posted work only.
  db.commit();
}

// The stock procedure's rows valued one by one, as the balance was first
// written: what the single statement must give.
Currency valuedRowByRow(shell::Db& db, int warehouse, const QDate& day) {
  // Each product is rounded to two places before it is added, so the sum is one of whole kopecks.
  // Rounding only the sum could give another result.
  QSqlQuery query = db.exec(QStringLiteral("select FITOGO, FCENAR from SP_GETOSTATOK_A('F1', ?, ?)"), {warehouse, day});
  Currency total;
  while (shell::Db::next(query))
    total += *Currency::fromVariant(query.value(0)).checkedProduct(Currency::fromVariant(query.value(1)), 2);
  return total;
}

// Collects the messages in order instead of showing them, so the test can check their count, the
// first and the last.
struct Told : turnover::BalanceDialogs {
  QStringList messages;
  void tell(const QString& message) override { messages << message; }
};

TEST(ReferenceBalance, ClosesOnASmallLedgerWithHalvesToEven) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addBalanceFixture(db);
  // 29 February is the day before the period, so its stock is the opening one.
  EXPECT_EQ(turnover::stockValue(db, QStringLiteral("F1"), 1, QDate(2024, 2, 29)), money("0.28"));
  EXPECT_EQ(turnover::stockValue(db, QStringLiteral("F1"), 1, QDate(2024, 3, 31)), money("0.76"));
  for (const QDate& day : {QDate(2024, 2, 29), QDate(2024, 3, 31)})
    EXPECT_EQ(turnover::stockValue(db, QStringLiteral("F1"), 1, day), valuedRowByRow(db, 1, day));

  turnover::BalanceRequest request;
  request.period = kMarch;
  request.warehouse = 1;
  request.firmCode = QStringLiteral("F1");
  const turnover::BalanceResult r = turnover::referenceBalance(db, request);
  EXPECT_EQ(r.opening, money("0.28"));
  EXPECT_EQ(r.purchased, money("0.4"));
  EXPECT_EQ(r.writtenOff, Currency());
  EXPECT_EQ(r.sold, money("1"));
  EXPECT_EQ(r.stocktaking, money("0.05"));
  // The repricing document counts as new sum less old, 5 − 3.
  EXPECT_EQ(r.repricingDocuments, money("2"));
  EXPECT_EQ(r.receiptRepricing, money("0.08"));  // (3 − 2) × (0.2 − 0.125) = 0.075, to the even kopeck
  EXPECT_EQ(r.closing, money("0.76"));
  // With the figures above, 0.28 + 0.4 + 0.05 − 1 is −0.27, so the repricing here has to be 1.03
  // to reach 0.76. It is the amount that closes the balance, not the 2 and 0.08 added together.
  EXPECT_EQ(r.opening + r.purchased - r.writtenOff + r.stocktaking + r.repricing - r.sold, r.closing);

  Told told;
  std::vector<std::pair<turnover::BalanceField, Currency>> fields;
  turnover::showBalance(r, told, [&](turnover::BalanceField f, Currency v) { fields.emplace_back(f, v); });
  // An ASSERT, because front() and back() below need a list that is not empty.
  ASSERT_EQ(told.messages.size(), 9);
  EXPECT_EQ(told.messages.front(), QStringLiteral("Расчитываем входные остатки на 0 часов начала периода"));
  EXPECT_EQ(told.messages.back(), QStringLiteral("Расчитываемый остаток"));
  EXPECT_EQ(fields.back().first, turnover::BalanceField::Closing);
}

// The opening stock and the receipts' repricing walked row by row, as the
// balance was first written: the opening rows priced one by one, the
// period's receipts in goods and key order, each against the price before it.
std::pair<Currency, Currency> openingAndReceiptsRowByRow(shell::Db& db, int warehouse, const reports::Period& period) {
  Currency opening;
  QHash<int, Currency> openingPrice;
  QSqlQuery stock = db.exec(QStringLiteral("select FTOVAR, FITOGO, FCENAR from SP_GETOSTATOK_A('F1', ?, ?)"),
                            {warehouse, period.from.addDays(-1)});
  while (shell::Db::next(stock)) {
    const Currency price = Currency::fromVariant(stock.value(2));
    openingPrice.insert(stock.value(0).toInt(), price);
    opening += *Currency::fromVariant(stock.value(1)).checkedProduct(price, 2);
  }
  QSqlQuery receipts = db.exec(QStringLiteral("select FTOVAR, FKOL, FITOGO, FCENAR from TOSTATOK where FSCLAD = ? "
                                              "and FDATE between ? and ? and FKODOB = 1 and FCODEDOC = 1 order by "
                                              "FTOVAR, FID"),
                               {warehouse, period.from, period.to});
  Currency repricing;
  // Goods keys start at 1, so 0 makes the first receipt count as a change of goods.
  int previousGoods = 0;
  Currency previousPrice;
  while (shell::Db::next(receipts)) {
    const int goods = receipts.value(0).toInt();
    const Currency price = Currency::fromVariant(receipts.value(3));
    // Stays empty for the first receipt of goods without opening stock: there is no earlier price,
    // so nothing is revalued.
    std::optional<Currency> base;
    if (goods != previousGoods) {
      if (openingPrice.contains(goods)) base = openingPrice.value(goods);
    } else {
      base = previousPrice;
    }
    // FITOGO includes the receipt itself; taking off its quantity leaves the stock that was there
    // before, which is what the new price revalues. A lower price gives a negative amount.
    const Currency before = Currency::fromVariant(receipts.value(2)) - Currency::fromVariant(receipts.value(1));
    if (base && *base != price) repricing += *before.checkedProduct(price - *base, 2);
    // Updated even when there was no base, so the second receipt of goods without opening stock is
    // compared with the first.
    previousGoods = goods;
    previousPrice = price;
  }
  return {opening, repricing};
}

TEST(ReferenceBalance, OpeningAndReceiptRepricingAsRowByRowOnRandomReceipts) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  for (int goods = 1; goods <= 12; ++goods)
    testsupport::addGoods(db, testsupport::GoodsRow(goods, QStringLiteral("Товар %1").arg(goods)).withWarehouse(1));
  // Prices and quantities whose products end on half a kopeck, or past it.
  const double prices[] = {0.125, 0.2, 0.145, 1.005, 3, 0.005};
  const double quantities[] = {1, 2.5, 3, 0.005, 7};
  // The fixed seed repeats the run. Another standard library may draw other rows, but both sides
  // of the comparison read the same ledger, so no expected figure depends on them.
  std::mt19937 random(20261214);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int n = 0; n < 150; ++n) {
    // Goods 12 has no receipt before the period, so its first one has no opening price.
    const int goods = 1 + pick(12);
    // Adding up to 59 days to 1 February reaches 31 March, so the other goods get receipts both
    // before and inside the period.
    const QDate date = goods == 12 ? QDate(2024, 3, 1 + pick(31)) : QDate(2024, 2, 1).addDays(pick(60));
    addLedger(db, goods, 1 + pick(2), date, quantities[pick(5)], prices[pick(6)]);
  }
  // Needed before the balance is asked for, as it reads the opening stock on another connection.
  db.commit();
  turnover::BalanceRequest request;
  request.period = kMarch;
  request.warehouse = 1;
  request.firmCode = QStringLiteral("F1");
  const turnover::BalanceResult r = turnover::referenceBalance(db, request);
  const auto [opening, repricing] = openingAndReceiptsRowByRow(db, 1, kMarch);
  // Makes sure the rows did revalue something; two zeros would match without testing the rule.
  EXPECT_FALSE(repricing.isZero());
  EXPECT_EQ(r.opening, opening);
  EXPECT_EQ(r.receiptRepricing, repricing);
}

TEST(ReferenceBalance, PriceCheckBoxesDecideWhatRuns) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addBalanceFixture(db);
  struct Case {
    bool receiptsAtCost, salesAtCost;
    int messages;
    bool valued;
  };
  // Stock is valued only when both boxes are off. With sales alone at cost eight steps remain and
  // the stock and repricing amounts stay zero; with both on there are no steps.
  const Case cases[] = {{true, true, 0, false}, {false, true, 8, false}, {false, false, 9, true}};
  for (const Case& c : cases) {
    turnover::BalanceRequest request;
    request.period = kMarch;
    request.warehouse = 1;
    request.firmCode = QStringLiteral("F1");
    request.receiptsAtCost = c.receiptsAtCost;
    request.salesAtCost = c.salesAtCost;
    const auto r = turnover::referenceBalance(db, request);
    EXPECT_EQ(static_cast<int>(turnover::balanceSteps(r).size()), c.messages);
    EXPECT_EQ(r.valued, c.valued);
    if (!c.valued) {
      EXPECT_TRUE(r.opening.isZero());
      EXPECT_TRUE(r.closing.isZero());
      EXPECT_TRUE(r.repricing.isZero());
    }
  }
}

TEST(ReferenceBalance, FirmOfTheWarehouse) {
  // The firm depends on whether the warehouse number matches the one given as text: a match takes
  // the first firm, otherwise the second.
  EXPECT_EQ(turnover::balanceFirm(1, QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("B")),
            QStringLiteral("A"));
  EXPECT_EQ(turnover::balanceFirm(2, QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("B")),
            QStringLiteral("B"));
}

}  // namespace
