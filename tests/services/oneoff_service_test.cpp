// The one-off service sale: its cash rows and receipt, the reprint, the refusals and the variants file.
#include "service_fixture.h"

#include "services/oneoff_service.h"
#include "shell/code_pages.h"

namespace servicestest {
namespace {

using services::OneOffInput;
using services::OneOffStatus;

// Tests of the one-off sale without its window. The fixture sets the two parties and typed() gives
// the input, which the tests pass straight to the service functions. googletest builds a new
// fixture object for each test, so settings and devices changed in one do not reach the next.
class OneOffServiceTest : public ServiceFixture {
 protected:
  // Both parties are given as codes and not as names: F8 comes back as "Другая фирма" from
  // mainBuyerName() and as 8 in the fpost column of the cash book row.
  OneOffServiceTest() {
    services.settings.firm = QStringLiteral("F7");
    services.settings.pokup = QStringLiteral("F8");
  }
  // Price and quantity stay text, as typed in a form, so that parsing is tested too. The defaults
  // give 150.5 x 2 = 301, the sum the posting test looks for.
  OneOffInput typed(const QString& price = QStringLiteral("150.5"), const QString& quantity = QStringLiteral("2")) {
    return {QStringLiteral("Стрижка"), price, quantity, QStringLiteral("Другая фирма"),
            QStringLiteral("Петров"),  false};
  }
};

TEST_F(OneOffServiceTest, PostsOneReceiptOrderAndBookRowWithAOneLineReceipt) {
  useRegister(0, false, false);
  OneOffInput in = typed();
  in.card = true;
  const services::OneOffResult result = services::postOneOffService(desk, context, in);
  ASSERT_EQ(result.status, OneOffStatus::Posted) << result.message.toStdString();
  EXPECT_EQ(result.amount, money("301"));
  // The number returned is the key of the tkassap row, so it can be used in the query. fitogo
  // holds 1301, which is the 301 of this sale plus 1000, so it is not a second copy of fsumdoc.
  EXPECT_EQ(rows(QStringLiteral("select fdocsclad, fsclad, ffirm, fpost, ffio, fsumdoc, fitogo, fbeznal from tkassap "
                                "where fid = ?"),
                 {result.number.toInt()}),
            "0|0|Салон 'Локон'|Другая фирма|Петров|301|1301|1");
  // Key 1 is taken before the sale, hence fid > 1. A second new row would lengthen the joined
  // text, so this also proves that just one was written.
  EXPECT_EQ(rows(QStringLiteral("select fdocsclad, fsclad, ffirm, fpost, fnumdoc, foborot from tkassa where fid > 1")),
            QStringLiteral("0|0|F7|8|%1|Приход").arg(result.number).toStdString());
  // useRegister() counts from 0 while the tapes are named from 1: register 0 writes to
  // "register1".
  const QStringList steps = tape(QStringLiteral("register1")).steps();
  EXPECT_TRUE(steps.contains(QStringLiteral("set Password=30")));
  EXPECT_TRUE(steps.contains(QStringLiteral("set StringForPrinting=Стрижка")));
  EXPECT_TRUE(steps.contains(QStringLiteral("set Price=150.5")));
  EXPECT_TRUE(steps.contains(QStringLiteral("set Quantity=2")));
  EXPECT_TRUE(paper(QStringLiteral("register1")).contains(QStringLiteral("Оплата услуги № док.") + result.number));
  EXPECT_TRUE(
      operationsLog().contains(QStringLiteral("--- USL = ") + result.number + QStringLiteral(",Стрижка,150.5,2")));
  // A one-off sale leaves no document in tjusluga, the table the ordinary service sale posts to.
  EXPECT_EQ(count(QStringLiteral("tjusluga")), 0);

  // Paid in cash, the order says so: 0, not empty.
  const services::OneOffResult cash = services::postOneOffService(desk, context, typed());
  ASSERT_EQ(cash.status, OneOffStatus::Posted) << cash.message.toStdString();
  // coalesce turns a null into 'empty'; without it a null could not be told from the 0 wanted
  // here.
  EXPECT_EQ(rows(QStringLiteral("select coalesce(cast(fbeznal as varchar(4)), 'empty') from tkassap where fid = ?"),
                 {cash.number.toInt()}),
            "0");
}

TEST_F(OneOffServiceTest, RefusesBadFieldsBeforeAnyWrite) {
  struct Case {
    const char* price;
    const char* quantity;
    const char* message;
  };
  // An empty or unreadable price is refused as a price, but "0" parses and is refused later for
  // its sum. The kopeck limit applies to the product: 0.0025 x 3 = 0.0075, still under 0.01.
  const Case cases[] = {{"150", "0", "Количество"},
                        {"150", "-2", "Количество"},
                        {"150", "1.5", "Количество"},
                        {"abc", "1", "Цена"},
                        {"", "1", "Цена"},
                        {"-5", "1", "Цена"},
                        {"0", "1", "Сумма услуги равна 0"},
                        {"0.001", "1", "Сумма услуги 0.001 меньше копейки"},
                        {"0.0025", "3", "Сумма услуги 0.0075 меньше копейки"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price + std::string(" x ") + c.quantity);
    const services::OneOffResult result =
        services::postOneOffService(desk, context, typed(QString::fromUtf8(c.price), QString::fromUtf8(c.quantity)));
    EXPECT_EQ(result.status, OneOffStatus::NotStarted);
    EXPECT_TRUE(result.message.startsWith(QString::fromUtf8(c.message))) << result.message.toStdString();
    // The two tables hold two rows together before any sale. Counting inside the loop ties a stray
    // write to the case that made it.
    EXPECT_EQ(count(QStringLiteral("tkassa")) + count(QStringLiteral("tkassap")), 2);
  }
}

TEST_F(OneOffServiceTest, ADriverErrorTakesTheRowsBackAndARefusalKeepsThem) {
  useRegister(1, false, false);
  // The factory throws while the driver object is being made, so the sale fails before any receipt
  // command can be sent. The status must then be Failed and the row count back at 2.
  devices.registerDriver(QStringLiteral("AddIn.FprnM45"),
                         [](fiscal::Devices&, const QString&) -> std::unique_ptr<fiscal::DeviceObject> {
                           throw fiscal::DeviceError(QStringLiteral("Нет связи с ККМ"));
                         });
  services::OneOffResult result = services::postOneOffService(desk, context, typed());
  EXPECT_EQ(result.status, OneOffStatus::Failed);
  EXPECT_TRUE(result.message.contains(QStringLiteral("Нет связи с ККМ")));
  EXPECT_EQ(count(QStringLiteral("tkassa")) + count(QStringLiteral("tkassap")), 2);
  EXPECT_FALSE(operationsLog().contains(QStringLiteral("USL =")));

  // Register 0 is chosen because the driver just replaced would go on throwing. Here the device
  // works but refuses to close the receipt: the sale stands, 2 + 2 = 4 rows, and the status
  // reports the lack of a receipt.
  useRegister(0, false, false);
  script(QStringLiteral("fail CloseCheck"));
  result = services::postOneOffService(desk, context, typed());
  EXPECT_EQ(result.status, OneOffStatus::PostedNoReceipt);
  EXPECT_EQ(count(QStringLiteral("tkassa")) + count(QStringLiteral("tkassap")), 4);
  // The refused receipt must not stay open in the register.
  EXPECT_FALSE(registerState(QStringLiteral("register1")).receiptOpen);
}

TEST_F(OneOffServiceTest, ReprintCarriesTheLastPostedNumberAndWritesNothing) {
  useRegister(1, false, false);
  // Without a number from an earlier posting there is nothing to reprint, and the call is refused.
  EXPECT_EQ(services::reprintOneOffReceipt(desk, context, typed(), QString()).status, OneOffStatus::NotStarted);
  const services::OneOffResult posted = services::postOneOffService(desk, context, typed());
  // Clears what the posting printed, so the paper checked below can come from the reprint alone.
  forgetTapes();
  const services::OneOffResult again = services::reprintOneOffReceipt(desk, context, typed(), posted.number);
  EXPECT_EQ(again.status, OneOffStatus::Posted);
  EXPECT_EQ(again.number, posted.number);
  EXPECT_TRUE(paper(QStringLiteral("register2")).contains(QStringLiteral("Оплата услуги № док.") + posted.number));
  // A reprint is logged with " C= " where a sale has "USL = ".
  EXPECT_TRUE(operationsLog().contains(QStringLiteral(" C= ") + posted.number + QStringLiteral(",Стрижка,150.5,2")));
  // One row from the fixture and one from the posting; the reprint adds none.
  EXPECT_EQ(count(QStringLiteral("tkassap")), 2);
}

TEST_F(OneOffServiceTest, LogLineWritesNoNegativeQuantity) {
  const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
  EXPECT_EQ(services::oneOffLogLine(moment, false, QStringLiteral("1234"), QStringLiteral("Стрижка"),
                                    QStringLiteral("150"), 2),
            QStringLiteral("05.03.2024 14:07:09 --- USL = 1234,Стрижка,150,2"));
  // The quantity is the last field of the line; -3 is written as 0.
  EXPECT_TRUE(services::oneOffLogLine(moment, true, QStringLiteral("1"), QString(), QString(), -3).endsWith(u",0"));
}

TEST_F(OneOffServiceTest, VariantsFileInUtf8OrTheWindowsCodePage) {
  EXPECT_TRUE(services::readServiceVariants(folder.path()).error.startsWith(QStringLiteral("Не найден файл")));
  folder.write(QStringLiteral("varusl.txt"), QStringLiteral("Стрижка\r\nБритьё\r\n").toUtf8());
  // The CR of each line end is stripped, and the final line break does not add an empty variant.
  EXPECT_EQ(services::readServiceVariants(folder.path()).lines,
            (QStringList{QStringLiteral("Стрижка"), QStringLiteral("Бритьё")}));
  // "Укладка" in the Windows Cyrillic code page.
  folder.write(QStringLiteral("varusl.txt"), QByteArray("\xD3\xEA\xEB\xE0\xE4\xEA\xE0\n"));
  // These bytes are not valid UTF-8, since 0xEA cannot follow the lead byte 0xD3, so the reader
  // has to fall back to the Windows code page.
  EXPECT_EQ(services::readServiceVariants(folder.path()).lines, QStringList{QStringLiteral("Укладка")});
  // An empty file is not an error, unlike a missing one: no variants and no message.
  folder.write(QStringLiteral("varusl.txt"), QByteArray());
  const services::ServiceVariants empty = services::readServiceVariants(folder.path());
  EXPECT_TRUE(empty.lines.isEmpty());
  EXPECT_TRUE(empty.error.isEmpty());
  EXPECT_EQ(services::mainBuyerName(db(), QStringLiteral("F8")), QStringLiteral("Другая фирма"));
  EXPECT_EQ(services::mainBuyerName(db(), QStringLiteral("нет")), QString());
}

}  // namespace
}  // namespace servicestest
