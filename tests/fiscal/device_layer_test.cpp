// The device layer and its emulators: late-bound objects by ProgID, the registers' refusals with their codes, the
// state that survives a restart, the script, and the small device services (drawer, scales, scanner switch).
#include "fiscal/device_services.h"
#include "fiscal/first_family_driver.h"
#include "fiscal_fixture.h"

#include <gtest/gtest.h>

namespace {

using fiscal::DeviceError;
using fiscaltest::FiscalFixture;

std::string text(const QString& s) { return s.toStdString(); }

TEST(DeviceLayer, ProgIdsMatchWhateverTheCaseAndUnknownNamesRaiseNamingThem) {
  FiscalFixture f;
  for (const char* progId : {"Addin.DrvFR", "addin.drvfr", "Addin.DRvFR", "AddIn.FPrnM45", "ADDIN.FPTR10",
                             "Addin.Scale45", "MercuryCom.M315Drv1C", "APScale.APScale"})
    EXPECT_NO_THROW(f.devices.create(QString::fromLatin1(progId))) << progId;

  try {
    f.devices.create(QStringLiteral("Addin.Nothing"));
    FAIL() << "an unknown ProgID was created";
  } catch (const DeviceError& e) {
    EXPECT_TRUE(e.message().contains(u"Addin.Nothing")) << text(e.message());
  }
  auto drv = f.devices.create(QStringLiteral("Addin.DrvFR"));
  drv->set(QStringLiteral("password"), 30);  // the callers' own spelling
  EXPECT_EQ(drv->get(QStringLiteral("PASSWORD")).toInt(), 30);
  try {
    drv->call(QStringLiteral("PrintSomethingElse"));
    FAIL() << "an unknown member was called";
  } catch (const DeviceError& e) {
    EXPECT_TRUE(e.message().contains(u"PrintSomethingElse")) << text(e.message());
    EXPECT_TRUE(e.message().contains(u"Addin.DrvFR")) << text(e.message());
  }
  EXPECT_THROW(drv->set(QStringLiteral("NoSuchProperty"), 1), DeviceError);
}

// One sale on the first family's driver, as far as `stop` says, then the close.
struct FirstFamilyCase {
  const char* name;
  const char* script;
  int password;
  int lines;         // items registered before the close
  double cashPaid;   // Summ1 at the close
  int expectedCode;  // of the close (or of the failing item)
};

class FirstFamilyRefusals : public testing::TestWithParam<FirstFamilyCase> {};

TEST_P(FirstFamilyRefusals, AnswerTheirCodeAndLeaveNoReceipt) {
  const FirstFamilyCase& c = GetParam();
  FiscalFixture f;
  f.script(QString::fromLatin1(c.script));
  {
    // A shift opened a day and a half ago when the script does not expire it.
    auto open = f.devices.create(QStringLiteral("Addin.DrvFR"));
    open->set(QStringLiteral("Password"), 30);
    open->call(QStringLiteral("Connect"));
    open->call(QStringLiteral("OpenSession"));
  }
  auto drv = f.devices.create(QStringLiteral("Addin.DrvFR"));
  drv->set(QStringLiteral("Password"), c.password);
  ASSERT_EQ(drv->call(QStringLiteral("Connect")).toInt(), 0);
  drv->set(QStringLiteral("CheckType"), 0);
  int code = drv->call(QStringLiteral("OpenCheck")).toInt();
  for (int i = 0; i < c.lines && code == 0; ++i) {
    drv->set(QStringLiteral("Price"), 10.5);
    drv->set(QStringLiteral("Quantity"), 2);
    drv->set(QStringLiteral("StringForPrinting"), QStringLiteral("Хлеб"));
    code = drv->call(QStringLiteral("Sale")).toInt();
  }
  if (code == 0) {
    drv->set(QStringLiteral("Summ1"), c.cashPaid);
    code = drv->call(QStringLiteral("CloseCheck")).toInt();
  }
  EXPECT_EQ(code, c.expectedCode);
  EXPECT_EQ(drv->get(QStringLiteral("ResultCode")).toInt(), c.expectedCode);
  EXPECT_EQ(text(drv->get(QStringLiteral("ResultCodeDescription")).toString()),
            text(fiscal::FirstFamilyDriver::textOf(c.expectedCode)));
  const fiscal::RegisterState s = f.registerState(QStringLiteral("register1"));
  EXPECT_EQ(s.receiptNumber, c.expectedCode == 0 ? 1 : 0);
  EXPECT_EQ(f.paper(QStringLiteral("register1")).contains(u"КАССОВЫЙ ЧЕК"), c.expectedCode == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstFamilyRefusals,
                         testing::Values(FirstFamilyCase{"paid", "", 1, 2, 42.0, 0},
                                         FirstFamilyCase{"change_given", "", 1, 1, 50.0, 0},
                                         FirstFamilyCase{"no_lines", "", 1, 0, 0.0, 114},
                                         FirstFamilyCase{"payment_short", "", 1, 2, 41.99, 69},
                                         FirstFamilyCase{"expired_shift", "shift expire", 1, 1, 21.0, 78},
                                         FirstFamilyCase{"wrong_password", "", 31, 1, 21.0, 79},
                                         FirstFamilyCase{"no_paper", "paper out", 1, 1, 21.0, 107},
                                         FirstFamilyCase{"scripted_close", "fail CloseCheck code 88", 1, 1, 21.0, 88}),
                         [](const testing::TestParamInfo<FirstFamilyCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(DeviceLayer, RegisterStateSurvivesARestartAndTheClockExpiresTheShift) {
  FiscalFixture f;
  {
    auto drv = f.devices.create(QStringLiteral("AddIn.Fptr10"));
    drv->call(QStringLiteral("open"));
    drv->call(QStringLiteral("openShift"));
    EXPECT_EQ(text(drv->call(QStringLiteral("errorDescription")).toString()), "Ошибок нет");
  }
  // A new run: another set of devices on the same folder.
  fiscal::Devices later(fiscal::DeviceEnvironment{
      f.folder.path() + QStringLiteral("devices/"), [&] { return f.clock.addSecs(25 * 3600); }, {}});
  auto drv = later.create(QStringLiteral("AddIn.Fptr10"));
  drv->call(QStringLiteral("open"));
  drv->call(QStringLiteral("setParam"),
            {drv->get(QStringLiteral("LIBFPTR_PARAM_DATA_TYPE")), drv->get(QStringLiteral("LIBFPTR_DT_STATUS"))});
  drv->call(QStringLiteral("queryData"));
  // 2: open and older than 24 hours.
  EXPECT_EQ(drv->call(QStringLiteral("getParamInt"), {drv->get(QStringLiteral("LIBFPTR_PARAM_SHIFT_STATE"))}).toInt(),
            2);
  drv->call(QStringLiteral("setParam"),
            {drv->get(QStringLiteral("LIBFPTR_PARAM_RECEIPT_TYPE")), drv->get(QStringLiteral("LIBFPTR_RT_SELL"))});
  EXPECT_EQ(drv->call(QStringLiteral("openReceipt")).toInt(), -1);
  EXPECT_EQ(text(drv->call(QStringLiteral("errorDescription")).toString()), "Смена превысила 24 часа");
}

TEST(DeviceLayer, ScriptFailsTheNthCallAndNamesItsBadLine) {
  FiscalFixture f;
  f.script(QStringLiteral("# the second link fails\nfail connect 2 code -7\n"));
  auto drv = f.devices.create(QStringLiteral("Addin.DrvFR"));
  EXPECT_EQ(drv->call(QStringLiteral("Connect")).toInt(), 0);
  EXPECT_EQ(drv->call(QStringLiteral("Connect")).toInt(), -7);
  EXPECT_FALSE(drv->get(QStringLiteral("Connected")).toBool());
  EXPECT_EQ(drv->call(QStringLiteral("Connect")).toInt(), 0);

  f.script(QStringLiteral("paper out\nfail Sale twice\n"));
  try {
    f.devices.create(QStringLiteral("Addin.DrvFR"));
    FAIL() << "a damaged script was taken";
  } catch (const DeviceError& e) {
    EXPECT_TRUE(e.message().contains(u"script.txt")) << text(e.message());
    EXPECT_TRUE(e.message().contains(u"строка 2")) << text(e.message());
  }
}

TEST(DeviceLayer, TapeHoldsEverySetAndCallWithItsResult) {
  FiscalFixture f;
  auto drv = f.devices.create(QStringLiteral("addin.drvfr"));
  drv->set(QStringLiteral("Password"), 1);
  drv->call(QStringLiteral("connect"));
  drv->call(QStringLiteral("CloseCheck"));
  EXPECT_EQ(f.tape(QStringLiteral("register1")).steps(),
            QStringList({QStringLiteral("set Password=1"), QStringLiteral("call Connect() -> 0"),
                         QStringLiteral("call CloseCheck() -> 85")}));
}

TEST(DeviceLayer, AFileGrownPastItsLimitMovesAsideAndANewOneBegins) {
  FiscalFixture f;
  const QString tape = f.folder.file(QStringLiteral("devices/t.tape.jsonl"));
  fiscal::appendLines(tape, {QStringLiteral("первая"), QStringLiteral("вторая")}, 10);
  fiscal::appendLines(tape, {QStringLiteral("третья")}, 10);
  EXPECT_EQ(f.folder.read(QStringLiteral("devices/t.tape.jsonl.1")), QStringLiteral("первая\nвторая\n").toUtf8());
  EXPECT_EQ(f.folder.read(QStringLiteral("devices/t.tape.jsonl")), QStringLiteral("третья\n").toUtf8());
}

// ------------------------------------------------------------------ drawer, scales, scanner switch

struct ScaleCase {
  const char* name;
  const char* module;
  const char* script;
  const char* port;
  QChar delimiter;
  const char* expected;  // what vesi_x answers
};

class ScaleReading : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleReading, AnswersAWeightOrAnErrorText) {
  const ScaleCase& c = GetParam();
  FiscalFixture f;
  f.script(QString::fromUtf8(c.script));
  f.services.settings.comport_v = QString::fromLatin1(c.port);
  f.services.settings.mydelimitter = c.delimiter;
  EXPECT_EQ(text(fiscal::vesi_x(f.context, QString::fromLatin1(c.module))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ScaleReading,
    testing::Values(ScaleCase{"default_module_creates_nothing", "сторонний модуль эл.весов", "weight 1.5", "COM1", u'.',
                              "Error"},
                    ScaleCase{"port_scale_point", "APScale", "weight 12.3456789", "COM1", u'.', "12.345"},
                    ScaleCase{"port_scale_comma", "APScale", "weight 12.3456789", "COM5", u',', "12,345"},
                    ScaleCase{"port_scale_error", "APScale", "weight Err 5", "COM2", u'.', "Error= Err 5"},
                    ScaleCase{"port_scale_silent", "APScale", "weight", "COM2", u'.', "Error= весы не ответили"},
                    ScaleCase{"weighing_module", "Scale45", "weight 0.75", "COM0", u'.', "0.75"},
                    ScaleCase{"weighing_module_fails", "Scale45", "fail ReadWeight code 3", "COM0", u'.', "Error"},
                    ScaleCase{"open_close_scale", "M315Drv1C", "weight 2.5", "COM0", u'.', "2.5"}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(DeviceServices, PortScaleConnectsOnlyOnTheFirstFourPorts) {
  FiscalFixture f;
  f.script(QStringLiteral("weight 1.000"));
  for (const char* port : {"COM0", "COM4", "COM5"}) {
    f.services.settings.comport_v = QString::fromLatin1(port);
    fiscal::vesi_x(f.context, QStringLiteral("APScale"));
  }
  EXPECT_EQ(f.tape(QStringLiteral("scales")).only({QStringLiteral("connect")}),
            QStringList({QStringLiteral("call connect(COM4) -> 0")}));
}

TEST(DeviceServices, ScaleModuleFailureIsShownWithItsCode) {
  FiscalFixture f;
  f.script(QStringLiteral("fail DeviceEnabled code 5"));
  EXPECT_EQ(text(fiscal::vesi_x(f.context, QStringLiteral("Scale45"))), "Error");
  ASSERT_EQ(f.said.size(), 1);
  EXPECT_TRUE(f.said[0].endsWith(u"errorcode=5")) << text(f.said[0]);
}

TEST(DeviceServices, DrawerOpensThroughTheFamilyTheFormatSettingChooses) {
  struct Case {
    int frType;
    bool checkformat;
    bool atol10;
    const char* unit;
  };
  // The second family's drawer follows the format setting, not the driver setting.
  for (const Case& c :
       {Case{0, false, false, "register1"}, Case{1, false, true, "register2"}, Case{1, true, false, "register2"}}) {
    FiscalFixture f;
    f.useRegister(c.frType, c.atol10, c.checkformat);
    fiscal::openbox(f.context);
    EXPECT_EQ(f.registerState(QString::fromLatin1(c.unit)).drawerOpenings, 1) << c.frType << c.checkformat;
    EXPECT_TRUE(f.said.isEmpty()) << text(f.said.join(u'|'));
  }
  FiscalFixture other;
  other.useRegister(2, false, false);
  fiscal::openbox(other.context);
  EXPECT_TRUE(other.tape(QStringLiteral("register1")).lines.empty());
  EXPECT_TRUE(other.tape(QStringLiteral("register2")).lines.empty());
}

TEST(DeviceServices, DrawerOnTheOlderDriverSaysWhenTheModeIsRefused) {
  FiscalFixture f;
  f.useRegister(1, false, false);
  f.services.settingsWindow.E_pass_kas = QStringLiteral("45");
  fiscal::openbox(f.context);
  EXPECT_EQ(f.said, QStringList{QStringLiteral("Возможно ККМ АТОЛ заблокирована другой программой")});
  EXPECT_EQ(f.registerState(QStringLiteral("register2")).drawerOpenings, 0);
}

TEST(DeviceServices, ScannerSwitchFollowsThePortSetting) {
  FiscalFixture f;
  f.services.settings.com_port_enabled = false;
  fiscal::StartReadCom(f.context, QStringLiteral("COM3"));
  EXPECT_FALSE(f.state.com_reading);
  f.services.settings.com_port_enabled = true;
  fiscal::StartReadCom(f.context, QStringLiteral("COM3"));
  EXPECT_TRUE(f.state.com_reading);
  fiscal::StopReadCom(f.context);
  EXPECT_FALSE(f.state.com_reading);
}

}  // namespace
