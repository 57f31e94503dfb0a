// The cash receipt order's register receipt ("Чек ККМ"): which routine the settings choose, and what each family's
// routine sends and prints, read back from the emulators.
#include "fiscal/order_receipts.h"
#include "fiscal/device_object.h"
#include "fiscal/second_family_drivers.h"
#include "fiscal_fixture.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

using fiscal::CashOrderReceipt;
using fiscaltest::FiscalFixture;
using shell::Currency;

CashOrderReceipt order(int kind = 0, bool card = false) {
  CashOrderReceipt o;
  o.kind = kind;
  o.number = QStringLiteral(" 17 ");
  o.amountText = QStringLiteral("250,50");
  // Currency units are ten-thousandths: 2'505'000 is 250.50, the same sum as amountText.
  o.bookAmount = Currency::fromUnits(2'505'000);
  o.beznal = card;
  return o;
}

// The devices whose objects reached the register, in order, one entry per object kind.
QStringList devicesOnTape(const FiscalFixture& f) {
  QStringList devices;
  for (const char* unit : {"register1", "register2"})
    for (const QJsonObject& line : f.tape(QString::fromLatin1(unit)).lines) {
      const QString device = line.value(QStringLiteral("device")).toString();
      if (!devices.contains(device)) devices << device;
    }
  return devices;
}

int receiptsPrinted(FiscalFixture& f) {
  // Works as a count because the tests here start from a fresh folder, where both receipt numbers
  // begin at 0.
  return f.registerState(QStringLiteral("register1")).receiptNumber +
         f.registerState(QStringLiteral("register2")).receiptNumber;
}

struct DispatchCase {
  const char* name;
  bool checkfr;
  int frType;
  bool checkformat;
  bool atol10;
  QStringList devices;  // the driver objects that reached a register
  bool tag1021;
};

class OrderReceiptDispatch : public testing::TestWithParam<DispatchCase> {};

// Sends the same order through printCashOrderReceipt under one set of settings and tells from the
// driver objects on the tape which routine ran. An empty device list means that neither register
// was touched and no receipt number moved.
TEST_P(OrderReceiptDispatch, RunsExactlyTheConfiguredRoutine) {
  const DispatchCase& c = GetParam();
  FiscalFixture f;
  f.useRegister(c.frType, c.atol10, c.checkformat);
  f.services.settings.checkfr = c.checkfr;
  f.services.session.cashierFullName = QStringLiteral("Петрова А.В.");
  fiscal::printCashOrderReceipt(f.context, order());
  EXPECT_TRUE(f.said.isEmpty()) << text(f.said.join(u'|'));
  EXPECT_EQ(devicesOnTape(f), c.devices);
  EXPECT_EQ(receiptsPrinted(f), c.devices.isEmpty() ? 0 : 1);
  // Compared both ways: the cashier tag has to be on the first register's paper in that family's
  // 1.05 case and absent in the others.
  EXPECT_EQ(f.paper(QStringLiteral("register1")).contains(u"ТЕГ 1021: Петрова А.В."), c.tag1021);
  // The second family's drivers are given the cashier with the log-in or the mode.
  if (c.frType == 1 && !c.devices.isEmpty()) {
    // The line is 36 characters wide: 6 of the label, 18 spaces and 12 of the name.
    EXPECT_TRUE(f.paper(QStringLiteral("register2"))
                    .contains(QStringLiteral("\nКАССИР") + QString(18, u' ') + QStringLiteral("Петрова А.В.\n")))
        << text(f.paper(QStringLiteral("register2")));
  }
  // The newer driver's object is kept in the state after the receipt; the other routines leave
  // that pointer null.
  EXPECT_EQ(f.state.fptr10_obj != nullptr, c.devices == QStringList{QStringLiteral("AddIn.Fptr10")});
}

// Settings narrow in turn: checkfr off stops everything, fr_type picks the family, checkformat the
// format, and within the second family atol_10 matters once checkformat is on. The
// second_older_format row has atol_10 on and still expects the older driver.
INSTANTIATE_TEST_SUITE_P(
    Settings, OrderReceiptDispatch,
    testing::Values(
        DispatchCase{"checkfr_off", false, 0, true, false, {}, false},
        DispatchCase{"first_older_format", true, 0, false, false, {QStringLiteral("Addin.DRvFR")}, false},
        DispatchCase{"first_format_105", true, 0, true, false, {QStringLiteral("Addin.DRvFR")}, true},
        DispatchCase{"second_older_format", true, 1, false, true, {QStringLiteral("AddIn.FprnM45")}, false},
        DispatchCase{"second_105_older_driver", true, 1, true, false, {QStringLiteral("AddIn.FprnM45")}, false},
        DispatchCase{"second_105_newer_driver", true, 1, true, true, {QStringLiteral("AddIn.Fptr10")}, false},
        DispatchCase{"exchange_file", true, 2, true, true, {}, false}),
    [](const testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

// Calls the routines directly, past the dispatcher, to show that each one checks the settings
// itself. The first two run under the second family's settings, the next two under the first's,
// and the last has the right family but checkfr off.
TEST(OrderReceipts, EachRoutineKeepsToItsOwnFamily) {
  FiscalFixture f;
  f.useRegister(1, true, true);
  fiscal::PrintFR_shtrich(f.context, order());
  fiscal::PrintFR_shtrich105(f.context, order());
  f.useRegister(0, false, true);
  fiscal::PrintFR_atol(f.context, order());
  fiscal::PrintFR_atol105(f.context, order());
  // Has to follow the last useRegister, which would turn it on again.
  f.services.settings.checkfr = false;
  fiscal::PrintFR_shtrich(f.context, order());
  EXPECT_TRUE(devicesOnTape(f).isEmpty());
}

struct KindCase {
  const char* name;
  int frType;
  bool atol10;
  int kind;
  const char* header;  // empty: the driver prints no header
  const char* line;
};

class OrderReceiptTexts : public testing::TestWithParam<KindCase> {};

TEST_P(OrderReceiptTexts, HeaderAndLineNameFollowKindAndFamily) {
  const KindCase& c = GetParam();
  FiscalFixture f;
  // atol10 is passed as checkformat too, so the newer driver runs with the 1.05 format and the
  // other rows with the older one.
  f.useRegister(c.frType, c.atol10, c.atol10);
  // Opening the shift also clears the paper, so startsWith below sees the order's own first lines.
  f.openShift(c.frType);
  fiscal::printCashOrderReceipt(f.context, order(c.kind));
  const QString paper = f.paper(QString::fromLatin1(c.frType == 0 ? "register1" : "register2"));
  const QString header = QString::fromUtf8(c.header);
  EXPECT_TRUE(paper.startsWith(header)) << text(paper);
  // Name and amount are matched together across the line break, so the name in the header cannot
  // satisfy this.
  EXPECT_TRUE(paper.contains(QString::fromUtf8(c.line) + QStringLiteral("\n  1 x 250.50"))) << text(paper);
}

// The first family words the service header and the line differently, услуги against услуг, while
// the older driver uses услуг for both. The header check is a prefix match, so older_services pins
// just the first printed line.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OrderReceiptTexts,
    testing::Values(KindCase{"first_goods", 0, false, 0,
                             "---------------------------\nОплата товара № док.17 12.12.2026 10:00\n"
                             "--------------------------\n",
                             "Оплата товара"},
                    KindCase{"first_services", 0, false, 1,
                             "---------------------------\nОплата услуги № док.17 12.12.2026 10:00\n"
                             "--------------------------\n",
                             "Оплата услуг"},
                    KindCase{"older_goods", 1, false, 0,
                             "Оплата товара № док.17 12.12.2026 10:00\n----------------------------------\n"
                             "==================================\n",
                             "Оплата товара"},
                    KindCase{"older_services", 1, false, 1, "Оплата услуг № док.17 12.12.2026 10:00\n", "Оплата услуг"},
                    KindCase{"newer_services", 1, true, 1, "", "Оплата услуг"}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Every order here asks for the card. Of the four rows just the last has atol10 set, so that flag
// also tells which side should hold the 250.50: card for the newer driver, cash for the others.
TEST(OrderReceipts, OnlyTheNewerDriverTakesTheCardBoxAndItSendsTag1212Of4ForBothKinds) {
  struct Case {
    int frType;
    bool atol10;
    bool checkformat;
    const char* unit;
  };
  for (const Case& c : {Case{0, false, false, "register1"}, Case{0, false, true, "register1"},
                        Case{1, false, false, "register2"}, Case{1, true, true, "register2"}}) {
    for (const int kind : {0, 1}) {
      // A new fixture per kind keeps the sales totals to a single receipt.
      FiscalFixture f;
      f.useRegister(c.frType, c.atol10, c.checkformat);
      fiscal::printCashOrderReceipt(f.context, order(kind, true));
      const fiscal::RegisterState s = f.registerState(QString::fromLatin1(c.unit));
      const Currency amount = Currency::fromUnits(2'505'000);
      EXPECT_EQ(s.salesCard, c.atol10 ? amount : Currency()) << c.frType << c.atol10;
      EXPECT_EQ(s.salesCash, c.atol10 ? Currency() : amount) << c.frType << c.atol10;
      if (c.atol10) {
        const fiscaltest::Tape tape = f.tape(QString::fromLatin1(c.unit));
        EXPECT_TRUE(tape.only({QStringLiteral("setParam")}).contains(QStringLiteral("call setParam(1212,4) -> 0")));
      }
    }
  }
}

// Pins the order of the steps: the filter keeps the tape's sequence, so Connect and OpenCheck must
// come before the password 1, the fixture's E_pass_kas, is set, and the 1021 tag goes out after
// that. FNSendTag sends what the three properties before it describe.
TEST(OrderReceipts, FirstFamily105LogsInAfterOpeningAndSendsTheCashier) {
  FiscalFixture f;
  f.useRegister(0, false, true);
  f.services.session.cashierFullName = QStringLiteral("Петрова А.В.");
  fiscal::printCashOrderReceipt(f.context, order());
  EXPECT_EQ(f.tape(QStringLiteral("register1"))
                .only({QStringLiteral("Password"), QStringLiteral("Connect"), QStringLiteral("OpenCheck"),
                       QStringLiteral("TagNumber"), QStringLiteral("TagType"), QStringLiteral("TagValueStr"),
                       QStringLiteral("FNSendTag")}),
            QStringList({QStringLiteral("call Connect() -> 0"), QStringLiteral("call OpenCheck() -> 0"),
                         QStringLiteral("set Password=1"), QStringLiteral("set TagNumber=1021"),
                         QStringLiteral("set TagType=7"), QStringLiteral("set TagValueStr=Петрова А.В."),
                         QStringLiteral("call FNSendTag() -> 0")}));
}

struct FirstFamilyFailure {
  const char* name;
  const char* script;
  QStringList said;
  bool receiptLinesSent;
};

class OrderReceiptFirstFamilyFailures : public testing::TestWithParam<FirstFamilyFailure> {};

// Whatever step fails, the message must match, no receipt may be counted, and the last thing on
// the tape must be Disconnect.
TEST_P(OrderReceiptFirstFamilyFailures, SayWhatFailedAndDisconnect) {
  const FirstFamilyFailure& c = GetParam();
  FiscalFixture f;
  f.useRegister(0, false, false);
  f.openShift(0);
  // Written after the shift is opened: fail Connect would otherwise stop openShift as well.
  f.script(QString::fromUtf8(c.script));
  fiscal::printCashOrderReceipt(f.context, order());
  EXPECT_EQ(f.said, c.said);
  EXPECT_EQ(receiptsPrinted(f), 0);
  const fiscaltest::Tape tape = f.tape(QStringLiteral("register1"));
  EXPECT_EQ(tape.count(QStringLiteral("Sale")), c.receiptLinesSent ? 1 : 0);
  EXPECT_TRUE(tape.steps().last().startsWith(u"call Disconnect(")) << text(tape.steps().last());
}

// The two messages differ by one space. Without a space after the full stop the register was
// refused before any line was sent; with it the receipt had been started and then failed.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderReceiptFirstFamilyFailures,
    testing::Values(
        FirstFamilyFailure{
            "not_connected", "fail Connect", {"Ошибка печати чека.ККМ не готова к выполнению операции"}, false},
        FirstFamilyFailure{"status_refused",
                           "fail GetShortECRStatus code 5",
                           {"Ошибка печати чека.ККМ не готова к выполнению операции"},
                           false},
        // An expired shift lets the status through after ContinuePrint; the register refuses the receipt.
        FirstFamilyFailure{
            "shift_expired", "shift expire", {"Ошибка печати чека. ККМ не готова к выполнению операции"}, true},
        FirstFamilyFailure{"close_refused",
                           "fail CloseCheck code 88",
                           {"Ошибка печати чека. ККМ не готова к выполнению операции"},
                           true}),
    [](const testing::TestParamInfo<FirstFamilyFailure>& info) { return std::string(info.param.name); });

// bookAmount still holds 250.50, so the throw shows that the typed text is what gets parsed, and
// that this happens before a driver call reaches the tape. Run for the first family and for the
// newer driver.
TEST(OrderReceipts, AnAmountThatIsNoNumberStopsBeforeTheRegister) {
  for (const bool atol10 : {false, true}) {
    FiscalFixture f;
    f.useRegister(atol10 ? 1 : 0, atol10, true);
    CashOrderReceipt o = order();
    o.amountText = QStringLiteral("сто");
    EXPECT_THROW(fiscal::printCashOrderReceipt(f.context, o), fiscal::DeviceError);
    EXPECT_TRUE(devicesOnTape(f).isEmpty());
  }
}

TEST(OrderReceipts, OlderDriverSaysWhenTheReceiptDidNotClose) {
  FiscalFixture f;
  f.useRegister(1, false, false);
  f.services.settingsWindow.E_pass_kas = QStringLiteral("45");  // the mode is refused
  fiscal::printCashOrderReceipt(f.context, order());
  EXPECT_EQ(f.said, QStringList{QStringLiteral("Ошибка печати чека.")});
  EXPECT_EQ(receiptsPrinted(f), 0);
}

// Compares a good receipt with one whose opening is refused. The log must hold exactly one
// CRLF-ended line after the good one, and smena_open must be true there and false in the other.
TEST(OrderReceipts, NewerDriverShowsItsErrorsAndSetsTheShiftFlagOnlyOnSuccess) {
  FiscalFixture ok;
  ok.useRegister(1, true, true);
  fiscal::printCashOrderReceipt(ok.context, order());
  EXPECT_TRUE(ok.said.isEmpty()) << text(ok.said.join(u'|'));
  EXPECT_TRUE(ok.services.session.smena_open);
  QFile log(ok.services.logs.operationsLogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(log.readAll()), QStringLiteral("FR.openReceiptUSL\r\n"));

  FiscalFixture failed;
  failed.useRegister(1, true, true);
  failed.script(QStringLiteral("fail openReceipt text Смена превысила 24 часа"));
  fiscal::printCashOrderReceipt(failed.context, order());
  // Shown after the opening and again after the close; the steps between go on.
  EXPECT_EQ(failed.said, QStringList({QStringLiteral("Смена превысила 24 часа"),
                                      QStringLiteral("Чек закрыт - операция невозможна")}));
  EXPECT_EQ(failed.tape(QStringLiteral("register2")).count(QStringLiteral("registration")), 1);
  EXPECT_FALSE(failed.services.session.smena_open);
  EXPECT_EQ(receiptsPrinted(failed), 0);
}

}  // namespace
