// Posting a sale or return: the rows each table gets, the variants of payment, failures at every step, the fiscal
// receipt printed before a failed commit, and another workstation's update met during the posting.
#include "posting_fixture.h"
#include "shell/posting_unit.h"

#include "fiscal/cash_book.h"
#include "sale/sale_saving.h"
#include "support/balance_chains.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace saletest {
namespace {

using sale::PostingStatus;
using shell::Currency;

// ------------------------------------------------------------ the rows of a sale and a return

struct KindCase {
  const char* name;
  int item;  // CBx_v_p
  // The ledger's FKODOB: 2 lowers the kept balance, 1 raises it.
  int direction;
  const char* orderTable;
  // Signed in the cash book: a return is -100 here, while its cash order still carries a plain
  // 100.
  const char* bookSum;
  // The cash total after the posting, expected both on the order and on its book row.
  const char* balance;
  const char* word;
  const char* stock;  // the kept balance of goods 5 after the posting
};

// Runs one test body for both kinds; whatever differs between a sale and a return has to come from
// KindCase.
class PostingKinds : public PostingFixture, public testing::WithParamInterface<KindCase> {};

// Follows one posted line through each table by the keys that join them: the document number finds
// the ledger and journal rows, the order's key finds the cash order, and FDOCSCLAD leads from the
// order and the book row back to the document.
TEST_P(PostingKinds, WritesLedgerCashOrderBookAndJournal) {
  const KindCase& c = GetParam();
  document.CBx_v_p = c.item;
  oneLine();
  const sale::PostingResult result = post();
  ASSERT_EQ(result.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  const QString number = result.last_posted_number;
  const qint64 key = number.toLongLong();
  EXPECT_EQ(number, QString::number(document.sale_doc_id));
  // A successful post leaves journalView set, and a document in that state is refused as already
  // posted. Tests that post several times therefore clear it between rounds.
  EXPECT_TRUE(document.journalView);
  EXPECT_EQ(result.attempts, 1);

  // One ledger row, from the saved line; its price is the catalogue's.
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FNUMDOC = ?"), {number}), 1);
  // Two pieces sold at 50 with a cost of 30 give FSUMRS 2 * 50 = 100 and FSUMZS 2 * 30 = 60.
  // FCENAR is 100 because it is the catalogue price of goods 5, not the 50 on the line; FCENAZ is
  // the line's cost, not the 60 of the catalogue.
  EXPECT_EQ(row(QStringLiteral("select FCODEDOC, FKODOB, FKOL, FCENAR, FCENAZ, FSUMRS, FSUMZS, FNS, FTOVAR, "
                               "FPFIRM, FSCLAD, FUP from TOSTATOK where FNUMDOC = ?"),
                {number}),
            QStringList({"2", QString::number(c.direction), "2", "100", "30", "100", "60", "1", "5", "1", "0", "0"}));
  EXPECT_EQ(Currency::fromVariant(value(QStringLiteral("select FITOGO from TOSTATOK_LAST where FSCLAD = 0 and "
                                                       "FTOVAR = 5"))),
            money(c.stock));

  // The cash order of its direction and its book row, chained from 1000.
  const QString order = result.cash_order_id;
  // "0" is the result's way of saying that no cash order was written, so the queries below would
  // find no row for it.
  ASSERT_NE(order, QStringLiteral("0"));
  const QString orderSql =
      QStringLiteral("select %1 from ") + QString::fromLatin1(c.orderTable) + QStringLiteral(" where FID = ?");
  // The order's amount is positive in both directions; the direction shows in which table holds
  // the order and in the balance.
  EXPECT_EQ(Currency::fromVariant(value(orderSql.arg(QStringLiteral("FSUMDOC")), {order})), money("100"));
  EXPECT_EQ(Currency::fromVariant(value(orderSql.arg(QStringLiteral("FITOGO")), {order})), money(c.balance));
  EXPECT_EQ(value(orderSql.arg(QStringLiteral("FDOCSCLAD")), {order}).toLongLong(), key);
  EXPECT_EQ(text(orderSql.arg(QStringLiteral("FFIRM || '/' || FPOST || '/' || FAVTOR")), {order}),
            QStringLiteral("Моя фирма/Покупатель/Кассир"));
  // A cash payment leaves the mark null rather than 0, both here and in the journal; the card test
  // below expects 1.
  EXPECT_TRUE(value(orderSql.arg(QStringLiteral("FBEZNAL")), {order}).isNull());
  // FNUMDOC of the book row holds the cash order's key, not the sale's number, so the row is
  // looked up by FDOCSCLAD.
  EXPECT_EQ(row(QStringLiteral("select FNUMDOC, FSUMDOC, FITOGO, FOBOROT, FFIRM, FPOST from TKASSA where "
                               "FDOCSCLAD = ?"),
                {key}),
            QStringList({order, c.bookSum, c.balance, QString::fromUtf8(c.word), "1", "77"}));

  // The journal row posted and linked; the header linked.
  EXPECT_EQ(journal(QStringLiteral("FREG1"), number), 1);
  // FREG2 tells the two kinds apart in the journal: 0 for a sale, 1 for a return.
  EXPECT_EQ(journal(QStringLiteral("FREG2"), number), c.item == 0 ? 0 : 1);
  EXPECT_EQ(journal(QStringLiteral("FREG3"), number), 0);
  // The same order key is kept twice, in the journal's FDOCKASS and in the header's FPORDER, and
  // the two must agree.
  EXPECT_EQ(journal(QStringLiteral("FDOCKASS"), number), order.toInt());
  EXPECT_EQ(value(QStringLiteral("select FPORDER from TDRASCHOD where FID = ?"), {key}).toInt(), order.toInt());
  EXPECT_TRUE(value(QStringLiteral("select FBEZNAL from TJRASCHOD where FNUMDOC = ?"), {number}).isNull());

  // The operations log's line of the posting.
  EXPECT_TRUE(operationsLog().contains(QStringLiteral(" ----S%1 code=5-qw=2-price=50\r\n").arg(c.item)))
      << operationsLog().toStdString();
  EXPECT_FALSE(said.join(u'\n').contains(QStringLiteral("Не проведено")));
}

// Cash starts at 1000 and the kept stock at 100. The sale of two for 100 ends at 1100 and 98, the
// return of the same line at 900 and 102.
INSTANTIATE_TEST_SUITE_P(SaleAndReturn, PostingKinds,
                         testing::Values(KindCase{"Sale", 0, 2, "TKASSAP", "100", "1100", "Приход", "98"},
                                         KindCase{"Return", 1, 1, "TKASSAR", "-100", "900", "Расход", "102"}),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ payment variants

// Goods keys past six digits: the code columns hold any key the goods generator gives.
TEST_F(PostingFixture, GoodsKeyedPastSixDigitsAreSavedAndPosted) {
  testsupport::addGoods(db(), testsupport::GoodsRow(1234567, QStringLiteral("Мёд гречишный"), 400).withCost(250));
  // Opens the stock with 10 pieces in warehouse 0, the warehouse whose kept balance is read at the
  // end.
  testsupport::addLedgerRow(db(), 1234567, 0, 1, 10);
  db().commit();
  addLine(QStringLiteral("1234567"), QStringLiteral("Мёд гречишный"), QStringLiteral("3"), QStringLiteral("400"),
          QStringLiteral("250"));
  recalculateAll();
  const sale::PostingResult result = post();
  ASSERT_EQ(result.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  const QString number = result.last_posted_number;
  EXPECT_EQ(row(QStringLiteral("select FTOVAR, FKOD from TDDRASCHOD where FNUMDOC = ?"), {number}),
            QStringList({"1234567", "1234567"}));
  // The opening row is a ledger row too, so the query names both the document and FCODEDOC 2 to
  // reach the posting's own row.
  EXPECT_EQ(
      row(QStringLiteral("select FTOVAR, FKODOB, FKOL from TOSTATOK where FNUMDOC = ? and FCODEDOC = 2"), {number}),
      QStringList({"1234567", "2", "3"}));
  // 10 opened less 3 sold leaves 7, and the kept row carries the seven-digit key uncut in FKOD as
  // well.
  EXPECT_EQ(row(QStringLiteral("select FITOGO, FKOD from TOSTATOK_LAST where FSCLAD = 0 and FTOVAR = 1234567")),
            QStringList({"7", "1234567"}));
  EXPECT_EQ(journal(QStringLiteral("FREG1"), number), 1);
}

// The counterpart of the null marks above: with the card flag set, both the cash order and the
// journal row must hold 1.
TEST_F(PostingFixture, CardMarksTheOrderAndTheJournal) {
  document.ChBx_beznal = true;
  oneLine();
  const sale::PostingResult result = post();
  ASSERT_EQ(result.status, PostingStatus::Posted);
  EXPECT_EQ(value(QStringLiteral("select FBEZNAL from TKASSAP where FID = ?"), {result.cash_order_id}).toInt(), 1);
  EXPECT_EQ(journal(QStringLiteral("FBEZNAL"), result.last_posted_number), 1);
}

// Two separate switches lead to a posting without cash: a prepayment, and avtokass turned off.
// Stock and the journal's FREG1 are still written in both; the cases differ only in how the empty
// cash link is stored.
TEST_F(PostingFixture, PrepaymentAndNoCashOrdersWriteNoCashRows) {
  struct Case {
    bool avans;
    bool avtokass;
    bool linksNull;  // FDOCKASS as saved (empty); otherwise 0
  };
  for (const Case c : {Case{true, true, true}, Case{false, false, false}}) {
    SCOPED_TRACE(c.avans ? "prepayment" : "avtokass off");
    document.ChkBx_avans = c.avans;
    services.settings.avtokass = c.avtokass;
    oneLine();
    const sale::PostingResult result = post();
    ASSERT_EQ(result.status, PostingStatus::Posted);
    // Without this the second case would be refused as already posted.
    document.journalView = false;
    EXPECT_EQ(result.cash_order_id, QStringLiteral("0"));
    // The expected count stays 1 in the second round too, since neither case may add an order or a
    // book row.
    EXPECT_EQ(count(QStringLiteral("TKASSAP")), 1);  // the opening balance only
    EXPECT_EQ(count(QStringLiteral("TKASSA")), 1);
    const QString number = result.last_posted_number;
    EXPECT_EQ(journal(QStringLiteral("FREG1"), number), 1);
    // The journal helper yields 0 for a null as well as for a stored 0, so the difference between
    // the cases needs this direct isNull check.
    EXPECT_EQ(value(QStringLiteral("select FDOCKASS from TJRASCHOD where FNUMDOC = ?"), {number}).isNull(),
              c.linksNull);
    EXPECT_EQ(journal(QStringLiteral("FDOCKASS"), number), 0);
    EXPECT_EQ(value(QStringLiteral("select FPORDER from TDRASCHOD where FNUMDOC = ?"), {number}).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FNUMDOC = ?"), {number}), 1);
  }
}

// FREG3 becomes 1 only when vbs_save and printfr_flag are both on; either one alone leaves it 0.
TEST_F(PostingFixture, PrintQueueFlagFollowsVbsSaveAndThePrintFlag) {
  struct Case {
    bool vbs_save;
    bool printfr_flag;
    int freg3;
  };
  for (const Case c : {Case{true, false, 0}, Case{true, true, 1}, Case{false, true, 0}}) {
    SCOPED_TRACE(testing::Message() << c.vbs_save << c.printfr_flag);
    services.settings.vbs_save = c.vbs_save;
    // The print service prints it: the posting itself sends nothing.
    services.settings.vbs_on = true;
    state.printfr_flag = c.printfr_flag;
    oneLine();
    const sale::PostingResult result = post();
    ASSERT_EQ(result.status, PostingStatus::Posted);
    document.journalView = false;
    EXPECT_EQ(journal(QStringLiteral("FREG3"), result.last_posted_number), c.freg3);
  }
}

// The card starts at 5 and the request brings 12.5, so one addition gives 17.5; adding it twice
// would show as 30.
TEST_F(PostingFixture, ClientCardDiscountIsAddedOnceAtPosting) {
  db().exec(QStringLiteral("insert into TVIP (FID, FSHKOD, FSKIDKA, FSKIDKAM, FUD) values (3, '9990001', 10, 5, 0)"));
  db().commit();
  request.clientCard = sale::ClientCardDiscount{3, money("12.5")};
  oneLine();
  ASSERT_EQ(post().status, PostingStatus::Posted);
  EXPECT_EQ(Currency::fromVariant(value(QStringLiteral("select FSKIDKAM from TVIP where FID = 3"))), money("17.5"));
}

// ------------------------------------------------------------ what the posting refuses

TEST_F(PostingFixture, ASaveThatWroteNothingPostsNoOlderDocument) {
  oneLine();
  // After this save the document still knows its number but its grid is empty. That is the
  // dangerous state: a posting that went by the number alone would post the deferred sale.
  ASSERT_EQ(sale::saveSale(context, document).status, sale::SaveStatus::Saved);  // a deferred sale
  const QString deferred = document.documentNumber();
  said.clear();

  // The packs box's F5 reaches the posting with an empty grid.
  const sale::PostingResult result = post();
  EXPECT_EQ(result.status, PostingStatus::NotStarted);
  EXPECT_EQ(said, QStringList{QStringLiteral("Список товаров пуст!")});
  EXPECT_EQ(journal(QStringLiteral("FREG1"), deferred), 0);
  // FCODEDOC 2 picks out sale postings and leaves the opening ledger rows out of the count.
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 0);
  EXPECT_EQ(count(QStringLiteral("TKASSA")), 1);
}

// Three refusals in turn, each reached by lifting the one before: the operator says no, the
// document counts as posted already, the buyer's name is empty. The order matters, because an
// earlier refusal would hide a later one.
TEST_F(PostingFixture, CancelledPostedOrBuyerlessDocumentChangesNothing) {
  oneLine();
  services.settings.nowar = false;
  answer = false;
  EXPECT_EQ(post().status, PostingStatus::NotStarted);
  services.settings.nowar = true;
  document.journalView = true;
  EXPECT_EQ(post().status, PostingStatus::NotStarted);
  document.journalView = false;
  document.setVle(sale::VleBuyerName, QStringLiteral("Namepokup"), QString());
  EXPECT_EQ(post().status, PostingStatus::NotStarted);
  // Two messages for three refusals: declining the question ends the posting without a message.
  EXPECT_EQ(said, (QStringList{QStringLiteral("Проведено ранее"), QStringLiteral("Не задан покупатель")}));
  // The refusals come before the save, so not even an unposted journal row may exist.
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD")), 0);
}

// ------------------------------------------------------------ a failure at each step

struct FailureCase {
  const char* name;
  const char* table;  // a trigger makes this statement fail; empty: the register fails
  const char* event;
  // Condition inside the trigger, so that one particular statement fails; "1 = 1" fails every
  // statement of that event on the table.
  const char* when;
  const char* reason;  // what the message names after "Не проведено ошибка - "
};

// Each case breaks one step, and the shared body then checks that nothing of any step remains. A
// new posting step needs its own case here and its own check in the body.
class PostingFailures : public PostingFixture, public testing::WithParamInterface<FailureCase> {};

TEST_P(PostingFailures, LeaveNoRowAndTheDocumentSavedUnposted) {
  const FailureCase& c = GetParam();
  db().exec(QStringLiteral("insert into TVIP (FID, FSHKOD, FSKIDKA, FSKIDKAM, FUD) values (3, '9990001', 10, 5, 0)"));
  db().commit();
  // Client card, register, card payment and two lines are all set up for every case, so that each
  // step has work to do and each trigger has a statement to catch.
  request.clientCard = sale::ClientCardDiscount{3, money("12.5")};
  useRegister(false);
  if (*c.table)
    failOn(QString::fromLatin1(c.table), QString::fromLatin1(c.event), QString::fromLatin1(c.when));
  else
    script(QStringLiteral("fail FNCloseCheckEx"));
  document.ChBx_beznal = true;
  oneLine();
  // The second line lets the ledger case fail after goods 5 has been handled, which shows that a
  // row already written is taken back as well.
  addLine(QStringLiteral("6"), QStringLiteral("Кофе"), QStringLiteral("1"), QStringLiteral("250"),
          QStringLiteral("150"));
  recalculateAll();

  const sale::PostingResult result = post();
  EXPECT_EQ(result.status, PostingStatus::Failed);
  // This text stands where a document number would be, so a caller has to look at the status
  // before using it as one.
  EXPECT_EQ(result.last_posted_number, QStringLiteral("error!!"));
  EXPECT_FALSE(document.journalView);
  ASSERT_FALSE(said.isEmpty());
  EXPECT_TRUE(said.last().startsWith(QStringLiteral("Не проведено ошибка - ") + QString::fromUtf8(c.reason)))
      << said.last().toStdString();

  // Saved and unposted, with nothing of the posting.
  ASSERT_EQ(count(QStringLiteral("TJRASCHOD")), 1);
  // The result holds no number after a failure, so it is taken from the document.
  const QString number = document.documentNumber();
  EXPECT_EQ(journal(QStringLiteral("FREG1"), number), 0);
  // Checked for null rather than 0, because the journal helper would show both as 0 and a
  // half-written link could pass unnoticed.
  EXPECT_TRUE(value(QStringLiteral("select FDOCKASS from TJRASCHOD where FNUMDOC = ?"), {number}).isNull());
  EXPECT_TRUE(value(QStringLiteral("select FBEZNAL from TJRASCHOD where FNUMDOC = ?"), {number}).isNull());
  EXPECT_EQ(value(QStringLiteral("select FPORDER from TDRASCHOD where FNUMDOC = ?"), {number}).toInt(), 0);
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 0);
  // The kept balances all start at 100, so any other figure means that a stock change survived the
  // rollback.
  EXPECT_EQ(count(QStringLiteral("TOSTATOK_LAST"), QStringLiteral("FITOGO <> 100")), 0);
  EXPECT_EQ(count(QStringLiteral("TKASSAP")), 1);  // the opening balance only
  EXPECT_EQ(count(QStringLiteral("TKASSA")), 1);
  // Still the opening 5; 17.5 would mean that the card's discount was kept without its sale.
  EXPECT_EQ(Currency::fromVariant(value(QStringLiteral("select FSKIDKAM from TVIP where FID = 3"))), money("5"));
  EXPECT_FALSE(operationsLog().contains(QStringLiteral("code=5")));
  // Only the register's own failure reached it; a database failure came first.
  EXPECT_EQ(receiptsPrinted(false), 0);
  // A unit left open after the failure would keep later work on this connection inside it.
  EXPECT_EQ(db().openPostingUnits(), 0);
}

// The conditions separate statements that share a table: JournalFlags stops the update that sets
// FREG1, CardMark the one that sets FBEZNAL. The three cash cases break different tables yet
// expect the same message, as the seller is told of the cash operation and not of the table.
// Reasons are compared as the start of the message, so text may follow them.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, PostingFailures,
    testing::Values(
        // The second line's ledger row fails: the reason names its goods.
        FailureCase{"Ledger", "TOSTATOK", "before insert", "new.FTOVAR = 6",
                    " Ошибка при изменении остатка, код товара  6;"},
        FailureCase{"CashOrder", "TKASSAP", "before insert", "1 = 1", " Ошибка при проведении операции по кассе;"},
        FailureCase{"CashBook", "TKASSA", "before insert", "1 = 1", " Ошибка при проведении операции по кассе;"},
        FailureCase{"CashLink", "TDRASCHOD", "before update", "1 = 1", " Ошибка при проведении операции по кассе;"},
        FailureCase{"JournalFlags", "TJRASCHOD", "before update", "new.FREG1 = 1",
                    " Ошибка при записи в журнал операций;"},
        FailureCase{"CardMark", "TJRASCHOD", "before update", "new.FBEZNAL = 1",
                    " Ошибка при записи в журнал операций;"},
        FailureCase{"ClientCard", "TVIP", "before update", "1 = 1", " Ошибка при записи скидки по карте клиента;"},
        FailureCase{"FiscalReceipt", "", "", "", "Ошибка печати чека ККМ"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the fiscal receipt

TEST_F(PostingFixture, PrintedReceiptNumberIsKeptInTheJournal) {
  // The newer driver reports a receipt number, here 1. With the first family the journal gets
  // kPrintedMarker instead, so FNUMFR still shows that a receipt was printed.
  for (const bool newer : {true, false}) {
    SCOPED_TRACE(newer ? "newer driver" : "first family");
    useRegister(newer);
    oneLine();
    const sale::PostingResult result = post();
    ASSERT_EQ(result.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
    document.journalView = false;
    EXPECT_EQ(receiptsPrinted(newer), 1);
    const QString expected = newer ? QStringLiteral("1") : QString::fromUtf16(sale::kPrintedMarker);
    EXPECT_EQ(result.fiscalNumber, expected);
    EXPECT_EQ(text(QStringLiteral("select FNUMFR from TJRASCHOD where FNUMDOC = ?"), {result.last_posted_number}),
              expected);
  }
}

// The receipt is on paper before the database commits, and paper can't be rolled back. The test
// makes exactly that commit fail, checks that the receipt's number is remembered, then posts again
// and expects the register to stay silent.
TEST_F(PostingFixture, PrintedThenCommitFailedKeepsTheReceiptAndNeverPrintsItTwice) {
  useRegister(true);
  // The database refuses the commit of any transaction that posted a sale.
  db().exec(QStringLiteral("create exception POSTING_TEST_COMMIT 'the commit is refused'"));
  db().commit();
  // Two triggers work together. This one notes in the transaction's own context that FREG1 was set
  // to 1; the next one runs at commit and raises an error if it finds the note. The save and the
  // later storing of the receipt number don't set FREG1 to 1, so their commits go through.
  db().exec(QStringLiteral(
      "create trigger POSTING_TEST_MARK for TJRASCHOD active after update position 10 as declare x integer; begin "
      "if (new.FREG1 = 1) then x = rdb$set_context('USER_TRANSACTION', 'POSTED', '1'); end"));
  db().commit();
  db().exec(QStringLiteral(
      "create trigger POSTING_TEST_COMMIT active on transaction commit position 0 as begin "
      "if (rdb$get_context('USER_TRANSACTION', 'POSTED') = '1') then exception POSTING_TEST_COMMIT; end"));
  db().commit();

  oneLine();
  const sale::PostingResult failed = post();
  // A status of its own, apart from Failed: the sale is not posted, but the buyer already holds a
  // receipt.
  ASSERT_EQ(failed.status, PostingStatus::PrintedNotPosted) << said.join(u'\n').toStdString();
  EXPECT_EQ(failed.fiscalNumber, QStringLiteral("1"));
  EXPECT_EQ(receiptsPrinted(true), 1);
  const QString number = document.documentNumber();
  EXPECT_EQ(journal(QStringLiteral("FREG1"), number), 0);
  // The number is in the journal although the posting was rolled back, so it has to be written
  // outside the failed transaction. The second posting depends on it.
  EXPECT_EQ(text(QStringLiteral("select FNUMFR from TJRASCHOD where FNUMDOC = ?"), {number}), QStringLiteral("1"));
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 0);
  EXPECT_EQ(count(QStringLiteral("TKASSA")), 1);
  EXPECT_TRUE(said.last().contains(QStringLiteral("Чек ККМ напечатан (1), но продажа не проведена")))
      << said.last().toStdString();
  EXPECT_TRUE(said.last().contains(QStringLiteral("второй чек печататься не будет")));

  // The cashier opens it from the journal and posts it again.
  db().exec(QStringLiteral("drop trigger POSTING_TEST_COMMIT"));
  // With the commit trigger gone the marking trigger may stay: its note is no longer read.
  db().commit();
  document.clearLines();
  // Ties the refilled document to the saved one; through this number the posting can find the
  // receipt already printed.
  document.e_numdoc = number;
  oneLine();
  said.clear();
  const sale::PostingResult posted = post();
  ASSERT_EQ(posted.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  // Still one receipt after two postings, and the second result reports the number of the first.
  EXPECT_EQ(receiptsPrinted(true), 1);
  EXPECT_EQ(posted.fiscalNumber, QStringLiteral("1"));
  EXPECT_EQ(text(QStringLiteral("select FNUMFR from TJRASCHOD where FNUMDOC = ?"), {posted.last_posted_number}),
            QStringLiteral("1"));
  // The reopened document's row ends at 2, not at the 1 of a posted row, while the receipt number
  // is read under the number that the second posting returned.
  EXPECT_EQ(journal(QStringLiteral("FREG1"), number), 2);
  // One ledger row in all: the goods left the stock once, despite two attempts.
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 1);
}

// Paper receipts are sent through two hooks, which here record their calls. The first posting
// fails at the register and must print nothing; the second succeeds while one of the printers
// fails, which must not undo the sale.
TEST_F(PostingFixture, PaperReceiptsFollowOnlyACommittedPosting) {
  useRegister(false);
  services.settings.checkprint = true;
  services.settings.chlpt = QStringLiteral("1");
  services.settings.kodprint = QStringLiteral("pc866");
  services.settings.k_promotka = QStringLiteral("6");
  QStringList printed;
  bool printerFails = false;
  // Throws when asked to, before recording anything, so a failed print leaves no entry in the
  // list.
  request.hooks.PrintCheck = [&](const QString& number) {
    if (printerFails) throw std::runtime_error("no paper");
    printed << QStringLiteral("goods ") + number;
  };
  request.hooks.PrintCheckEscape = [&](const QString& codePage, const QString& kind, const QString& number,
                                       const QString& firm, const QString&, const QString& feed) {
    printed << QStringList{QStringLiteral("text"), codePage, kind, number, firm, feed}.join(u' ');
  };

  script(QStringLiteral("fail FNCloseCheckEx"));
  oneLine();
  EXPECT_EQ(post().status, PostingStatus::Failed);
  EXPECT_TRUE(printed.isEmpty());

  // The operator cancels the receipt the register was left holding.
  script(QString());
  // Works on the register directly, outside the posting: it connects and drops the open receipt so
  // that the next posting can start one.
  auto drv = devices.create(QStringLiteral("Addin.DrvFR"));
  drv->set(QStringLiteral("Password"), 1);
  drv->call(QStringLiteral("Connect"));
  drv->call(QStringLiteral("CancelCheck"));
  oneLine();
  printerFails = true;
  const sale::PostingResult result = post();
  ASSERT_EQ(result.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  // The list holds the text receipt alone: PrintCheck threw, yet the other hook still ran and the
  // status stayed Posted. The entry also fixes the arguments and their order: code page, kind,
  // number, firm, feed.
  EXPECT_EQ(printed, QStringList{QStringLiteral("text pc866 prodaga ") + result.last_posted_number +
                                 QStringLiteral(" Моя фирма 6")});
  // The printer's error is reported to the seller as a message, not through the posting's status.
  EXPECT_TRUE(said.contains(QStringLiteral("Ошибка принтера")));
}

// The posting's two questions come in boxes of their own: the caption and
// the buttons the operator knows them by.
TEST_F(PostingFixture, QuestionsCarryTheirCaptionsAndButtons) {
  // These three settings bring up both questions: nowar off asks before the posting, and noprint
  // and checkprint off lead to the one about printing.
  services.settings.nowar = false;
  services.settings.noprint = false;
  services.settings.checkprint = false;
  std::vector<sale::SaleQuestion> questions;
  // OK to the posting, No to "Продолжить без печати?": the receipt prints.
  context.askBox = [&](const sale::SaleQuestion& question) {
    // Returning okCancel answers yes to the OK/Cancel box and no to the Yes/No box, so one handler
    // serves both.
    questions.push_back(question);
    return question.okCancel;
  };
  QStringList printed;
  request.hooks.PrintCheck = [&](const QString& number) { printed << number; };
  oneLine();
  ASSERT_EQ(post().status, PostingStatus::Posted) << said.join(u'|').toStdString();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].caption, QStringLiteral("Проведение продажи"));
  EXPECT_EQ(questions[0].text, QStringLiteral("Вы уверены?"));
  EXPECT_TRUE(questions[0].okCancel);
  EXPECT_EQ(questions[1].caption, QStringLiteral("Печать документа"));
  EXPECT_EQ(questions[1].text, QStringLiteral("Продолжить без печати?"));
  EXPECT_FALSE(questions[1].okCancel);
  // "No" to continuing without printing means that the receipt is printed, once.
  EXPECT_EQ(printed.size(), 1);
}

TEST_F(PostingFixture, CommitItEndsTheTransactionOtherwiseItIsRetained) {
  // Both ways of committing have to make the posting durable; they differ in whether the
  // connection still has a transaction open afterwards.
  for (const bool commitIt : {true, false}) {
    SCOPED_TRACE(commitIt ? "commit_it" : "retaining");
    services.settings.commit_it = commitIt;
    oneLine();
    ASSERT_EQ(post().status, PostingStatus::Posted);
    document.journalView = false;
    EXPECT_EQ(db().inTransaction(), !commitIt);
    EXPECT_EQ(db().openPostingUnits(), 0);
  }
  // Retained or not, the posting is durable: a rollback now keeps it.
  db().rollback();
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1")), 2);
}

// ------------------------------------------------------------ another workstation meanwhile

struct ConflictCase {
  // More than a label: the tests compare it with "CashLock" to choose the expected figures, so
  // renaming a case changes what is checked.
  const char* name;
  // What the other workstation writes and commits while this posting's transaction is open.
  std::function<void(shell::Db&)> write;
  const char* busy;  // what the refusal says the other workstation held
};

class PostingConflicts : public PostingFixture, public testing::WithParamInterface<ConflictCase> {};

// Adds a cash document of 200 dated now, through the same cash book code that fiscal offers, so
// its row joins the chain of totals that the posting extends.
void otherCash(shell::Db& other) {
  fiscal::CashDocument cash;
  cash.amount = money("200");
  cash.date = QDate::currentDate();
  cash.time = QTime::currentTime();
  fiscal::writeCashDocument(other, cash);
}

// Takes one piece of goods 5 out of warehouse 0, the same kept balance that the posting under test
// changes.
void otherLedger(shell::Db& other) { testsupport::addLedgerRow(other, 5, 0, 2, 1); }

// The other workstation writes and commits while this posting's transaction
// is open, at every chance it gets: the posting reads what it committed and
// chains from it at its first attempt.
TEST_P(PostingConflicts, ChainsAtOnceFromWhatTheOtherDeskCommittedMeanwhile) {
  std::unique_ptr<shell::Db> other = secondDesk();
  int writes = 0;
  // The hook is called from within the posting, which lets a single thread play both desks. It may
  // run more than once, so the writes are counted and the expected totals scale with them.
  fiscalContext.hooks.processEvents = [&] {
    GetParam().write(*other);
    other->commit();
    ++writes;
  };
  oneLine();
  const sale::PostingResult result = post();
  ASSERT_EQ(result.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(result.attempts, 1);
  ASSERT_GE(writes, 1);
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FNUMDOC = ?"), {result.last_posted_number}), 1);
  const bool cash = std::string(GetParam().name) == "CashLock";
  // The opening 1000 and this sale's 100 make 1100, plus 200 for each write of the other desk: two
  // writes would give 1500. In the ledger case the cash stays at 1100.
  EXPECT_EQ(Currency::fromVariant(value(QStringLiteral("select first 1 FITOGO from TKASSA order by FID desc"))),
            money("1100") + (cash ? money("200") * Currency::fromInt(writes) : Currency()));
  // 100 less the two sold here is 98, less one piece per write of the other desk: two writes would
  // leave 96. In the cash case it stays at 98.
  EXPECT_EQ(Currency::fromVariant(value(QStringLiteral("select FITOGO from TOSTATOK_LAST where FSCLAD = 0 and "
                                                       "FTOVAR = 5"))),
            money("98") - (cash ? Currency() : Currency::fromInt(writes)));
  // Right end totals could still hide a wrong row in between, so the chains are checked as a
  // whole.
  EXPECT_EQ(testsupport::brokenChains(db()), "");
}

// The other workstation holds what the posting needs past the posting's
// wait: the whole posting is taken back, not tried again (it would only wait
// for the same holder), and the seller is told what was held.
TEST_P(PostingConflicts, AtEveryAttemptRollsTheWholePostingBack) {
  std::unique_ptr<shell::Db> other = secondDesk();
  db().commit();
  // A short wait, so that the posting gives up while the other desk is still holding its rows.
  db().setSharedLockWait(1);
  // Inside a unit of its own, so that a writer that commits its own unit
  // (the cash book's) holds its rows too.
  std::optional<shell::PostingUnit> held;
  fiscalContext.hooks.processEvents = [&] {
    // Later calls of the hook do nothing: the other desk writes once and then keeps holding.
    if (held) return;
    held.emplace(*other);
    GetParam().write(*other);
  };
  oneLine();
  const sale::PostingResult result = post();
  // The unit was opened on the other connection, so it ends first; the rollback then frees
  // whatever that desk still holds, and the checks below can read.
  held.reset();
  other->rollback();
  EXPECT_EQ(result.status, PostingStatus::Failed);
  // One attempt even on a conflict; a retry would show here as a higher count.
  EXPECT_EQ(result.attempts, 1);
  ASSERT_FALSE(said.isEmpty());
  EXPECT_TRUE(said.last().startsWith(QStringLiteral("Не проведено ошибка - "))) << said.last().toStdString();
  // The refusal names what the other desk held, and only that.
  EXPECT_TRUE(said.last().contains(QStringLiteral("Другое рабочее место держит ") + QString::fromUtf8(GetParam().busy) +
                                   QStringLiteral(" и не отпускает")))
      << said.last().toStdString();
  // The ledger case must not carry this general text, which would point the seller at the wrong
  // cause; the cash case is exempt from the check.
  if (std::string(GetParam().name) != "CashLock") {
    EXPECT_FALSE(said.last().contains(context.mess(44, 4))) << said.last().toStdString();
  }
  const QString number = document.documentNumber();
  EXPECT_EQ(journal(QStringLiteral("FREG1"), number), 0);
  // Searched by this document's number, because the opening rows are in the same tables.
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FNUMDOC = ?"), {number}), 0);
  EXPECT_EQ(count(QStringLiteral("TKASSAP"), QStringLiteral("FDOCSCLAD = ?"), {number.toInt()}), 0);
}

// The last field is the wording the seller reads, so the ledger case expects the goods by name and
// not by key.
INSTANTIATE_TEST_SUITE_P(OtherWorkstation, PostingConflicts,
                         testing::Values(ConflictCase{"CashLock", otherCash, "деньги кассы"},
                                         ConflictCase{"LedgerKeptRow", otherLedger, "товар «Чай чёрный»"}),
                         [](const testing::TestParamInfo<ConflictCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace saletest
