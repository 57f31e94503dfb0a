// The sale and return receipts at the desk (PrintFR105, PrintFR) on each register family and format, read back from
// the emulators' tape, paper and counters; the cutting of goods names.
#include "fiscal/sale_receipt.h"
#include "fiscal/device_object.h"
#include "fiscal/second_family_drivers.h"
#include "fiscal_fixture.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

using fiscal::ReceiptLine;
using fiscal::SaleReceipt;
using fiscaltest::FiscalFixture;
using shell::Currency;

// The defaults make a plain line: "is not set" is the marking text of goods without a code, for
// which no code is sent. The quantity goes through money() like the price, so a weight such as
// 0.333 keeps its three decimals.
ReceiptLine line(const QString& name, const char* price, const char* quantity, const char* marking = "is not set",
                 const char* discount = "0") {
  ReceiptLine l;
  l.name = name;
  l.price = money(price);
  l.quantity = money(quantity);
  l.marking = QString::fromLatin1(marking);
  l.discount = money(discount);
  return l;
}

// Two lines: 91.00 and 123.45 x 0.333 = 41.10885, to the kopeck 41.11; 132.11 in all.
SaleReceipt twoLines(bool isReturn, bool card) {
  // The padded number and the padded first name show that both are trimmed before they reach the
  // paper. The window's sum of 132 differs from the lines' sum on purpose, so a test can tell
  // which of the two was booked. Edit3 and Edit4 are the paid and change texts of the older
  // format: 200 - 132.11 = 67.89.
  SaleReceipt r;
  r.kind = isReturn ? QStringLiteral("vozvrat") : QStringLiteral("prodaga");
  r.number = QStringLiteral(" 1057 ");
  r.lines = {line(QStringLiteral("Хлеб ржаной  "), "45.5", "2"), line(QStringLiteral("Сыр"), "123.45", "0.333")};
  r.ChBx_beznal = card;
  r.e_sum_r = QStringLiteral("132");  // the window's sum, rounded to roubles
  r.Edit3 = QStringLiteral("200");
  r.Edit4 = QStringLiteral("67.89");
  r.buyerName = QStringLiteral("ООО Ромашка");
  return r;
}

// Sets everything a receipt needs to go through, so a case has to spoil just the one setting it is
// about, and must do so after this call or it is overwritten here. A true checkformat goes with
// the PrintFR105 tests, false with the PrintFR ones.
void readyToPrint(FiscalFixture& f, int frType, bool atol10, bool checkformat = true) {
  f.openShift(frType);
  f.useRegister(frType, atol10, checkformat);
  f.state.printfr_flag = true;
  f.services.session.smena_open = true;
}

// The tape records driver parameters by number, so a test looks the number up by name instead of
// writing it down.
QString constant(const char* name) { return QString::number(fiscal::SecondFamilyNewerDriver::constant(name)); }

// The newer driver's setParam steps of one parameter, as "value" texts.
QStringList paramsOf(const fiscaltest::Tape& tape, const QString& parameter) {
  // A step reads "call setParam(1162,10,255) -> 0". The prefix "call setParam(1162," is dropped
  // and the rest is cut at the first ") -> ", leaving "10,255", so commas inside a value survive.
  // The comma that ends the prefix keeps a parameter from matching a longer number that begins
  // with the same digits. Values come back in tape order, repeats included.
  QStringList values;
  for (const QString& step : tape.only({QStringLiteral("setParam")})) {
    const QString prefix = QStringLiteral("call setParam(") + parameter + QLatin1Char(',');
    if (step.startsWith(prefix)) values << step.mid(prefix.size()).section(QStringLiteral(") -> "), 0, 0);
  }
  return values;
}

// ------------------------------------------------------------------ format 1.05

struct Receipt105Case {
  // The name becomes the test's suffix; unit is the emulated register whose state, paper and tape
  // are read back, "register1" for family 0 and "register2" for family 1.
  const char* name;
  int frType;
  const char* unit;
  bool isReturn;
  bool card;
};

// Instances of this suite run as Cases/Receipt105, apart from the plain TESTs further down that
// use the bare name Receipt105 and do not derive from this class.
class Receipt105 : public testing::TestWithParam<Receipt105Case> {};

TEST_P(Receipt105, RegistersEachLineOnceAndBooksTheLinesSumByThePaymentKind) {
  const Receipt105Case& c = GetParam();
  FiscalFixture f;
  // The second family needs the newer driver here: with the older one PrintFR105 prints nothing,
  // as the older_driver case below shows.
  readyToPrint(f, c.frType, c.frType == 1);
  bool paperWarningHidden = false;
  f.context.hooks.hidePaperWarning = [&] { paperWarningHidden = true; };

  EXPECT_EQ(fiscal::PrintFR105(f.context, twoLines(c.isReturn, c.card)), 1);
  EXPECT_TRUE(f.said.isEmpty()) << text(f.said.join(u'|'));

  const QString unit = QString::fromLatin1(c.unit);
  const fiscal::RegisterState s = f.registerState(unit);
  const Currency total = money("132.11");
  EXPECT_EQ(s.receiptNumber, 1);
  // All four counters are compared in every case, so a sum booked to the wrong one fails twice:
  // once where it is missing and once where it turned up. The expected 132.11 also rules out the
  // window's rounded 132.
  EXPECT_EQ(s.salesCash, !c.isReturn && !c.card ? total : Currency());
  EXPECT_EQ(s.salesCard, !c.isReturn && c.card ? total : Currency());
  EXPECT_EQ(s.returnsCash, c.isReturn && !c.card ? total : Currency());
  EXPECT_EQ(s.returnsCard, c.isReturn && c.card ? total : Currency());

  const QString paper = f.paper(unit);
  EXPECT_TRUE(paper.contains(c.isReturn ? u"КАССОВЫЙ ЧЕК / ВОЗВРАТ ПРИХОДА" : u"КАССОВЫЙ ЧЕК / ПРИХОД"));
  // The line break right after the name proves that the trailing spaces were cut, and the count of
  // one that the line was not registered twice.
  EXPECT_EQ(paper.count(u"Хлеб ржаной\n"), 1) << text(paper);
  EXPECT_EQ(paper.count(u"Сыр\n"), 1) << text(paper);
  // Although Edit3 says 200 was handed over, no change is printed: the payment sent is the lines'
  // sum and not the money received.
  EXPECT_FALSE(paper.contains(u"СДАЧА")) << text(paper);

  const fiscaltest::Tape tape = f.tape(unit);
  if (c.frType == 0) {
    EXPECT_TRUE(paperWarningHidden);
    // One FNOperation per goods line. Sale and ReturnSale are the item calls of the older format
    // and must not be mixed in. The direction of the receipt is set a single time through
    // CheckType, 1 for a sale and 2 for a return.
    EXPECT_EQ(tape.count(QStringLiteral("FNOperation")), 2);
    EXPECT_EQ(tape.count(QStringLiteral("Sale")) + tape.count(QStringLiteral("ReturnSale")), 0);
    EXPECT_EQ(tape.only({QStringLiteral("CheckType")}),
              QStringList{QStringLiteral("set CheckType=%1").arg(c.isReturn ? 2 : 1)});
  } else {
    EXPECT_FALSE(paperWarningHidden);
    EXPECT_TRUE(f.services.session.smena_open);
    EXPECT_EQ(paramsOf(tape, constant("LIBFPTR_PARAM_PAYMENT_SUM")), QStringList{QStringLiteral("132.11")});
  }
}

// Both families run through the same four combinations of sale or return and cash or card, so each
// of the four counters is the filled one once per family.
INSTANTIATE_TEST_SUITE_P(Cases, Receipt105,
                         testing::Values(Receipt105Case{"first_sale", 0, "register1", false, false},
                                         Receipt105Case{"first_card_sale", 0, "register1", false, true},
                                         Receipt105Case{"first_return", 0, "register1", true, false},
                                         Receipt105Case{"first_card_return", 0, "register1", true, true},
                                         Receipt105Case{"newer_sale", 1, "register2", false, false},
                                         Receipt105Case{"newer_card_sale", 1, "register2", false, true},
                                         Receipt105Case{"newer_return", 1, "register2", true, false},
                                         Receipt105Case{"newer_card_return", 1, "register2", true, true}),
                         [](const testing::TestParamInfo<Receipt105Case>& info) {
                           return std::string(info.param.name);
                         });

// flag goes to printfr_flag and shiftOpen to smena_open. An empty said means the refusal must be
// silent.
struct NothingCase {
  const char* name;
  int frType;
  bool atol10;
  bool flag;
  bool shiftOpen;
  QStringList said;
};

class Receipt105PrintsNothing : public testing::TestWithParam<NothingCase> {};

// Zero is the answer for a receipt that was not printed. Both tapes are checked, so a call that
// went to the other family's register would show as well.
TEST_P(Receipt105PrintsNothing, AndAnswersZero) {
  const NothingCase& c = GetParam();
  FiscalFixture f;
  readyToPrint(f, c.frType, c.atol10);
  f.state.printfr_flag = c.flag;
  f.services.session.smena_open = c.shiftOpen;
  EXPECT_EQ(fiscal::PrintFR105(f.context, twoLines(false, false)), 0);
  EXPECT_EQ(f.said, c.said);
  EXPECT_TRUE(f.tape(QStringLiteral("register1")).lines.empty());
  EXPECT_TRUE(f.tape(QStringLiteral("register2")).lines.empty());
}

// Only the closed shift of the first family is reported to the cashier. The switched-off flag, the
// older driver of family 1 and family 2 are passed over without a word, even with the shift open.
INSTANTIATE_TEST_SUITE_P(
    Cases, Receipt105PrintsNothing,
    testing::Values(NothingCase{"flag_off", 0, false, false, true, {}},
                    NothingCase{"flag_off_newer", 1, true, false, true, {}},
                    NothingCase{"older_driver", 1, false, true, true, {}},
                    NothingCase{"exchange_file", 2, false, true, true, {}},
                    NothingCase{"first_shift_not_open", 0, false, true, false, {"Не открыта кассовая смена на ККМ."}}),
    [](const testing::TestParamInfo<NothingCase>& info) { return std::string(info.param.name); });

// Unlike the first family, which refuses with a message when smena_open is false, this path prints
// regardless and leaves the flag true after a successful receipt.
TEST(Receipt105, NewerDriverDoesNotAskTheShiftFlagAndSetsIt) {
  FiscalFixture f;
  readyToPrint(f, 1, true);
  f.services.session.smena_open = false;
  EXPECT_EQ(fiscal::PrintFR105(f.context, twoLines(false, false)), 1);
  EXPECT_TRUE(f.services.session.smena_open);
}

// script is an instruction to the emulator that makes one named call fail, with a code or a text;
// said is the message the cashier must get from it.
struct FailedCloseCase {
  const char* name;
  int frType;
  const char* script;
  const char* said;
};

class Receipt105FailedClose : public testing::TestWithParam<FailedCloseCase> {};

TEST_P(Receipt105FailedClose, AnswersZeroAndSaysWhy) {
  const FailedCloseCase& c = GetParam();
  FiscalFixture f;
  readyToPrint(f, c.frType, c.frType == 1);
  // The newer driver starts with the flag off, so the last check can show that a failed close does
  // not turn it on as a successful receipt does. The first family needs it on to get as far as the
  // close.
  f.services.session.smena_open = c.frType == 0;
  f.script(QString::fromUtf8(c.script));
  EXPECT_EQ(fiscal::PrintFR105(f.context, twoLines(false, false)), 0);
  EXPECT_EQ(f.said, QStringList{QString::fromUtf8(c.said)});
  // A receipt that failed to close is not counted: the number stays at 0 in a register that has
  // printed nothing before.
  EXPECT_EQ(f.registerState(QString::fromLatin1(c.frType == 0 ? "register1" : "register2")).receiptNumber, 0);
  EXPECT_EQ(f.services.session.smena_open, c.frType == 0);
}

// The first family puts the code into its message, so 88 gives "чека-88". The newer driver's own
// error text is kept and the hint about a wrong marking code is added after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Receipt105FailedClose,
    testing::Values(FailedCloseCase{"first", 0, "fail FNCloseCheckEx code 88",
                                    "Ошибка печати чека-88. Сбросьте состояние ККМ через тест-драйвер. "},
                    FailedCloseCase{"newer", 1, "fail closeReceipt text Ошибка ФН",
                                    "Ошибка ФН или неверный код маркировки"}),
    [](const testing::TestParamInfo<FailedCloseCase>& info) { return std::string(info.param.name); });

// A failed close is answered with 0 and a message, but a refusal at the connection or at a goods
// line leaves PrintFR105 as a DeviceError, which the caller has to catch. In both cases here the
// close must not be attempted, or a partly registered receipt could be completed.
TEST(Receipt105, FirstFamilyRaisesWhatTheRegisterRefusesBeforeTheClose) {
  for (const char* script : {"fail Connect", "fail FNOperation code 115"}) {
    FiscalFixture f;
    readyToPrint(f, 0, false);
    f.script(QString::fromLatin1(script));
    EXPECT_THROW(fiscal::PrintFR105(f.context, twoLines(false, false)), fiscal::DeviceError) << script;
    EXPECT_EQ(f.tape(QStringLiteral("register1")).count(QStringLiteral("FNCloseCheckEx")), 0) << script;
  }
}

// ------------------------------------------------------------------ marking codes

SaleReceipt markedSale(bool isReturn) {
  // Five lines of 10 cover the forms a marking can take: the unset text, "0", blanks, a plain
  // code, and a code with spaces around and inside it. Just the last two are codes to send.
  SaleReceipt r = twoLines(isReturn, false);
  r.lines = {line(QStringLiteral("Без кода"), "10", "1"), line(QStringLiteral("Ноль"), "10", "1", "0"),
             line(QStringLiteral("Пусто"), "10", "1", "  "), line(QStringLiteral("Код"), "10", "1", "1,2,3"),
             line(QStringLiteral("Код с пробелами"), "10", "1", " 10, 255 ")};
  return r;
}

// This family gets the code as text with the outer spaces trimmed and the inner one kept: " 10,
// 255 " is sent as "10, 255". Each code is set in BarCode and then sent by its own
// FNSendItemBarcode. A return sends none, even for lines that carry a code.
TEST(ReceiptMarking, FirstFamilySendsOnlyRealCodesOfASale) {
  for (const bool isReturn : {false, true}) {
    FiscalFixture f;
    readyToPrint(f, 0, false);
    EXPECT_EQ(fiscal::PrintFR105(f.context, markedSale(isReturn)), 1);
    const fiscaltest::Tape tape = f.tape(QStringLiteral("register1"));
    // A "0" is a marked goods entered without its code: nothing to send.
    const QStringList expected =
        isReturn
            ? QStringList()
            : QStringList({QStringLiteral("set BarCode=1,2,3"), QStringLiteral("call FNSendItemBarcode() -> 0"),
                           QStringLiteral("set BarCode=10, 255"), QStringLiteral("call FNSendItemBarcode() -> 0")});
    EXPECT_EQ(tape.only({QStringLiteral("BarCode"), QStringLiteral("FNSendItemBarcode")}), expected) << isReturn;
  }
}

// The newer driver gets bytes and not text, so " 10, 255 " arrives as "10,255" without the inner
// space. A return drops tag 1162 and the code type but still sends 1212 for all five lines, so the
// two must not be tied to one condition.
TEST(ReceiptMarking, NewerDriverSendsTheBytesUnderTag1162AndTag1212OnEveryLine) {
  for (const bool isReturn : {false, true}) {
    FiscalFixture f;
    readyToPrint(f, 1, true);
    EXPECT_EQ(fiscal::PrintFR105(f.context, markedSale(isReturn)), 1);
    const fiscaltest::Tape tape = f.tape(QStringLiteral("register2"));
    EXPECT_EQ(paramsOf(tape, QStringLiteral("1162")),
              isReturn ? QStringList() : QStringList({QStringLiteral("1,2,3"), QStringLiteral("10,255")}));
    // One code type goes with each code sent, hence two for the sale.
    EXPECT_EQ(paramsOf(tape, constant("LIBFPTR_PARAM_MARKING_CODE_TYPE")).size(), isReturn ? 0 : 2);
    EXPECT_EQ(paramsOf(tape, QStringLiteral("1212")), QStringList(5, QStringLiteral("1")));
    EXPECT_EQ(f.paper(QStringLiteral("register2")).contains(u"[М] 01 02 03"), !isReturn);
  }
}

TEST(ReceiptMarking, ALongCodeIsSentWhole) {
  FiscalFixture f;
  readyToPrint(f, 1, true);
  QStringList pieces;
  QByteArray bytes;
  // The 90 values run 0, 2, 4 up to 178. They include a zero byte and values above 127, which
  // would show a code cut at a terminator or a byte spoiled by its sign.
  for (int i = 0; i < 90; ++i) {
    pieces << QString::number(i * 2);
    bytes.append(static_cast<char>(i * 2));
  }
  SaleReceipt r = twoLines(false, false);
  // The temporary byte array behind constData() lives until the end of this statement, and line()
  // copies the text into a QString before that.
  r.lines = {line(QStringLiteral("Шуба"), "50000", "1", pieces.join(u',').toLatin1().constData())};
  EXPECT_EQ(fiscal::PrintFR105(f.context, r), 1);
  EXPECT_EQ(paramsOf(f.tape(QStringLiteral("register2")), QStringLiteral("1162")), QStringList{pieces.join(u',')});
  EXPECT_TRUE(f.paper(QStringLiteral("register2")).contains(QString::fromLatin1(bytes.toHex(' '))));
}

// The bad code sits on the third line, after two good ones, and still the tape is empty: the codes
// of the whole receipt are checked before the first driver call. Otherwise a receipt could be left
// open in the register with part of its goods.
TEST(ReceiptMarking, ABadPieceFailsTheReceiptNamingItBeforeTheRegisterIsTouched) {
  struct Case {
    const char* marking;
    const char* piece;
  };
  // The limits are whole numbers from 0 to 255, so 256, -1 and 1.5 are refused. An empty piece
  // counts as bad too: "1,,2" and the trailing comma of "4,5," both give a message with nothing
  // between the quotes.
  for (const Case& c : {Case{"1,x,3", "x"}, Case{"1,256", "256"}, Case{"-1,2", "-1"}, Case{"1,,2", ""},
                        Case{"4,5,", ""}, Case{"1.5", "1.5"}}) {
    FiscalFixture f;
    readyToPrint(f, 1, true);
    SaleReceipt r = twoLines(false, false);
    r.lines.push_back(line(QStringLiteral("Туфли"), "3000", "1", c.marking));
    EXPECT_EQ(fiscal::PrintFR105(f.context, r), 0) << c.marking;
    ASSERT_EQ(f.said.size(), 1) << c.marking;
    EXPECT_EQ(text(f.said[0]), std::string("Чек не напечатан: в коде маркировки товара «Туфли» часть «") + c.piece +
                                   "» - не число от 0 до 255");
    EXPECT_TRUE(f.tape(QStringLiteral("register2")).lines.empty()) << c.marking;
  }
}

// ------------------------------------------------------------------ newer driver: VAT, log, debug steps

struct VatCase {
  // cb_nds is the rate as the settings window words it, and ndsSale is the receipt's VAT box.
  // lineTax is checked on the goods lines, while afterPayment holds the receipt-level steps that
  // follow.
  const char* name;
  const char* cb_nds;
  bool ndsSale;
  bool isReturn;
  const char* lineTax;       // constant of every line's tax type
  QStringList afterPayment;  // the steps between the payment and the close, constants by name
};

class NewerDriverVat : public testing::TestWithParam<VatCase> {};

// Turns the parameter's number on the tape back into its name, for readable failures. The bracket
// before and the comma after tie the match to the parameter's place, so an equal number used as a
// value stays as it is.
QString named(QString step) {
  for (const char* name : {"LIBFPTR_PARAM_TAX_TYPE", "LIBFPTR_PARAM_TAX_SUM"})
    step.replace(QStringLiteral("(") + constant(name) + QLatin1Char(','),
                 QStringLiteral("(") + QString::fromLatin1(name) + QLatin1Char(','));
  return step;
}

TEST_P(NewerDriverVat, FollowsTheRateAndTheVatBox) {
  const VatCase& c = GetParam();
  FiscalFixture f;
  readyToPrint(f, 1, true);
  f.services.settingsWindow.cb_nds = QString::fromUtf8(c.cb_nds);
  SaleReceipt r = twoLines(c.isReturn, false);
  r.chbx_nds_sale = c.ndsSale;
  // The sum is typed with a decimal comma and must reach the driver as 22.02.
  r.e_sum_nds = QStringLiteral("22,02");
  EXPECT_EQ(fiscal::PrintFR105(f.context, r), 1);
  const fiscaltest::Tape tape = f.tape(QStringLiteral("register2"));
  // The first two tax types on the tape belong to the two goods lines. Later ones are set for the
  // receipt as a whole and are compared with the steps after the payment.
  EXPECT_EQ(paramsOf(tape, constant("LIBFPTR_PARAM_TAX_TYPE")).mid(0, 2), QStringList(2, constant(c.lineTax)));
  const QStringList steps = tape.steps();
  qsizetype from = -1;
  qsizetype to = -1;
  // Finds the stretch strictly between the payment and the close; neither of the two calls is part
  // of it.
  for (qsizetype i = 0; i < steps.size(); ++i) {
    if (steps[i].startsWith(u"call payment(")) from = i + 1;
    if (steps[i].startsWith(u"call closeReceipt(")) to = i;
  }
  ASSERT_GE(from, 0);
  QStringList between;
  for (qsizetype i = from; i < to; ++i) between << named(steps[i]);
  QStringList expected;
  for (const QString& step : c.afterPayment) {
    QString s = step;
    // The expected steps are converted the other way: tax values become numbers while parameters
    // keep their names. Both sides so meet in one form, a named parameter with a numeric value.
    // The closing bracket limits the match to a whole name at the end of the call.
    for (const char* name : {"LIBFPTR_TAX_NO", "LIBFPTR_TAX_VAT0", "LIBFPTR_TAX_VAT10", "LIBFPTR_TAX_VAT18"})
      s.replace(QString::fromLatin1(name) + QLatin1Char(')'), constant(name) + QLatin1Char(')'));
    expected << s;
  }
  EXPECT_EQ(between, expected);
}

// Sent when the VAT box is off, although every case fills e_sum_nds with 22,02: in
// ten_without_vat_sale the rate is 10% and the sum still goes out as 0.
const QString kTaxSumZero = QStringLiteral("call setParam(LIBFPTR_PARAM_TAX_SUM,0) -> 0");
const QString kReceiptTax = QStringLiteral("call receiptTax() -> 0");

// The line's tax and the receipt's tax can differ: zero_rate registers its lines as LIBFPTR_TAX_NO
// but sets LIBFPTR_TAX_VAT0 for the receipt. The untaxed case sets a type and never calls
// receiptTax. The 10% and by_department cases send a sum without setting a type again. A return
// sends nothing after the payment, even with the box on.
INSTANTIATE_TEST_SUITE_P(
    Rates, NewerDriverVat,
    testing::Values(
        VatCase{"untaxed",
                "6 - Не облагается",
                true,
                false,
                "LIBFPTR_TAX_NO",
                {QStringLiteral("call setParam(LIBFPTR_PARAM_TAX_TYPE,LIBFPTR_TAX_NO) -> 0")}},
        VatCase{
            "zero_rate",
            "5 - 0%",
            false,
            false,
            "LIBFPTR_TAX_NO",
            {QStringLiteral("call setParam(LIBFPTR_PARAM_TAX_TYPE,LIBFPTR_TAX_VAT0) -> 0"), kTaxSumZero, kReceiptTax}},
        VatCase{"twenty_with_vat_sale",
                "7 - 20%(18%)",
                true,
                false,
                "LIBFPTR_TAX_VAT18",
                {QStringLiteral("call setParam(LIBFPTR_PARAM_TAX_TYPE,LIBFPTR_TAX_VAT18) -> 0"),
                 QStringLiteral("call setParam(LIBFPTR_PARAM_TAX_SUM,22.02) -> 0"), kReceiptTax}},
        VatCase{"ten_without_vat_sale", "2 - 10%", false, false, "LIBFPTR_TAX_VAT10", {kTaxSumZero, kReceiptTax}},
        VatCase{"by_department",
                "0 - По отделу",
                true,
                false,
                "LIBFPTR_TAX_NO",
                {QStringLiteral("call setParam(LIBFPTR_PARAM_TAX_SUM,22.02) -> 0"), kReceiptTax}},
        VatCase{"return_sends_no_vat", "7 - 20%(18%)", true, true, "LIBFPTR_TAX_VAT18", {}}),
    [](const testing::TestParamInfo<VatCase>& info) { return std::string(info.param.name); });

// Unlike a bad marking code, which is answered with 0 and a message, an unreadable VAT sum is
// raised as a DeviceError. The empty tape shows that it is read before the receipt is opened.
TEST(Receipt105, NewerDriverVatSumThatIsNoAmountRaisesBeforeTheRegister) {
  FiscalFixture f;
  readyToPrint(f, 1, true);
  f.services.settingsWindow.cb_nds = QStringLiteral("7 - 20%(18%)");
  SaleReceipt r = twoLines(false, false);
  r.chbx_nds_sale = true;
  r.e_sum_nds = QStringLiteral("двадцать");
  EXPECT_THROW(fiscal::PrintFR105(f.context, r), fiscal::DeviceError);
  EXPECT_TRUE(f.tape(QStringLiteral("register2")).lines.empty());
}

// Just the second line has a code, so the two marking entries stand once in the log, between the
// opening and the payment.
TEST(Receipt105, NewerDriverLogsItsStepsAndShowsThemWhenDebugging) {
  FiscalFixture f;
  readyToPrint(f, 1, true);
  f.services.settingsWindow.chbx_otladka = true;
  SaleReceipt r = twoLines(false, false);
  r.lines[1].marking = QStringLiteral("7,7");
  EXPECT_EQ(fiscal::PrintFR105(f.context, r), 1);
  QFile log(f.services.logs.operationsLogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // Log lines end with a carriage return and a line feed; skipping empty parts drops the piece
  // after the last one. The whole list is compared, so an added, missing or reordered entry fails.
  EXPECT_EQ(QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
            QStringList({QStringLiteral("FPTR.openReceipt"), QStringLiteral("Парсим маркировку"),
                         QStringLiteral("Внесли маркировку"), QStringLiteral("Внесли оплату чека 132.11"),
                         QStringLiteral("Закончили с НДС ")}));
  // Messages of other steps stand between these, so their presence is checked and not their
  // places. Only the closing FPTR.close must be the last.
  EXPECT_TRUE(f.said.contains(QStringLiteral("FPTR.open")));
  EXPECT_TRUE(f.said.contains(QStringLiteral("FPTR.registration")));
  EXPECT_EQ(f.said.last(), QStringLiteral("FPTR.close"));
  EXPECT_TRUE(f.said.contains(QStringLiteral("Закрыли чек  FPTR.closeReceipt; ")));
}

// ------------------------------------------------------------------ older format

TEST(ReceiptOlder, FirstFamilyPrintsItsHeaderItemsAndFooter) {
  FiscalFixture f;
  readyToPrint(f, 0, false, false);
  bool paperWarningHidden = false;
  f.context.hooks.hidePaperWarning = [&] { paperWarningHidden = true; };
  SaleReceipt r = twoLines(false, true);
  // The discounts add up to 9.1 + 0.4 = 9.5, which is printed as information only: the items keep
  // their sums of 91.00 and 41.11 and the total stays 132.11.
  r.lines[0].discount = money("9.1");
  r.lines[1].discount = money("0.4");
  fiscal::PrintFR(f.context, r);
  EXPECT_TRUE(f.said.isEmpty()) << text(f.said.join(u'|'));
  EXPECT_TRUE(paperWarningHidden);
  // The card box aside, the subtotal is booked as cash; the discount line comes twice.
  EXPECT_EQ(text(f.paper(QStringLiteral("register1"))),
            "-------------------------\n"
            "Касса №1\n"
            "Покупатель ООО Ромашка\n"
            "-------------------------\n"
            "Продажа 1057 12.12.2026 10:00\n"
            "-------------------------\n"
            "==========================\n"
            "---------------------------\n"
            "ИТОГО скидка=9.5\n"
            "---------------------------\n"
            "Внесено = 200 | Сдача = 67.89\n"
            "ИТОГО скидка=9.5\n"
            "==== СПАСИБО ЗА ПОКУПКУ ======\n"
            "КАССОВЫЙ ЧЕК / ПРИХОД\n"
            "ЧЕК                                1\n"
            "СМЕНА                              1\n"
            "КАССИР" +
                std::string(30, ' ') +
                "\n"  // no cashier known to the register
                "Хлеб ржаной\n"
                "  2 x 45.50                   =91.00\n"
                "Сыр\n"
                "  0.333 x 123.45              =41.11\n"
                "ИТОГ                         =132.11\n"
                "НАЛИЧНЫМИ                    =132.11\n"
                "ДОК.                               2\n"
                "12.12.2026 10:00\n"
                "\n");
}

// A return's paper names the return in its heading, and with nothing paid or given back it prints no
// "Внесено = | Сдача =" line of bare captions.
TEST(ReceiptOlder, EachFamilyRegistersAReturnAsReturnItemsUnderTheReturnHeading) {
  struct Case {
    int frType;
    bool atol10;
    const char* unit;
    const char* returnMember;
  };
  // The second family prints on its older driver whatever atol_10 says.
  for (const Case& c : {Case{0, false, "register1", "ReturnSale"}, Case{1, false, "register2", "Return"},
                        Case{1, true, "register2", "Return"}}) {
    // A fresh fixture for each case keeps the counters at zero, so returnsCash must equal this one
    // receipt's sum.
    FiscalFixture f;
    readyToPrint(f, c.frType, c.atol10, false);
    SaleReceipt r = twoLines(true, false);
    r.Edit3.clear();
    r.Edit4.clear();
    fiscal::PrintFR(f.context, r);
    EXPECT_TRUE(f.said.isEmpty()) << text(f.said.join(u'|'));
    const QString unit = QString::fromLatin1(c.unit);
    EXPECT_EQ(f.tape(unit).count(QString::fromLatin1(c.returnMember)), 2) << c.unit;
    EXPECT_EQ(f.registerState(unit).returnsCash, money("132.11")) << c.unit;
    const QString paper = f.paper(unit);
    // The first family begins with its shop header and the second with the return heading itself,
    // so the heading is then looked for anywhere in the paper.
    EXPECT_TRUE(paper.startsWith(c.frType == 0 ? u"-------------------------\n"
                                               : u"Возврат 1057 12.12.2026 10:00\n----------------------------\n"))
        << text(paper);
    EXPECT_TRUE(paper.contains(u"Возврат 1057 12.12.2026 10:00\n")) << text(paper);
    EXPECT_FALSE(paper.contains(u"Продажа 1057")) << text(paper);
    EXPECT_FALSE(paper.contains(u"Внесено")) << text(paper);
    EXPECT_FALSE(paper.contains(u"Сдача =")) << text(paper);
    EXPECT_TRUE(paper.contains(u"КАССОВЫЙ ЧЕК / ВОЗВРАТ ПРИХОДА")) << text(paper);
  }
}

// Every family and format names the seller on the receipt's cashier line.
TEST(ReceiptCashier, EveryFamilyAndFormatPrintsTheCashiersName) {
  struct Case {
    const char* name;
    int frType;
    bool atol10;
    bool format105;
    const char* unit;
  };
  for (const Case& c :
       {Case{"first_105", 0, false, true, "register1"}, Case{"first_older", 0, false, false, "register1"},
        Case{"second_older", 1, false, false, "register2"}, Case{"second_newer_105", 1, true, true, "register2"}}) {
    SCOPED_TRACE(c.name);
    FiscalFixture f;
    readyToPrint(f, c.frType, c.atol10, c.format105);
    SaleReceipt r = twoLines(false, false);
    // The spaces around the name must be trimmed, or the right-aligned cashier line checked below
    // would shift.
    r.cashier = QStringLiteral(" Петрова А.В. ");
    // PrintFR105 reports success as 1, while PrintFR's result is used directly as true or false.
    const bool printed = c.format105 ? fiscal::PrintFR105(f.context, r) == 1 : fiscal::PrintFR(f.context, r);
    EXPECT_TRUE(printed) << text(f.said.join(u'|'));
    const QString paper = f.paper(QString::fromLatin1(c.unit));
    // The line is 36 characters wide: 6 for the caption, 18 spaces and 12 for the name.
    EXPECT_TRUE(paper.contains(QStringLiteral("\nКАССИР") + QString(18, u' ') + QStringLiteral("Петрова А.В.\n")))
        << text(paper) << text(f.tape(QString::fromLatin1(c.unit)).steps().join(u'\n'));
  }
}

// In the older format the shift is asked for on every family tried, with the same message, while
// in format 1.05 the newer driver ignores the flag and family 2 stays silent.
TEST(ReceiptOlder, ShiftNotOpenPrintsNothingOnAnyFamily) {
  for (const int frType : {0, 1, 2}) {
    FiscalFixture f;
    readyToPrint(f, frType, false, false);
    f.services.session.smena_open = false;
    fiscal::PrintFR(f.context, twoLines(false, false));
    EXPECT_EQ(f.said, QStringList{QStringLiteral("Не открыта кассовая смена на ККМ.")}) << frType;
    EXPECT_TRUE(f.tape(QStringLiteral("register1")).lines.empty());
    EXPECT_TRUE(f.tape(QStringLiteral("register2")).lines.empty());
  }
  // With the shift open again and printing switched off, the receipt is skipped without a message.
  FiscalFixture off;
  readyToPrint(off, 0, false, false);
  off.state.printfr_flag = false;
  fiscal::PrintFR(off.context, twoLines(false, false));
  EXPECT_TRUE(off.said.isEmpty());
  EXPECT_TRUE(off.tape(QStringLiteral("register1")).lines.empty());
}

TEST(ReceiptOlder, OlderDriverHeldByAnotherProgramSaysSoAndThatTheReceiptFailed) {
  FiscalFixture f;
  readyToPrint(f, 1, false, false);
  f.services.settingsWindow.E_pass_kas = QStringLiteral("45");  // a password the register refuses
  fiscal::PrintFR(f.context, twoLines(false, false));
  // Two messages in this order: the driver's reason first, then the general failure. The refused
  // password is reported as a register held by another program.
  EXPECT_EQ(f.said, QStringList({QStringLiteral("ККМ АТОЛ заблокирована другой программой"),
                                 QStringLiteral("Ошибка печати чека.")}));
  EXPECT_EQ(f.registerState(QStringLiteral("register2")).receiptNumber, 0);
}

// ------------------------------------------------------------------ goods names

TEST(GoodsNameCut, KeepsWholeCharactersWithinTheBytes) {
  struct Case {
    QString name;
    int bytes;
    QString expected;
  };
  // The decomposed text takes 6 bytes, 2 each for а, и and the breve. At 5 bytes the result is "а"
  // and not "аи", since cutting between a letter and its mark would leave a different letter.
  const QString decomposed = QStringLiteral("ай").normalized(QString::NormalizationForm_D);  // и + breve
  // A Cyrillic letter takes 2 bytes, so "Хлеб" fits in 8 but at 7 gives "Хле", which is 6 bytes.
  // The emoji takes 4 bytes: with the "a" before it 5 are needed, and at 4 it is dropped whole
  // instead of being split.
  for (const Case& c :
       {Case{QStringLiteral("Хлеб"), 36, QStringLiteral("Хлеб")},
        Case{QStringLiteral("Хлеб"), 8, QStringLiteral("Хлеб")}, Case{QStringLiteral("Хлеб"), 7, QStringLiteral("Хле")},
        Case{QStringLiteral("abcЖ"), 4, QStringLiteral("abc")}, Case{QStringLiteral("a😀b"), 4, QStringLiteral("a")},
        Case{QStringLiteral("a😀b"), 5, QStringLiteral("a😀")}, Case{decomposed, 5, QStringLiteral("а")},
        Case{decomposed, 6, decomposed}, Case{QStringLiteral("Хлеб"), 0, QString()}}) {
    const QString cut = fiscal::cutToUtf8Bytes(c.name, c.bytes);
    EXPECT_EQ(text(cut), text(c.expected)) << text(c.name) << " " << c.bytes;
    EXPECT_LE(cut.toUtf8().size(), std::max(c.bytes, 0));
  }
}

}  // namespace
