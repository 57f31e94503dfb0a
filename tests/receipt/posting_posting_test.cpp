// Posting a posting or transfer: the ledger rows in line order, prices, the stock check, the refusals, a failure at
// each step taken back whole, and a document another desk posted first.

#include "receipt/posting_posting.h"
#include "posting_fixture.h"
#include "receipt/posting_saving.h"
#include "support/goods_rows.h"

namespace receipttest {
namespace {

using receipt::PostingStatus;

// Posts documents through ProvedPrichod and compares the ledger, journal and goods prices with
// expected text. Opening stock is 5 of tea and 10 of coffee in the main warehouse, the one
// transfers draw on. Refusals are told apart from failures: NotStarted means that no write began,
// Failed that the writes were rolled back. Both are checked by taking everything() before the post
// and comparing it afterwards, so the snapshot has to follow any deliberate change to the
// database.
class PostingPosting : public PostingFixture {
 protected:
  PostingPosting() {
    testsupport::addLedgerRow(db(), kTea, kMainWarehouse, 1, 5);
    testsupport::addLedgerRow(db(), kCoffee, kMainWarehouse, 1, 10);
    // Committed so that the rollback of a failed post cannot take the opening stock along.
    db().commit();
  }
};

TEST_F(PostingPosting, LedgerRowsInLineOrder) {
  struct Case {
    bool transfer;
    // Rows as ledger() gives them: goods, warehouse, document code, direction code, quantity,
    // balance after the row, line number.
    const char* ledger;
    int journalKind;
  };
  // The transfer comes second: the shop's balances go on from the posting.
  const std::vector<Case> cases = {
      {false, "5|2|5|1|2|2|1; 6|2|5|1|1.5|1.5|2", 5},
      {true, "5|2|5|1|2|4|1; 5|0|7|2|2|3|1; 6|2|5|1|1.5|3|2; 6|0|7|2|1.5|8.5|2", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transfer);
    if (c.transfer)
      transferHeader();
    else
      postingHeader();
    addPostingLine(kTea, QStringLiteral("2"));
    addPostingLine(kCoffee, QStringLiteral("1.5"), QStringLiteral("150"), QStringLiteral("250"));
    const receipt::PostingResult result = post();
    ASSERT_EQ(result.status, PostingStatus::Posted) << said.join(u'|').toStdString();
    // In the transfer each line writes its arrival row before its outflow row. Tea in the shop
    // goes from 2 to 4 while the main warehouse falls from 5 to 3; coffee goes from 1.5 to 3 and
    // from 10 to 8.5.
    EXPECT_EQ(ledger(result.number), c.ledger);
    // A transfer has two journal rows; distinct folds them into one only if both carry the posted
    // mark and the same kind.
    EXPECT_EQ(rows(QStringLiteral("select distinct FREG1, FREG2 from TJPRICHOD where FNUMDOC = ?"), {result.number}),
              "1|" + std::to_string(c.journalKind));
    EXPECT_TRUE(posting.doc_posted);
    EXPECT_TRUE(posting.posting_done);
    EXPECT_EQ(result.attempts, 1);
  }
}

TEST_F(PostingPosting, PricesFollowAvtCenaForBothKinds) {
  struct Case {
    bool transfer;
    const char* avtCena;
    const char* prices;
  };
  // With the setting at 1 the line's prices replace those of the goods card, for a transfer as
  // well; at 0 the card keeps 60 and 100 though the line says 61.5 and 99.5.
  const std::vector<Case> cases = {
      {false, "1", "61.5|99.5"},
      {true, "1", "61.5|99.5"},
      {true, "0", "60|100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.avtCena) + (c.transfer ? " transfer" : " posting"));
    // Put back before each case, since the last one expects the card's own prices and would
    // otherwise find those written by the case before it.
    db().exec(QStringLiteral("update TNOMENKL set FCENAZ = 60, FCENAR = 100 where FID = 5"));
    db().commit();
    services.settings.avt_cena = QString::fromLatin1(c.avtCena);
    if (c.transfer)
      transferHeader();
    else
      postingHeader();
    // Prices are typed with a decimal comma and must reach the database as 61.5 and 99.5.
    addPostingLine(kTea, QStringLiteral("1"), QStringLiteral("61,5"), QStringLiteral("99,5"));
    ASSERT_EQ(post().status, PostingStatus::Posted) << said.join(u'|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("select FCENAZ, FCENAR from TNOMENKL where FID = 5")), c.prices);
  }
}

TEST_F(PostingPosting, StockCheckOnTheOutflowWarehouse) {
  services.settings.stop_ost = true;
  struct Case {
    const char* name;
    bool transfer;
    // Split lines matter because 3 and 3 each fit the balance of 5 while their sum of 6 does not;
    // a check line by line would let them through.
    std::vector<const char*> quantities;  // of tea, one line each
    bool posts;
  };
  // Warehouse 0 holds 5 of tea; the refusals come before the transfer that empties it.
  const std::vector<Case> cases = {
      {"a posting is not checked", false, {"50"}, true},
      {"transfer beyond the balance", true, {"5.0001"}, false},
      {"split lines summed", true, {"3", "3"}, false},
      {"transfer of the whole balance", true, {"5"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.transfer)
      transferHeader();
    else
      postingHeader();
    said.clear();
    for (const char* quantity : c.quantities) addPostingLine(kTea, QString::fromLatin1(quantity));
    const std::string before = everything();
    const receipt::PostingResult result = post();
    EXPECT_EQ(result.status == PostingStatus::Posted, c.posts) << said.join(u'|').toStdString();
    if (!c.posts) {
      EXPECT_EQ(said, QStringList{context.mess(63)});
      EXPECT_EQ(everything(), before);
      // The refusal comes before the document is saved too, so the window must not claim a saved
      // document.
      EXPECT_FALSE(posting.doc_saved);
    }
  }
}

TEST_F(PostingPosting, RefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    // Breaks one thing in a document that is otherwise fit to post, so the refusal can have no
    // other cause.
    std::function<void(receipt::PostingDocument&)> spoil;
    // A function rather than a text, because the message is looked up in the context, which the
    // test passes in when it compares.
    std::function<QString(const receipt::ReceiptContext&)> told;
  };
  const std::vector<Case> cases = {
      {"no arrival warehouse", [](receipt::PostingDocument& d) { d.ed_sklad.clear(); },
       [](const receipt::ReceiptContext& c) { return c.mess(20); }},
      {"unknown arrival warehouse", [](receipt::PostingDocument& d) { d.ed_sklad = QStringLiteral("Чужой"); },
       [](const receipt::ReceiptContext& c) { return c.mess(20); }},
      {"no own firm", [](receipt::PostingDocument& d) { d.ed_firm.clear(); },
       [](const receipt::ReceiptContext& c) { return c.mess(20); }},
      {"firm of rows 4/5 only",
       [](receipt::PostingDocument& d) {
         d.setVle(receipt::VleSecondFirmCode, QStringLiteral("Firm2"), QStringLiteral("2"));
         d.setVle(receipt::VleSecondFirmName, QStringLiteral("Namefirm2"), QStringLiteral("Вторая фирма"));
         d.VLE[receipt::VleFirmName] = QStringLiteral("Namefirm1=Другая");
         d.ed_firm = QStringLiteral("Другая фирма");
       },
       [](const receipt::ReceiptContext& c) { return c.mess(20); }},
      {"already posted", [](receipt::PostingDocument& d) { d.doc_posted = true; },
       [](const receipt::ReceiptContext& c) { return c.mess(21); }},
  };
  // Taken once for the whole test: the cases share it, and a row left by one of them would show up
  // in the next.
  const std::string before = everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    postingHeader();
    said.clear();
    addPostingLine(kTea, QStringLiteral("2"));
    c.spoil(posting);
    EXPECT_EQ(post().status, PostingStatus::NotStarted);
    EXPECT_EQ(said, QStringList{c.told(context)});
    EXPECT_EQ(everything(), before);
  }
  // Cancel at the question: nothing at all.
  postingHeader();
  said.clear();
  addPostingLine(kTea, QStringLiteral("2"));
  // The fixture's answer to the confirmation question becomes no. Declining is not an error, so no
  // message may follow.
  answer = false;
  EXPECT_EQ(post().status, PostingStatus::NotStarted);
  EXPECT_TRUE(said.isEmpty());
  EXPECT_EQ(everything(), before);
}

TEST_F(PostingPosting, ALineOfQuantityZeroIsRefusedWithItsLineAndNothingIsWritten) {
  services.settings.avt_cena = QStringLiteral("1");
  struct Case {
    const char* name;
    bool transfer;
    QString quantity;
  };
  const std::vector<Case> cases = {
      {"posting of 0", false, QStringLiteral("0")},
      {"posting of nothing typed", false, QString()},
      {"transfer of 0.00", true, QStringLiteral("0.00")},
  };
  // The zero line stands between two good ones. A post that wrote line by line and checked on the
  // way would already have stored the first tea line.
  const auto type = [this](bool transfer, const QString& coffee) {
    if (transfer)
      transferHeader();
    else
      postingHeader();
    addPostingLine(kTea, QStringLiteral("2"));
    // Prices 151 and 251 would reach the goods card on a successful post because avt_cena is 1, so
    // an early price update would show in the snapshot.
    addPostingLine(kCoffee, coffee, QStringLiteral("151"), QStringLiteral("251"));
    addPostingLine(kTea, QStringLiteral("1"));
  };
  const std::string before = everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    type(c.transfer, c.quantity);
    said.clear();
    EXPECT_EQ(post().status, PostingStatus::NotStarted);
    EXPECT_EQ(said, QStringList{QStringLiteral("Строка 2: нулевое количество не проводится (товар 6 «Кофе»)")});
    // The window is moved to the refused line, so the user sees which one to correct.
    EXPECT_EQ(posting.currentRow, 2);
    EXPECT_FALSE(posting.doc_posted);
    EXPECT_EQ(everything(), before);
  }
  // The same three lines with a coffee quantity of 1 go through, which shows that the zero alone
  // caused the refusals.
  type(false, QStringLiteral("1"));
  ASSERT_EQ(post().status, PostingStatus::Posted) << said.join(u'|').toStdString();
  EXPECT_EQ(rows(QStringLiteral("select FCENAZ, FCENAR from TNOMENKL where FID = 6")), "151|251");
}

TEST_F(PostingPosting, FailureAtEachStepLeavesTheDatabaseAsBefore) {
  // Needed for the last case: without price updates a post would never touch TNOMENKL and its
  // trigger would not fire.
  services.settings.avt_cena = QStringLiteral("1");
  services.settings.upak = true;
  struct Case {
    const char* table;
    const char* event;
    const char* when;
  };
  // The conditions let earlier writes happen first. Goods 6 is the second line, so the tea line is
  // already stored; FREG3 = 1 is the transfer's second journal row; document code 7 with goods 6
  // is its last ledger row. Each failure thus has something to roll back.
  const std::vector<Case> cases = {
      {"TDPRICHOD", "before insert", "1 = 1"},
      {"TDDPRICHOD", "before insert", "new.FTOVAR = 6"},
      {"TJPRICHOD", "before insert", "new.FREG3 = 1"},
      {"TJPRICHOD", "before update", "new.FREG1 = 1"},
      {"TOSTATOK", "before insert", "new.FCODEDOC = 7 and new.FTOVAR = 6"},
      {"TNOMENKL", "before update", "new.FID = 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.event);
    transferHeader();
    said.clear();
    addPostingLine(kTea, QStringLiteral("2"));
    addPostingLine(kCoffee, QStringLiteral("1"), QStringLiteral("150"), QStringLiteral("250"));
    const std::string before = everything();
    // Set after the snapshot and dropped right after the post, so the trigger can fail nothing but
    // the post under test.
    failOn(QString::fromLatin1(c.table), QString::fromLatin1(c.event), QString::fromLatin1(c.when));
    const receipt::PostingResult result = post();
    dropTrigger();
    EXPECT_EQ(result.status, PostingStatus::Failed);
    EXPECT_EQ(said.last(), context.mess(19));
    EXPECT_EQ(everything(), before);
    EXPECT_FALSE(posting.doc_saved);
    EXPECT_FALSE(posting.doc_posted);
    // The number given during the failed attempt is taken back from the window as well; keeping it
    // would show a document that does not exist.
    EXPECT_TRUE(posting.ed_num.isEmpty());
    // The count is one more than the number of lines: 3 means that both typed lines are still
    // there for another try.
    EXPECT_EQ(posting.rowCount(), 3);
  }
}

TEST_F(PostingPosting, AFailedPostOfASavedDocumentKeepsItSavedAndUnposted) {
  transferHeader();
  addPostingLine(kTea, QStringLiteral("2"));
  ASSERT_EQ(receipt::SavePostingDocument(context, posting).status, receipt::SaveStatus::Saved);
  const QString number = posting.ed_num;
  // Taken after the save, so the expected state includes the saved but unposted document.
  const std::string before = everything();
  failOn(QStringLiteral("TOSTATOK"), QStringLiteral("before insert"));
  EXPECT_EQ(post().status, PostingStatus::Failed);
  dropTrigger();
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(posting.ed_num, number);
  EXPECT_TRUE(posting.doc_saved);
  // Posted on the next try under the same number.
  said.clear();
  ASSERT_EQ(post().status, PostingStatus::Posted) << said.join(u'|').toStdString();
  EXPECT_EQ(posting.ed_num, number);
  // Two journal rows, not four: the second attempt reuses the saved document instead of adding
  // another beside it.
  EXPECT_EQ(count(QStringLiteral("TJPRICHOD"), QStringLiteral("FNUMDOC = ? and FREG1 = 1"), {number}), 2);
}

// A second desk on its own connection posts the saved transfer; the first
// window, still showing it unposted, then posts it too.
TEST_F(PostingPosting, StaleWindowMeetsTheOtherDesksPosting) {
  transferHeader();
  addPostingLine(kTea, QStringLiteral("2"));
  ASSERT_EQ(receipt::SavePostingDocument(context, posting).status, receipt::SaveStatus::Saved);
  // Copied before the other desk posts, so this copy keeps doc_posted false while the database
  // moves on.
  receipt::PostingDocument stale = posting;

  shell::Db other;
  other.open(database.params());
  shell::ShellServices otherServices(other);
  otherServices.settings = services.settings;
  otherServices.logs = services.logs;
  // The second desk drops its messages and agrees to each question, so `said` holds only what the
  // first window was told.
  receipt::ReceiptContext otherDesk{otherServices, [](const QString&) {},
                                    [](const receipt::ReceiptQuestion&) { return true; }};
  ASSERT_EQ(receipt::ProvedPrichod(otherDesk, posting).status, PostingStatus::Posted);
  other.close();

  // An open snapshot would hide the other desk's rows from the comparison below; ending it makes
  // `before` include them.
  if (db().inTransaction()) db().commit();  // a transaction begun before the other desk's commit
  const std::string before = everything();
  said.clear();
  const receipt::PostingResult result = receipt::ProvedPrichod(context, stale, hooks);
  EXPECT_EQ(result.status, PostingStatus::Failed);
  EXPECT_TRUE(said.join(u'|').contains(QStringLiteral("проведён на другом рабочем месте")))
      << said.join(u'|').toStdString();
  EXPECT_EQ(everything(), before);
  // One arrival and one outflow row: the second attempt has not moved the stock twice.
  EXPECT_EQ(ledger(stale.ed_num), "5|2|5|1|2|2|1; 5|0|7|2|2|3|1");
}

}  // namespace
}  // namespace receipttest
