// The receipt's lines from the catalogue and its totals: markup, barcode, blocked goods, rounding, side labels.

#include "receipt/receipt_lines.h"
#include "catalog/goods_record.h"
#include "receipt_fixture.h"
#include "support/goods_rows.h"

namespace receipttest {
namespace {

using receipt::Itogo;

// The expected figure is (retail - purchase) / purchase * 100 as a whole number, and a tie goes to
// the even neighbour: 40 to 51 is 27.5 and gives 28, while 40 to 50.6 is 26.5 and gives 26. A
// purchase price of zero or below gives 100, since there is nothing to divide by. The last case
// needs the fourth decimal place: cut to two places, both prices would be zero.
TEST(ReceiptMarkup, WholePercentHalvesToEven) {
  struct Case {
    const char* purchase;
    const char* retail;
    int markup;
  };
  for (const Case& c :
       {Case{"0", "10", 100}, Case{"-1", "10", 100}, Case{"80", "100", 25}, Case{"3", "4", 33}, Case{"40", "51", 28},
        Case{"40", "50.6", 26}, Case{"40", "50.9", 27}, Case{"100", "90", -10}, Case{"0.0003", "0.0004", 33}})
    EXPECT_EQ(receipt::markupPercent(money(c.purchase), money(c.retail)), c.markup) << c.purchase << " " << c.retail;
}

class ReceiptLines : public ReceiptFixture {};

TEST_F(ReceiptLines, TotalsAddExactlyAndRoundHalvesToEven) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> sums;  // purchase, retail
    int decimals;
    const char* purchase;
    const char* retail;
  };
  // Sums are added in full and only the total is rounded: 0.0049 + 0.0002 is 0.0051 and shows
  // 0.01, where rounding each line first would show 0. The decimals setting governs the retail
  // total alone, as the purchase total keeps two places: with decimals 1, 0.015 still shows 0.02
  // while 10.05 shows 10. An empty sum counts as zero.
  const std::vector<Case> cases = {
      {{{"0.0049", "1"}, {"0.0002", "2"}}, 2, "0.01", "3"},
      {{{"1", "1234.5"}}, 0, "1", "1234"},
      {{{"1", "1235.5"}}, 0, "1", "1236"},
      {{{"1", "1234.5"}}, 2, "1", "1234.5"},
      {{{"0.005", "0.125"}}, 2, "0", "0.12"},
      {{{"0.015", "10.05"}}, 1, "0.02", "10"},
      {{{"", ""}, {"2.5", "3"}}, 2, "2.5", "3"},
  };
  for (const Case& c : cases) {
    document.clearLines();
    document.SpinEdit1 = c.decimals;
    for (const auto& [purchase, retail] : c.sums) {
      // The lines carry no price or quantity, so the totals can come only from the two sum cells.
      const int row = document.appendLine();
      document.setCell(row, receipt::ColPurchaseSum, QString::fromLatin1(purchase));
      document.setCell(row, receipt::ColRetailSum, QString::fromLatin1(retail));
    }
    const receipt::ReceiptTotals totals = Itogo(context, document);
    EXPECT_EQ(totals.ed_itog_z.toStdString(), c.purchase);
    EXPECT_EQ(totals.ed_itog_r.toStdString(), c.retail);
    EXPECT_TRUE(totals.totalsVisible);
  }
}

TEST_F(ReceiptLines, ItogoRenumbersAndFillsTheLastLinesEmptyFigures) {
  addLine(kTea, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("100"));
  addLine(kCoffee, QStringLiteral("2"), QStringLiteral("150"), QStringLiteral("250"));
  const int last = document.appendLine();
  document.setCell(last, receipt::ColGoods, QString::number(kTea));
  document.setCell(last, receipt::ColPackages, QStringLiteral("3"));
  document.removeLine(2);
  Itogo(context, document);
  // The row count includes row 0, so two remaining lines make 3.
  ASSERT_EQ(document.rowCount(), 3);
  EXPECT_EQ(document.cell(1, receipt::ColNumber), QStringLiteral("1"));
  EXPECT_EQ(document.cell(2, receipt::ColNumber), QStringLiteral("2"));
  // Filling touches empty cells alone: the 3 packages typed on the line survive.
  EXPECT_EQ(document.cell(2, receipt::ColPackages), QStringLiteral("3"));
  for (int column : {receipt::ColQuantity, receipt::ColPurchaseSum, receipt::ColRetailSum, receipt::ColPackSize})
    EXPECT_EQ(document.cell(2, column), QStringLiteral("0")) << column;
  // Only the last line is filled.
  document.setCell(1, receipt::ColRetailSum, QString());
  addLine(kTea, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("100"));
  Itogo(context, document);
  EXPECT_TRUE(document.cell(1, receipt::ColRetailSum).isEmpty());
  EXPECT_EQ(document.ed_itog_r, QStringLiteral("100"));
}

TEST_F(ReceiptLines, PostedDocumentKeepsItsGridAndShowsZero) {
  addLine(kTea, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("100"));
  // A number that renumbering would turn into 1, so finding 7 afterwards shows that the grid of a
  // posted document was not touched.
  document.setCell(1, receipt::ColNumber, QStringLiteral("7"));
  document.doc_posted = true;
  const receipt::ReceiptTotals totals = Itogo(context, document);
  EXPECT_FALSE(totals.totalsVisible);
  EXPECT_EQ(totals.ed_itog_z, QStringLiteral("0"));
  EXPECT_EQ(totals.ed_itog_r, QStringLiteral("0"));
  EXPECT_EQ(document.cell(1, receipt::ColNumber), QStringLiteral("7"));
}

TEST_F(ReceiptLines, SideLabelsShowTheKeptBalanceOfTheReceiptsWarehouse) {
  testsupport::addLedgerRow(db(), kTea, kMainWarehouse, 1, 7.5);
  testsupport::addLedgerRow(db(), kTea, kShopWarehouse, 1, 3);
  // Newer rows of other goods in the warehouse do not hide the tea's.
  testsupport::addLedgerRow(db(), kCoffee, kMainWarehouse, 1, 1);
  db().commit();
  services.settings.view_ost = true;
  services.settings.view_shkod = true;
  addLine(kTea, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("100"));
  struct Case {
    int warehouse;
    const char* stock;
  };
  // Warehouse 9 has no ledger row for the tea, and its stock label is then blank, not 0. The other
  // two labels stay the same because they do not depend on the warehouse.
  for (const Case& c : {Case{kMainWarehouse, "7.5"}, Case{kShopWarehouse, "3"}, Case{9, ""}}) {
    document.warehouse = c.warehouse;
    const receipt::ReceiptTotals totals = Itogo(context, document);
    EXPECT_EQ(totals.Label20.toStdString(), c.stock) << c.warehouse;
    EXPECT_EQ(totals.Label19, QStringLiteral("3"));
    EXPECT_EQ(totals.Label23, QStringLiteral("4600000000028"));
  }
  // A click shows the line in the editors and its stock in its own cell.
  addLine(kCoffee, QStringLiteral("2"), QStringLiteral("150"), QStringLiteral("250"));
  document.setCell(2, receipt::ColMarkup, QStringLiteral("67"));
  // The loop above left the document on warehouse 9, where the stock cell would come out empty.
  document.warehouse = kMainWarehouse;
  const receipt::LineClick click = receipt::StringGrid2Click(context, document, 1);
  EXPECT_EQ(document.currentRow, 1);
  EXPECT_EQ(document.cell(1, receipt::ColStock), QStringLiteral("7.5"));
  EXPECT_EQ(click.Label20, QStringLiteral("7.5"));
  EXPECT_EQ(click.Label23, QStringLiteral("4600000000028"));
  // Label20 is the coffee's own balance of 1, so the click reads the stock of the line clicked and
  // not of the line shown before.
  const receipt::LineClick second = receipt::StringGrid2Click(context, document, 2);
  EXPECT_EQ((QStringList{second.ed_kol, second.ed_cenaz, second.ed_proz, second.ed_cenar, second.Label20}),
            (QStringList{QStringLiteral("2"), QStringLiteral("150"), QStringLiteral("67"), QStringLiteral("250"),
                         QStringLiteral("1")}));

  // With both settings off the labels are emptied, although the goods and their balance are still
  // there.
  services.settings.view_ost = false;
  services.settings.view_shkod = false;
  const receipt::ReceiptTotals off = Itogo(context, document);
  EXPECT_TRUE(off.Label19.isEmpty() && off.Label20.isEmpty() && off.Label23.isEmpty());
}

TEST_F(ReceiptLines, StrokaTovaraFillsTheLineFromTheCatalogue) {
  // The separator applies to the text written into the grid: the retail price 84.5 must appear as
  // 84,5.
  document.decimalSeparator = u',';
  testsupport::addGoods(db(), testsupport::GoodsRow(8, QStringLiteral("Сахар"), 84.5).withCost(65).withPackSize(10));
  db().commit();
  int row = document.appendLine();
  ASSERT_TRUE(receipt::stroka_tovara(context, document, row, QStringLiteral(" 8 ")));
  // The code is accepted with spaces around it and stored as 8. The markup is worked out from the
  // card's prices, (84.5 - 65) / 65 = 30 percent, and the quantity is left blank for the user.
  const std::vector<std::pair<int, const char*>> expected = {
      {receipt::ColNumber, "1"},  {receipt::ColGoods, "8"},          {receipt::ColName, "Сахар"},
      {receipt::ColUnit, "шт."},  {receipt::ColPurchasePrice, "65"}, {receipt::ColRetailPrice, "84,5"},
      {receipt::ColMarkup, "30"}, {receipt::ColPackSize, "10"},      {receipt::ColBarcode, ""},
      {receipt::ColQuantity, ""}};
  for (const auto& [column, text] : expected) EXPECT_EQ(document.cell(row, column).toStdString(), text) << column;

  // A scanned code longer than 5 characters stands for the goods' barcode.
  struct Scan {
    const char* scanned;
    const char* barcode;
  };
  // The limit is tested on both sides: five characters leave the catalogue's barcode in place, six
  // replace it.
  for (const Scan& s : {Scan{"12345", "4600000000028"}, Scan{"123456", "123456"}}) {
    document.scannedCode = QString::fromLatin1(s.scanned);
    row = document.appendLine();
    ASSERT_TRUE(receipt::stroka_tovara(context, document, row, QString::number(kTea)));
    EXPECT_EQ(document.cell(row, receipt::ColBarcode).toStdString(), s.barcode);
  }
}

TEST_F(ReceiptLines, DeletedOrBlockedGoodsAreNotFound) {
  // The two marks differ: goods with FDEL set are refused only while black_m is on, but goods with
  // FUD set are refused even when it is off. Goods 99 has no row at all.
  db().exec(QStringLiteral("update TNOMENKL set FDEL = 1 where FID = ?"), {kCoffee});
  db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = ?"), {kTea});
  db().commit();
  struct Case {
    int goods;
    bool blackMark;
    bool found;
  };
  for (const Case& c :
       {Case{kTea, false, false}, Case{kCoffee, false, true}, Case{kCoffee, true, false}, Case{99, false, false}}) {
    services.settings.black_m = c.blackMark;
    // Read here, or handed over as the scan read it (whatever its marks), or
    // with another goods' row, which is not taken for it.
    const std::optional<catalog::GoodsRecord> scanned = catalog::loadGoods(db(), c.goods);
    const std::optional<catalog::GoodsRecord> other = catalog::loadGoods(db(), c.goods == kTea ? kCoffee : kTea);
    // The pointers refer to the two optionals above, which outlive this loop. Where a load found
    // nothing the pointer is null, and the case repeats the plain read.
    for (const catalog::GoodsRecord* known : {static_cast<const catalog::GoodsRecord*>(nullptr),
                                              scanned ? &*scanned : nullptr, other ? &*other : nullptr}) {
      said.clear();
      document.clearLines();
      const int row = document.appendLine();
      // The result must be the same for all three, so a record handed over spares a read but never
      // skips the checks on its marks or its code.
      EXPECT_EQ(receipt::stroka_tovara(context, document, row, QString::number(c.goods), nullptr, known), c.found)
          << c.goods;
      EXPECT_EQ(said.contains(context.mess(45)), !c.found);
      if (!c.found) {
        // A refused code leaves no goods on the line, so the line cannot be taken for a filled one
        // later.
        EXPECT_TRUE(document.cell(row, receipt::ColGoods).isEmpty());
      } else {
        EXPECT_EQ(document.cell(row, receipt::ColGoods), QString::number(c.goods));
      }
    }
  }
}

}  // namespace
}  // namespace receipttest
