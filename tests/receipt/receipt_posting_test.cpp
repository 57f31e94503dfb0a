// Posting a receipt: ledger rows per kind, the stock check over split lines, prices, the supplier's cash order, the
// refusals, a failure at each step taken back whole, and a document another desk posted first.

#include "receipt/receipt_posting.h"
#include "receipt/receipt_lines.h"
#include "receipt/receipt_saving.h"
#include "receipt_fixture.h"
#include "sale/sale_posting.h"
#include "stock/ledger_rows.h"
#include "support/cash_rows.h"
#include "support/goods_rows.h"

namespace receipttest {
namespace {

using receipt::PostingStatus;

class ReceiptPosting : public ReceiptFixture {
 protected:
  // These are the opening balances that the expected figures below start from: 5 of tea and 10 of
  // coffee in the main warehouse. The shop warehouse has no rows, so its balances start from zero.
  ReceiptPosting() {
    services.settings.nowar = true;
    testsupport::addLedgerRow(db(), kTea, kMainWarehouse, 1, 5);
    testsupport::addLedgerRow(db(), kCoffee, kMainWarehouse, 1, 10);
    db().commit();
  }

  // Posts the fixture's own document with its context and hooks, so a test prepares those three
  // first and then reads the outcome from the result, the document's flags and the messages
  // gathered in said.
  receipt::PostingResult post() { return receipt::ProvedPrichod(context, document, hooks); }
  // The ledger rows of the receipt: goods, warehouse, FCODEDOC, FKODOB, FKOL, FITOGO, FNS.
  std::string ledger(const QString& number) {
    // Ordering by FID gives the rows in the order they were written, which the expected strings
    // rely on: fields are joined by a bar and rows by a semicolon.
    return rows(QStringLiteral("select FTOVAR, FSCLAD, FCODEDOC, FKODOB, FKOL, FITOGO, FNS from TOSTATOK "
                               "where FNUMDOC = ? order by FID"),
                {number});
  }
  // What a posting may change, but the journal's own row.
  std::string postingRows() {
    // Each query has a fixed order, so two snapshots compare as plain strings and differ as soon
    // as one of the columns read here has changed. A table that posting starts to write to must be
    // added here, or the tests for refusals and failures will not notice it.
    return rows(QStringLiteral("select FID, FTOVAR, FSCLAD, FKODOB, FKOL, FITOGO from TOSTATOK order by FID")) + " / " +
           rows(QStringLiteral("select FSCLAD, FTOVAR, FITOGO from TOSTATOK_LAST order by 1, 2")) + " / " +
           rows(QStringLiteral("select FID, FCENAZ, FCENAR from TNOMENKL order by FID")) + " / " +
           rows(QStringLiteral("select FID, FSUMDOC, FITOGO from TKASSAR order by FID")) + " / " +
           rows(QStringLiteral("select FID, FSUMDOC, FITOGO from TKASSA order by FID")) + " / " +
           rows(QStringLiteral("select FRORDER from TDPRICHOD order by FID")) + " / " +
           rows(QStringLiteral("select FREG1, FDOCKASS from TJPRICHOD order by FID"));
  }

  receipt::PostingHooks hooks;
};

TEST_F(ReceiptPosting, LedgerRowsFollowTheKind) {
  struct Case {
    int kind;
    int source;
    int destination;
    const char* ledger;
    int journalKind;
  };
  // In each row FKODOB is 1 for goods coming in and 2 for goods going out, followed by the
  // quantity, the new balance and the line number. A purchase of 2 teas reads 5|0|1|1|2|7|1:
  // balance 5 + 2 = 7. A transfer writes two rows for each line, out of the source with FCODEDOC 1
  // and then into the destination with FCODEDOC 5. The shop starts empty, so a transfer out of it
  // runs to -2.
  const std::vector<Case> cases = {
      {receipt::Purchase, 0, 0, "5|0|1|1|2|7|1; 6|0|1|1|1.5|11.5|2", 0},
      {receipt::WriteOff, 0, 0, "5|0|1|2|2|3|1; 6|0|1|2|1.5|8.5|2", 1},
      {receipt::Return, 0, 0, "5|0|1|2|2|3|1; 6|0|1|2|1.5|8.5|2", 3},
      {receipt::Transfer, 0, kShopWarehouse, "5|0|1|2|2|3|1; 5|2|5|1|2|2|1; 6|0|1|2|1.5|8.5|2; 6|2|5|1|1.5|1.5|2", 4},
      // Into the main warehouse, whose key is 0.
      {receipt::Transfer, kShopWarehouse, 0, "5|2|1|2|2|-2|1; 5|0|5|1|2|7|1; 6|2|1|2|1.5|-1.5|2; 6|0|5|1|1.5|11.5|2",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The opening rows have no document number and stay, so each kind starts again from 5 and 10.
    // Without this the balances would run on from the previous case.
    db().exec(QStringLiteral("delete from TOSTATOK where FNUMDOC is not null"));
    db().commit();
    // The document of the previous case is marked as posted and would be refused, so each case
    // builds a new one.
    document = receipt::ReceiptDocument();
    purchaseHeader(c.source);
    addLine(kTea, QStringLiteral("2"), QStringLiteral("60"), QStringLiteral("100"));
    addLine(kCoffee, QStringLiteral("1.5"), QStringLiteral("150"), QStringLiteral("250"));
    document.cbx_s_p = c.kind;
    // Key 0 is a real warehouse, so a zero here is a choice and must not be read as no destination
    // chosen.
    if (c.kind == receipt::Transfer) document.destinationWarehouse = c.destination;
    const receipt::PostingResult result = post();
    ASSERT_EQ(result.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
    EXPECT_EQ(ledger(result.number), c.ledger);
    EXPECT_EQ(rows(QStringLiteral("select FREG1, FREG2 from TJPRICHOD where FNUMDOC = ?"), {result.number}),
              "1|" + std::to_string(c.journalKind));
    EXPECT_TRUE(document.doc_posted);
    // The kept balance is the newest row's.
    EXPECT_EQ(value(QStringLiteral("select FITOGO from TOSTATOK_LAST where FSCLAD = 0 and FTOVAR = ?"), {kTea}),
              c.kind == receipt::Purchase || c.source == kShopWarehouse ? 7.0 : 3.0);
  }
  // A transfer shows the own firm as counterparty and keeps the saved one.
  EXPECT_EQ(document.ed_post, QStringLiteral("Моя фирма"));
  // The document is still the one from the last case, a transfer. Its window shows the own firm,
  // yet the stored counterparty is the code 17 from the header.
  EXPECT_EQ(rows(QStringLiteral("select FFIRM from TDPRICHOD where FNUMDOC = ?"), {document.ed_num}), "17");
}

TEST_F(ReceiptPosting, StockCheckAddsUpTheLinesOfOneGoods) {
  // The check works only with this setting on, which is why the transfer out of an empty shop
  // could post in the test above.
  services.settings.stop_ost = true;
  struct Case {
    int kind;
    std::vector<const char*> teaLines;  // the balance is 5
    bool posts;
  };
  // Quantities of one goods are summed before they are compared with the balance of 5. 4.9999 and
  // 0.0002 would each pass alone, but together they make 5.0001 and are refused, while 2 and 3 use
  // the stock up exactly and post. A purchase adds stock and is not limited by it.
  const std::vector<Case> cases = {
      {receipt::WriteOff, {"5"}, true},       {receipt::WriteOff, {"4.9999", "0.0002"}, false},
      {receipt::WriteOff, {"3", "3"}, false}, {receipt::Return, {"2", "3"}, true},
      {receipt::Transfer, {"5.0001"}, false}, {receipt::Purchase, {"50", "60"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.teaLines.front());
    db().exec(QStringLiteral("delete from TOSTATOK where FNUMDOC is not null"));
    db().commit();
    document = receipt::ReceiptDocument();
    purchaseHeader();
    document.cbx_s_p = c.kind;
    document.destinationWarehouse = kShopWarehouse;
    for (const char* quantity : c.teaLines)
      addLine(kTea, QString::fromLatin1(quantity), QStringLiteral("60"), QStringLiteral("100"));
    said.clear();
    const receipt::PostingResult result = post();
    // The status is Failed and not NotStarted because the document is saved before the stock is
    // checked. That is also why a refused document has a number to look up below.
    EXPECT_EQ(result.status, c.posts ? PostingStatus::Posted : PostingStatus::Failed);
    EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FNUMDOC = ?"), {result.number}) > 0, c.posts);
    if (!c.posts) {
      EXPECT_EQ(said, QStringList{context.mess(63)});
      // Saved, unposted, still editable.
      EXPECT_EQ(rows(QStringLiteral("select FREG1 from TJPRICHOD where FNUMDOC = ?"), {result.number}), "0");
      EXPECT_TRUE(document.doc_saved);
      EXPECT_FALSE(document.doc_posted);
    }
  }
}

TEST_F(ReceiptPosting, PricesAreWrittenForAPurchaseWithAvtCenaOnly) {
  struct Case {
    int kind;
    const char* avt_cena;
    const char* prices;
  };
  // The setting is text and only "1" turns the price update on; "2" behaves like "0". A write-off
  // leaves the card alone even with "1".
  for (const Case& c : {Case{receipt::Purchase, "1", "5|61.25|99.9"}, Case{receipt::Purchase, "0", "5|60|100"},
                        Case{receipt::Purchase, "2", "5|60|100"}, Case{receipt::WriteOff, "1", "5|60|100"}}) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.avt_cena);
    // The first case changes the card, so the prices are put back before each one.
    db().exec(QStringLiteral("update TNOMENKL set FCENAZ = 60, FCENAR = 100 where FID = ?"), {kTea});
    db().commit();
    services.settings.avt_cena = QString::fromLatin1(c.avt_cena);
    document = receipt::ReceiptDocument();
    purchaseHeader();
    document.cbx_s_p = c.kind;
    // One price is typed with a comma and the other with a point, and both must reach the card as
    // numbers.
    addLine(kTea, QStringLiteral("1"), QStringLiteral("61,25"), QStringLiteral("99.9"));
    ASSERT_EQ(post().status, PostingStatus::Posted) << said.join(u'\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("select FID, FCENAZ, FCENAR from TNOMENKL where FID = ?"), {kTea}), c.prices);
  }
}

TEST_F(ReceiptPosting, PurchaseWithVelokassPaysTheSupplier) {
  // This setting makes a posted purchase write a cash order for the supplier; the order's number
  // then comes back in the result.
  services.settings.velokass = true;
  document.warehouse = kShopWarehouse;
  document.ed_firm = QStringLiteral("Вторая фирма");
  addLine(kTea, QStringLiteral("10"), QStringLiteral("125.05"), QStringLiteral("200"));
  // An empty book: the balance goes below zero.
  receipt::PostingResult result = post();
  ASSERT_EQ(result.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  ASSERT_NE(result.cashOrder, 0);
  const std::string order = std::to_string(result.cashOrder);
  const std::string number = result.number.toStdString();
  // The amount is the purchase sum, 10 * 125.05 = 1250.5, not the retail one. TKASSAR keeps the
  // firm and the supplier by name, while TKASSA below keeps the same two as keys, 2 and 17.
  EXPECT_EQ(rows(QStringLiteral("select FNUMDOC, FSUMDOC, FITOGO, FFIRM, FPOST, FDOCSCLAD, FSCLAD, FAVTOR, FUD "
                                "from TKASSAR")),
            order + "|1250.5|-1250.5|Вторая фирма|Поставщик|" + number + "|2|Кладовщик|0");
  EXPECT_EQ(
      rows(QStringLiteral("select FNUMDOC, FSUMDOC, FITOGO, FFIRM, FPOST, FOBOROT, FDOCSCLAD, FSCLAD from TKASSA")),
      order + "|1250.5|-1250.5|2|17|Расход|" + number + "|2");
  // The order's number is written back to both the document and its journal row, so the payment
  // can be found from either.
  EXPECT_EQ(rows(QStringLiteral("select FRORDER from TDPRICHOD")), order);
  EXPECT_EQ(rows(QStringLiteral("select FDOCKASS from TJPRICHOD")), order);

  // After a balance of 3000 the book goes on from it; a write-off pays nothing.
  testsupport::addCash(db(), fiscal::CashDirection::Receipt, money("4250.5"), QDate::currentDate());
  db().commit();
  for (int kind : {receipt::Purchase, receipt::WriteOff}) {
    document = receipt::ReceiptDocument();
    purchaseHeader();
    document.cbx_s_p = kind;
    addLine(kTea, QStringLiteral("10"), QStringLiteral("125.05"), QStringLiteral("200"));
    result = post();
    ASSERT_EQ(result.status, PostingStatus::Posted);
    // A cash order number of 0 means that no order was written.
    EXPECT_EQ(result.cashOrder != 0, kind == receipt::Purchase);
  }
  // One order for each of the two purchases and none for the write-off.
  EXPECT_EQ(count(QStringLiteral("TKASSAR")), 2);
  EXPECT_EQ(rows(QStringLiteral("select first 1 FSUMDOC, FITOGO, FSCLAD from TKASSA order by FID desc")),
            "1250.5|1749.5|0");
}

TEST_F(ReceiptPosting, RefusalsWriteNothing) {
  addLine(kTea, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("100"));
  struct Case {
    const char* what;
    std::function<void(receipt::ReceiptDocument&)> change;
    QString message;
  };
  // Each case spoils one thing in a document that would otherwise post. Declining the confirmation
  // is the user's own choice and brings no message, and a supplier name made of spaces counts as
  // empty.
  const std::vector<Case> cases = {
      {"cancelled", [this](receipt::ReceiptDocument&) { answer = false; }, QString()},
      {"posted", [](receipt::ReceiptDocument& d) { d.doc_posted = true; }, context.mess(21)},
      {"no supplier", [](receipt::ReceiptDocument& d) { d.ed_post = QStringLiteral("  "); }, context.mess(20)},
      {"no firm", [](receipt::ReceiptDocument& d) { d.ed_firm.clear(); }, context.mess(20)},
      {"no destination", [](receipt::ReceiptDocument& d) { d.cbx_s_p = receipt::Transfer; },
       QStringLiteral("Не выбран склад получателя товара")},
      {"own destination",
       [](receipt::ReceiptDocument& d) {
         // The source has to be set too: the document is refused because the two warehouses are
         // equal, not because of the destination by itself.
         d.cbx_s_p = receipt::Transfer;
         d.warehouse = kShopWarehouse;
         d.destinationWarehouse = kShopWarehouse;
       },
       QStringLiteral("Склад получателя совпадает со складом документа: перемещать некуда")},
  };
  const std::string before = postingRows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The copy is put back after the call together with the answer, so the cases do not add up.
    const receipt::ReceiptDocument typed = document;
    c.change(document);
    said.clear();
    EXPECT_EQ(post().status, PostingStatus::NotStarted);
    document = typed;
    answer = true;
    EXPECT_EQ(said, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    // NotStarted means that not even the document was saved, unlike a failed stock check, which
    // leaves a saved one behind.
    EXPECT_EQ(count(QStringLiteral("TDPRICHOD")), 0);
    EXPECT_EQ(postingRows(), before);
  }
}

TEST_F(ReceiptPosting, ALineOfQuantityZeroIsRefusedWithItsLineAndNothingIsWritten) {
  // The cash order and the price update are both switched on so that, if a zero line got as far as
  // posting, the snapshot would show their rows as well.
  services.settings.velokass = true;
  services.settings.avt_cena = QStringLiteral("1");
  struct Case {
    const char* what;
    int kind;
    QString quantity;
  };
  // Quantities carry four decimal places, so 0.00004 is zero just as 0 is. An empty cell and a
  // zero written with a comma are treated alike, and the kind makes no difference.
  const std::vector<Case> cases = {
      {"purchase of 0", receipt::Purchase, QStringLiteral("0")},
      {"purchase of nothing typed", receipt::Purchase, QString()},
      {"purchase below the fourth place", receipt::Purchase, QStringLiteral("0.00004")},
      {"write-off of 0,000", receipt::WriteOff, QStringLiteral("0,000")},
      {"transfer of 0", receipt::Transfer, QStringLiteral("0")},
  };
  const std::string before = postingRows();
  const auto type = [this](int kind, const QString& coffee) {
    document = receipt::ReceiptDocument();
    purchaseHeader();
    addLine(kCoffee, coffee, QStringLiteral("151"), QStringLiteral("251"));
    addLine(kTea, QStringLiteral("1"), QStringLiteral("61"), QStringLiteral("101"));
    document.cbx_s_p = kind;
    if (kind == receipt::Transfer) document.destinationWarehouse = kShopWarehouse;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    type(c.kind, c.quantity);
    said.clear();
    EXPECT_EQ(post().status, PostingStatus::NotStarted);
    EXPECT_EQ(said, QStringList{QStringLiteral("Строка 1: нулевое количество не проводится (товар 6 «Товар»)")});
    // The refusal moves the grid to the line at fault, so the user can correct it at once.
    EXPECT_EQ(document.currentRow, 1);
    EXPECT_FALSE(document.doc_posted);
    // The quantity is checked before the save, so the document stays an unsaved draft.
    EXPECT_FALSE(document.doc_saved);
    EXPECT_EQ(count(QStringLiteral("TDPRICHOD")), 0);
    EXPECT_EQ(postingRows(), before);
  }
  // A quantity on the line: the purchase posts and its prices reach the cards.
  type(receipt::Purchase, QStringLiteral("1"));
  // The same two lines post once the coffee has a quantity, so nothing but the zero was holding
  // them back.
  ASSERT_EQ(post().status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(rows(QStringLiteral("select FID, FCENAZ, FCENAR from TNOMENKL where FID in (5, 6) order by FID")),
            "5|61|101; 6|151|251");
}

TEST_F(ReceiptPosting, FailureAtEachStepLeavesTheSavedDocumentUnposted) {
  // Without these two settings posting would write neither prices nor a cash order, and the
  // triggers on those tables would never fire.
  services.settings.velokass = true;
  services.settings.avt_cena = QStringLiteral("1");
  struct Case {
    const char* table;
    const char* event;
  };
  // A trigger makes one write fail in each round. The later the table comes in the posting, the
  // more rows are already written and have to be taken back.
  for (const Case& c :
       {Case{"TJPRICHOD", "before update"}, Case{"TOSTATOK", "before insert"}, Case{"TNOMENKL", "before update"},
        Case{"TKASSAR", "before insert"}, Case{"TKASSA", "before insert"}, Case{"TDPRICHOD", "before update"}}) {
    SCOPED_TRACE(c.table);
    document = receipt::ReceiptDocument();
    purchaseHeader();
    addLine(kTea, QStringLiteral("2"), QStringLiteral("61"), QStringLiteral("101"));
    addLine(kCoffee, QStringLiteral("1"), QStringLiteral("151"), QStringLiteral("251"));
    // A document saved before the post command stays as it was saved.
    receipt::Itogo(context, document);
    // Saving comes before the trigger is set, so the failure hits the posting and not the save.
    ASSERT_EQ(receipt::SavePrichod(context, document).status, receipt::SaveStatus::Saved);
    // The snapshot is taken anew in each round because the successful posting at the end of the
    // previous round has moved the balances.
    const std::string saved = postingRows();
    failOn(QString::fromLatin1(c.table), QString::fromLatin1(c.event));
    said.clear();
    const receipt::PostingResult result = post();
    EXPECT_EQ(result.status, PostingStatus::Failed);
    // One message tells what went wrong and the second is the general one, in that order.
    EXPECT_EQ(said.size(), 2);
    EXPECT_EQ(said.value(1), context.mess(19));
    EXPECT_TRUE(document.save_error);
    EXPECT_FALSE(document.doc_posted);
    // The save has its own transaction: undoing the posting must not make the document look
    // unsaved, or the next attempt would store it a second time.
    EXPECT_TRUE(document.doc_saved);
    // The trigger has to go first, or the second attempt would fail like the first.
    dropTrigger();
    EXPECT_EQ(postingRows(), saved);
    // Posting again works.
    said.clear();
    ASSERT_EQ(post().status, PostingStatus::Posted) << said.join(u'\n').toStdString();
    // Exactly two rows, one for each line: the failed attempt left none behind to be counted
    // twice.
    EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FNUMDOC = ?"), {document.ed_num}), 2);
  }
}

TEST_F(ReceiptPosting, AnotherDeskPostedItFirst) {
  addLine(kTea, QStringLiteral("2"), QStringLiteral("60"), QStringLiteral("100"));
  receipt::Itogo(context, document);
  ASSERT_EQ(receipt::SavePrichod(context, document).status, receipt::SaveStatus::Saved);
  // The second desk opened the same saved document and posts it first.
  receipt::ReceiptDocument stale = document;
  shell::Db otherDb;
  otherDb.open(database.params());
  shell::ShellServices otherServices{otherDb};
  otherServices.settings = services.settings;
  otherServices.logs = services.logs;
  // The other desk drops its messages and answers yes to every question, so said collects the
  // first desk's messages only.
  receipt::ReceiptContext other{otherServices, [](const QString&) {},
                                [](const receipt::ReceiptQuestion&) { return true; }};
  ASSERT_EQ(receipt::ProvedPrichod(other, document).status, PostingStatus::Posted);

  said.clear();
  const receipt::PostingResult result = receipt::ProvedPrichod(context, stale, hooks);
  EXPECT_EQ(result.status, PostingStatus::NotStarted);
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said.at(0).contains(QStringLiteral("уже проведён на другом рабочем месте"))) << said.at(0).toStdString();
  // One ledger row with a balance of 5 + 2 = 7: the late attempt did not book the goods again.
  EXPECT_EQ(ledger(document.ed_num), "5|0|1|1|2|7|1");
  EXPECT_EQ(count(QStringLiteral("TJPRICHOD")), 1);
}

// The other desk moves the same goods while the posting is open: committed,
// the posting chains from it at once; held past the posting's wait at every
// attempt, the posting gives up, names what was busy and keeps the receipt
// saved.
TEST_F(ReceiptPosting, AnotherDesksMovementIsChainedFromOrWaitedFor) {
  struct Case {
    bool holds;  // the other desk keeps its movement uncommitted through the posting
    PostingStatus status;
    int attempts;
  };
  db().commit();
  // The wait is kept short because the case that holds its movement runs into it at every attempt.
  db().setSharedLockWait(1);
  for (const Case& c :
       {Case{false, PostingStatus::Posted, 1}, Case{true, PostingStatus::Failed, sale::kPostingAttempts}}) {
    SCOPED_TRACE(c.holds);
    shell::Db other;
    other.open(database.params());
    int moved = 0;
    // The posting calls this hook while its transaction is open, which lets a single thread play
    // the second desk in the middle of the posting.
    hooks.processEvents = [&] {
      // The hook can be called more than once, also when the posting is tried again, but the other
      // desk makes just one movement.
      if (moved++ > 0) return;
      stock::LedgerRow row;
      row.number = QStringLiteral("0");
      row.date = QDate::currentDate();
      row.goods = kTea;
      row.direction = stock::Direction::In;
      row.quantity = Currency::fromInt(1);
      stock::writeLedgerRows(other, {row});
      // A committed movement can be read and chained from. An uncommitted one keeps the row busy
      // until the rollback below.
      if (!c.holds) other.commit();
    };
    document = receipt::ReceiptDocument();
    purchaseHeader();
    addLine(kTea, QStringLiteral("2"), QStringLiteral("60"), QStringLiteral("100"));
    said.clear();
    const receipt::PostingResult result = post();
    // The lambda refers to locals of this round, so it must be removed before they go out of
    // scope.
    hooks.processEvents = {};
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.attempts, c.attempts);
    const int ledgerRows = count(QStringLiteral("TOSTATOK"), QStringLiteral("FNUMDOC = ?"), {result.number});
    EXPECT_EQ(ledgerRows, c.status == PostingStatus::Posted ? 1 : 0);
    if (c.status == PostingStatus::Failed) {
      ASSERT_EQ(said.size(), 2);
      EXPECT_TRUE(said.at(0).contains(QStringLiteral("Другое рабочее место в это же время проводило те же товары")));
      EXPECT_TRUE(said.at(0).contains(QStringLiteral("(попыток: %1)").arg(sale::kPostingAttempts)));
      EXPECT_EQ(said.at(1), context.mess(19));
      EXPECT_EQ(rows(QStringLiteral("select FREG1 from TJPRICHOD where FNUMDOC = ?"), {result.number}), "0");
    }
    // This releases the movement still held in the second case; in the first it is already
    // committed and stays.
    other.rollback();
    // The receipt's row follows the other desk's.
    db().commit();
    // The kept balance must equal incoming less outgoing over the whole ledger. After the first
    // case that is 5 + 1 + 2 = 8, with the other desk's 1 included; the second case adds nothing,
    // so it remains 8.
    EXPECT_EQ(value(QStringLiteral("select FITOGO from TOSTATOK_LAST where FSCLAD = 0 and FTOVAR = ?"), {kTea}).toInt(),
              value(QStringLiteral("select sum(iif(FKODOB = 1, FKOL, -FKOL)) from TOSTATOK where FTOVAR = ?"), {kTea})
                  .toInt());
  }
}

TEST_F(ReceiptPosting, FollowUpClosesShowsOrOpensAWriteOff) {
  struct Case {
    bool commitIt;
    bool ok;
    int rights;
    bool spis;
    const char* done;
  };
  // The write-off opens only when commit_it and spis are on, the answer is yes and the rights are
  // 3. With rights 7, or with spis off, the same yes closes the window. Answering no shows the
  // posted document if commit_it is on and does nothing if it is off.
  for (const Case& c :
       {Case{true, true, 7, true, "close"}, Case{true, true, 3, false, "close"}, Case{true, true, 3, true, "write-off"},
        Case{true, false, 3, true, "show"}, Case{false, true, 3, true, "close"}, Case{false, false, 7, false, ""}}) {
    services.settings.commit_it = c.commitIt;
    services.settings.spis = c.spis;
    services.session.rights = c.rights;
    QString done;
    // Each hook only records that it was called, so an empty text means that none of them ran.
    hooks.closeWindow = [&] { done = QStringLiteral("close"); };
    hooks.showPosted = [&](const QString&) { done = QStringLiteral("show"); };
    // The hook just clears the lines, so the kind, its lock and the own firm as supplier, checked
    // below, have to be set by the posting itself.
    hooks.newDocument = [&] {
      done = QStringLiteral("write-off");
      document.clearLines();
    };
    document = receipt::ReceiptDocument();
    purchaseHeader();
    addLine(kTea, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("100"));
    // The first question is the confirmation, the second the follow-up.
    int questions = 0;
    // The first answer is always yes, or nothing would be posted and there would be no follow-up
    // to test.
    context.ask = [&](const receipt::ReceiptQuestion&) { return ++questions == 1 || c.ok; };
    ASSERT_EQ(post().status, PostingStatus::Posted);
    // A transaction left open by the follow-up is ended here, so the next round does not work
    // inside it.
    if (db().inTransaction()) db().commit();
    EXPECT_EQ(done.toStdString(), c.done);
    if (done == u"write-off") {
      EXPECT_EQ(document.cbx_s_p, receipt::WriteOff);
      EXPECT_TRUE(document.kindLocked);
      EXPECT_FALSE(document.doc_saved || document.doc_posted);
      // In the write-off the own firm, code 1, takes the place of the supplier from the purchase.
      EXPECT_EQ(document.supplierCode(), QStringLiteral("1"));
      EXPECT_EQ(document.ed_post, QStringLiteral("Моя фирма"));
    }
  }
}

TEST_F(ReceiptPosting, NamesWithAnApostrophePost) {
  // An apostrophe would end a text literal if these names were pasted into a statement. The three
  // names travel by different routes: the basis to the document, the goods name to its line and
  // the supplier to the cash order.
  document.ed_osn = QStringLiteral("Счёт 'Рога и копыта'");
  document.setVle(receipt::VleSupplierName, QStringLiteral("Namepostav"), QStringLiteral("O'Brien & Co"));
  // The supplier's name is written to TKASSAR only when a cash order is made, so the setting must
  // be on for the last check.
  services.settings.velokass = true;
  const int row = addLine(kTea, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("100"));
  // The name is changed on the line and not in the catalogue, so the stored description must come
  // from the line.
  document.setCell(row, receipt::ColName, QStringLiteral("Чай 'Индийский'"));
  ASSERT_EQ(post().status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(rows(QStringLiteral("select FOSN from TDPRICHOD")), "Счёт 'Рога и копыта'");
  EXPECT_EQ(rows(QStringLiteral("select FDESCR from TDDPRICHOD")), "Чай 'Индийский'");
  EXPECT_EQ(rows(QStringLiteral("select FPOST from TKASSAR")), "O'Brien & Co");
}

}  // namespace
}  // namespace receipttest
