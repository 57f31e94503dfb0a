// X and Z reports and the shift checks of each register family, on the emulators: what reaches the register, what
// it prints, what the operator is told, and the shift flag.
#include "fiscal/shift_reports.h"
#include "fiscal_fixture.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace {

using fiscaltest::FiscalFixture;

// One register family under test. frType and atol10 go to useRegister, and unit names the emulator
// whose paper and state the checks read.
struct ReportFamily {
  const char* name;
  int frType;
  bool atol10;
  const char* unit;
};

// Both type 1 rows share the emulator register2 and differ in atol10. A later test takes the newer
// driver as kFamilies[2], so the order of the rows matters.
const ReportFamily kFamilies[] = {
    {"first", 0, false, "register1"}, {"second_older", 1, false, "register2"}, {"second_newer", 1, true, "register2"}};

// Opens the shift through the family's log-in check path first, as a day's work would.
void openShift(FiscalFixture& f, const ReportFamily& family) {
  // The choice looks at frType alone, so the older driver of the second family has its shift
  // opened through this object too. The tests rely on the shift staying open after drv goes out of
  // scope.
  auto drv = f.devices.create(family.frType == 0 ? QStringLiteral("Addin.DrvFR") : QStringLiteral("AddIn.Fptr10"));
  if (family.frType == 0) {
    drv->set(QStringLiteral("Password"), 30);
    drv->call(QStringLiteral("Connect"));
    drv->call(QStringLiteral("OpenSession"));
  } else {
    drv->call(QStringLiteral("open"));
    drv->call(QStringLiteral("openShift"));
  }
}

class ShiftReports : public testing::TestWithParam<ReportFamily> {};

// Runs X before Z on one open shift: X must leave both the register's shift and the program's flag
// as they were, and Z must end both.
TEST_P(ShiftReports, XPrintsAndKeepsTheShiftZClosesItAndShowsTheOpenButton) {
  const ReportFamily& family = GetParam();
  FiscalFixture f;
  f.useRegister(family.frType, family.atol10, false);
  int openButtonShown = 0;
  f.context.hooks.showShiftOpenButton = [&] { ++openButtonShown; };
  openShift(f, family);
  // openShift talks only to the device object, so the program's own flag is raised by hand to
  // match the register.
  f.services.session.smena_open = true;

  fiscal::xReport(f.context);
  EXPECT_TRUE(f.said.isEmpty()) << text(f.said.join(u'|'));
  EXPECT_TRUE(f.paper(QString::fromLatin1(family.unit)).contains(u"ОТЧЕТ БЕЗ ГАШЕНИЯ (X)"));
  EXPECT_TRUE(f.registerState(QString::fromLatin1(family.unit)).shiftOpen);
  EXPECT_TRUE(f.services.session.smena_open);

  fiscal::zReport(f.context);
  EXPECT_TRUE(f.said.isEmpty()) << text(f.said.join(u'|'));
  const QString paper = f.paper(QString::fromLatin1(family.unit));
  // Counting instead of searching shows that the report is printed once, even with the newer
  // driver, where zReport calls report() twice.
  EXPECT_EQ(paper.count(u"ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ (Z)"), 1) << text(paper);
  EXPECT_FALSE(f.registerState(QString::fromLatin1(family.unit)).shiftOpen);
  EXPECT_FALSE(f.services.session.smena_open);
  // At least one call is required; a repeated request to show the button is accepted.
  EXPECT_GE(openButtonShown, 1);
}

INSTANTIATE_TEST_SUITE_P(Families, ShiftReports, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<ReportFamily>& info) { return std::string(info.param.name); });

// The plain tests can share the suite name with the fixture above, because the parameterized ones
// are registered as Families/ShiftReports.
TEST(ShiftReports, NewerDriverZAsksTwiceAndHidesTheSaleJournalButton) {
  FiscalFixture f;
  f.useRegister(1, true, false);
  openShift(f, kFamilies[2]);
  bool journalHidden = false;
  f.context.hooks.hideSaleJournalButton = [&] { journalHidden = true; };
  fiscal::zReport(f.context);
  // The first pass asks on the link DriverInitial closed; the second gets the report.
  EXPECT_EQ(f.tape(QStringLiteral("register2")).only({QStringLiteral("report")}),
            QStringList({QStringLiteral("call report() -> -1"), QStringLiteral("call report() -> 0")}));
  EXPECT_TRUE(journalHidden);
  // The driver object must still be held after the report.
  EXPECT_NE(f.state.fptr10_obj, nullptr);
}

// Both failures run on one fixture, so the list of messages is emptied between them.
TEST(ShiftReports, FirstFamilyErrorsAreShownAsThePartsWordThem) {
  FiscalFixture f;
  f.useRegister(0, false, false);
  // A Z report on a closed shift: the register's description.
  fiscal::zReport(f.context);
  // ASSERT stops the test here when nothing was said, since the next line reads the first element.
  ASSERT_EQ(f.said.size(), 1);
  EXPECT_EQ(text(f.said[0]), "\rОшибка Смена закрыта - операция невозможна");
  f.said.clear();
  // An administrator password that is no number: the trap's message after the last code read.
  f.services.settingsWindow.E_pass_adm = QStringLiteral("3x");
  fiscal::xReport(f.context);
  ASSERT_EQ(f.said.size(), 1);
  // The expected text comes from the program's own message table, with the code 0 and a space in
  // front.
  EXPECT_EQ(text(f.said[0]), "0 " + text(f.context.mess(1, 6)));
}

// The flag is raised beforehand, so a report that failed to reach the register but still cleared
// it would be caught.
TEST(ShiftReports, OlderDriverZWhoseDeviceIsNotTakenSaysNothingAndKeepsTheFlag) {
  FiscalFixture f;
  f.useRegister(1, false, false);
  f.script(QStringLiteral("fail DeviceEnabled"));
  f.services.session.smena_open = true;
  fiscal::zReport(f.context);
  EXPECT_TRUE(f.said.isEmpty());
  EXPECT_TRUE(f.services.session.smena_open);
}

// With frType 2 both emulators must have an empty tape, which shows that no call was sent, and
// checksession answers false.
TEST(ShiftReports, ThirdFamilyRunsNoStep) {
  FiscalFixture f;
  f.useRegister(2, false, false);
  fiscal::xReport(f.context);
  fiscal::zReport(f.context);
  EXPECT_FALSE(fiscal::checksession(f.context));
  EXPECT_TRUE(f.tape(QStringLiteral("register1")).lines.empty());
  EXPECT_TRUE(f.tape(QStringLiteral("register2")).lines.empty());
}

// script is a command for the emulator, empty for none; shiftOpen is the register's state before
// the check. The last three fields are the expected outcome, with said as the complete list of
// messages in order.
struct LogInCase {
  const char* name;
  int frType;
  bool atol10;
  const char* script;
  bool shiftOpen;
  QStringList said;
  bool smenaOpen;
  bool timerStarted;
};

class LogInCheck : public testing::TestWithParam<LogInCase> {};

TEST_P(LogInCheck, ToldAndFlaggedAsTheRegisterAnswers) {
  const LogInCase& c = GetParam();
  FiscalFixture f;
  f.useRegister(c.frType, c.atol10, false);
  f.services.settings.vbs_on = true;
  // The shift is opened before the script is played, so "fail Connect" or "fail open" strikes the
  // check and not this preparation. openShift reads only frType, hence the empty name and unit.
  if (c.shiftOpen) openShift(f, {"", c.frType, c.atol10, ""});
  f.script(QString::fromLatin1(c.script));
  bool timer = false;
  f.context.hooks.startPrintTimer = [&] { timer = true; };
  fiscal::checkShiftAtLogIn(f.context);
  EXPECT_EQ(f.said, c.said);
  EXPECT_EQ(f.services.session.smena_open, c.smenaOpen);
  EXPECT_EQ(timer, c.timerStarted);
}

// Ends the messages of each row below that leaves the shift flag down, after the specific reason
// if there is one.
const QString kOff = QStringLiteral("ККМ выключена или не открыта кассовая смена.");

// In each row the flag and the print timer go together: both on for an open shift without
// messages, both off otherwise.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogInCheck,
    testing::Values(
        LogInCase{"first_open", 0, false, "", true, {}, true, true},
        LogInCase{"first_closed", 0, false, "", false, {QStringLiteral("Смена ККМ закрыта"), kOff}, false, false},
        LogInCase{
            "first_expired",
            0,
            false,
            "shift expire",
            true,
            {QStringLiteral("Смена ККМ просрочена (более 24 часов). Закройте и откройте смену текущей даты"), kOff},
            false,
            false},
        LogInCase{"first_not_connected", 0, false, "fail Connect", true, {kOff}, false, false},
        // The second family's closed or expired shift is told as the first family's.
        LogInCase{"older_closed", 1, false, "", false, {QStringLiteral("Смена ККМ закрыта"), kOff}, false, false},
        LogInCase{"older_open", 1, false, "", true, {}, true, true},
        LogInCase{"older_no_answer", 1, false, "fail GetStatus", false, {kOff}, false, false},
        LogInCase{"newer_open", 1, true, "", true, {}, true, true},
        LogInCase{"newer_closed", 1, true, "", false, {QStringLiteral("Смена ККМ закрыта"), kOff}, false, false},
        LogInCase{
            "newer_expired",
            1,
            true,
            "shift expire",
            true,
            {QStringLiteral("Смена ККМ просрочена (более 24 часов). Закройте и откройте смену текущей даты"), kOff},
            false,
            false},
        LogInCase{"newer_no_driver_answer", 1, true, "fail open", true, {kOff}, false, false}),
    [](const testing::TestParamInfo<LogInCase>& info) { return std::string(info.param.name); });

// The password "abc" is not a number. The trapped error gives its own message first, and the
// general one still follows.
TEST(LogInCheck, ADriverErrorIsTrappedWithItsMessage) {
  FiscalFixture f;
  f.useRegister(0, false, false);
  f.services.settingsWindow.E_pass_adm = QStringLiteral("abc");
  fiscal::checkShiftAtLogIn(f.context);
  EXPECT_EQ(f.said, QStringList({QStringLiteral("ККМ не включена или заблокирована другой программой (например "
                                                "тест-драйвером) ! "),
                                 kOff}));
}

}  // namespace
