// The device layer and its emulators: late-bound objects by ProgID, the registers' refusals with their codes, the
// state that survives a restart, the script, and the small device services (drawer, scales, scanner switch).
#include "fiscal/device_services.h"
#include "fiscal/first_family_driver.h"
#include "fiscal_fixture.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using fiscal::DeviceError;
using fiscaltest::FiscalFixture;

// Three of these spellings differ only in case and name the same driver, so a lookup that compared
// names exactly would fail here. An unknown name or member raises DeviceError instead of giving
// back a null object or an empty value.
TEST(DeviceLayer, ProgIdsMatchWhateverTheCaseAndUnknownNamesRaiseNamingThem) {
  FiscalFixture f;
  for (const char* progId : {"Addin.DrvFR", "addin.drvfr", "Addin.DRvFR", "AddIn.FPrnM45", "ADDIN.FPTR10",
                             "Addin.Scale45", "MercuryCom.M315Drv1C", "APScale.APScale"})
    EXPECT_NO_THROW(f.devices.create(QString::fromLatin1(progId))) << progId;

  // The message itself is examined, so the throw is caught by hand; FAIL ends the test if create
  // returns. The name must appear as it was asked for, so that a wrong setting can be found from
  // the message.
  try {
    f.devices.create(QStringLiteral("Addin.Nothing"));
    FAIL() << "an unknown ProgID was created";
  } catch (const DeviceError& e) {
    EXPECT_TRUE(e.message().contains(u"Addin.Nothing")) << text(e.message());
  }
  auto drv = f.devices.create(QStringLiteral("Addin.DrvFR"));
  // Written in lower case and read back in upper case: both spellings have to reach one property,
  // not two separate entries.
  drv->set(QStringLiteral("password"), 30);  // the callers' own spelling
  EXPECT_EQ(drv->get(QStringLiteral("PASSWORD")).toInt(), 30);
  try {
    drv->call(QStringLiteral("PrintSomethingElse"));
    FAIL() << "an unknown member was called";
  } catch (const DeviceError& e) {
    // A member error names the member and also the ProgID of the object it was called on, since
    // several drivers are in use side by side.
    EXPECT_TRUE(e.message().contains(u"PrintSomethingElse")) << text(e.message());
    EXPECT_TRUE(e.message().contains(u"Addin.DrvFR")) << text(e.message());
  }
  EXPECT_THROW(drv->set(QStringLiteral("NoSuchProperty"), 1), DeviceError);
}

// One sale on the first family's driver, as far as `stop` says, then the close.
struct FirstFamilyCase {
  const char* name;
  const char* script;
  // Password 1 sells in the cases that succeed, 30 opens the shift in the test body, and 31 is
  // refused with 79.
  int password;
  int lines;         // items registered before the close
  // Each line is 10.5 by 2, that is 21.00, so one line needs 21.00 and two lines need 42.00.
  double cashPaid;   // Summ1 at the close
  // Zero stands for a closed receipt; any other value also means that no receipt was counted and
  // none printed.
  int expectedCode;  // of the close (or of the failing item)
};

class FirstFamilyRefusals : public testing::TestWithParam<FirstFamilyCase> {};

// The sale is made on a second object of the same ProgID, in the shift the first one opened. The
// shift therefore has to live in the register's kept state and not in the driver object.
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
  // The first answer other than 0 is kept: it ends the loop and skips the close. Going on after a
  // refusal would hide it, because CloseCheck with no receipt open answers a code of its own, 85.
  int code = drv->call(QStringLiteral("OpenCheck")).toInt();
  for (int i = 0; i < c.lines && code == 0; ++i) {
    drv->set(QStringLiteral("Price"), 10.5);
    drv->set(QStringLiteral("Quantity"), 2);
    drv->set(QStringLiteral("StringForPrinting"), QStringLiteral("Хлеб"));
    code = drv->call(QStringLiteral("Sale")).toInt();
  }
  if (code == 0) {
    // Summ1 is the money handed over at this point, and it may exceed the total: 50.00 for a 21.00
    // receipt still closes with 0.
    drv->set(QStringLiteral("Summ1"), c.cashPaid);
    code = drv->call(QStringLiteral("CloseCheck")).toInt();
  }
  EXPECT_EQ(code, c.expectedCode);
  // The code returned by the call must also stay readable afterwards, with its text, because
  // callers ask for both after the failing call. The text is compared with the driver's own table,
  // so a reworded message needs no change here.
  EXPECT_EQ(drv->get(QStringLiteral("ResultCode")).toInt(), c.expectedCode);
  EXPECT_EQ(text(drv->get(QStringLiteral("ResultCodeDescription")).toString()),
            text(fiscal::FirstFamilyDriver::textOf(c.expectedCode)));
  const fiscal::RegisterState s = f.registerState(QStringLiteral("register1"));
  // A new fixture starts with receipt number 0, so 1 means exactly this receipt was counted. The
  // paper is checked next to it: the count and the print must agree in success and in refusal.
  EXPECT_EQ(s.receiptNumber, c.expectedCode == 0 ? 1 : 0);
  EXPECT_EQ(f.paper(QStringLiteral("register1")).contains(u"КАССОВЫЙ ЧЕК"), c.expectedCode == 0);
}

// Two lines make 42.00, so 42.0 closes and 41.99, one kopeck less, is refused with 69. With no
// lines a payment of 0.0 would cover the total, yet the answer is 114, so an empty receipt is
// refused on its own account. The scripted 88 has no "after", so the close is not carried out.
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
                           // GoogleTest builds the test's name from this string and accepts just
                           // letters, digits and underscores, each name once in the suite; a new
                           // case must keep to that.
                           return std::string(info.param.name);
                         });

// A negative price or quantity, or an item of no sum, is refused by every register as its other refusals are.
enum class Driver { First, FirstSumGiven, Older, Newer };

struct BadItemCase {
  const char* name;
  Driver driver;
  double price;
  double quantity;
  // Passed to the driver in both first-family variants, but it counts as the item's sum just for
  // FirstSumGiven. The cases of the older and newer drivers leave it at 0 and do not use it.
  double sum;  // the first family's given sum
  // The drivers number the same refusal differently: 51 for the first family, -3804 for the older
  // driver and -1 for the newer one.
  int code;
};

// GoogleTest finds this function through the parameter's namespace. Without it a failing case
// would be printed as the raw bytes of the struct, pointers included.
void PrintTo(const BadItemCase& c, std::ostream* out) { *out << c.name; }

class BadItem : public testing::TestWithParam<BadItemCase> {};

TEST_P(BadItem, IsRefusedWithTheDriversCodeAndTextAndLeavesNoLine) {
  const BadItemCase& c = GetParam();
  FiscalFixture f;
  const bool first = c.driver == Driver::First || c.driver == Driver::FirstSumGiven;
  // The shift is opened beforehand so that the refusal met below is the item's and not that of a
  // closed shift. The first family works on register1, the other two drivers on register2.
  f.openShift(first ? 0 : 1);
  // Each driver hands out its error text in its own way: the property ResultCodeDescription, the
  // property ResultDescription, or the method errorDescription. It is collected here so that one
  // comparison below covers all three.
  QString description;
  if (first) {
    auto drv = f.devices.create(QStringLiteral("Addin.DrvFR"));
    drv->set(QStringLiteral("Password"), 1);
    drv->call(QStringLiteral("Connect"));
    drv->set(QStringLiteral("CheckType"), 1);
    drv->set(QStringLiteral("Price"), c.price);
    drv->set(QStringLiteral("Quantity"), c.quantity);
    // When this is true, Summ1 replaces price by quantity as the item's sum. Price 10 and quantity
    // 1 make a good item, yet with a given sum of 0 or -10 it must be refused, which shows that
    // the given sum is examined too.
    drv->set(QStringLiteral("Summ1Enabled"), c.driver == Driver::FirstSumGiven);
    drv->set(QStringLiteral("Summ1"), c.sum);
    EXPECT_EQ(drv->call(QStringLiteral("FNOperation")).toInt(), c.code);
    description = drv->get(QStringLiteral("ResultCodeDescription")).toString();
  } else if (c.driver == Driver::Older) {
    auto drv = f.devices.create(QStringLiteral("AddIn.FprnM45"));
    drv->set(QStringLiteral("DeviceEnabled"), 1);
    drv->set(QStringLiteral("Password"), 1);
    drv->set(QStringLiteral("Mode"), 1);
    // SetMode takes the mode and password from the properties set just before it. A refusal here
    // stops the test, as the Registration answer would then say nothing about the item.
    ASSERT_EQ(drv->call(QStringLiteral("SetMode")).toInt(), 0);
    drv->set(QStringLiteral("Name"), QStringLiteral("Хлеб"));
    drv->set(QStringLiteral("Price"), c.price);
    drv->set(QStringLiteral("Quantity"), c.quantity);
    EXPECT_EQ(drv->call(QStringLiteral("Registration")).toInt(), c.code);
    description = drv->get(QStringLiteral("ResultDescription")).toString();
  } else {
    auto drv = f.devices.create(QStringLiteral("AddIn.Fptr10"));
    // The newer driver takes its arguments as numbered parameters. Their numbers are read from the
    // driver as properties with the constant's name, so the test holds none of the values itself.
    const auto param = [&](const char* name, const QVariant& value) {
      drv->call(QStringLiteral("setParam"), {drv->get(QString::fromLatin1(name)), value});
    };
    drv->call(QStringLiteral("open"));
    param("LIBFPTR_PARAM_RECEIPT_TYPE", drv->get(QStringLiteral("LIBFPTR_RT_SELL")));
    // The receipt type has to be set before this call and the item's name, price and quantity
    // after it, before registration: each call works from the parameters set so far.
    ASSERT_EQ(drv->call(QStringLiteral("openReceipt")).toInt(), 0);
    param("LIBFPTR_PARAM_COMMODITY_NAME", QStringLiteral("Хлеб"));
    param("LIBFPTR_PARAM_PRICE", c.price);
    param("LIBFPTR_PARAM_QUANTITY", c.quantity);
    EXPECT_EQ(drv->call(QStringLiteral("registration")).toInt(), c.code);
    description = drv->call(QStringLiteral("errorDescription")).toString();
  }
  EXPECT_EQ(text(description), "Неверная цена, количество или сумма позиции");
  const fiscal::RegisterState s = f.registerState(first ? QStringLiteral("register1") : QStringLiteral("register2"));
  // The newer driver has opened its receipt by now, so the open flag is no common measure. What
  // holds for every driver is that the bad item left no line and no receipt was counted.
  EXPECT_TRUE(s.lines.empty());
  EXPECT_EQ(s.receiptNumber, 0);
}

// Price 0.004 by 1 is above zero but rounds to 0.00, so the item has no sum and is refused
// although both factors are positive. The zero cases fail for the same reason, the negative ones
// even where the amount is not small.
INSTANTIATE_TEST_SUITE_P(Cases, BadItem,
                         testing::Values(BadItemCase{"first_negative_price", Driver::First, -10, 1, 0, 51},
                                         BadItemCase{"first_negative_quantity", Driver::First, 10, -1, 0, 51},
                                         BadItemCase{"first_zero_quantity", Driver::First, 10, 0, 0, 51},
                                         BadItemCase{"first_zero_price", Driver::First, 0, 3, 0, 51},
                                         BadItemCase{"first_under_half_a_kopeck", Driver::First, 0.004, 1, 0, 51},
                                         BadItemCase{"first_zero_sum_given", Driver::FirstSumGiven, 10, 1, 0, 51},
                                         BadItemCase{"first_negative_sum_given", Driver::FirstSumGiven, 10, 1, -10, 51},
                                         BadItemCase{"older_negative_price", Driver::Older, -10, 1, 0, -3804},
                                         BadItemCase{"older_zero_quantity", Driver::Older, 10, 0, 0, -3804},
                                         BadItemCase{"newer_negative_quantity", Driver::Newer, 10, -2, 0, -1},
                                         BadItemCase{"newer_zero_price", Driver::Newer, 0, 1, 0, -1}),
                         [](const testing::TestParamInfo<BadItemCase>& info) { return std::string(info.param.name); });

// A state file whose values are of the wrong type, or that is no JSON object, stops the register's call with its
// name and what is wrong with it, in Russian, and is never read as zeros.
struct DamagedStateCase {
  const char* name;
  const char* json;
  // The part of the message that tells the damaged value by its name in the file, and what it
  // should have been.
  const char* why;
};

void PrintTo(const DamagedStateCase& c, std::ostream* out) { *out << c.name; }

class DamagedState : public testing::TestWithParam<DamagedStateCase> {};

TEST_P(DamagedState, IsRefusedByNameAndNotReadAsZeros) {
  const DamagedStateCase& c = GetParam();
  FiscalFixture f;
  f.folder.write(QStringLiteral("devices/register1.state.json"), QByteArray(c.json));
  auto drv = f.devices.create(QStringLiteral("Addin.DrvFR"));
  // Connect answers 0 even with a damaged file in place, so the error below comes from the first
  // call that needs the register's state. It arrives as an exception and not as a result code,
  // since no answer of the register would be true.
  ASSERT_EQ(drv->call(QStringLiteral("Connect")).toInt(), 0);
  try {
    drv->call(QStringLiteral("GetECRStatus"));
    FAIL() << "a damaged state was read";
  } catch (const DeviceError& e) {
    // The whole path is expected, not just the file's name, so that the message leads straight to
    // the file to mend.
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Файл состояния ККМ ") +
                                       f.folder.file(QStringLiteral("devices/register1.state.json")) +
                                       QStringLiteral(" повреждён")))
        << text(e.message());
    EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.why))) << text(e.message());
  }
  // The file stays as it was for the service engineer.
  EXPECT_EQ(f.folder.read(QStringLiteral("devices/register1.state.json")), QByteArray(c.json));
}

// Nothing is converted on reading: "5" is no count, 7.5 is not cut to 7, 1 is not taken for true,
// and money must be text, so the price 10 fails where the sum "10" beside it is accepted. Receipt
// lines are counted from 1 in the message. The cut text is 35 characters long, and the message
// gives that as the place where the object was left open.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedState,
    testing::Values(
        DamagedStateCase{"count_as_text", R"({"shiftOpen": true, "receiptNumber": "5"})",
                         "значение «receiptNumber» не целое число"},
        DamagedStateCase{"count_with_a_fraction", R"({"documentNumber": 7.5})",
                         "значение «documentNumber» не целое число"},
        DamagedStateCase{"flag_as_number", R"({"shiftOpen": 1})", "значение «shiftOpen» не логическое значение"},
        DamagedStateCase{"money_as_number", R"({"salesCash": 12.5})", "значение «salesCash» не сумма"},
        DamagedStateCase{"money_not_an_amount", R"({"grandTotal": "много"})", "значение «grandTotal» не сумма"},
        DamagedStateCase{"moment_not_a_date", R"({"shiftOpen": true, "shiftOpenedAt": "вчера"})",
                         "значение «shiftOpenedAt» не дата и время"},
        DamagedStateCase{"lines_not_a_list", R"({"receiptOpen": true, "lines": "Хлеб"})", "значение «lines» не список"},
        DamagedStateCase{"line_price_as_number",
                         R"({"receiptOpen": true, "lines": [{"name": "Хлеб", "price": 10, "sum": "10"}]})",
                         "строка чека 1: значение «price» не сумма"},
        DamagedStateCase{"receipt_kind_unknown", R"({"receiptKind": 5})", "значение «receiptKind» не 0 и не 1"},
        DamagedStateCase{"cut_short", R"({"shiftOpen": true, "shiftNumber": )", "объект не закрыт (символ 35)"},
        DamagedStateCase{"not_an_object", R"([1, 2])", "ожидался объект"}),
    [](const testing::TestParamInfo<DamagedStateCase>& info) { return std::string(info.param.name); });

// The paper has to be written before the receipt or the report is counted. If the state were saved
// first, a failed print would leave a counted sale with no paper, and repeating the close could
// not bring the receipt back.
TEST(DeviceLayer, AReceiptWhosePaperCannotBeWrittenStaysOpenAndUncounted) {
  FiscalFixture f;
  f.openShift(0);
  auto drv = f.devices.create(QStringLiteral("Addin.DrvFR"));
  drv->set(QStringLiteral("Password"), 1);
  drv->call(QStringLiteral("Connect"));
  drv->set(QStringLiteral("Price"), 10);
  drv->set(QStringLiteral("Quantity"), 2);
  // No OpenCheck comes before it: the first Sale opens the receipt by itself, as the open flag
  // below shows.
  ASSERT_EQ(drv->call(QStringLiteral("Sale")).toInt(), 0);
  drv->set(QStringLiteral("Summ1"), 20);
  // A folder where the paper file should be: nothing can be written to it.
  const QString paper = f.folder.file(QStringLiteral("devices/register1.paper.txt"));
  ASSERT_TRUE(QDir().mkpath(paper));
  EXPECT_THROW(drv->call(QStringLiteral("CloseCheck")), DeviceError);
  fiscal::RegisterState s = f.registerState(QStringLiteral("register1"));
  EXPECT_TRUE(s.receiptOpen);
  EXPECT_EQ(s.receiptNumber, 0);
  EXPECT_EQ(s.salesCount, 0);
  // The number after the failed close is the base for what follows: the repeated close must add
  // exactly one to it, and the failed report nothing.
  const int documents = s.documentNumber;

  ASSERT_TRUE(QDir(paper).removeRecursively());
  // The same object closes again without a new sale and without setting Summ1 again: the line of
  // 10 by 2 is still in the open receipt, and the 20 paid is still in the property.
  EXPECT_EQ(drv->call(QStringLiteral("CloseCheck")).toInt(), 0);
  s = f.registerState(QStringLiteral("register1"));
  EXPECT_FALSE(s.receiptOpen);
  EXPECT_EQ(s.receiptNumber, 1);
  EXPECT_EQ(s.documentNumber, documents + 1);
  // The sale of 20 enters the total once, although it was closed twice, and the paper holds one
  // receipt heading, so the failed attempt left no trace in either.
  EXPECT_EQ(s.grandTotal, shell::Currency::fromInt(20));
  EXPECT_EQ(f.paper(QStringLiteral("register1")).count(u"КАССОВЫЙ ЧЕК"), 1);

  // Nor does a Z report close the shift without its paper.
  ASSERT_TRUE(QFile::remove(paper));
  ASSERT_TRUE(QDir().mkpath(paper));
  // The report is asked for with password 30, as the shift's opening is in the other tests, while
  // the sale used 1.
  drv->set(QStringLiteral("Password"), 30);
  EXPECT_THROW(drv->call(QStringLiteral("PrintReportWithCleaning")), DeviceError);
  s = f.registerState(QStringLiteral("register1"));
  EXPECT_TRUE(s.shiftOpen);
  EXPECT_EQ(s.documentNumber, documents + 1);
  EXPECT_EQ(s.salesCount, 1);
}

TEST(DeviceLayer, AnOpenReceiptOfAnOlderStateFileAndALineCutShortAreReadAsTheRegisterKeptThem) {
  FiscalFixture f;
  // An older version kept the lines inside the state.
  f.folder.write(QStringLiteral("devices/register1.state.json"),
                 R"({"shiftOpen": true, "shiftOpenedAt": "2026-12-12T09:00:00",
      "shiftNumber": 3, "receiptOpen": true, "receiptKind": 0, "receiptNumber": 4, "documentNumber": 9,
      "lines": [{"name": "Хлеб", "price": "10", "quantity": "2", "sum": "20", "department": 1, "tax": "0",
                 "marking": ""}]})");
  auto drv = f.devices.create(QStringLiteral("Addin.DrvFR"));
  drv->set(QStringLiteral("Password"), 1);
  drv->call(QStringLiteral("Connect"));
  drv->set(QStringLiteral("StringForPrinting"), QStringLiteral("Соль"));
  drv->set(QStringLiteral("Price"), 5);
  drv->set(QStringLiteral("Quantity"), 1);
  ASSERT_EQ(drv->call(QStringLiteral("Sale")).toInt(), 0);
  // CheckSubTotal puts its result into Summ1. The expected 25 is the older file's line of 20 plus
  // the new 5, so adding a line must not drop the ones read from the state.
  drv->call(QStringLiteral("CheckSubTotal"));
  EXPECT_EQ(drv->get(QStringLiteral("Summ1")).toDouble(), 25.0);
  drv->set(QStringLiteral("Summ1"), 25);
  ASSERT_EQ(drv->call(QStringLiteral("CloseCheck")).toInt(), 0);
  QString paper = f.paper(QStringLiteral("register1"));
  EXPECT_TRUE(paper.contains(u"Хлеб")) << text(paper);
  EXPECT_TRUE(paper.contains(u"Соль")) << text(paper);
  // Counting goes on from the 4 in the older file and does not start afresh.
  EXPECT_EQ(f.registerState(QStringLiteral("register1")).receiptNumber, 5);

  // A call stopped while writing its line left it without its line feed: not the register's.
  f.forgetTapes();
  drv->set(QStringLiteral("CheckType"), 0);
  ASSERT_EQ(drv->call(QStringLiteral("OpenCheck")).toInt(), 0);
  const QString lines = QStringLiteral("devices/register1.receipt.jsonl");
  // What the lines file already holds is kept, then two lines are added: a complete one that ends
  // with a line feed and one broken off in the middle. The line feed is what marks a line as fully
  // written.
  f.folder.write(lines, f.folder.read(lines) +
                            R"({"name": "Сыр", "price": "30", "quantity": "1", "sum": "30", "marking": ""})"
                            "\n"
                            R"({"name": "Мёд", "price": "99", "quan)");
  // Of the added lines, 30 counts and the broken 99 does not; nor does the broken line stop the
  // call with an error, unlike a damaged state file.
  drv->call(QStringLiteral("CheckSubTotal"));
  EXPECT_EQ(drv->get(QStringLiteral("Summ1")).toDouble(), 30.0);
  drv->set(QStringLiteral("StringForPrinting"), QStringLiteral("Чай"));
  drv->set(QStringLiteral("Price"), 7);
  // The new item has to start on a clean line. Written straight after the broken tail, it would
  // merge with it and be lost at the next reading. Quantity is still 1 from the earlier sale, so
  // this line adds 7 and the payment of 37 is exact.
  ASSERT_EQ(drv->call(QStringLiteral("Sale")).toInt(), 0);
  drv->set(QStringLiteral("Summ1"), 37);
  ASSERT_EQ(drv->call(QStringLiteral("CloseCheck")).toInt(), 0);
  paper = f.paper(QStringLiteral("register1"));
  EXPECT_TRUE(paper.contains(u"Сыр")) << text(paper);
  EXPECT_TRUE(paper.contains(u"Чай")) << text(paper);
  EXPECT_FALSE(paper.contains(u"Мёд")) << text(paper);
  EXPECT_TRUE(paper.contains(u"=37.00")) << text(paper);
}

TEST(DeviceLayer, RegisterStateSurvivesARestartAndTheClockExpiresTheShift) {
  FiscalFixture f;
  {
    // This driver lives in its own block, so nothing but the files in the folder can carry the
    // shift over to the second set of devices.
    auto drv = f.devices.create(QStringLiteral("AddIn.Fptr10"));
    drv->call(QStringLiteral("open"));
    drv->call(QStringLiteral("openShift"));
    EXPECT_EQ(text(drv->call(QStringLiteral("errorDescription")).toString()), "Ошибок нет");
  }
  // A new run: another set of devices on the same folder.
  fiscal::Devices later(fiscal::DeviceEnvironment{
      f.folder.path() + QStringLiteral("devices/"), [&] { return f.clock.addSecs(25 * 3600); }, {}});
  // The second set's clock runs 25 hours ahead of the fixture's, so the shift opened above is an
  // hour past the limit. The clock is a function that holds a reference to the fixture, which must
  // outlive this set.
  auto drv = later.create(QStringLiteral("AddIn.Fptr10"));
  drv->call(QStringLiteral("open"));
  // A query takes three steps in this order: choose the kind of data, call queryData, then read
  // the answer with getParamInt. Read before the query, the shift state would not be this
  // register's answer.
  drv->call(QStringLiteral("setParam"),
            {drv->get(QStringLiteral("LIBFPTR_PARAM_DATA_TYPE")), drv->get(QStringLiteral("LIBFPTR_DT_STATUS"))});
  drv->call(QStringLiteral("queryData"));
  // 2: open and older than 24 hours.
  EXPECT_EQ(drv->call(QStringLiteral("getParamInt"), {drv->get(QStringLiteral("LIBFPTR_PARAM_SHIFT_STATE"))}).toInt(),
            2);
  drv->call(QStringLiteral("setParam"),
            {drv->get(QStringLiteral("LIBFPTR_PARAM_RECEIPT_TYPE")), drv->get(QStringLiteral("LIBFPTR_RT_SELL"))});
  // The expired shift does not hinder the status query, but a sale may not be opened in it. The
  // result is just -1, so the reason has to be read from errorDescription.
  EXPECT_EQ(drv->call(QStringLiteral("openReceipt")).toInt(), -1);
  EXPECT_EQ(text(drv->call(QStringLiteral("errorDescription")).toString()), "Смена превысила 24 часа");
}

TEST(DeviceLayer, ScriptFailsTheNthCallAndAfterLosesOnlyTheAnswer) {
  FiscalFixture f;
  // The number after the member picks one call: the first and third Connect answer 0 and the
  // second -7. The script spells the member in lower case and still matches.
  f.script(QStringLiteral("# the second link fails\nfail connect 2 code -7\n"));
  auto drv = f.devices.create(QStringLiteral("Addin.DrvFR"));
  EXPECT_EQ(drv->call(QStringLiteral("Connect")).toInt(), 0);
  EXPECT_EQ(drv->call(QStringLiteral("Connect")).toInt(), -7);
  // The failed second call also ends the link that the first one had made.
  EXPECT_FALSE(drv->get(QStringLiteral("Connected")).toBool());
  EXPECT_EQ(drv->call(QStringLiteral("Connect")).toInt(), 0);

  // "after": the register closes the receipt and counts it; only the answer fails.
  f.openShift(0);
  // The driver was made before this script was written and obeys it all the same, so a test can
  // change the script between two steps without making new devices.
  f.script(QStringLiteral("fail CloseCheck after code 88"));
  drv->set(QStringLiteral("Password"), 1);
  drv->set(QStringLiteral("Price"), 10);
  drv->set(QStringLiteral("Quantity"), 1);
  ASSERT_EQ(drv->call(QStringLiteral("Sale")).toInt(), 0);
  drv->set(QStringLiteral("Summ1"), 10);
  // The caller sees the same 88 as in the scripted_close case, but there the receipt was not made
  // and here it was. The state and the paper tell the two apart, not the code.
  EXPECT_EQ(drv->call(QStringLiteral("CloseCheck")).toInt(), 88);
  const fiscal::RegisterState s = f.registerState(QStringLiteral("register1"));
  EXPECT_FALSE(s.receiptOpen);
  EXPECT_EQ(s.receiptNumber, 1);
  EXPECT_TRUE(f.paper(QStringLiteral("register1")).contains(u"КАССОВЫЙ ЧЕК"));
}

// A script line the emulators cannot take stops the device operation, naming the file, the line and why.
struct BadScriptCase {
  const char* name;
  // A byte array and not a plain C string, because two of the cases hold a zero byte, at which a C
  // string would end.
  QByteArray script;
  const char* why;
};

void PrintTo(const BadScriptCase& c, std::ostream* out) { *out << c.name; }

class BadScript : public testing::TestWithParam<BadScriptCase> {};

TEST_P(BadScript, IsRefusedWithItsFileLineAndReason) {
  const BadScriptCase& c = GetParam();
  FiscalFixture f;
  // The bytes are written directly to the file, so the zero bytes reach the reader as they are.
  f.folder.write(QStringLiteral("devices/script.txt"), c.script);
  try {
    // The script is read no later than the making of a device, so a bad line shows at once and not
    // at the call it was meant for.
    f.devices.create(QStringLiteral("Addin.DrvFR"));
    FAIL() << "a damaged script was taken";
  } catch (const DeviceError& e) {
    // Each case has a good first line and the bad one second, so the number 2 shows that lines are
    // counted from 1 and that reading gets past the good line.
    EXPECT_TRUE(e.message().startsWith(u"Файл сценария устройств script.txt, строка 2: ")) << text(e.message());
    EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.why))) << text(e.message());
  }
}

// A misspelt member is refused because such a line would otherwise match no call and the failure
// it asks for would silently not happen. A zero byte is refused even inside a comment. Calls are
// counted from 1, so 0 is no call number.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadScript,
    testing::Values(BadScriptCase{"unknown_word", "paper out\nfail Sale twice\n", "непонятное слово «twice»"},
                    BadScriptCase{"member_no_driver_has", "fail Connect\nfail Conect 2\n",
                                  "у драйверов устройств нет свойства или метода «Conect»"},
                    BadScriptCase{"nul_in_a_member", QByteArray("fail Connect\nfail Sale") + '\0' + "x\n",
                                  "в строке нулевой символ"},
                    BadScriptCase{"nul_in_a_comment", QByteArray("# ok\nweight 1 # ") + '\0' + "\n",
                                  "в строке нулевой символ"},
                    BadScriptCase{"bad_count", "fail Sale\nfail Sale 0\n", "номер вызова не число: 0"}),
    [](const testing::TestParamInfo<BadScriptCase>& info) { return std::string(info.param.name); });

TEST(DeviceLayer, AScriptWrittenInTheWindowsCyrillicCodePageIsDecoded) {
  FiscalFixture f;
  // "fail open text Нет связи" as a Windows editor saves it.
  f.folder.write(QStringLiteral("devices/script.txt"),
                 QByteArray("fail open text \xCD\xE5\xF2 \xF1\xE2\xFF\xE7\xE8\r\n"));
  // The text begins with the bytes CD E5, which cannot be UTF-8: after CD a byte from 80 to BF
  // would have to follow. That is how such a file can be told from a UTF-8 one.
  auto drv = f.devices.create(QStringLiteral("AddIn.Fptr10"));
  // The script gives a text but no code, and the newer driver then answers -1. The text is
  // compared in full, so the carriage return of the line's end must not stay attached to it.
  EXPECT_EQ(drv->call(QStringLiteral("open")).toInt(), -1);
  EXPECT_EQ(text(drv->call(QStringLiteral("errorDescription")).toString()), "Нет связи");
}

TEST(DeviceLayer, TapeHoldsEverySetAndCallWithItsResult) {
  FiscalFixture f;
  auto drv = f.devices.create(QStringLiteral("addin.drvfr"));
  drv->set(QStringLiteral("Password"), 1);
  drv->call(QStringLiteral("connect"));
  drv->call(QStringLiteral("CloseCheck"));
  // The call was made as "connect" and stands on the tape as "Connect": the tape uses the driver's
  // own spelling, whatever the caller wrote. A refused call is recorded too, here with 85 because
  // no receipt is open.
  EXPECT_EQ(f.tape(QStringLiteral("register1")).steps(),
            QStringList({QStringLiteral("set Password=1"), QStringLiteral("call Connect() -> 0"),
                         QStringLiteral("call CloseCheck() -> 85")}));
}

// The tape's lines are written by hand, not through the JSON classes: each
// kind of value a driver is given reads back as those classes would give it.
TEST(DeviceLayer, TapeLinesReadBackEveryKindOfValue) {
  FiscalFixture f;
  auto drv = f.devices.create(QStringLiteral("addin.drvfr"));
  // The values are chosen for where handwritten JSON goes wrong: an integer beyond 32 bits, a
  // fraction with no exact binary form, a whole number held as a double, not-a-number, quotes,
  // backslashes and control characters, a null string, and lists within lists. The byte array is
  // given its length, 4, because its first byte is zero.
  const QVariantList values = {QVariant(),
                               true,
                               7,
                               -4200000000LL,
                               0.1,
                               5.0,
                               -1e300,
                               std::numeric_limits<double>::quiet_NaN(),
                               QStringLiteral("кавычка \" и \\ \n\t\x01\x1f конец"),
                               QString(),
                               QByteArray("\x00\xff A", 4),
                               QVariantList{1, QStringLiteral("два"), QVariantList{3.5, QByteArray("\x02")}},
                               QStringList{QStringLiteral("a"), QStringLiteral("б")},
                               QDate(2026, 12, 15)};
  // The property is just a carrier here: it takes a value of any listed type, and each set adds
  // one line to the tape.
  for (const QVariant& value : values) drv->set(QStringLiteral("Password"), value);
  drv->call(QStringLiteral("connect"), {QStringLiteral("по\"рт"), 2.25});
  const fiscaltest::Tape tape = f.tape(QStringLiteral("register1"));
  // One line for each value and one for the call. The test stops on a mismatch, since the loop
  // below reaches into the lines by index.
  ASSERT_EQ(tape.lines.size(), static_cast<std::size_t>(values.size()) + 1);
  // It calls itself for nested lists, which needs a named function object; a lambda held in an
  // auto variable could not refer to itself.
  const std::function<QJsonValue(const QVariant&)> expected = [&](const QVariant& v) -> QJsonValue {
    if (v.typeId() == QMetaType::QByteArray) {
      QJsonArray bytes;
      // Bytes are expected as numbers from 0 to 255. The cast matters where char is signed: the
      // byte FF would otherwise become -1 and not 255.
      for (const char c : v.toByteArray()) bytes.append(static_cast<unsigned char>(c));
      return bytes;
    }
    if (v.typeId() == QMetaType::QVariantList) {
      QJsonArray list;
      // List items go through the same rules, so that a byte array inside a list is also expected
      // as numbers.
      for (const QVariant& item : v.toList()) list.append(expected(item));
      return list;
    }
    // JSON has no number for it, so null stands in its place on the tape.
    if (v.typeId() == QMetaType::Double && std::isnan(v.toDouble())) return QJsonValue::Null;
    return QJsonValue::fromVariant(v);
  };
  for (qsizetype i = 0; i < values.size(); ++i) {
    const QJsonObject& line = tape.lines[static_cast<std::size_t>(i)];
    EXPECT_EQ(line.value(QStringLiteral("member")).toString(), QStringLiteral("Password")) << i;
    EXPECT_EQ(line.value(QStringLiteral("op")).toString(), QStringLiteral("set")) << i;
    EXPECT_EQ(line.value(QStringLiteral("value")), expected(values[i])) << i;
  }
  const QJsonObject& call = tape.lines.back();
  EXPECT_EQ(call.value(QStringLiteral("args")), expected(QVariantList{QStringLiteral("по\"рт"), 2.25}));
  EXPECT_EQ(call.value(QStringLiteral("result")), QJsonValue(0));
  EXPECT_FALSE(call.value(QStringLiteral("time")).toString().isEmpty());
  EXPECT_EQ(call.value(QStringLiteral("device")), tape.lines.front().value(QStringLiteral("device")));
}

TEST(DeviceLayer, AFileGrownPastItsLimitMovesAsideAndANewOneBegins) {
  FiscalFixture f;
  const QString tape = f.folder.file(QStringLiteral("devices/t.tape.jsonl"));
  // The limit is 10 bytes, and these two lines take 26: six letters of two bytes each and a line
  // feed, twice. They are still written together, because a new file is not past its limit before
  // the write.
  fiscal::appendLines(tape, {QStringLiteral("первая"), QStringLiteral("вторая")}, 10);
  // Now the file stands at 26 bytes, so it is moved to the name ending in .1 before this line is
  // written. Lines given in one call thus stay in one file.
  fiscal::appendLines(tape, {QStringLiteral("третья")}, 10);
  EXPECT_EQ(f.folder.read(QStringLiteral("devices/t.tape.jsonl.1")), QStringLiteral("первая\nвторая\n").toUtf8());
  EXPECT_EQ(f.folder.read(QStringLiteral("devices/t.tape.jsonl")), QStringLiteral("третья\n").toUtf8());
  // A file that takes no byte (a full disk) fails the device, never passes for a line written.
  EXPECT_THROW(fiscal::appendLines(QStringLiteral("/dev/full"), {QStringLiteral("четвёртая")}), fiscal::DeviceError);
}

// ------------------------------------------------------------------ drawer, scales, scanner switch

// A weight a driver answers as a number is shown in the system's format, as
// a driver's own text would be (the quantity boxes read either separator);
// the port driver's text takes the separator of the setting.
struct ScaleCase {
  const char* name;
  const char* module;
  const char* script;
  const char* port;
  // Reaches the text of the port driver alone; a weight answered as a number takes the system's
  // separator, whatever is set here.
  QChar delimiter;
  const char* expected;          // what vesi_x answers
  bool systemSeparator = false;  // the "." of `expected` is the system's decimal separator
};

class ScaleReading : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleReading, AnswersAWeightOrAnErrorText) {
  const ScaleCase& c = GetParam();
  FiscalFixture f;
  f.script(QString::fromUtf8(c.script));
  f.services.settings.comport_v = QString::fromLatin1(c.port);
  f.services.settings.mydelimitter = c.delimiter;
  QString expected = QString::fromUtf8(c.expected);
  // With a decimal comma in the system's format, "0.75" is expected as "0,75". The port driver's
  // cases must not be changed this way, as their separator comes from the setting.
  if (c.systemSeparator) expected.replace(u'.', QLocale::system().decimalPoint());
  EXPECT_EQ(text(fiscal::vesi_x(f.context, QString::fromLatin1(c.module))), text(expected));
}

// The port driver's text is cut after three decimals and not rounded: 12.3456789 gives 12.345,
// where rounding would give 12.346. The other modules answer a number, so "1,250" comes back as
// 1.25 without its last zero. An error of the port scale carries its reason after "Error=", while
// the others answer a bare "Error".
INSTANTIATE_TEST_SUITE_P(
    Modules, ScaleReading,
    testing::Values(ScaleCase{"default_module_creates_nothing", "сторонний модуль эл.весов", "weight 1.5", "COM1", u'.',
                              "Error"},
                    ScaleCase{"port_scale_point", "APScale", "weight 12.3456789", "COM1", u'.', "12.345"},
                    ScaleCase{"port_scale_comma", "APScale", "weight 12.3456789", "COM5", u',', "12,345"},
                    ScaleCase{"port_scale_error", "APScale", "weight Err 5", "COM2", u'.', "Error= Err 5"},
                    ScaleCase{"port_scale_silent", "APScale", "weight", "COM2", u'.', "Error= весы не ответили"},
                    ScaleCase{"weighing_module", "Scale45", "weight 0.75", "COM0", u'.', "0.75", true},
                    ScaleCase{"weighing_module_comma", "Scale45", "weight 1,250", "COM0", u'.', "1.25", true},
                    ScaleCase{"weighing_module_fails", "Scale45", "fail ReadWeight code 3", "COM0", u'.', "Error"},
                    ScaleCase{"open_close_scale", "M315Drv1C", "weight 2.5", "COM0", u'.', "2.5", true},
                    ScaleCase{"open_close_scale_comma", "M315Drv1C", "weight 2,5", "COM0", u'.', "2.5", true}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(DeviceServices, PortScaleConnectsOnlyOnTheFirstFourPorts) {
  FiscalFixture f;
  f.script(QStringLiteral("weight 1.000"));
  for (const char* port : {"COM0", "COM4", "COM5"}) {
    f.services.settings.comport_v = QString::fromLatin1(port);
    fiscal::vesi_x(f.context, QStringLiteral("APScale"));
  }
  // All three ports are tried in one fixture, so its tape gathers every attempt: COM0 and COM5 lie
  // on either side of the allowed range and leave no connect, COM4 is its upper end.
  EXPECT_EQ(f.tape(QStringLiteral("scales")).only({QStringLiteral("connect")}),
            QStringList({QStringLiteral("call connect(COM4) -> 0")}));
}

TEST(DeviceServices, ScaleModuleFailureIsShownWithItsCode) {
  FiscalFixture f;
  // DeviceEnabled is a property, so a script can fail the setting of a value just as it fails a
  // method's call.
  f.script(QStringLiteral("fail DeviceEnabled code 5"));
  EXPECT_EQ(text(fiscal::vesi_x(f.context, QStringLiteral("Scale45"))), "Error");
  // The caller gets the bare word "Error"; the code goes into the one message shown to the user.
  ASSERT_EQ(f.said.size(), 1);
  EXPECT_TRUE(f.said[0].endsWith(u"errorcode=5")) << text(f.said[0]);
}

TEST(DeviceServices, ASavedLineIsWeighedThroughTheModuleAndEachFailureToldWithItsCode) {
  struct Case {
    const char* module;
    const char* script;
    // Empty when no weight was got, so a failure cannot be mistaken for a weight or for the text
    // "Error" that vesi_x answers.
    std::optional<QString> weight;  // its "." the system's decimal separator
    QString told;                   // the message's start, empty when nothing is told
  };
  const QString on = QStringLiteral("Ошибка при подключении весов - errorcode=");
  const QString weigh = QStringLiteral("Ошибка при взвешивании - errorcode=");
  // The second and third cases fail at different steps, switching on and weighing, and each has
  // its own message. The last names no module there is: no weight comes back and nothing is told.
  for (const Case& c : {Case{"Scale45", "weight 0.75", QStringLiteral("0.75"), {}},
                        Case{"Scale45", "fail DeviceEnabled code 5", std::nullopt, on + u'5'},
                        Case{"Scale45", "fail ReadWeight code 3", std::nullopt, weigh + u'3'},
                        Case{"нет такого модуля", "weight 1", std::nullopt, {}}}) {
    SCOPED_TRACE(c.script);
    // Each case has a fixture of its own, so the messages and the tape hold nothing from the case
    // before.
    FiscalFixture f;
    f.script(QString::fromUtf8(c.script));
    std::optional<QString> weight = c.weight;
    if (weight) weight->replace(u'.', QLocale::system().decimalPoint());
    EXPECT_EQ(fiscal::weighSavedLine(f.context, QString::fromUtf8(c.module)), weight);
    // The whole list is compared, so a second message or a message on success would fail as well.
    EXPECT_EQ(f.said, c.told.isEmpty() ? QStringList() : QStringList{c.told});
    // The unknown module is left out: it has no steps on the tape, and last() may not be called on
    // an empty list. In the other cases the scale has to be switched off even when switching it on
    // was refused.
    if (c.weight || !c.told.isEmpty()) {  // switched off again, whatever it answered
      EXPECT_TRUE(f.tape(QStringLiteral("scales")).steps().last().startsWith(u"set DeviceEnabled=0"))
          << text(f.tape(QStringLiteral("scales")).steps().join(u'|'));
    }
  }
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
    // The arguments are in another order than the fields of Case: the driver setting comes before
    // the format setting. Both are bool, so the compiler would not notice a swap.
    f.useRegister(c.frType, c.atol10, c.checkformat);
    fiscal::openbox(f.context);
    EXPECT_EQ(f.registerState(QString::fromLatin1(c.unit)).drawerOpenings, 1) << c.frType << c.checkformat;
    EXPECT_TRUE(f.said.isEmpty()) << text(f.said.join(u'|'));
  }
  FiscalFixture other;
  // A register type of neither family: no call reaches either register, as the empty tapes show.
  other.useRegister(2, false, false);
  fiscal::openbox(other.context);
  EXPECT_TRUE(other.tape(QStringLiteral("register1")).lines.empty());
  EXPECT_TRUE(other.tape(QStringLiteral("register2")).lines.empty());
}

TEST(DeviceServices, DrawerOnTheOlderDriverSaysWhenTheModeIsRefused) {
  FiscalFixture f;
  f.useRegister(1, false, false);
  // With this password the older driver refuses the change of mode. The drawer must then stay
  // shut, and the cashier gets one message instead of no reaction at all.
  f.services.settingsWindow.E_pass_kas = QStringLiteral("45");
  fiscal::openbox(f.context);
  EXPECT_EQ(f.said, QStringList{QStringLiteral("Возможно ККМ АТОЛ заблокирована другой программой")});
  EXPECT_EQ(f.registerState(QStringLiteral("register2")).drawerOpenings, 0);
}

TEST(DeviceServices, ScannerSwitchFollowsThePortSetting) {
  FiscalFixture f;
  f.services.settings.com_port_enabled = false;
  fiscal::StartReadCom(f.context, QStringLiteral("COM3"));
  // With the setting off the start is a quiet no-op: the flag keeps the false it begins with. The
  // same call is repeated once the setting is on, so the setting alone makes the difference.
  EXPECT_FALSE(f.state.com_reading);
  f.services.settings.com_port_enabled = true;
  fiscal::StartReadCom(f.context, QStringLiteral("COM3"));
  EXPECT_TRUE(f.state.com_reading);
  fiscal::StopReadCom(f.context);
  EXPECT_FALSE(f.state.com_reading);
}

}  // namespace
