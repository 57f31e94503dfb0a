// The sale's quantity dialog without its window: the key filter, Enter with its stock control, repeat mode, the
// piece warning, Esc and the close box, and the scales.
#include "sale/quantity_entry.h"
#include "fiscal/device_object.h"
#include "scan_fixture.h"

#include <algorithm>

namespace saletest {
namespace {

using sale::ColCodes;
using sale::ColGoods;
using sale::ColPacks;
using sale::ColQuantity;
using sale::ColSum;
using sale::ColWarehouse;
using sale::Currency;
using sale::QuantityDialogResult;
using sale::QuantityStep;
using testsupport::GoodsRow;

const QString kWrongText = QStringLiteral("Количество введено не корректно!");
const QString kShort = QStringLiteral("Остаток меньше заказанного количества");
// Both parts are compared with the recorded question as one text joined by "|". Yes means typing
// again, so the answer that lets a short sale through is No.
const QString kShortQuestion = kShort + QStringLiteral("|Остаток меньше чем нужно! Повторить ввод?");
const QString kPieceWarning = QStringLiteral("ВНИМАНИЕ! Товар штучный");
const QString kMilkBarcode = QStringLiteral("2000000000107");

// Dereferences the parse result unchecked, so it may be given valid number literals only.
Currency qty(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

TEST(QuantityDialogKey, PassesNumbersTurnsThePointIntoACommaDropsMinusAndLAndZeroesTheRest) {
  struct Case {
    char16_t typed;
    // An empty value means the key is swallowed, which is different from a key that is replaced by
    // '0'.
    std::optional<char16_t> gives;
  };
  // Backspace (8) and Enter (13) must pass through, while Esc (27) becomes '0' like other unwanted
  // keys. The match on 'l' is case-sensitive: 'L' gives '0'. The Arabic digit three is a digit to
  // Unicode but also gives '0', so a filter built on QChar::isDigit() would fail here.
  const Case cases[] = {{u'0', u'0'}, {u'7', u'7'}, {u'9', u'9'}, {8, 8},       {13, 13},     {u',', u','},
                        {u'.', u','}, {u'-', {}},   {u'l', {}},   {u'L', u'0'}, {u'a', u'0'}, {u' ', u'0'},
                        {u'=', u'0'}, {u'ж', u'0'}, {27, u'0'},   {u'٣', u'0'}};
  for (const Case& c : cases) {
    const std::optional<QChar> got = sale::quantityDialogKey(QChar(c.typed));
    ASSERT_EQ(got.has_value(), c.gives.has_value()) << int(c.typed);
    if (got) {
      EXPECT_EQ(got->unicode(), *c.gives) << int(c.typed);
    }
  }
}

// The dialog as vibor opens it; a step that closes the dialog runs its close
// handler as the window does.
class QuantityEntry : public ScanFixture {
 protected:
  QuantityEntry() {
    // The two goods differ in the "-" mark, which decides whether they may be sold short. Each
    // gets 2 in warehouse 0, so typing 3 is a shortage and typing 2 is not.
    testsupport::addGoods(db(), GoodsRow(40, QStringLiteral("Гвозди"), 10).withExtra(QStringLiteral("-")));
    testsupport::addGoods(db(), GoodsRow(41, QStringLiteral("Шурупы"), 10));
    for (const int goods : {40, 41}) testsupport::addLedgerRow(db(), goods, 0, 1, 2);
    db().commit();
    // Stands in for the window: it records the request, opens the entry and returns at once.
    // vibor() is therefore finished before a test types anything, and the test drives the open
    // dialog afterwards.
    adder.hooks.quantityDialog = [this](const sale::QuantityRequest& request) {
      requests.push_back(request);
      entry.open(request);
    };
  }

  // The close handler runs only when Enter closes the dialog; after a refusal the entry stays open
  // and the same test can type again. The step returned is Enter's, not the one from closing().
  // Esc does not pass through here, so tests that call escape() must call closing() themselves.
  QuantityStep type(const QString& text) {
    const QuantityStep step = entry.enter(text);
    if (step.close) entry.closing();
    return step;
  }
  // A line of `goods` entered through the dialog with `quantity`.
  int enterLine(int goods, const QString& quantity) {
    // Meant for goods that are not in the grid yet. For goods already listed vibor() asks a
    // question first, and the test has to supply the answer.
    adder.vibor(Currency::fromInt(1), QString::number(goods));
    const int row = document.currentRow;
    EXPECT_TRUE(type(quantity).close);
    return row;
  }

  sale::QuantityEntry entry{adder};
  std::vector<sale::QuantityRequest> requests;
};

TEST_F(QuantityEntry, EnterWritesTheQuantityTheScannedCodeAndThePackAndRecomputes) {
  services.settings.upak = true;
  enterLine(5, QStringLiteral("1"));
  adder.vibor(Currency::fromInt(1), QStringLiteral("20"));
  ASSERT_EQ(requests.size(), 2u);
  const int row = requests[1].row;
  EXPECT_EQ(document.currentRow, row);

  const QuantityStep step = type(QStringLiteral("3"));
  EXPECT_TRUE(step.close);
  EXPECT_FALSE(step.lineRemoved);
  EXPECT_EQ(entry.result(), QuantityDialogResult::Written);
  EXPECT_EQ(document.amount(row, ColQuantity), qty("3"));
  EXPECT_EQ(document.cell(row, ColCodes), kMilkBarcode);
  EXPECT_EQ(document.cell(row, ColPacks), QStringLiteral("1"));
  // 3 of goods 20 at 80 make 240; with the 1 of goods 5 at 100 the total checked below is 340.
  EXPECT_EQ(document.cell(row, ColSum), QStringLiteral("240"));
  EXPECT_EQ(state.last_qty, qty("3"));
  ASSERT_TRUE(state.totals.has_value());
  EXPECT_EQ(state.totals->e_sum_r, QStringLiteral("340"));
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}

// What Enter makes of the text, on piece goods (Молоко) and weighed goods (Сыр).
struct TextCase {
  const char* name;
  int goods;
  const char* text;
  const char* written;  // the line's quantity afterwards; nullptr: nothing written, the dialog stays
  // The expected messages in the order they are shown; the whole list is compared, so an extra
  // message fails the case too.
  QStringList said;
};

class EnteredText : public QuantityEntry, public testing::WithParamInterface<TextCase> {};

TEST_P(EnteredText, IsWrittenOrRefused) {
  const TextCase& c = GetParam();
  adder.vibor(Currency::fromInt(1), QString::number(c.goods));
  const int row = document.currentRow;
  const QuantityStep step = type(QString::fromUtf8(c.text));
  EXPECT_EQ(step.close, c.written != nullptr);
  // Row 0 is not a goods line: the first line sits in row 1, so one line gives a count of 2.
  EXPECT_EQ(document.rowCount(), 2) << "the line stays either way";
  if (c.written) {
    EXPECT_EQ(document.amount(row, ColQuantity), qty(c.written));
  } else {
    // The cell must stay empty, not become 0, because a refused text leaves no trace in the line.
    EXPECT_TRUE(document.cell(row, ColQuantity).isEmpty());
  }
  EXPECT_EQ(said, c.said);
  // Every refusal sounds; the piece warning alone does not.
  const bool refused = std::any_of(c.said.begin(), c.said.end(), [](const QString& t) { return t != kPieceWarning; });
  EXPECT_EQ(sounds.contains(QStringLiteral("error.wav")), refused);
}

// The piece warning follows the typed comma, not the value: "1,5" warns, "1.5" does not, and
// "1,,5" warns although it is no number. Length is judged before content: the nine characters of
// "12,345678" get the message about decimals, while the ten of "12,3456789" get the general one.
// Zero is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, EnteredText,
    testing::Values(
        TextCase{"Whole", 20, "2", "2", {}},
        TextCase{"FractionOfPieceGoodsIsWrittenThenWarned", 20, "1,5", "1.5", {kPieceWarning}},
        TextCase{"FractionWithAPoint", 20, "1.5", "1.5", {}},
        TextCase{"FractionOfWeighedGoods", 10, "0,755", "0.755", {}},
        TextCase{"FourDecimals", 10, "12,3456", "12.3456", {}},
        // Decimals a quantity cannot keep are refused, never rounded away unseen.
        TextCase{"NineCharacters",
                 10,
                 "12,345678",
                 nullptr,
                 {QStringLiteral("Поле «Количество»: «12,345678»: больше четырёх знаков после запятой.")}},
        TextCase{"TenCharacters", 10, "12,3456789", nullptr, {kWrongText}},
        TextCase{"Empty", 20, "", nullptr, {kWrongText}}, TextCase{"Blanks", 20, "   ", nullptr, {kWrongText}},
        TextCase{"NotANumberIsNamed", 10, "1,5,", nullptr, {QStringLiteral("Поле «Количество»: «1,5,» не число.")}},
        TextCase{"Zero", 10, "0", nullptr, {QStringLiteral("Поле «Количество»: «0»: нужно число больше нуля.")}},
        TextCase{"NotANumberOnPieceGoodsStillWarns",
                 20,
                 "1,,5",
                 nullptr,
                 {QStringLiteral("Поле «Количество»: «1,,5» не число."), kPieceWarning}}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Goods 40 ("-" in FSROK: may be sold short) and 41 have 2 in stock; 3 are typed.
struct ShortageCase {
  const char* name;
  int goods;
  // Turns the stock check on; with it off, 3 out of 2 is written without a word.
  bool stop_ost;
  // Permits a short sale only together with stop_ost and only for goods marked "-"; even then the
  // seller is asked first.
  bool minus_ost;
  bool isReturn;
  std::deque<bool> answers;
  const char* typed;
  bool written;
  QStringList said;
  QStringList questions;
  // Covers two effects that go together: the line in the operations log and the request to empty
  // the entry field.
  bool logged;
};

class Shortage : public QuantityEntry, public testing::WithParamInterface<ShortageCase> {};

TEST_P(Shortage, IsWrittenRefusedOrAskedByTheStockSettings) {
  const ShortageCase& c = GetParam();
  services.settings.stop_ost = c.stop_ost;
  services.settings.minus_ost = c.minus_ost;
  document.CBx_v_p = c.isReturn ? 1 : 0;
  adder.vibor(Currency::fromInt(1), QString::number(c.goods));
  const int row = document.currentRow;
  // Set after vibor(), so the answers are there for the shortage question and not for one asked
  // while the line is being added.
  answers = c.answers;

  const QuantityStep step = type(QString::fromLatin1(c.typed));
  EXPECT_EQ(step.close, c.written);
  EXPECT_EQ(entry.result(), c.written ? QuantityDialogResult::Written : QuantityDialogResult::Kept);
  // An unfilled quantity reads as zero, which is what a refused case expects. The typed text is
  // parsed only when it was written.
  EXPECT_EQ(document.amount(row, ColQuantity), c.written ? qty(c.typed) : Currency());
  EXPECT_EQ(said, c.said);
  EXPECT_EQ(questions, c.questions);
  EXPECT_EQ(step.clearEntry, c.logged) << "the short sale empties the entry";
  // Only the beginning of the log entry is matched, up to the goods key.
  const QString logLine = QStringLiteral("vvod-minus-ost-05.03.2024 - ") + QString::number(c.goods);
  EXPECT_EQ(operationsLog().contains(logLine), c.logged) << operationsLog().toStdString();
}

// Against a stock of 2, typing 2 passes, so only a quantity strictly above the stock is short.
// "2,0001" is already too much, which shows that the comparison keeps the fourth decimal; its
// comma also brings the piece warning after the refusal. No to the question writes 3 and logs it,
// while Yes writes and logs nothing. A return skips the check because it takes nothing out of
// stock.
INSTANTIATE_TEST_SUITE_P(
    Settings, Shortage,
    testing::Values(
        ShortageCase{"NoStockControl", 41, false, false, false, {}, "3", true, {}, {}, false},
        ShortageCase{"StockControlRefuses", 41, true, false, false, {}, "3", false, {kShort}, {}, false},
        ShortageCase{"ShortSaleAllowedButNotForTheseGoods", 41, true, true, false, {}, "3", false, {kShort}, {}, false},
        ShortageCase{"ShortSaleNoWritesAndLogs", 40, true, true, false, {false}, "3", true, {}, {kShortQuestion}, true},
        ShortageCase{"ShortSaleYesTypesAgain", 40, true, true, false, {true}, "3", false, {}, {kShortQuestion}, false},
        ShortageCase{"MinusAloneDoesNotAsk", 40, true, false, false, {}, "3", false, {kShort}, {}, false},
        ShortageCase{"AReturnTakesNoStock", 41, true, false, true, {}, "3", true, {}, {}, false},
        ShortageCase{"TheWholeStockIsNoShortage", 41, true, false, false, {}, "2", true, {}, {}, false},
        ShortageCase{
            "FourDecimalsOver", 41, true, false, false, {}, "2,0001", false, {kShort, kPieceWarning}, {}, false}),
    [](const testing::TestParamInfo<ShortageCase>& info) { return std::string(info.param.name); });

// Goods 41 have 2 in warehouse 0 and 50 in warehouse 3. The same 5 is refused for the first and
// written for the second, so the check must neither add the warehouses together nor look at a
// fixed one. The dialog stays open after the refusal, which is why the second try needs no new
// vibor().
TEST_F(QuantityEntry, TheStockIsTheLinesOwnWarehouses) {
  services.settings.stop_ost = true;
  testsupport::addLedgerRow(db(), 41, 3, 1, 50);
  db().commit();
  adder.vibor(Currency::fromInt(1), QStringLiteral("41"));
  const int row = document.currentRow;
  EXPECT_FALSE(type(QStringLiteral("5")).close) << "warehouse 0 holds 2";
  document.setCell(row, ColWarehouse, QStringLiteral("3"));
  // the recalculation puts the goods' own warehouse back; the check reads the cell before it
  EXPECT_TRUE(type(QStringLiteral("5")).close);
  EXPECT_EQ(document.amount(row, ColQuantity), qty("5"));
}

TEST_F(QuantityEntry, RepeatModeAddsToTheGoodsLineAndCountsAPack) {
  enterLine(5, QStringLiteral("1"));
  const int row = enterLine(20, QStringLiteral("2"));
  // Gives the pack count a known start of 1, so that the 2 expected below can come only from the
  // repeated entry.
  document.setCell(row, ColPacks, QStringLiteral("1"));
  answers = {false};  // "есть в списке. Ошиблись?" No: the same goods once more
  adder.vibor(Currency::fromInt(1), QStringLiteral("20"));
  ASSERT_EQ(requests.size(), 3u);
  ASSERT_TRUE(requests[2].repeatMode);

  EXPECT_TRUE(type(QStringLiteral("3")).close);
  EXPECT_EQ(document.rowCount(), 3);
  // The typed 3 is added to the 2 already there, without a new row. The sum is then 5 × 80 = 400
  // and the total 400 + 100 = 500; last_qty holds the combined 5, not the typed 3.
  EXPECT_EQ(document.amount(row, ColQuantity), qty("5"));
  EXPECT_EQ(document.cell(row, ColPacks), QStringLiteral("2"));
  EXPECT_EQ(document.cell(row, ColSum), QStringLiteral("400"));
  EXPECT_EQ(state.last_qty, qty("5"));
  EXPECT_FALSE(state.quantityRepeatMode);
  EXPECT_FALSE(state.repeatFlag) << "cleared on closing";
  EXPECT_EQ(state.totals->e_sum_r, QStringLiteral("500"));
}

TEST_F(QuantityEntry, EscTakesBackTheNewLineAndRecomputes) {
  enterLine(5, QStringLiteral("1"));
  adder.vibor(Currency::fromInt(1), QStringLiteral("20"));
  ASSERT_EQ(document.rowCount(), 3);

  const QuantityStep step = entry.escape();
  // The close handler also runs after Esc. It must not take the line back a second time: goods 5
  // in row 1 has to survive both calls.
  entry.closing();
  EXPECT_TRUE(step.close);
  EXPECT_TRUE(step.lineRemoved);
  EXPECT_EQ(entry.result(), QuantityDialogResult::TakenBack);
  EXPECT_EQ(document.rowCount(), 2);
  EXPECT_EQ(document.cell(1, ColGoods), QStringLiteral("5"));
  EXPECT_EQ(document.currentRow, 1);
  EXPECT_EQ(state.totals->e_sum_r, QStringLiteral("100"));
}

TEST_F(QuantityEntry, EscAndTheCloseBoxKeepALineThatWasThereBefore) {
  const int row = enterLine(20, QStringLiteral("2"));
  // Both ways out are tried on the same line. The first pass must leave the grid and flags as they
  // were, or the second would start from a different state; the answer is supplied anew since
  // vibor() asks each time.
  for (const bool closeBox : {false, true}) {
    answers = {false};
    adder.vibor(Currency::fromInt(1), QStringLiteral("20"));
    ASSERT_TRUE(state.repeatFlag);
    // The close box is closing() with no Enter or Esc before it, so closing() has to settle the
    // result alone.
    const QuantityStep step = closeBox ? entry.closing() : entry.escape();
    if (!closeBox) entry.closing();
    EXPECT_FALSE(step.lineRemoved) << closeBox;
    EXPECT_EQ(entry.result(), QuantityDialogResult::Kept);
    EXPECT_EQ(document.rowCount(), 2);
    EXPECT_EQ(document.amount(row, ColQuantity), qty("2"));
    EXPECT_FALSE(state.repeatFlag);
    EXPECT_FALSE(state.quantityRepeatMode) << "a repeat mode left behind would add the next quantity";
  }
}

// The keypad minus of the sale's grid opens the dialog on an existing line
// with the repeat flag set and no repeat mode.
TEST_F(QuantityEntry, OnAnExistingLineTheQuantityReplacesTheOldOneAfterARepeatEndedWithEsc) {
  // Sets the trap: a repeat on the milk line is begun and left with Esc. If its repeat mode
  // survived, the 4 typed later would be added to the old 2 and give 6 instead of replacing it.
  const int milk = enterLine(20, QStringLiteral("2"));
  enterLine(5, QStringLiteral("1"));
  answers = {false};
  adder.vibor(Currency::fromInt(1), QStringLiteral("20"));
  entry.escape();
  entry.closing();

  // The code scanned last must end up in the line's code cell when the new quantity is written.
  state.scannedCode = QStringLiteral("4600000000001");
  state.repeatFlag = true;
  entry.open({milk, QStringLiteral("20"), QStringLiteral("Молоко"), sale::QuantityColour::Tooltip, false});
  EXPECT_TRUE(type(QStringLiteral("4")).close);
  EXPECT_EQ(document.amount(milk, ColQuantity), qty("4"));
  EXPECT_EQ(document.cell(milk, ColCodes), QStringLiteral("4600000000001"));

  // Closing has cleared the flag, so it is set again to open the dialog on the existing line as
  // before. This time Esc is pressed, and both goods lines must remain.
  state.repeatFlag = true;
  entry.open({milk, QStringLiteral("20"), QStringLiteral("Молоко"), sale::QuantityColour::Tooltip, false});
  EXPECT_FALSE(entry.escape().lineRemoved);
  entry.closing();
  EXPECT_EQ(document.rowCount(), 3);
}

TEST_F(QuantityEntry, TheCloseBoxRemovesTheNewLineAndStepsTheEntryRowBack) {
  enterLine(5, QStringLiteral("1"));
  // The entry row steps back from 1 to 0 but never below 0, while the line id drops from 7 to 6 in
  // both passes. Each pass removes its line of goods 20, so the next can add it as new without a
  // question.
  for (const int entryRow : {1, 0}) {
    adder.vibor(Currency::fromInt(1), QStringLiteral("20"));
    // Set after vibor() so that closing() finds exactly these values, whatever adding the line did
    // to them.
    state.entryRow = entryRow;
    state.lineId = 7;
    const QuantityStep step = entry.closing();
    EXPECT_TRUE(step.lineRemoved);
    EXPECT_EQ(entry.result(), QuantityDialogResult::TakenBack);
    EXPECT_EQ(document.rowCount(), 2);
    EXPECT_EQ(document.cell(1, ColGoods), QStringLiteral("5"));
    EXPECT_EQ(state.entryRow, 0);
    EXPECT_EQ(state.lineId, 6);
    EXPECT_EQ(state.totals->e_sum_r, QStringLiteral("100"));
  }
}

TEST_F(QuantityEntry, AFailureHalfWayWritesNothing) {
  adder.vibor(Currency::fromInt(1), QStringLiteral("20"));
  const int row = document.currentRow;
  // A warehouse that is not a number makes Enter fail midway. The dialog must stay open with the
  // quantity cell untouched, and no message appears through `said`.
  document.setCell(row, ColWarehouse, QStringLiteral("склад"));
  const QuantityStep step = type(QStringLiteral("2"));
  EXPECT_FALSE(step.close);
  EXPECT_TRUE(document.cell(row, ColQuantity).isEmpty());
  EXPECT_TRUE(said.isEmpty());

  // repeat mode on goods that left the grid meanwhile
  answers = {false};
  document.setCell(row, ColWarehouse, QStringLiteral("0"));
  // The failed Enter wrote nothing, so the quantity is put in by hand to give the repeat a line to
  // add to.
  document.setCell(row, ColQuantity, QStringLiteral("2"));
  adder.vibor(Currency::fromInt(1), QStringLiteral("20"));
  // The line now belongs to other goods, so the repeat finds no line of goods 20 to add to. The 9
  // set next is a marker: it would be overwritten if last_qty were stored before the line is
  // found.
  document.setCell(row, ColGoods, QStringLiteral("21"));
  state.last_qty = qty("9");
  EXPECT_FALSE(type(QStringLiteral("3")).close);
  EXPECT_EQ(document.amount(row, ColQuantity), qty("2"));
  EXPECT_EQ(state.last_qty, qty("9"));
  EXPECT_TRUE(state.quantityRepeatMode) << "the dialog still adds when the seller tries again";
}

struct WeightCase {
  const char* name;
  const char* unit;
  // Without a value the test passes an empty std::function, which is how weight() learns that
  // there are no scales.
  std::optional<const char*> answer;  // none: no scales
  std::optional<const char*> entry;   // none: the entry is left alone
};

TEST_F(QuantityEntry, KeypadMinusTakesTheFirstSixCharactersOfAWeightOfWeighedGoods) {
  // The weight is cut to six characters, not rounded: "12.3457" gives "12.345", where rounding to
  // three decimals would give "12.346". An answer beginning with "Error=" is not taken as a
  // weight.
  const WeightCase cases[] = {
      {"Weight", "кг", "0,755", "0,755"},
      {"LongWeight", "кг", "12.3457", "12.345"},
      {"ScaleError", "кг", "Error= весы не ответили", std::nullopt},
      {"NoScales", "кг", std::nullopt, std::nullopt},
      {"PieceGoods", "шт.", "1.5", std::nullopt},
  };
  const int row = addLine(QStringLiteral("10"), QStringLiteral("Сыр"), QStringLiteral("1"), QStringLiteral("500"));
  for (const WeightCase& c : cases) {
    document.setCell(row, sale::ColUnit, QString::fromUtf8(c.unit));
    entry.open({row, QStringLiteral("10"), QStringLiteral("Сыр"), sale::QuantityColour::Fuchsia, false});
    int asked = 0;
    std::function<QString()> weigh;
    // Counts the call and then returns the answer, so the test can tell scales that were not asked
    // from an answer that was ignored.
    if (c.answer) weigh = [&] { return ++asked, QString::fromUtf8(*c.answer); };
    const std::optional<QString> got = entry.weight(weigh);
    EXPECT_EQ(got.has_value(), c.entry.has_value()) << c.name;
    if (got && c.entry) {
      EXPECT_EQ(*got, QString::fromUtf8(*c.entry)) << c.name;
    }
    // Scales that exist are asked exactly once for goods sold by "кг", even when they answer with
    // an error; for piece goods they are not asked at all.
    EXPECT_EQ(asked, c.answer && QString::fromUtf8(c.unit) == u"кг" ? 1 : 0) << c.name;
  }
  // The last case left the unit of piece goods in the cell. Without this reset the scales would
  // not be asked and the exception below would never be thrown.
  document.setCell(row, sale::ColUnit, QStringLiteral("кг"));
  const std::optional<QString> failed =
      entry.weight([]() -> QString { throw fiscal::DeviceError(QStringLiteral("весы не подключены")); });
  EXPECT_FALSE(failed.has_value());
  // The whole list is compared, so this also shows that the cases above, including the "Error="
  // answer, gave no message.
  EXPECT_EQ(said, QStringList{QStringLiteral("весы не подключены")}) << "a failing scale says so";
}

}  // namespace
}  // namespace saletest
