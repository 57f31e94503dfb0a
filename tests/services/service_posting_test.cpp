// Posting a service sale: the rows of each payment, the refusals, the account guard and failures at each step.
#include "service_fixture.h"

#include "fiscal/cash_book.h"
#include "fiscal/pending_receipt.h"
#include "fiscal/register_emulation.h"
#include "services/oneoff_service.h"
#include "services/service_posting.h"
#include "shell/posting_unit.h"
#include "support/firebird_server.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

namespace servicestest {
namespace {

using services::Payment;
using services::ServicePostingStatus;

// GoogleTest builds a new fixture for each test, but not for each pass of a loop inside one, so
// the looping tests below must reset what they change.
class ServicePostingTest : public ServiceFixture {};

// What every payment writes, table by table.
TEST_F(ServicePostingTest, EachPaymentWritesItsRows) {
  // The expected strings are in the form rows() returns: "|" between columns, "; " between rows,
  // and "null" for an empty column. An empty string therefore means that no row was written.
  struct Case {
    const char* name;
    int client;
    Payment payment;
    const char* amount;
    int kind;
    const char* order;    // the cash order row, "" for none
    const char* book;     // the book row, "" for none
    const char* account;  // the client's balance afterwards
    const char* granted;  // FSKIDKAM afterwards
    const char* segments;
  };
  // Payment's flags are return, subscription and card, in that order. The two lines come to 100 +
  // 250.5 = 350.5, and an amount below that is added to the client's FSKIDKAM: paying 297.93
  // leaves 52.57, which with the earlier 10 makes 62.57. A prepaid 300 empties the account of 300
  // and grants 50.5. A cash return takes the book from 1000 to 649.5, while a prepaid return
  // raises the account from 300 to 650.5.
  const Case cases[] = {
      {"cash",
       1,
       {},
       "297.93",
       1,
       "tkassap|0|1|Салон 'Локон'|Иванова Анна|1297.93|297.93|null",
       "1297.93|297.93|F7|C1|Приход|1",
       "500",
       "62.57",
       "-US0 code=101-client=1-master=1-price=100-maxskidka=10-US0 code=102"},
      {"card",
       4,
       {false, false, true},
       "350.5",
       4,
       "tkassap|0|1|Салон 'Локон'|Клиент безнал|1350.5|350.5|1",
       "1350.5|350.5|F7|C4|Приход|1",
       "0",
       "0",
       "-US0 code=101-client=4-master=1-price=100-maxskidka=10-US2 code=101"},
      {"prepaid",
       2,
       {false, true, false},
       "300",
       3,
       "",
       "",
       "0",
       "50.5",
       "-US0 code=101-client=2-master=1-price=100-maxskidka=10-US1 code=101"},
      {"cash return",
       3,
       {true, false, false},
       "350.5",
       2,
       "tkassar|0|1|Салон 'Локон'|Клиент наличные|649.5|350.5|null",
       "649.5|350.5|F7|C3|Расход|1",
       "0",
       "0",
       "-US0 code=101-client=3"},
      {"prepaid return", 2, {true, true, false}, "350.5", 3, "", "", "650.5", "0", "-US1 code=101-client=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Row 1 is the opening receipt and must stay, as each case counts its balance from 1000. The
    // service documents are left in place because they are looked up by their number.
    database.db().exec(QStringLiteral("delete from tkassa where fid > 1"));
    database.db().exec(QStringLiteral("delete from tkassap where fid > 1"));
    database.db().exec(QStringLiteral("delete from tkassar"));
    // Puts the accounts and grants back to the fixture's values, so that the cases do not depend
    // on their order.
    database.db().exec(
        QStringLiteral("update tvip set fschet = case fid when 1 then 500 when 2 then 300 else 0 end, "
                       "fskidkam = case fid when 1 then 10 else 0 end"));
    database.db().commit();
    const services::ServicePostingInput in = input({101, 102}, c.client, c.payment, QString::fromLatin1(c.amount));
    const services::ServicePostingResult result = post(in);
    ASSERT_EQ(result.status, ServicePostingStatus::Posted) << result.message.toStdString();
    // The number comes back as text, while the key columns it is compared with are integers.
    const QVariantList number{result.number.toInt()};
    // Firm 7 and master 1 are fixed by input(); the kind is 1 for cash, 2 for a cash return, 3 for
    // the account in both directions and 4 for a card.
    EXPECT_EQ(
        rows(QStringLiteral("select fsum, fko, ffirm, fclient, fmast from tjusluga where fid = ?"), number),
        QStringLiteral("%1|%2|7|%3|1").arg(QString::fromLatin1(c.amount)).arg(c.kind).arg(c.client).toStdString());
    // The lines keep the full prices of 100 and 250.5 even when less was paid; the reduction shows
    // only in the document's sum.
    EXPECT_EQ(
        rows(QStringLiteral("select fusluga, fcena, fmast, fclient from tddusluga where fnumdoc = ? order by fid"),
             number),
        QStringLiteral("101|100|1|%1; 102|250.5|1|%1").arg(c.client).toStdString());
    // The literal first column tells which table held the order: receipts go to tkassap and
    // returns to tkassar. Reading both also proves that the other one stayed empty.
    const std::string order =
        rows(QStringLiteral("select 'tkassap', fdocsclad, fsclad, ffirm, fpost, fitogo, fsumdoc, fbeznal from tkassap "
                            "where fid > 1 union all select 'tkassar', fdocsclad, fsclad, ffirm, fpost, fitogo, "
                            "fsumdoc, fbeznal from tkassar"));
    EXPECT_EQ(order, std::string(c.order));
    // With the opening row left out, a second book row would appear after "; " and fail the
    // comparison.
    EXPECT_EQ(rows(QStringLiteral("select fitogo, fsumdoc, ffirm, fpost, foborot, fsclad from tkassa where fid > 1")),
              std::string(c.book));
    // The book row names its order.
    if (*c.order) {
      // A prepaid posting has no order to compare, since it moves the account and not the cash.
      EXPECT_EQ(rows(QStringLiteral("select fnumdoc from tkassa where fid > 1")),
                rows(QStringLiteral("select fid from tkassap where fid > 1 union all select fid from tkassar")));
    }
    EXPECT_EQ(clientColumn("fschet", c.client), money(c.account));
    EXPECT_EQ(clientColumn("fskidkam", c.client), money(c.granted));
    EXPECT_TRUE(operationsLog().contains(QString::fromUtf8(c.segments))) << operationsLog().toStdString();
  }
}

TEST_F(ServicePostingTest, LogLineHoldsASegmentPerLineAndPayment) {
  const services::ServicePostingInput in = input({101, 102, 103}, 2, {false, true, false}, QStringLiteral("300"));
  // The time is passed in, so the start of the line can be compared exactly.
  const QString line =
      services::servicePostingLogLine(in.lines, 1, in.payment, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
  EXPECT_TRUE(line.startsWith(
      QStringLiteral("05.03.2024 14:07:09 ----US0 code=101-client=2-master=1-price=100-maxskidka=10-US1 code=101")));
  // Three services give three US0 segments, and payment from the account gives three US1 segments
  // beside them. US2 belongs to card payment and must not appear.
  EXPECT_EQ(line.count(QStringLiteral("-US0")), 3);
  EXPECT_EQ(line.count(QStringLiteral("-US1")), 3);
  EXPECT_EQ(line.count(QStringLiteral("-US2")), 0);
  EXPECT_TRUE(line.contains(QStringLiteral("-US0 code=102-client=2-master=1-price=250.5-maxskidka=5")));
}

// Refused before any write, with the lines kept by the caller.
TEST_F(ServicePostingTest, RefusalsWriteNothing) {
  // Each change spoils one otherwise valid cash input for client 1. The message is only the
  // beginning of the expected text.
  struct Case {
    const char* name;
    std::function<void(services::ServicePostingInput&)> change;
    const char* message;
  };
  // The smallest accepted sum is 0.01, for cash and for the account in both directions. The amount
  // is shown as parsed, which is why "0.0010" is reported as 0.001.
  const Case cases[] = {
      {"no lines", [](auto& in) { in.lines.clear(); }, "Нет услуг для проведения"},
      {"not a number", [](auto& in) { in.amountText = QStringLiteral("12x"); }, "Сумма к оплате"},
      {"empty", [](auto& in) { in.amountText.clear(); }, "Сумма к оплате"},
      {"below zero", [](auto& in) { in.amountText = QStringLiteral("-1"); }, "Сумма к оплате"},
      // The cash book and the prepaid account move by whole kopecks or not at all.
      {"zero", [](auto& in) { in.amountText = QStringLiteral("0"); },
       "Сумма к оплате 0: нужна сумма не меньше 0.01, услуга не проводится"},
      {"a tenth of a kopeck in cash", [](auto& in) { in.amountText = QStringLiteral("0.001"); },
       "Сумма к оплате 0.001: нужна сумма не меньше 0.01"},
      {"a tenth of a kopeck from the account",
       [](auto& in) {
         // Client 2 has 300 on the account, so the refusal must come from the amount and not from
         // a lack of money.
         in.client = 2;
         in.payment.subscription = true;
         in.amountText = QStringLiteral("0.001");
       },
       "Сумма к оплате 0.001: нужна сумма не меньше 0.01"},
      {"a tenth of a kopeck back to the account",
       [](auto& in) {
         in.client = 2;
         in.payment = {true, true, false};
         in.amountText = QStringLiteral("0.0010");
       },
       "Сумма к оплате 0.001: нужна сумма не меньше 0.01"},
      {"short account",
       [](auto& in) {
         in.client = 2;
         in.payment.subscription = true;
         // One kopeck more than the 300 on the account, the nearest amount that must be refused.
         in.amountText = QStringLiteral("300.01");
       },
       "Недостаточно средств на счете - 300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so that last() cannot find the message of the case before.
    said.clear();
    services::ServicePostingInput in = input({101, 102}, 1);
    c.change(in);
    // NotStarted means the input was turned down before writing; an error during the writes gives
    // Failed instead.
    EXPECT_EQ(post(in).status, ServicePostingStatus::NotStarted);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.last().startsWith(QString::fromUtf8(c.message))) << said.last().toStdString();
    EXPECT_EQ(count(QStringLiteral("tjusluga")) + count(QStringLiteral("tddusluga")), 0);
    // The single row is the opening receipt.
    EXPECT_EQ(count(QStringLiteral("tkassa")), 1);
    EXPECT_EQ(clientColumn("fschet", 2), money("300"));
  }
}

TEST_F(ServicePostingTest, AnAccountEqualToTheAmountIsSpentToZero) {
  // The upper bound is inclusive: 300 out of 300 is accepted, while 300.01 is refused in the test
  // above.
  EXPECT_EQ(post(input({101, 102}, 2, {false, true, false}, QStringLiteral("300"))).status,
            ServicePostingStatus::Posted);
  EXPECT_EQ(clientColumn("fschet", 2), Currency());
}

// Another desk spends the account after this desk read it: the debit is
// conditional on the balance, so the account cannot go below zero.
TEST_F(ServicePostingTest, AStaleBalanceCannotOverdraw) {
  // A connection of its own stands for the other desk, so its update is committed apart from this
  // posting.
  shell::Db second;
  second.open(database.params());
  bool spent = false;
  // The posting calls this hook while it runs, which lets the other desk's change land in the
  // middle of it. The flag limits the change to the first call.
  context.hooks.processEvents = [&] {
    if (spent) return;
    spent = true;
    second.exec(QStringLiteral("update tvip set fschet = 100 where fid = 2"));
    second.commit();
  };
  // 250 fits the 300 read at first but not the 100 left by the other desk, so only the later check
  // can refuse it.
  const services::ServicePostingResult result = post(input({101, 102}, 2, {false, true, false}, QStringLiteral("250")));
  EXPECT_EQ(result.status, ServicePostingStatus::NotStarted);
  // The message names the balance as it is now, 100, and not the 300 seen earlier.
  EXPECT_EQ(result.message, QStringLiteral("Недостаточно средств на счете - 100"));
  EXPECT_EQ(clientColumn("fschet", 2), money("100"));
  EXPECT_EQ(count(QStringLiteral("tjusluga")) + count(QStringLiteral("tddusluga")), 0);
}

TEST_F(ServicePostingTest, AQuoteInANamePosts) {
  // The doubled quote is SQL's way to write one quote, so the stored name is О'Нил. It must reach
  // the order unchanged, which would fail if the name were joined into SQL text.
  db().exec(QStringLiteral("update tvip set fshortname = 'О''Нил' where fid = 1"));
  db().commit();
  ASSERT_EQ(post(input({101}, 1)).status, ServicePostingStatus::Posted);
  EXPECT_EQ(rows(QStringLiteral("select fpost from tkassap where fid > 1")), "О'Нил");
}

// A database failure at each step, and a driver error in the receipt:
// nothing of the posting stays and the message names the error.
TEST_F(ServicePostingTest, AFailureAtAnyStepLeavesNoRow) {
  // The arguments are the register type, the ATOL 10 switch and the format switch. Type 0 prints
  // on "register1", whose tape is checked below.
  useRegister(0, false, true);
  // The exception's own text comes back in the error, so the test can recognise its failure in the
  // cashier's message.
  db().exec(QStringLiteral("create exception e_test_failure 'сбой записи'"));
  db().commit();
  // Each table the posting writes, refusing its row.
  const char* steps[] = {"tjusluga before insert", "tddusluga before insert", "tkassap before insert",
                         "tkassa before insert", "tvip before update"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    // The step supplies both the table and the event, such as "tkassa before insert"; neither can
    // be a bound parameter.
    db().exec(QStringLiteral("create or alter trigger t_test_failure for %1 as begin exception e_test_failure; end")
                  .arg(QString::fromLatin1(step)));
    // Firebird puts a schema change into effect at commit, so the trigger must be committed before
    // the posting runs.
    db().commit();
    said.clear();
    const services::ServicePostingResult result = post(input({101, 102}, 1));
    EXPECT_EQ(result.status, ServicePostingStatus::Failed);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.last().contains(QStringLiteral("сбой записи"))) << said.last().toStdString();
    EXPECT_EQ(count(QStringLiteral("tjusluga")) + count(QStringLiteral("tddusluga")), 0);
    // Just the opening row in each of the two tables, so the rows written before the failing step
    // were undone too.
    EXPECT_EQ(count(QStringLiteral("tkassa")) + count(QStringLiteral("tkassap")), 2);
    EXPECT_EQ(clientColumn("fskidkam", 1), money("10"));
    // No receipt is opened for a failure in any of these tables, which shows that the database
    // writes come before the printing.
    EXPECT_EQ(tape(QStringLiteral("register1")).count(QStringLiteral("OpenCheck")), 0);
    // The last trigger would otherwise stop the next posting at the client's row, before it could
    // reach the missing driver.
    db().exec(QStringLiteral("drop trigger t_test_failure"));
    db().commit();
  }
  // A driver that is not there.
  devices.registerDriver(QStringLiteral("Addin.DRvFR"),
                         [](fiscal::Devices&, const QString&) -> std::unique_ptr<fiscal::DeviceObject> {
                           // Throws while the device is being created, so the posting fails with
                           // its rows already written and has to take them back.
                           throw fiscal::DeviceError(QStringLiteral("Драйвер ККМ не установлен"));
                         });
  said.clear();
  EXPECT_EQ(post(input({101}, 1)).status, ServicePostingStatus::Failed);
  EXPECT_TRUE(said.last().contains(QStringLiteral("Драйвер ККМ не установлен")));
  EXPECT_EQ(count(QStringLiteral("tjusluga")) + count(QStringLiteral("tddusluga")), 0);
  EXPECT_EQ(count(QStringLiteral("tkassa")), 1);
  // The note about the receipt is removed as well, as nothing was printed and nothing stands.
  EXPECT_FALSE(QFile::exists(fiscal::pendingReceiptPath(devices)));
}

// A register that will not print: the posting stands, the open receipt is
// cancelled and the cashier is told to print it again.
TEST_F(ServicePostingTest, ARefusedReceiptIsCancelledAndThePostingStands) {
  struct Case {
    int frType;
    bool atol10;
    bool format;
    const char* script;
  };
  // The scripted command fails at different points: while closing the receipt, asking for the
  // status or setting the mode. The cases cover both register types, and ATOL 10 as well.
  const Case cases[] = {{0, false, true, "fail CloseCheck"},
                        {0, false, false, "fail GetShortECRStatus"},
                        {1, false, false, "fail SetMode"},
                        {1, true, true, "fail closeReceipt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    useRegister(c.frType, c.atol10, c.format);
    script(QString::fromLatin1(c.script));
    said.clear();
    const services::ServicePostingResult result = post(input({101}, 1));
    // Unlike a missing driver, which undoes the posting, a register that refuses a command leaves
    // the document in place and gives a status of its own.
    EXPECT_EQ(result.status, ServicePostingStatus::PostedNoReceipt);
    EXPECT_EQ(said.last(), services::receiptNotPrintedText());
    EXPECT_EQ(rows(QStringLiteral("select count(*) from tjusluga where fid = ?"), {result.number.toInt()}), "1");
    // Type 0 is "register1" and type 1 is "register2"; the state must be read from the one that
    // was used.
    EXPECT_FALSE(registerState(c.frType == 0 ? QStringLiteral("register1") : QStringLiteral("register2")).receiptOpen);
    EXPECT_FALSE(QFile::exists(fiscal::pendingReceiptPath(devices)));
    // An empty script clears the failure before the next case sets its own.
    script(QString());
  }
}

}  // namespace
}  // namespace servicestest

namespace servicestest {
namespace {

// On a server another desk holds the cash book while this desk posts a
// service sale or a one-off service: the receipt prints meanwhile, and the
// posting writes its cash once that desk commits, with the book's balance
// counting both.
TEST_F(ServicePostingTest, OnAServerTheReceiptPrintsWhileAnotherDeskHoldsTheCashBook) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  // The database is copied as a file by its path, so pending work is committed and the connection
  // closed first.
  db().commit();
  db().close();
  const QString path = server.copyDatabase(QStringLiteral("services.fdb"), database.path());
  ASSERT_FALSE(path.isEmpty());
  db().open(server.params(path));
  services.settings.firm = QStringLiteral("F7");
  services.settings.pokup = QStringLiteral("F8");
  useRegister(1, false, false);
  openShift(1);

  // Runs a posting while a second thread holds an uncommitted receipt of 10 in the cash book. The
  // parameter hides the fixture's post() inside this lambda; the callers' lambdas still call the
  // fixture's.
  const auto whileAnotherDeskHoldsTen = [&](const std::function<bool()>& post) {
    std::atomic<bool> holding = false;
    // A plain int is enough, because this thread reads it only after join(). The -1 cannot pass
    // for a real count.
    int receiptsWhileHeld = -1;
    std::thread other([&] {
      // The thread opens its own connection, so its transaction is separate from the posting's.
      shell::Db desk;
      desk.open(server.params(path));
      shell::PostingUnit held(desk);  // the cash written and not committed
      fiscal::CashDocument order;
      // Currency counts in scaled units, so 10 times the scale is an amount of 10.
      order.amount = Currency::fromUnits(10 * Currency::kScale);
      order.date = QDate(2026, 12, 12);
      order.time = QTime(9, 0);
      order.directionWord = QStringLiteral("Приход");
      fiscal::writeCashDocument(desk, order);
      // Set only after the cash is written, so the posting cannot start before the book is held.
      holding = true;
      // Gives the posting time to print while the book is still held.
      QThread::msleep(800);
      // Must be read before the commit below; afterwards the count would not show whether the
      // receipt had waited.
      receiptsWhileHeld = fiscal::RegisterEmulation(devices, QStringLiteral("register2")).state().receiptNumber;
      held.commit();
    });
    while (!holding) QThread::msleep(10);
    // Taken once the book is held and before the posting starts, so the difference of one is this
    // posting's receipt.
    const int receiptsBefore = registerState(QStringLiteral("register2")).receiptNumber;
    EXPECT_TRUE(post()) << said.join(u'|').toStdString();
    other.join();
    EXPECT_EQ(receiptsWhileHeld, receiptsBefore + 1) << "the receipt waited for the other desk's cash";
  };

  whileAnotherDeskHoldsTen([&] {
    return post(input({101, 102}, 4, {false, false, true}, QStringLiteral("350.5"))).status ==
           ServicePostingStatus::Posted;
  });
  // The opening 1000, the other desk's 10 and this sale's 350.5 make 1360.5, so the posting
  // counted from the balance the other desk left.
  EXPECT_EQ(rows(QStringLiteral("select first 1 fitogo from tkassa order by fid desc")), "1360.5");
  EXPECT_EQ(count(QStringLiteral("tjusluga")), 1);

  db().commit();  // the posting keeps its transaction; the next begins one of its own
  QString number;
  whileAnotherDeskHoldsTen([&] {
    // A price of 150.5 and a quantity of 2 make 301.
    const services::OneOffResult result =
        services::postOneOffService(desk, context,
                                    {QStringLiteral("Стрижка"), QStringLiteral("150.5"), QStringLiteral("2"),
                                     QStringLiteral("Другая фирма"), QStringLiteral("Петров"), false});
    number = result.number;
    return result.status == services::OneOffStatus::Posted;
  });
  // The balance goes on from 1360.5 with another 10 from the other desk and the service's 301,
  // giving 1671.5.
  EXPECT_EQ(rows(QStringLiteral("select first 1 fitogo from tkassa order by fid desc")), "1671.5");
  // The book rows waited for their balance only until their posting's commit.
  EXPECT_EQ(count(QStringLiteral("tkassa_pending")), 0);
  // The receipt and the order carry the same number.
  EXPECT_EQ(rows(QStringLiteral("select fsumdoc, fitogo from tkassap where fid = ?"), {number.toInt()}), "301|1671.5");
  EXPECT_TRUE(paper(QStringLiteral("register2")).contains(number));
}

}  // namespace
}  // namespace servicestest
