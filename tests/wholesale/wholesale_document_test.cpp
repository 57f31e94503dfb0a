// The wholesale document's arithmetic: a line's sums, the totals, the pack entry and the calculators.
#include "wholesale_fixture.h"

#include "wholesale/wholesale_opening.h"
#include "wholesale/wholesale_totals.h"

namespace wholesaletest {
namespace {

using shell::Currency;
using namespace wholesale;

class WholesaleDocumentTest : public WholesaleFixture {};

// One priced line: the inputs first, then the cell texts expected after recalculation. An empty
// discount means the cell stays blank, not "0".
struct LineCase {
  const char* name;
  double wholesalePrice;
  double goodsDiscount;  // FSKIDKA
  double packSize;
  double buyerDiscount;  // pokup_skidka
  int decimals;
  const char* quantity;
  const char* price;     // column 6
  const char* sum;       // column 7
  const char* discount;  // column 13
  const char* packs;     // column 4
};

TEST_F(WholesaleDocumentTest, OnCalcDSPricesTheLineFromTheCatalogue) {
  // In the first case the price is 100 less 5 % = 95, the sum 3 * 95 = 285, and the discount 5 %
  // of that reduced sum, 14.25, not 5 % of 300. In the second the limit of 3 wins over 5, so 97 *
  // 2 = 194 and 3 % of it is 5.82; a pack size of 0 gives 0 packs.
  const LineCase cases[] = {
      // The worked case: d = min(5, 10), 1.5 packs round to the even 2.
      {"buyer discount below the goods' limit", 100, 10, 2, 5, 2, "3", "95", "285", "14.25", "2"},
      {"the goods' limit caps the buyer discount", 100, 3, 0, 5, 2, "2", "97", "194", "5.82", "0"},
      {"no buyer discount keeps the price", 100, 10, 4, 0, 2, "10", "100", "1000", "", "2"},
      {"sum to whole roubles, halves to even", 2.5, 0, 0, 0, 0, "1", "2.5", "2", "", "0"},
      {"2.5 packs round to the even 2", 10, 0, 2, 0, 2, "5", "10", "50", "", "2"},
      {"3.5 packs round to the even 4", 10, 0, 2, 0, 2, "7", "10", "70", "", "4"},
  };
  // Keys from 101 up keep clear of the fixture's goods 5 and 6, and each case gets goods of its
  // own.
  int fid = 100;
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++fid;
    addGoods(testsupport::GoodsRow(fid, QStringLiteral("Товар"), 200)
                 .withCost(50)
                 .withPackSize(c.packSize)
                 .withDiscountLimit(c.goodsDiscount),
             c.wholesalePrice);
    document.clearLines();
    // The discount and the decimals must be set before addLine, which already recalculates with
    // them. Its pass leaves 95 in the first case's price cell; a second pass starting from that
    // cell instead of the catalogue price would give 90.25.
    document.pokup_skidka = Currency::fromDouble(c.buyerDiscount);
    document.SpinEdit1 = c.decimals;
    const int row = addLine(fid, QString::fromUtf8(c.quantity));
    // Recalculated again: the discount must not be taken twice.
    OnCalcDS(db(), document, row);
    EXPECT_EQ(document.cell(row, ColPrice), QString::fromUtf8(c.price));
    EXPECT_EQ(document.cell(row, ColSum), QString::fromUtf8(c.sum));
    EXPECT_EQ(document.cell(row, ColDiscount), QString::fromUtf8(c.discount));
    EXPECT_EQ(document.cell(row, ColPacks), QString::fromUtf8(c.packs));
  }
}

TEST_F(WholesaleDocumentTest, ItogoNumbersTheLinesAndSumsTheirColumns) {
  addLine(5, QStringLiteral("2"));
  const int second = addLine(6, QStringLiteral("1.5"));
  // A wrong number is planted to show that Itogo rewrites the column from the line's position.
  document.setCell(second, ColNumber, QStringLiteral("9"));
  const WholesaleTotals totals = Itogo(document);
  EXPECT_EQ(document.cell(second, ColNumber), QStringLiteral("2"));
  // Goods 5 and 6 give 200 + 105 = 305 wholesale, 240 + 120 = 360 retail and 120 + 60 = 180 at
  // cost.
  EXPECT_EQ(totals.e_sum_opt, Currency::fromDouble(2 * 100 + 1.5 * 70));
  EXPECT_EQ(totals.e_sum_r, Currency::fromDouble(2 * 120 + 1.5 * 80));
  EXPECT_EQ(totals.e_sum_z, Currency::fromDouble(2 * 60 + 1.5 * 40));
  EXPECT_EQ(document.opt_total, totals.e_sum_opt);
  // An empty sum cell adds nothing.
  document.setCell(second, ColSum, QString());
  EXPECT_EQ(Itogo(document).e_sum_opt, Currency::fromInt(200));
}

TEST_F(WholesaleDocumentTest, APostedDocumentKeepsItsLines) {
  const int row = addLine(5, QStringLiteral("2"));
  document.opt_posted = true;
  // Recalculated, 7 pieces would make 700; a posted document must keep the 200 it was posted with,
  // both in the cell and in the returned totals.
  document.setCell(row, ColQuantity, QStringLiteral("7"));
  EXPECT_EQ(OnCalcDS(db(), document, row).e_sum_opt, Currency::fromInt(200));
  EXPECT_EQ(document.cell(row, ColSum), QStringLiteral("200"));
}

TEST_F(WholesaleDocumentTest, PackEntryTakesWholePacksOnly) {
  const int row = addLine(5, QStringLiteral("1"));
  // Goods 5 come ten to a pack, so 3 packs become 30 pieces and 30 * 100 = 3000. The entry
  // replaces the earlier quantity of 1.
  EXPECT_TRUE(enterPacks(db(), document, row, QStringLiteral("3")));
  EXPECT_EQ(document.cell(row, ColQuantity), QStringLiteral("30"));
  EXPECT_EQ(document.cell(row, ColSum), QStringLiteral("3000"));
  // A refused entry leaves the quantity from the last good one in place.
  EXPECT_FALSE(enterPacks(db(), document, row, QStringLiteral("2,5")));
  EXPECT_EQ(document.cell(row, ColQuantity), QStringLiteral("30"));
  // No pack size: the packs give nothing.
  const int sugar = addLine(6, QStringLiteral("1"));
  // The entry is accepted even so, and the line's quantity of 1 is overwritten with 0.
  EXPECT_TRUE(enterPacks(db(), document, sugar, QStringLiteral("4")));
  EXPECT_EQ(document.cell(sugar, ColQuantity), QStringLiteral("0"));
}

TEST_F(WholesaleDocumentTest, CalculatorsAndKeyFilter) {
  // The amount due is taken from the amount paid, so too little money gives a negative result and
  // not a refusal. Both the dot and the comma are read as the decimal mark.
  EXPECT_EQ(changeToGive(QStringLiteral("1000"), QStringLiteral("1234.5")), Currency::fromDouble(-234.5));
  EXPECT_EQ(changeToGive(QStringLiteral("2000"), QStringLiteral("1234,5")), Currency::fromDouble(765.5));
  EXPECT_FALSE(changeToGive(QStringLiteral("1000000"), QStringLiteral("1")));
  EXPECT_FALSE(changeToGive(QStringLiteral("abc"), QStringLiteral("1")));
  // 100 / 3 is kept to three decimals. A zero price gives a zero quantity, so there is no division
  // by it.
  EXPECT_EQ(quantityForAmount(QStringLiteral("100"), Currency::fromInt(3)), Currency::fromDouble(33.333));
  EXPECT_EQ(quantityForAmount(QStringLiteral("100"), Currency()), Currency());
  // Digits pass, a dot turns into the separator given, another character becomes 0, and backspace
  // (code 8) passes so that the field can still be edited.
  EXPECT_EQ(Klava(u'7', u','), u'7');
  EXPECT_EQ(Klava(u'.', u','), u',');
  EXPECT_EQ(Klava(u'x', u','), u'0');
  EXPECT_EQ(Klava(QChar(8), u','), QChar(8));
}

TEST_F(WholesaleDocumentTest, NewDocumentTakesTheHeaderFromTheSettings) {
  // The document is given a line and the saved mark first, so that the checks below see the
  // opening clear them.
  addLine(5, QStringLiteral("1"));
  document.opt_saved = true;
  const OpeningHeader header = openNewDocument(context, document);
  EXPECT_TRUE(document.isEmpty());
  EXPECT_FALSE(document.opt_saved);
  EXPECT_EQ(document.e_osn, QStringLiteral("____"));
  // The entries are kept as "name=value" texts. The firm appears by its code 5, not by its key 11.
  EXPECT_EQ(document.VLE.at(VleFirmCode), QStringLiteral("Firm1=5"));
  EXPECT_EQ(document.VLE.at(VleWarehouseKey), QStringLiteral("sklad1=1"));
  EXPECT_EQ(document.VLE.at(VleBuyerName), QStringLiteral("Namepokup=Покупатель"));
  EXPECT_EQ(header.e_firm1, QStringLiteral("Моя фирма"));
  EXPECT_EQ(header.e_skl1, QStringLiteral("Основной склад"));
  // The seller is the part of the session's user name before the hyphen: "Иванов-3" gives
  // "Иванов". A name without one, like "admin", gives an empty string.
  EXPECT_EQ(document.e_prodav, QStringLiteral("Иванов"));
  EXPECT_EQ(managerName(QStringLiteral("admin")), QString());
  document.newDocumentButton();
  EXPECT_EQ(document.e_osn, QStringLiteral("Отгрузка"));
  EXPECT_EQ(document.firmCode(), QStringLiteral("5"));
}

}  // namespace
}  // namespace wholesaletest
