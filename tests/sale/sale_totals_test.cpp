// The sale's totals and line recalculation: sums, rounding, kopeck cut, VAT, buyer discounts, side labels.
#include "sale/sale_totals.h"
#include "sale_fixture.h"
#include "stock/ledger_rows.h"

#include <vector>

namespace saletest {
namespace {

using sale::ColCostSum;
using sale::ColDiscount;
using sale::ColNumber;
using sale::ColPacks;
using sale::ColPrice;
using sale::ColSum;

// These texts are compared whole with the collected messages, so a changed letter or space in a
// warning fails the cases that expect it.
const QString kUnderOneRouble = QStringLiteral("Общая сумма должна превышать 1 рубль");
const QString kBadVat = QStringLiteral("В настройках программы не корректная ставка НДС");
// Expected when the chosen rate is "not taxed": the sale still gets its totals, with VAT "0", and
// this text is said as well.
const QString kNoVat = QStringLiteral("Не облагается");

// Totals over lines whose sums are already in the grid.
struct TotalsCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and hold only
  // characters googletest accepts there.
  const char* name;
  // Its length sets how many lines the sale gets; an empty list leaves a sale without lines.
  std::vector<const char*> retailSums;  // column 7 of each line
  // May be shorter than retailSums: lines past its end get a blank cost cell, which adds nothing
  // to the cost total.
  std::vector<const char*> costSums;    // column 9 of each line
  // Drops the kopecks of the retail total and leaves the cost total whole: with 99.99 and 50.55
  // the results are 99 and 50.55.
  bool okrug_rub;
  bool withVat;
  // In the cases below 1 adds 10%, 5 adds 20%, 3 adds 0% and 4 is not taxed, while 0, 2 and 6 are
  // refused with a message and leave the total without VAT.
  int vatIndex;
  bool isReturn;
  // The retail total with VAT already added; the amount before VAT goes to e_sum_r_n.
  const char* e_sum_r;
  const char* e_sum_z;
  const char* e_sum_r_n;  // empty without VAT
  const char* e_sum_nds;
  // The exact messages in order; an empty list demands that nothing at all is said.
  QStringList messages;
};

class Totals : public SaleFixture, public testing::WithParamInterface<TotalsCase> {};

// Sums are written straight into the grid and no line is recalculated, so a failure here points at
// the adding, the kopeck cut or the VAT, not at line arithmetic.
TEST_P(Totals, AddsTheLinesCutsKopecksAndAddsVatOnTop) {
  const TotalsCase& c = GetParam();
  services.settings.okrug_rub = c.okrug_rub;
  document.chbx_nds_sale = c.withVat;
  document.CBx_v_p = c.isReturn ? 1 : 0;
  for (size_t i = 0; i < c.retailSums.size(); ++i) {
    const int row = document.appendLine();
    document.setCell(row, ColSum, QString::fromUtf8(c.retailSums[i]));
    // The size check keeps a short costSums from being read past its end.
    document.setCell(row, ColCostSum, i < c.costSums.size() ? QString::fromUtf8(c.costSums[i]) : QString());
  }
  const sale::SaleTotals totals = sale::computeTotals(context, document, c.vatIndex);
  EXPECT_EQ(totals.e_sum_r, QString::fromUtf8(c.e_sum_r));
  EXPECT_EQ(totals.e_sum_z, QString::fromUtf8(c.e_sum_z));
  EXPECT_EQ(totals.e_sum_r_n, QString::fromUtf8(c.e_sum_r_n));
  EXPECT_EQ(totals.e_sum_nds, QString::fromUtf8(c.e_sum_nds));
  EXPECT_EQ(said, c.messages);
  // Data rows start at 1. The test itself never writes the number column, so this checks that the
  // lines come out numbered by their row.
  for (int row = 1; row < document.rowCount(); ++row) EXPECT_EQ(document.cell(row, ColNumber), QString::number(row));
}

// The cut comes before VAT: 99.99 becomes 99, 10% of it is 9.9 and the total 108.9. VAT itself
// keeps its kopecks: 0.35 + 1 = 1.35, 20% is 0.27, total 1.62. The warning limit is strict, so
// 0.99 warns and 1 does not, and a sale without lines warns with "0". A return gives the same
// positive totals as a sale. A refused rate still fills the amount before VAT and shows VAT as
// "0".
INSTANTIATE_TEST_SUITE_P(
    Cases, Totals,
    testing::Values(
        TotalsCase{"TwoLines", {"10.5", "0.25"}, {"6", "0.1"}, false, false, 4, false, "10.75", "6.1", "", "", {}},
        TotalsCase{
            "ReturnAddsUpTheSame", {"10.5", "0.25"}, {"6", "0.1"}, false, false, 4, true, "10.75", "6.1", "", "", {}},
        TotalsCase{"UnderOneRoubleWarnsAndShows",
                   {"0.99"},
                   {},
                   false,
                   false,
                   4,
                   false,
                   "0.99",
                   "0",
                   "",
                   "",
                   {kUnderOneRouble}},
        TotalsCase{"ExactlyOneRoublePasses", {"1"}, {}, false, false, 4, false, "1", "0", "", "", {}},
        TotalsCase{"EmptySaleWarns", {}, {}, false, false, 4, false, "0", "0", "", "", {kUnderOneRouble}},
        TotalsCase{"BlankSumCountsZero", {"5", "  "}, {"1", ""}, false, false, 4, false, "5", "1", "", "", {}},
        TotalsCase{"KopecksCutNotRounded", {"99.99"}, {"50.55"}, true, false, 4, false, "99", "50.55", "", "", {}},
        TotalsCase{"KopecksCutOfASum", {"100.5", "5.25"}, {}, true, false, 4, false, "105", "0", "", "", {}},
        TotalsCase{"Vat10", {"200"}, {}, false, true, 1, false, "220", "0", "200", "20", {}},
        TotalsCase{"Vat20", {"200"}, {}, false, true, 5, false, "240", "0", "200", "40", {}},
        TotalsCase{"Vat0", {"200"}, {}, false, true, 3, false, "200", "0", "200", "0", {}},
        TotalsCase{"Vat10of110Refused", {"200"}, {}, false, true, 2, false, "200", "0", "200", "0", {kBadVat}},
        TotalsCase{"VatByDepartmentRefused", {"200"}, {}, false, true, 0, false, "200", "0", "200", "0", {kBadVat}},
        TotalsCase{"Vat10of120Refused", {"200"}, {}, false, true, 6, false, "200", "0", "200", "0", {kBadVat}},
        TotalsCase{"NotTaxed", {"200"}, {}, false, true, 4, false, "200", "0", "200", "0", {kNoVat}},
        TotalsCase{"VatOnTheCutTotal", {"99.99"}, {}, true, true, 1, false, "108.9", "0", "99", "9.9", {}},
        TotalsCase{"VatOnKopecksExact", {"0.35", "1"}, {}, false, true, 5, false, "1.62", "0", "1.35", "0.27", {}}),
    [](const testing::TestParamInfo<TotalsCase>& info) { return std::string(info.param.name); });

// Cells are read with either separator, here one of each, while the results are written with the
// system's one. The cost total's visibility is checked on both sides of its border: rights 6 show
// it, rights 5 do not.
TEST_F(SaleFixture, TotalsWriteTheSystemsDecimalSeparatorAndShowCostFromRightsSix) {
  document.decimalSeparator = u',';
  const int row = document.appendLine();
  document.setCell(row, ColSum, QStringLiteral("10,5"));
  document.setCell(row, ColCostSum, QStringLiteral("0.25"));
  services.session.rights = 6;
  sale::SaleTotals totals = sale::computeTotals(context, document, vatIndex);
  EXPECT_EQ(totals.e_sum_r, QStringLiteral("10,5"));
  EXPECT_EQ(totals.e_sum_z, QStringLiteral("0,25"));
  EXPECT_TRUE(totals.showCostTotal);
  // Only the rights change between the two calls, so they have to be read anew at each call.
  services.session.rights = 5;
  EXPECT_FALSE(sale::computeTotals(context, document, vatIndex).showCostTotal);
}

TEST_F(SaleFixture, TotalsOfAShownPostedSaleComeFromItsHeader) {
  addLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("1"), QStringLiteral("1"));
  // Differs from the header's amount on purpose: a total added up from the lines would give 1.
  document.setCell(1, ColSum, QStringLiteral("1"));
  document.journalView = true;
  // Currency units are ten-thousandths, so 1234500 is 123.45. VAT of 10% on it is 12.345 and the
  // total 135.795, neither rounded to whole kopecks.
  document.shown = sale::ShownSale{sale::Currency::fromUnits(1234500), sale::Currency::fromInt(70), false, {}};
  document.chbx_nds_sale = true;
  const sale::SaleTotals totals = sale::computeTotals(context, document, sale::Vat10);
  EXPECT_EQ(totals.e_sum_r_n, QStringLiteral("123.45"));
  EXPECT_EQ(totals.e_sum_nds, QStringLiteral("12.345"));
  EXPECT_EQ(totals.e_sum_r, QStringLiteral("135.795"));
  EXPECT_EQ(totals.e_sum_z, QStringLiteral("70"));
}

// One line recalculated from its quantity, price and cost and the goods row.
struct LineCase {
  const char* name;
  testsupport::GoodsRow goods;
  const char* quantity;
  const char* price;
  const char* cost;
  // A blank cell lets the recalculation work out the packs; a typed value such as "7" is kept.
  const char* packs;  // column 4 before
  // The buyer's percent in ten-thousandths: 100000 is 10%, 70000 is 7%. Zero means no buyer
  // discount, and then the typed price stays and the discount cell is left blank.
  qint64 pokup_skidka;
  // When set, packs are left blank for goods with a pack size; goods without one still get "0".
  bool upak;
  const char* sum;       // column 7
  const char* newPrice;  // column 6
  const char* costSum;   // column 9
  // Blank without a buyer's percent, but "0" when there is a percent and the goods' limit forbids
  // any discount.
  const char* discount;  // column 13
  const char* newPacks;  // column 4
};

class LineRecalculation : public SaleFixture, public testing::WithParamInterface<LineCase> {};

// The goods row must be stored before the recalculation, which takes the catalogue price, discount
// limit and pack size from it by the key in the line.
TEST_P(LineRecalculation, FillsSumsPriceDiscountAndPacks) {
  const LineCase& c = GetParam();
  testsupport::addGoods(db(), c.goods);
  services.settings.upak = c.upak;
  document.pokup_skidka = c.pokup_skidka;
  const int row = addLine(QString::number(c.goods.fid), c.goods.name, QString::fromUtf8(c.quantity),
                          QString::fromUtf8(c.price), QString::fromUtf8(c.cost));
  // Set before the recalculation, since what this cell holds decides whether packs are computed.
  document.setCell(row, ColPacks, QString::fromUtf8(c.packs));
  sale::recalculateLine(context, document, row, vatIndex);
  EXPECT_EQ(document.cell(row, ColSum), QString::fromUtf8(c.sum));
  EXPECT_EQ(document.cell(row, ColPrice), QString::fromUtf8(c.newPrice));
  EXPECT_EQ(document.cell(row, ColCostSum), QString::fromUtf8(c.costSum));
  EXPECT_EQ(document.cell(row, ColDiscount), QString::fromUtf8(c.discount));
  EXPECT_EQ(document.cell(row, ColPacks), QString::fromUtf8(c.newPacks));
}

// The defaults stand for goods that allow no discount and have no pack size. The price is the
// catalogue one, which a case may set apart from the line's typed price.
testsupport::GoodsRow goods(double price, double limit = 0, double packSize = 0) {
  return testsupport::GoodsRow(20, QStringLiteral("Товар"), price)
      .withPackSize(packSize)
      .withDiscountLimit(limit)
      .withWarehouse(3);
}

// The smaller of the two percents applies: 10% capped at 5% turns 100 into 95, and two pieces give
// 190 with a discount of 10. Only sums are rounded to kopecks, not the price: 7% off 99.99 is
// 92.9907, times 3 is 278.9721, shown as 278.97. WeightRoundedOnce guards against rounding twice:
// 0.3335 × 0.015 = 0.0050025 gives 0.01, while a first rounding to 0.005 would then fall to 0.
// Packs also round halves to even: 30 / 12 = 2.5 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineRecalculation,
    testing::Values(
        // Halves of a kopeck go to the even kopeck.
        LineCase{"CostHalfDown", goods(1), "1", "1", "0.125", "", 0, false, "1", "1", "0.12", "", "0"},
        LineCase{"CostHalfUp", goods(1), "1", "1", "0.375", "", 0, false, "1", "1", "0.38", "", "0"},
        LineCase{"SumHalfEven", goods(0.125), "3", "0.125", "0", "", 0, false, "0.38", "0.125", "0", "", "0"},
        LineCase{"WeightRoundedOnce", goods(10), "0.3335", "0.015", "0", "", 0, false, "0.01", "0.015", "0", "", "0"},
        // The buyer's percent capped by the goods' limit, and the other way round.
        LineCase{"BuyerCappedByGoods", goods(100, 5), "2", "100", "60", "", 100000, false, "190", "95", "120", "10",
                 "0"},
        LineCase{"GoodsCappedByBuyer", goods(100, 10), "2", "100", "60", "", 50000, false, "190", "95", "120", "10",
                 "0"},
        LineCase{"NoLimitNoDiscount", goods(100, 0), "2", "100", "60", "", 100000, false, "200", "100", "120", "0",
                 "0"},
        LineCase{"CardDiscountKopecks", goods(99.99, 10), "3", "99.99", "0", "", 70000, false, "278.97", "92.9907", "0",
                 "21", "0"},
        LineCase{"NoBuyerKeepsTypedPrice", goods(100, 10), "1", "80", "0", "", 0, false, "80", "80", "0", "", "0"},
        // Packs from the pack size, only when the packs cell is blank.
        LineCase{"PacksHalfEven", goods(1, 0, 12), "30", "1", "0", "", 0, false, "30", "1", "0", "", "2"},
        LineCase{"PacksOfThree", goods(1, 0, 12), "36", "1", "0", "", 0, false, "36", "1", "0", "", "3"},
        LineCase{"PacksLeftBlankWithUpak", goods(1, 0, 12), "30", "1", "0", "", 0, true, "30", "1", "0", "", ""},
        LineCase{"NoPackSizeGivesZero", goods(1, 0, 0), "30", "1", "0", "", 0, true, "30", "1", "0", "", "0"},
        LineCase{"TypedPacksStay", goods(1, 0, 12), "30", "1", "0", "7", 0, false, "30", "1", "0", "", "7"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// As first written the discount was taken off the line's current price, so
// every recalculation of the same line took it off again.
TEST_F(SaleFixture, BuyerDiscountIsTakenFromTheCataloguePriceAtEveryRecalculation) {
  testsupport::addGoods(db(),
                        testsupport::GoodsRow(20, QStringLiteral("Товар"), 100).withDiscountLimit(10).withWarehouse(3));
  document.pokup_skidka = 100000;
  const int row = addLine(QStringLiteral("20"), QStringLiteral("Товар"), QStringLiteral("1"), QStringLiteral("100"));
  // Brings the price cell from 100 to 90. Taking 10% off that cell again would give 81 on the
  // second call and 72.9 on the third.
  sale::recalculateLine(context, document, row, vatIndex);
  document.setCell(row, sale::ColQuantity, QStringLiteral("2"));
  sale::recalculateLine(context, document, row, vatIndex);
  document.setCell(row, sale::ColQuantity, QStringLiteral("3"));
  // The returned totals already include the line just recalculated: 3 × 90 = 270, with 3 × 10 = 30
  // as the discount.
  const sale::SaleTotals totals = sale::recalculateLine(context, document, row, vatIndex);
  EXPECT_EQ(document.cell(row, ColPrice), QStringLiteral("90"));
  EXPECT_EQ(document.cell(row, ColSum), QStringLiteral("270"));
  EXPECT_EQ(document.cell(row, ColDiscount), QStringLiteral("30"));
  EXPECT_EQ(totals.e_sum_r, QStringLiteral("270"));
  // The line's warehouse comes from the goods row.
  EXPECT_EQ(document.cell(row, sale::ColWarehouse), QStringLiteral("3"));
}

TEST_F(SaleFixture, RecalculationOfAShownPostedSaleChangesNoCell) {
  const int row = addLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("2"), QStringLiteral("100"));
  // Copied before the recalculation, so that every cell of the line can be compared afterwards.
  const sale::SaleLine before = document.line(row);
  document.journalView = true;
  // The line alone would come to 2 × 100 = 200, so a total of 40 can only be the header's.
  document.shown = sale::ShownSale{sale::Currency::fromInt(40), sale::Currency(), false, {}};
  const sale::SaleTotals totals = sale::recalculateLine(context, document, row, vatIndex);
  EXPECT_EQ(document.line(row).cells, before.cells);
  EXPECT_EQ(totals.e_sum_r, QStringLiteral("40"));
}

// As first written the stock label showed the newest ledger row of the goods
// in any warehouse; the balance is kept per goods and warehouse.
TEST_F(SaleFixture, StockLabelShowsTheBalanceOfTheSalesWarehouse) {
  testsupport::addGoods(
      db(),
      testsupport::GoodsRow(30, QStringLiteral("Мыло")).withMinStock(4).withBarcode(QStringLiteral("4600000000011")));
  // Kind 1 adds to the balance and kind 2 takes from it, so warehouse 0 ends at 10 - 2.5 = 7.5.
  testsupport::addLedgerRow(db(), 30, 0, 1, 10);
  testsupport::addLedgerRow(db(), 30, 0, 2, 2.5);
  testsupport::addLedgerRow(db(), 30, 1, 1, 3);  // newer, in another warehouse
  db().commit();
  services.settings.view_ost = true;
  services.settings.view_shkod = true;
  addLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("1"), QStringLiteral("100"));
  addLine(QStringLiteral("30"), QStringLiteral("Мыло"), QStringLiteral("1"), QStringLiteral("40"));

  struct Case {
    const char* warehouse;
    const char* stock;
  };
  // Warehouse 2 has no ledger row for these goods, and its label is expected empty, not "0".
  for (const Case& c : {Case{"0", "7.5"}, Case{"1", "3"}, Case{"2", ""}}) {
    document.setVle(sale::VleWarehouseKey, QStringLiteral("sklad1"), QString::fromUtf8(c.warehouse));
    const sale::SaleTotals totals = sale::computeTotals(context, document, vatIndex);
    EXPECT_EQ(totals.Label20, QString::fromUtf8(c.stock)) << c.warehouse;
    // The labels describe goods 30 of the second line, not goods 5 of the first.
    EXPECT_EQ(totals.Label18, QStringLiteral("30"));
    EXPECT_EQ(totals.Label19, QStringLiteral("4"));
    EXPECT_EQ(totals.Label21, QStringLiteral("4600000000011"));
  }
  EXPECT_EQ(stock::currentStock(db(), 0, 30), sale::Currency::fromUnits(75000));
  // Goods that have no ledger row in the warehouse give no value, which keeps them apart from a
  // zero balance.
  EXPECT_FALSE(stock::currentStock(db(), 0, 5).has_value());

  // Labels stay empty for goods missing from the catalogue.
  document.currentRow = addLine(QStringLiteral("999"), QStringLiteral("Нет"), QStringLiteral("1"), QStringLiteral("1"));
  const sale::SaleTotals missing = sale::computeTotals(context, document, vatIndex);
  // The goods key is still shown, as it stands in the line itself; the other three labels need a
  // catalogue or ledger row.
  EXPECT_EQ(missing.Label18, QStringLiteral("999"));
  EXPECT_TRUE(missing.Label19.isEmpty());
  EXPECT_TRUE(missing.Label20.isEmpty());
  EXPECT_TRUE(missing.Label21.isEmpty());
}

TEST_F(SaleFixture, VatIndexComesFromTheSettingsItemText) {
  EXPECT_EQ(sale::vatIndexOf(QStringLiteral("2 - 10%")), sale::Vat10);
  EXPECT_EQ(sale::vatIndexOf(QStringLiteral("7 - 20%(18%)")), sale::Vat20);
  // A text that matches no known rate falls back to VatNone and does not fail.
  EXPECT_EQ(sale::vatIndexOf(QStringLiteral("неизвестно")), sale::VatNone);
}

}  // namespace
}  // namespace saletest
