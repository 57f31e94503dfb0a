// The service receipts on the emulated registers: each family and format, sale, return, card and prepaid account.
#include "service_fixture.h"

#include "services/service_receipts.h"

namespace servicestest {
namespace {

using services::Payment;
using services::ServicePostingStatus;

// Adds nothing to the fixture; it only gives these tests a name of their own.
class ServiceReceiptsTest : public ServiceFixture {};

// Every row posts the same two services, 101 and 102, and then compares what the register
// recorded: steps that must and must not be on its tape, texts on its paper, and the state it is
// left in. Another driver or format needs only another row.
TEST_F(ServiceReceiptsTest, EachFamilyAndFormatPrintsItsReceipt) {
  struct Case {
    const char* name;
    int frType;
    bool atol10;
    bool format;
    int client;
    Payment payment;
    QStringList tape;    // steps the tape holds
    QStringList absent;  // steps it must not hold
    QStringList paper;   // texts on the paper
  };
  // Payment is filled in the order isReturn, subscription, card, so {true, false, true} is a
  // return to a card. The client goes with the payment: both prepaid rows use client 2, whose
  // account the loop refills.
  const Case cases[] = {
      {"first family, sale",
       0,
       false,
       false,
       3,
       {},
       {"set Password=1", "set CheckType=0", "set Price=350.5", "set Quantity=1", "call Sale() -> 0"},
       {"call FNSendTag() -> 0"},
       {"КАССОВЫЙ ЧЕК / ПРИХОД", "Оплата услуги № док.", "НАЛИЧНЫМИ"}},
      {"first family 1.05, card return",
       0,
       false,
       true,
       4,
       {true, false, true},
       {"set CheckType=2", "call ReturnSale() -> 0", "set TagNumber=1021", "set TagValueStr=Кассирова Ольга"},
       {"set TagNumber=1203", "call Sale() -> 0"},
       {"ВОЗВРАТ ПРИХОДА", "БЕЗНАЛИЧНЫМИ"}},
      {"older driver, sale",
       1,
       false,
       false,
       3,
       {},
       {"set Name=Стрижка", "set Price=100", "set Name=Окраска", "call Registration() -> 0", "set TypeClose=0"},
       {"call Return() -> 0"},
       {"Оплата услуг № док.", "КАССОВЫЙ ЧЕК / ПРИХОД", "Окраска"}},
      {"older driver, card",
       1,
       false,
       false,
       4,
       {false, false, true},
       {"call Registration() -> 0", "set TypeClose=1", "call CloseCheck() -> 0"},
       {"set TypeClose=0"},
       {"КАССОВЫЙ ЧЕК / ПРИХОД", "БЕЗНАЛИЧНЫМИ"}},
      {"older driver, prepaid account",
       1,
       false,
       false,
       2,
       {false, true, false},
       {},
       {"call Registration() -> 0", "call CloseCheck() -> 0"},
       {"По абонементу 300 № док.", "250.5 руб."}},
      {"older driver 1.05, return",
       1,
       false,
       true,
       3,
       {true, false, false},
       {"call Return() -> 0", "set DeviceEnabled=0"},
       {"call Registration() -> 0"},
       {"ВОЗВРАТ ПРИХОДА"}},
      {"newer driver, card return",
       1,
       true,
       true,
       4,
       {true, false, true},
       {"call registration() -> 0", "call closeReceipt() -> 0"},
       {},
       {"ВОЗВРАТ ПРИХОДА", "БЕЗНАЛИЧНЫМИ", "Стрижка"}},
      {"newer driver, prepaid account by card",
       1,
       true,
       true,
       2,
       {false, true, true},
       {},
       {},
       {"КАССОВЫЙ ЧЕК / ПРИХОД", "БЕЗНАЛИЧНЫМИ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useRegister(c.frType, c.atol10, c.format);
    forgetTapes();
    // Client 2's account goes back to 300 before each row, the sum both prepaid rows pay, so no
    // row depends on what an earlier one left there.
    db().exec(QStringLiteral("update tvip set fschet = 300 where fid = 2"));
    db().commit();
    // Without the prepaid account the amount is the full price of the two services, 100 + 250.5.
    const QString amount = c.payment.subscription ? QStringLiteral("300") : QStringLiteral("350.5");
    const services::ServicePostingResult result = post(input({101, 102}, c.client, c.payment, amount));
    // A failed assertion leaves the whole test, so the rows after it do not run.
    ASSERT_EQ(result.status, ServicePostingStatus::Posted) << said.join(u'\n').toStdString();
    const QString unit = c.frType == 0 ? QStringLiteral("register1") : QStringLiteral("register2");
    const QStringList steps = tape(unit).steps();
    // A step matches only as a whole tape entry, and its place on the tape is not compared.
    for (const QString& step : c.tape) EXPECT_TRUE(steps.contains(step)) << step.toStdString();
    for (const QString& step : c.absent) EXPECT_FALSE(steps.contains(step)) << step.toStdString();
    const QString printed = paper(unit);
    for (const QString& text : c.paper)
      EXPECT_TRUE(printed.contains(text)) << text.toStdString() << "\n" << printed.toStdString();
    // The newer driver's receipt prints no heading of its own.
    if (!c.atol10) {
      EXPECT_TRUE(printed.contains(QStringLiteral("док.") + result.number)) << printed.toStdString();
    }
    // Posting must leave the receipt closed, whatever the driver and payment.
    EXPECT_FALSE(registerState(unit).receiptOpen);
  }
}

// A discount on the whole sale: the register's lines add up to what is paid.
TEST_F(ServiceReceiptsTest, LinesShareADiscountSoTheyAddUpToTheAmount) {
  const std::vector<services::ReceiptItem> lines{{QStringLiteral("a"), money("100"), 1},
                                                 {QStringLiteral("b"), money("250.5"), 1}};
  // The amount is 0.85 of the lines' 350.5, so 100 becomes 85 and 250.5 becomes 212.925, expected
  // as 212.93. Together they give 297.93, which is 297.925 in whole kopecks.
  const auto fitted = services::linesForAmount(lines, money("297.925"));
  EXPECT_EQ(fitted[0].price, money("85"));
  EXPECT_EQ(fitted[1].price, money("212.93"));
  EXPECT_EQ(services::linesForAmount(lines, money("350.5"))[1].price, money("250.5"));
  useRegister(1, true, true);
  // Client 1 pays the reduced 297.925, and the paper must carry the 297.93 that the fitted lines
  // add up to.
  ASSERT_EQ(post(input({101, 102}, 1, {}, QStringLiteral("297.925"))).status, ServicePostingStatus::Posted)
      << said.join(u'\n').toStdString();
  EXPECT_TRUE(paper(QStringLiteral("register2")).contains(QStringLiteral("297.93")));
}

TEST_F(ServiceReceiptsTest, NoReceiptWithoutTheRegisterOrOfAnotherType) {
  // Two ways to get no receipt: checkfr off with a type that does print, and checkfr on with type
  // 2.
  for (const auto& [checkfr, frType] : {std::pair{false, 0}, std::pair{true, 2}}) {
    useRegister(frType, false, true);
    services.settings.checkfr = checkfr;
    forgetTapes();
    // Doing without a receipt is no failure: the posting still succeeds.
    EXPECT_EQ(post(input({101}, 3)).status, ServicePostingStatus::Posted);
    EXPECT_TRUE(tape(QStringLiteral("register1")).lines.empty());
    EXPECT_TRUE(tape(QStringLiteral("register2")).lines.empty());
  }
}

TEST_F(ServiceReceiptsTest, TheNewerDriverLogsTheOpeningAndOpensTheShift) {
  useRegister(1, true, true);
  // Starts with the shift marked as closed, so the true value checked below has to come from the
  // posting.
  services.session.smena_open = false;
  ASSERT_EQ(post(input({101}, 3)).status, ServicePostingStatus::Posted);
  EXPECT_TRUE(operationsLog().contains(QStringLiteral("FR.openReceiptUSL")));
  EXPECT_TRUE(services.session.smena_open);
  EXPECT_TRUE(state.fptr10_obj != nullptr);
}

}  // namespace
}  // namespace servicestest
