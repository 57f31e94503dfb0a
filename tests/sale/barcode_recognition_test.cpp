// Barcode recognition at the desk: code kinds, weight and piece codes, packing labels, cards, extra barcodes, farm
// mode.
#include "scan_fixture.h"

#include <algorithm>

namespace saletest {
namespace {

using sale::AddOutcome;
using sale::CodeKind;
using sale::ColCodes;
using sale::ColDiscount;
using sale::ColGoods;
using sale::ColMarking;
using sale::ColPrice;
using sale::ColQuantity;
using sale::ColSum;

// The text before the bar is the title of the question and the rest its wording. The code of a
// suspected duplicate is appended after the dash; with no duplicate the text ends there.
const QString kNotFound = QStringLiteral("НЕ НАЙДЕНО|Не найдено в остатках! Повторить? Возможно дубликат с кодом - ");
// The shorter question asked for in-store codes, which names no duplicate.
const QString kNoGoodsRow = QStringLiteral("НЕ НАЙДЕНО|Не найдено в остатках! Повторить?");
const QString kTimeBlocked = QStringLiteral("Продажа заблокирована по времени!!!");

// One scanned code and what it must lead to. The questions are compared as a whole list, so a case
// that leaves them empty also demands that nothing was asked.
struct CodeCase {
  const char* name;
  const char* code;
  CodeKind kind;
  const char* goods;     // column 1 of the one line added; empty: no line
  const char* quantity;  // column 5
  const char* sum;       // column 7
  QStringList questions;
};

class CodeKinds : public ScanFixture, public testing::WithParamInterface<CodeCase> {};

TEST_P(CodeKinds, EachCodeKindFindsItsGoodsAndQuantity) {
  const CodeCase& c = GetParam();
  const sale::ScanResult result = recognition.SHKOD_V(QString::fromUtf8(c.code));
  EXPECT_EQ(result.kind, c.kind);
  EXPECT_EQ(questions, c.questions);
  const QString goods = QString::fromUtf8(c.goods);
  if (goods.isEmpty()) {
    // A case without goods must leave the document empty, and there is no line left to compare.
    EXPECT_TRUE(document.isEmpty());
    return;
  }
  // Two rows are the captions and the one line added.
  ASSERT_EQ(document.rowCount(), 2);
  EXPECT_EQ(document.cell(1, ColGoods), goods);
  EXPECT_EQ(document.cell(1, ColQuantity), QString::fromUtf8(c.quantity));
  EXPECT_EQ(document.cell(1, ColSum), QString::fromUtf8(c.sum));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodeKinds,
    testing::Values(
        // 98|00010|01|234|3: goods 10, 1.234 kg
        CodeCase{"WeightCode98", "9800010012343", CodeKind::Label, "10", "1.234", "617", {}},
        // thousandths 001-009 are kept: 01005 is 1.005 kg, not 1
        CodeCase{"WeightCode01KeepsSmallThousandths", "0100010010053", CodeKind::Label, "10", "1.005", "502.5", {}},
        CodeCase{"WeightCodeOfNothingWeighsZero", "9800010000001", CodeKind::Label, "10", "0", "0", {}},
        // 99 is a piece: one, whatever the weight digits say
        CodeCase{"PieceCodeIsOnePiece", "9900005012343", CodeKind::Label, "5", "1", "100", {}},
        // also an in-store code of goods 10, but the packing label comes first
        CodeCase{"PackingLabelWinsOverInStoreReading", "9900010150004", CodeKind::Label, "10", "1.5", "750", {}},
        CodeCase{"LabelWithoutGoodsReadsAsInStoreCode", "9800010002008", CodeKind::Label, "10", "0.2", "100", {}},
        CodeCase{"InStoreCodeOfMissingGoodsAddsNoLine", "9900999000007", CodeKind::Label, "", "", "", {kNoGoodsRow}},
        CodeCase{"InStoreCodeWithLettersAddsNoLine", "98ABCDE012343", CodeKind::Label, "", "", "", {kNoGoodsRow}},
        // EAN-13s beginning with 2 that are no in-store prefix are ordinary goods
        CodeCase{"Ean13BeginningWith2ByMainBarcode", "2000000000107", CodeKind::Ordinary, "20", "1", "80", {}},
        CodeCase{"Ean13BeginningWith2ByExtraBarcode", "2012345000018", CodeKind::Ordinary, "5", "1", "100", {}},
        CodeCase{"DeletedGoodsAreNotFound", "2900000005556", CodeKind::Ordinary, "", "", "", {kNotFound}},
        CodeCase{"UnknownBarcodeAsks", "4000000000000", CodeKind::Ordinary, "", "", "", {kNotFound}},
        CodeCase{"CardIsNoGoods", "9990000000012", CodeKind::Card, "", "", "", {}},
        // a card key beginning 99 would read as a piece code of goods 12345
        CodeCase{"CardKeyBeginning99IsACard", "9912345678909", CodeKind::Card, "", "", "", {}},
        CodeCase{"UnknownCardIsSilent", "9990000000999", CodeKind::Card, "", "", "", {}}),
    [](const testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

TEST_F(ScanFixture, NotFoundQuestionRepeatsWhileYesAndNamesTheDuplicate) {
  // The extra barcode points to goods 999, which do not exist. The scan therefore fails, but the
  // question can name 999 as the duplicate.
  addExtraBarcode(3, QStringLiteral("999"), QStringLiteral("4000000000017"));  // names no goods
  // Each Yes looks the code up again and, as it is still not found, asks again. Two times Yes and
  // one No make three questions and three warning sounds.
  answers = {true, true, false};
  const sale::ScanResult result = recognition.SHKOD_V(QStringLiteral("4000000000017"));
  EXPECT_EQ(result.added.outcome, AddOutcome::NotFound);
  EXPECT_EQ(questions, QStringList(3, kNotFound + QStringLiteral("999")));
  EXPECT_EQ(sounds, QStringList(3, QStringLiteral("warn.wav")));
  EXPECT_TRUE(document.isEmpty());
}

// The question asks whether the seller made a mistake, so the answers work the other way round
// from a plain confirmation: Yes leaves the line alone and No raises its quantity.
TEST_F(ScanFixture, ScanningTwiceAsksAndRaisesOnlyWhenTheSellerSaysItIsNoMistake) {
  const QString code = QStringLiteral("2000000000107");
  recognition.SHKOD_V(code);
  answers = {true};  // "Ошиблись?" Yes: nothing changes
  EXPECT_EQ(recognition.SHKOD_V(code).added.outcome, AddOutcome::Unchanged);
  EXPECT_EQ(document.cell(1, ColQuantity), QStringLiteral("1"));
  answers = {false};
  EXPECT_EQ(recognition.SHKOD_V(code).added.outcome, AddOutcome::Raised);
  // Two questions for three scans: the first scan finds no such line and asks nothing.
  EXPECT_EQ(questions, QStringList(2, QStringLiteral("Проверка повтора|Молоко есть в списке.Ошиблись?")));
  ASSERT_EQ(document.rowCount(), 2);
  EXPECT_EQ(document.cell(1, ColQuantity), QStringLiteral("2"));
  // Two pieces at 80; the sum is recalculated along with the quantity.
  EXPECT_EQ(document.cell(1, ColSum), QStringLiteral("160"));
  EXPECT_TRUE(state.repeatFlag);
}

// With the repeat question switched off, a second label for the same goods adds its weight to the
// line: 1.234 + 1.5 = 2.734.
TEST_F(ScanFixture, AWeighedLineGrowsByTheLabelsWeight) {
  services.settings.nomess = true;
  recognition.SHKOD_V(QStringLiteral("9800010012343"));
  recognition.SHKOD_V(QStringLiteral("9900010150004"));
  ASSERT_EQ(document.rowCount(), 2);
  EXPECT_EQ(document.cell(1, ColQuantity), QStringLiteral("2.734"));
  // The code that raised the line is appended after a semicolon. The weight code that created the
  // line is not in this column.
  EXPECT_EQ(document.cell(1, ColCodes), QStringLiteral(";9900010150004"));
  EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ScanFixture, MarkedGoodsByExtraBarcodeAskTheirMarking) {
  // One answer for two scans, so the second request for a marking finds none left.
  markings = {QStringLiteral("010460123456789321abc")};
  const sale::ScanResult result = recognition.SHKOD_V(QStringLiteral("4601234567893"));
  EXPECT_EQ(result.added.outcome, AddOutcome::Added);
  // and again: each marked item is a line of its own; no answer stores "0"
  recognition.SHKOD_V(QStringLiteral("4601234567893"));
  ASSERT_EQ(document.rowCount(), 3);
  EXPECT_EQ(document.cell(1, ColGoods), QStringLiteral("11"));
  EXPECT_EQ(document.cell(1, ColMarking), QStringLiteral("010460123456789321abc"));
  EXPECT_EQ(document.cell(2, ColMarking), QStringLiteral("0"));
  EXPECT_EQ(document.cell(2, ColQuantity), QStringLiteral("1"));
  ASSERT_TRUE(state.totals.has_value());
  // Two separate lines of one piece at 120 each.
  EXPECT_EQ(state.totals->e_sum_r, QStringLiteral("240"));
}

// The sale is restricted from hour atime1 until hour atime2, and the span may pass midnight.
struct HourCase {
  const char* name;
  int atime1;
  int atime2;
  int hour;
  bool blocked;
};

class SaleTime : public ScanFixture, public testing::WithParamInterface<HourCase> {};

// Goods of the controlled warehouse, found by their main and by an extra barcode.
TEST_P(SaleTime, ControlledGoodsAreRefusedInRestrictedHours) {
  const HourCase& c = GetParam();
  services.settings.acontr = true;
  services.settings.atime1 = c.atime1;
  services.settings.atime2 = c.atime2;
  hour = c.hour;
  // Both ways of finding goods must meet the same restriction, so the loop scans a main barcode
  // and then an extra one.
  for (const QString& code : {QStringLiteral("2100000020003"), QStringLiteral("4601234567893")}) {
    // Cleared for each code, so a message left by the first scan cannot pass for one of the
    // second.
    said.clear();
    const sale::ScanResult result = recognition.SHKOD_V(code);
    EXPECT_EQ(result.added.outcome, c.blocked ? AddOutcome::Refused : AddOutcome::Added) << code.toStdString();
    EXPECT_EQ(said.contains(kTimeBlocked), c.blocked) << code.toStdString();
  }
  // A refused scan leaves the caption row alone; two accepted scans add two lines to it.
  EXPECT_EQ(document.rowCount(), c.blocked ? 1 : 3);
}

// With limits 22 and 8 the start hour is blocked and the end hour is free: 21 sells, 22 and 7 do
// not, 8 sells again. Equal limits block the whole day, so noon is refused with 22 and 22.
INSTANTIATE_TEST_SUITE_P(Hours, SaleTime,
                         testing::Values(HourCase{"EveningBefore", 22, 8, 21, false},
                                         HourCase{"EveningFrom", 22, 8, 22, true}, HourCase{"Night", 22, 8, 7, true},
                                         HourCase{"Morning", 22, 8, 8, false},
                                         HourCase{"EqualLimitsBlockNoon", 22, 22, 12, true}),
                         [](const testing::TestParamInfo<HourCase>& info) { return std::string(info.param.name); });

// Time control is on and the hour is late, but goods 20 lie outside the controlled warehouse, so
// the scan adds them as usual.
TEST_F(ScanFixture, UncontrolledWarehouseSellsAtNight) {
  services.settings.acontr = true;
  hour = 23;
  EXPECT_EQ(recognition.SHKOD_V(QStringLiteral("2000000000107")).added.outcome, AddOutcome::Added);
}

// The card gives 10 %, and each goods item caps it with its own limit: 5 % for goods 5, nothing
// for goods 6, 20 % for goods 30. The smaller of the two figures applies to each line.
TEST_F(ScanFixture, CardTakesTheLowerOfItsPercentAndEachGoodsLimit) {
  testsupport::addGoods(db(), testsupport::GoodsRow(30, QStringLiteral("Торт"), 400).withDiscountLimit(20));
  db().exec(QStringLiteral("update TNOMENKL set FSKIDKA = 5 where FID = 5"));
  db().commit();
  addLine(QStringLiteral("5"), QStringLiteral("Чай чёрный"), QStringLiteral("2"), QStringLiteral("100"));
  addLine(QStringLiteral("6"), QStringLiteral("Кофе"), QStringLiteral("1"), QStringLiteral("199"));  // typed over
  addLine(QStringLiteral("30"), QStringLiteral("Торт"), QStringLiteral("1.5"), QStringLiteral("400"));
  recalculateAll();

  const sale::ScanResult result = recognition.SHKOD_V(QStringLiteral("9990000000012"));
  EXPECT_TRUE(result.cardApplied);
  EXPECT_EQ(state.Edit5, QStringLiteral("10"));
  EXPECT_TRUE(state.CheckBoxSkidka);
  // 5 % of 100, none on Кофе (limit 0, catalogue price back), 10 % of 400
  EXPECT_EQ(document.cell(1, ColPrice), QStringLiteral("95"));
  EXPECT_EQ(document.cell(1, ColDiscount), QStringLiteral("10"));
  // The typed price of 199 is replaced by the catalogue's 250, although the line gets no discount.
  EXPECT_EQ(document.cell(2, ColPrice), QStringLiteral("250"));
  EXPECT_EQ(document.cell(2, ColDiscount), QStringLiteral("0"));
  EXPECT_EQ(document.cell(3, ColPrice), QStringLiteral("360"));
  // 10 % of 400 is 40 a unit, and 1.5 units make 60; the sum is 1.5 at 360, or 540.
  EXPECT_EQ(document.cell(3, ColDiscount), QStringLiteral("60"));
  EXPECT_EQ(document.cell(3, ColSum), QStringLiteral("540"));
  ASSERT_TRUE(state.totals.has_value());
  // 190 + 250 + 540 over the three lines.
  EXPECT_EQ(state.totals->e_sum_r, QStringLiteral("980"));
  // Noted for the posting, which adds it to the card once; a scan writes nothing.
  ASSERT_TRUE(state.card.has_value());
  // The discounts of the lines together: 10 + 0 + 60.
  EXPECT_EQ(state.card->raised, shell::Currency::fromInt(70));
  EXPECT_EQ(value(QStringLiteral("select FSKIDKAM from TVIP where FID = 1")).toDouble(), 0.0);
}

// The sale's discount is noted for one card, however often it is scanned,
// and follows the sale to another card; the cards themselves change only
// when the sale is posted.
TEST_F(ScanFixture, RescanningACardDoesNotCountTheDiscountTwice) {
  // A limit of 50 % stands above both cards, so the card's own percent decides the price here.
  db().exec(QStringLiteral("update TNOMENKL set FSKIDKA = 50"));
  db().commit();
  addLine(QStringLiteral("5"), QStringLiteral("Чай чёрный"), QStringLiteral("1"), QStringLiteral("100"));
  recalculateAll();
  // Reads from the database what a card has gathered so far, to show that scanning leaves it
  // alone.
  const auto accumulated = [this](int card) {
    return value(QStringLiteral("select FSKIDKAM from TVIP where FID = ?"), {card}).toDouble();
  };
  recognition.SHKOD_V(QStringLiteral("9990000000012"));
  recognition.SHKOD_V(QStringLiteral("9990000000012"));
  ASSERT_TRUE(state.card.has_value());
  EXPECT_EQ(state.card->fid, 1);
  // 10 % of 100, still 10 after the second scan and not 20.
  EXPECT_EQ(state.card->raised, shell::Currency::fromInt(10));
  recognition.SHKOD_V(QStringLiteral("9912345678909"));
  EXPECT_EQ(state.card->fid, 2);
  // The second card gives 5 %. Its discount is taken from the full price of 100 and replaces the
  // first card's 10; taken from the reduced 90 it would be 4.5.
  EXPECT_EQ(state.card->raised, shell::Currency::fromInt(5));
  EXPECT_EQ(accumulated(1), 0.0);
  EXPECT_EQ(accumulated(2), 0.0);
  EXPECT_EQ(document.cell(1, ColPrice), QStringLiteral("95"));
}

TEST_F(ScanFixture, CommandLineAsksTheCardsBeforeTheContainerCodes) {
  // Container codes are recognised with this setting on, so the order in which cards and
  // containers are tried matters here.
  services.settings.tara = true;
  // characters 3-5 "999" mark a container, but this one is a card's key
  EXPECT_EQ(recognition.enterCode(QStringLiteral("9999900000009")).kind, CodeKind::Card);
  EXPECT_EQ(state.Edit5, QStringLiteral("3"));
  // No card has this key, so 999 in characters 3-5 makes it a container. The digits after that,
  // without the last one, read 0000120, the 120 looked for in TTARA below.
  const sale::ScanResult container = recognition.enterCode(QStringLiteral("2099900001205"));
  EXPECT_EQ(container.kind, CodeKind::Container);
  EXPECT_TRUE(container.containerBooked);
  EXPECT_EQ(count(QStringLiteral("TTARA"), QStringLiteral("FEMK = 120 and FKOL = -1 and FVID = 2")), 1);
  EXPECT_EQ(recognition.enterCode(QStringLiteral("2000000000107")).kind, CodeKind::Ordinary);
  // The captions and the line of the ordinary goods; neither the card nor the container became a
  // line.
  EXPECT_EQ(document.rowCount(), 2);
}

// Outside the pharmacy mode goods sharing a main barcode are one of them: the
// oldest that is not deleted, its own name and price on the line, whether the
// scan reads its row once for all its steps or each step reads it again.
TEST_F(ScanFixture, GoodsSharingABarcodeSellTheOldestNotDeleted) {
  using testsupport::GoodsRow;
  const QString shared = QStringLiteral("4650000000000");
  // Goods 31 and 32 share the barcode but differ in name and price, so the line shows which of
  // them was sold.
  testsupport::addGoods(db(), GoodsRow(31, QStringLiteral("Чай, старая партия"), 50).withBarcode(shared));
  testsupport::addGoods(db(), GoodsRow(32, QStringLiteral("Чай, новая партия"), 55).withBarcode(shared));
  db().commit();
  const auto line = [this] {
    return document.cell(1, ColGoods) + u'|' + document.cell(1, sale::ColName) + u'|' + document.cell(1, ColSum);
  };
  for (const bool oneEntry : {false, true}) {
    document.clearLines();
    {
      // The entry object lives in this inner block, so it is gone before the line is checked and
      // before the next pass clears the document. It is optional because the first pass scans
      // without one.
      std::optional<sale::LineAdder::OneEntry> entry;
      if (oneEntry) entry.emplace(adder);
      EXPECT_EQ(recognition.SHKOD_V(shared).added.outcome, AddOutcome::Added);
    }
    EXPECT_EQ(line(), QStringLiteral("31|Чай, старая партия|50")) << oneEntry;
  }
  // With the older goods marked deleted, the same barcode must now sell goods 32. The scan is made
  // with an entry object opened after the change.
  db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 31"));
  db().commit();
  document.clearLines();
  {
    const sale::LineAdder::OneEntry entry(adder);
    EXPECT_EQ(recognition.SHKOD_V(shared).added.outcome, AddOutcome::Added);
  }
  EXPECT_EQ(line(), QStringLiteral("32|Чай, новая партия|55"));
}

// Pharmacy mode with three goods under one barcode. Goods 21 have stock in warehouses 0 and 1,
// goods 22 received 4 and sold 4 in warehouse 0, and goods 23 have stock but are marked deleted.
// What remains to choose from is goods 21, once for each warehouse.
class FarmScan : public ScanFixture {
 protected:
  FarmScan() {
    services.settings.farm = true;
    using testsupport::GoodsRow;
    const QString shared = QStringLiteral("4650000000000");
    testsupport::addGoods(db(), GoodsRow(21, QStringLiteral("Аспирин, серия 1"), 50).withBarcode(shared));
    testsupport::addGoods(db(), GoodsRow(22, QStringLiteral("Аспирин, серия 2"), 55).withBarcode(shared));
    testsupport::addGoods(db(), GoodsRow(23, QStringLiteral("Аспирин, серия 3"), 60).withBarcode(shared));
    testsupport::addLedgerRow(db(), 21, 0, 1, 3);
    testsupport::addLedgerRow(db(), 21, 1, 1, 2);
    testsupport::addLedgerRow(db(), 22, 0, 1, 4);
    testsupport::addLedgerRow(db(), 22, 0, 2, 4);  // sold out
    testsupport::addLedgerRow(db(), 23, 0, 1, 1);
    db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 23"));
    db().commit();
  }
};

TEST_F(FarmScan, TheChooserListsGoodsInStockPerWarehouseAndEveryPickIsALine) {
  // An index into the offered rows, so each scan picks the second one.
  pick = 1;
  recognition.SHKOD_V(QStringLiteral("4650000000000"));
  recognition.SHKOD_V(QStringLiteral("4650000000000"));
  ASSERT_EQ(offered.size(), 2u);
  std::vector<std::pair<int, int>> listed;
  for (const sale::StockCandidate& row : offered[0]) listed.emplace_back(row.goods, row.warehouse);
  // The copy is sorted so the comparison does not depend on the order of the rows. offered[0]
  // keeps its order, because pick refers to it.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::pair<int, int>>{{21, 0}, {21, 1}}));
  // no repeat question in this mode: two lines of the picked goods
  ASSERT_EQ(document.rowCount(), 3);
  EXPECT_EQ(document.cell(1, ColGoods), QString::number(offered[0][1].goods));
  EXPECT_EQ(document.cell(2, ColGoods), QString::number(offered[0][1].goods));
  EXPECT_TRUE(questions.isEmpty());
}

// Two ways to end without a line: goods 24 have no ledger rows, so the chooser is not opened at
// all, while for the shared barcode it opens and nothing is picked.
TEST_F(FarmScan, NothingInStockOrAClosedChooserAddsNothing) {
  testsupport::addGoods(db(),
                        testsupport::GoodsRow(24, QStringLiteral("Бинт"), 30).withBarcode(QStringLiteral("4651")));
  db().commit();
  recognition.SHKOD_V(QStringLiteral("4651"));
  EXPECT_TRUE(offered.empty());
  recognition.SHKOD_V(QStringLiteral("4650000000000"));  // pick stays empty: closed
  // One list in all, and it comes from the second scan.
  EXPECT_EQ(offered.size(), 1u);
  EXPECT_TRUE(document.isEmpty());
}

TEST_F(FarmScan, AnExtraBarcodeListsItsGoods) {
  // Ties a further barcode to goods 22, which so far have nothing left in stock.
  addExtraBarcode(3, QStringLiteral("22"), QStringLiteral("4659"));
  // Six units in warehouse 1 make this the one place with stock. Warehouse 0, with 4 in and 4 out,
  // must not be listed.
  testsupport::addLedgerRow(db(), 22, 1, 1, 6);
  db().commit();
  pick = 0;
  recognition.SHKOD_V(QStringLiteral("4659"));
  ASSERT_EQ(offered.size(), 1u);
  // A single candidate is still offered for choice rather than taken at once.
  ASSERT_EQ(offered[0].size(), 1u);
  EXPECT_EQ(offered[0][0].goods, 22);
  EXPECT_EQ(offered[0][0].warehouse, 1);
  EXPECT_EQ(offered[0][0].stock.toString(), QStringLiteral("6"));
  EXPECT_EQ(document.cell(1, ColGoods), QStringLiteral("22"));
}

}  // namespace
}  // namespace saletest
