// The add-line routines of the sale: new and repeated lines, the stock question, refusals, marking and missing goods.
#include "scan_fixture.h"

#include <QDate>

namespace saletest {
namespace {

using sale::AddOutcome;
using sale::ColCodes;
using sale::ColCostSum;
using sale::ColGoods;
using sale::ColMarking;
using sale::ColPacks;
using sale::ColPackSize;
using sale::ColPrice;
using sale::ColQuantity;
using sale::ColSum;
using sale::Currency;
using sale::QuantityColour;

// The tests compare recorded questions as whole strings, both parts around the bar included, so a
// change of wording in the sale must be repeated here.
const QString kLineNoGoodsRow = QStringLiteral("НЕ НАЙДЕНО|Не найдено в остатках! Повторить?");
const QString kShortWarning =
    QStringLiteral("Остаток меньше заказанного количества|Остаток меньше чем нужно! Ошибка ?");
// Differs from kLineNoGoodsRow only before the bar. That part is what lets a test tell goods
// without stock from an id without goods.
const QString kNoStockStop = QStringLiteral("Не найдено в остатках! Повторить?|Не найдено в остатках! Повторить?");

// Quantities travel as Currency, a fixed-point number with 10000 units to the whole, so this
// equals fromUnits(10000).
Currency one() { return Currency::fromInt(1); }

// Covers a number that matches no goods and a text that is no number. No answer is queued, and
// exactly one question is expected for each id, so an unanswered question has to count as a no and
// end the retrying.
TEST_F(ScanFixture, AnIdWithoutGoodsAsksInsteadOfAddingAnEmptyLine) {
  for (const QString& id : {QStringLiteral("999"), QStringLiteral("abc")}) {
    questions.clear();
    EXPECT_EQ(adder.vibor2(one(), id).outcome, AddOutcome::NotFound);
    EXPECT_EQ(questions, QStringList{kLineNoGoodsRow});
  }
  EXPECT_TRUE(document.isEmpty());
}

// One row of the stock table: the ledger and switches set up beforehand, the answers the seller
// gives, then the questions and the log entry expected from adding one piece of goods 6.
struct StockCase {
  const char* name;
  // Direction 1 brings stock in and 2 takes it out: {0, 1, 5} with {0, 2, 5} leaves nothing in
  // warehouse 0.
  std::vector<std::tuple<int, int, double>> ledger;  // warehouse, direction, quantity of goods 6
  bool stop_ost;
  bool minus_ost;
  const char* extra;  // FSROK of goods 6
  bool s_warn;
  bool isReturn;
  // Taken in order, one for each question; a case that expects more questions than it has answers
  // relies on the unanswered one counting as no.
  std::deque<bool> answers;
  QStringList questions;
  bool logged;
};

class StockCheck : public ScanFixture, public testing::WithParamInterface<StockCase> {};

// The outcome and the quantity are the same for all cases, because a stock question here decides
// about the log and the retrying, not about whether the line is added.
TEST_P(StockCheck, AsksAndLogsButAlwaysAddsTheLine) {
  const StockCase& c = GetParam();
  for (const auto& [warehouse, direction, quantity] : c.ledger)
    testsupport::addLedgerRow(db(), 6, warehouse, direction, quantity);
  // Written for each case, even when empty, so the mark on goods 6 is the one the case states.
  db().exec(QStringLiteral("update TNOMENKL set FSROK = ? where FID = 6"), {QString::fromUtf8(c.extra)});
  db().commit();
  services.settings.stop_ost = c.stop_ost;
  services.settings.minus_ost = c.minus_ost;
  services.settings.s_warn = c.s_warn;
  document.CBx_v_p = c.isReturn ? 1 : 0;
  answers = c.answers;

  EXPECT_EQ(adder.vibor2(one(), QStringLiteral("6")).outcome, AddOutcome::Added);
  EXPECT_EQ(document.cell(1, ColQuantity), QStringLiteral("1"));
  EXPECT_EQ(questions, c.questions);
  // The whole log is compared with this single entry, so a second entry, or a stray one where none
  // is expected, fails the case too.
  const QString line =
      QStringLiteral("minus-ost-") + QDate::currentDate().toString(u"dd.MM.yyyy") + QStringLiteral(" - 6\r\n");
  EXPECT_EQ(operationsLog(), c.logged ? line : QString());
}

// With stop_ost off, a shortage asks the short warning and a no is logged, a yes is not; with
// s_warn off it is logged unasked. With stop_ost on, the stop question repeats while the answer is
// yes and nothing is logged. Turning on minus_ost as well brings back the short warning, but just
// for goods whose FSROK is "-". A return asks and logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, StockCheck,
    testing::Values(
        StockCase{"NoStockNoIsLogged", {}, false, false, "", true, false, {false}, {kShortWarning}, true},
        StockCase{"NoStockYesIsNotLogged", {}, false, false, "", true, false, {true}, {kShortWarning}, false},
        StockCase{"WarningsOffLogWithoutAsking", {}, false, false, "", false, false, {}, {}, true},
        StockCase{"SoldOut", {{0, 1, 5}, {0, 2, 5}}, false, false, "", true, false, {false}, {kShortWarning}, true},
        // another warehouse's stock is not on this desk's shelf
        StockCase{
            "StockElsewhereDoesNotCount", {{1, 1, 5}}, false, false, "", true, false, {false}, {kShortWarning}, true},
        StockCase{"StockInTheSalesWarehouse", {{0, 1, 5}}, false, false, "", true, false, {}, {}, false},
        StockCase{"StopRepeatsWhileYes",
                  {},
                  true,
                  false,
                  "",
                  true,
                  false,
                  {true, false},
                  {kNoStockStop, kNoStockStop},
                  false},
        StockCase{"ShortageAllowedGoodsOnlyWarn", {}, true, true, "-", true, false, {false}, {kShortWarning}, true},
        StockCase{"ShortageAllowedNeedsTheMark", {}, true, true, "", true, false, {}, {kNoStockStop}, false},
        StockCase{"ReturnTakesNoStock", {}, true, false, "", true, true, {}, {}, false}),
    [](const testing::TestParamInfo<StockCase>& info) { return std::string(info.param.name); });

// Each round turns on one of usn and farm and turns off the other, which shows that either switch
// alone keeps a repeated scan from raising the earlier line.
TEST_F(ScanFixture, SerialNumbersAndFarmModeGiveEveryScanItsOwnLine) {
  for (const bool farm : {false, true}) {
    document.clearLines();
    services.settings.usn = !farm;
    services.settings.farm = farm;
    adder.vibor2(one(), QStringLiteral("5"));
    EXPECT_EQ(adder.vibor2(one(), QStringLiteral("5")).outcome, AddOutcome::Added);
    // Row 0 is the heading, so three rows mean two lines of goods 5; one raised line would give
    // two.
    EXPECT_EQ(document.rowCount(), 3);
  }
  EXPECT_TRUE(questions.isEmpty());
}

// 15000 units are a quantity of 1.5: at the price of 500 the sum is 750, and the cost sum of 450
// comes from a unit cost of 300.
TEST_F(ScanFixture, Vibor2FillsTheLineFromTheCatalogue) {
  services.settings.upak = true;
  // The blanks around the code must be gone by the time it reaches the line's ColCodes cell.
  state.scannedCode = QStringLiteral(" 2000000000107 ");
  state.Edit3 = QStringLiteral("1000");  // paid and change of the sale before
  state.Edit4 = QStringLiteral("250");
  const sale::AddResult added = adder.vibor2(Currency::fromUnits(15000), QStringLiteral("10"));
  ASSERT_EQ(added.row, 1);
  EXPECT_EQ(document.cell(1, ColGoods), QStringLiteral("10"));
  EXPECT_EQ(document.cell(1, sale::ColName), QStringLiteral("Сыр"));
  EXPECT_EQ(document.cell(1, sale::ColUnit), QStringLiteral("кг"));
  EXPECT_EQ(document.cell(1, ColPacks), QStringLiteral("1"));
  EXPECT_EQ(document.cell(1, ColQuantity), QStringLiteral("1.5"));
  EXPECT_EQ(document.cell(1, ColPrice), QStringLiteral("500"));
  EXPECT_EQ(document.cell(1, ColSum), QStringLiteral("750"));
  EXPECT_EQ(document.cell(1, ColCostSum), QStringLiteral("450"));
  EXPECT_EQ(document.cell(1, ColCodes), QStringLiteral("2000000000107"));
  EXPECT_EQ(state.Edit3, QString());
  EXPECT_EQ(state.Edit4, QString());
  // The add itself has to refresh the totals; nothing else in this test asks for them.
  ASSERT_TRUE(state.totals.has_value());
  EXPECT_EQ(state.totals->e_sum_r, QStringLiteral("750"));
}

struct UnitCase {
  const char* unit;
  QuantityColour colour;
};

// The ids 40, 41 and 42 are typed as "0040" and so on, and land on rows 1, 2 and 3. Each is new to
// the sale, so the dialog opens on the last row with repeatMode off.
TEST_F(ScanFixture, ViborStripsZerosAndOpensTheQuantityDialogColouredByUnit) {
  const UnitCase cases[] = {
      {"шт.", QuantityColour::Tooltip}, {"кг", QuantityColour::Fuchsia}, {"л", QuantityColour::Olive}};
  int fid = 40;
  for (const UnitCase& c : cases) {
    testsupport::addGoods(db(),
                          testsupport::GoodsRow(fid, QStringLiteral("Товар"), 10).withUnit(QString::fromUtf8(c.unit)));
    dialogs.clear();
    EXPECT_EQ(adder.vibor(one(), QStringLiteral("00") + QString::number(fid)).outcome, AddOutcome::Added);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].goods, QString::number(fid));
    EXPECT_EQ(dialogs[0].colour, c.colour) << c.unit;
    EXPECT_FALSE(dialogs[0].repeatMode);
    EXPECT_EQ(dialogs[0].row, document.rowCount() - 1);
    ++fid;
  }
  // the same goods again: the dialog adds to their line
  dialogs.clear();
  // Goods 41 already stand on row 2, so the dialog must open there and not on the last row. The
  // row count stays at 4, the heading and three lines, and both repeat flags in the state are left
  // set.
  answers = {false};
  EXPECT_EQ(adder.vibor(one(), QStringLiteral("41")).outcome, AddOutcome::Raised);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(dialogs[0].repeatMode);
  EXPECT_EQ(dialogs[0].row, 2);
  EXPECT_EQ(dialogs[0].colour, QuantityColour::Fuchsia);
  EXPECT_TRUE(state.quantityRepeatMode);
  EXPECT_TRUE(state.repeatFlag);
  EXPECT_EQ(document.rowCount(), 4);
}

// The yes makes the lookup run again and the no ends it, hence two equal questions for goods 12,
// while the notice about deleted goods appears once.
TEST_F(ScanFixture, TypedIdsOfDeletedOrBlockedGoodsAreNotFound) {
  answers = {true, false};
  EXPECT_EQ(adder.vibor(one(), QStringLiteral("12")).outcome, AddOutcome::NotFound);
  EXPECT_EQ(questions, QStringList(2, kLineNoGoodsRow));
  EXPECT_EQ(said, QStringList{QStringLiteral("12-Товар числится в удаленных.")});
  EXPECT_EQ(adder.vibor(one(), QStringLiteral("0")).outcome, AddOutcome::NotFound);

  // The same deleted row is tried twice through vibor_ex with just black_m changed between the
  // calls: on, the goods are not found; off, the line is added in spite of FDEL.
  db().exec(QStringLiteral("update TNOMENKL set FDEL = 1 where FID = 5"));
  db().commit();
  services.settings.black_m = true;
  EXPECT_EQ(adder.vibor_ex(one(), QStringLiteral("5"), QStringLiteral("100")).outcome, AddOutcome::NotFound);
  services.settings.black_m = false;
  EXPECT_EQ(adder.vibor_ex(one(), QStringLiteral("5"), QStringLiteral("100")).outcome, AddOutcome::Added);
}

// The quantity of 5 passed in is ignored: each call gives a line of one piece with the sum 120.
// "011" and "11" are the same goods after the zeros are stripped, yet they are not merged, since a
// line carries one marking.
TEST_F(ScanFixture, MarkedGoodsAreAlwaysANewLineOfOneWithTheirMarking) {
  // One marking is handed out per call. The blank second one must end up as "0" in its cell, not
  // as blanks.
  markings = {QStringLiteral("mark-1"), QStringLiteral("  ")};
  adder.vibor_marka(Currency::fromInt(5), QStringLiteral("011"), QStringLiteral("marka;"));
  adder.vibor_marka(Currency::fromInt(5), QStringLiteral("11"), QStringLiteral("marka;"));
  ASSERT_EQ(document.rowCount(), 3);
  for (int row = 1; row <= 2; ++row) {
    EXPECT_EQ(document.cell(row, ColPacks), QStringLiteral("1"));
    EXPECT_EQ(document.cell(row, ColQuantity), QStringLiteral("1"));
    EXPECT_EQ(document.cell(row, ColSum), QStringLiteral("120"));
    EXPECT_EQ(document.cell(row, ColPackSize), QStringLiteral("1"));
  }
  EXPECT_EQ(document.cell(1, ColMarking), QStringLiteral("mark-1"));
  EXPECT_EQ(document.cell(2, ColMarking), QStringLiteral("0"));
  EXPECT_EQ(state.scannedCode, QStringLiteral("2100000020003"));
  EXPECT_TRUE(questions.isEmpty());
}

// For vibor_marka msklad is enough to refuse the goods, while vibor refuses them once check_skl is
// on too. The third call adds the line without a message, so two messages remain for three calls.
TEST_F(ScanFixture, GoodsOfAnotherWarehouseAreRefusedWhenWarehousesAreChecked) {
  services.settings.msklad = true;
  EXPECT_EQ(adder.vibor_marka(one(), QStringLiteral("11"), QString()).outcome, AddOutcome::Refused);
  services.settings.check_skl = true;
  EXPECT_EQ(adder.vibor(one(), QStringLiteral("11")).outcome, AddOutcome::Refused);
  services.settings.check_skl = false;  // vibor checks only with both switches on
  EXPECT_EQ(adder.vibor(one(), QStringLiteral("11")).outcome, AddOutcome::Added);
  EXPECT_EQ(said, QStringList(2, QStringLiteral("Товар с этого склада?")));
}

// nomess lets a repeated line grow without a question. The price given by the caller wins over the
// catalogue: goods 10 are sold at 480 here, though the catalogue has 500.
TEST_F(ScanFixture, ViborExKeepsTheGivenPriceAndRaisesARepeatedLine) {
  services.settings.nomess = true;
  adder.vibor_ex(Currency::fromInt(2), QStringLiteral("5"), QStringLiteral("90"));
  EXPECT_EQ(document.cell(1, ColPrice), QStringLiteral("90"));
  EXPECT_EQ(document.cell(1, ColSum), QStringLiteral("180"));
  // A rebuilt sale's line grows by the logged quantity, pieces and weighed goods alike.
  EXPECT_EQ(adder.vibor_ex(Currency::fromInt(2), QStringLiteral("5"), QStringLiteral("90")).outcome,
            AddOutcome::Raised);
  EXPECT_EQ(document.cell(1, ColQuantity), QStringLiteral("4"));
  EXPECT_EQ(document.cell(1, ColSum), QStringLiteral("360"));
  // 2500 units are 0.25, so two calls make 0.5, and at 480 the sum is 240. The sum must follow the
  // raised quantity, not stay at the 120 of the first call.
  adder.vibor_ex(Currency::fromUnits(2500), QStringLiteral("10"), QStringLiteral("480"));
  adder.vibor_ex(Currency::fromUnits(2500), QStringLiteral("10"), QStringLiteral("480"));
  EXPECT_EQ(document.cell(2, ColQuantity), QStringLiteral("0.5"));
  EXPECT_EQ(document.cell(2, ColSum), QStringLiteral("240"));
  EXPECT_FALSE(state.repeatFlag);  // no question, no confirmed repeat
  EXPECT_TRUE(questions.isEmpty());
}

// journalView alone marks the sale as posted here. All four routines must check it before touching
// the lines, and each gives the same message, so the list holds four.
TEST_F(ScanFixture, APostedSaleTakesNoLines) {
  document.journalView = true;
  EXPECT_EQ(adder.vibor2(one(), QStringLiteral("5")).outcome, AddOutcome::Refused);
  EXPECT_EQ(adder.vibor(one(), QStringLiteral("5")).outcome, AddOutcome::Refused);
  EXPECT_EQ(adder.vibor_marka(one(), QStringLiteral("11"), QString()).outcome, AddOutcome::Refused);
  EXPECT_EQ(adder.vibor_ex(one(), QStringLiteral("5"), QStringLiteral("1")).outcome, AddOutcome::Refused);
  EXPECT_EQ(said, QStringList(4, QStringLiteral("Проведено ранее")));
  EXPECT_EQ(sounds, QStringList(3, QStringLiteral("error.wav")));  // the scan road stays quiet
  EXPECT_TRUE(document.isEmpty());
}

}  // namespace
}  // namespace saletest
