// Saving and posting a wholesale document: the rows written, the log lines, a failure at each step, saving again, and
// another desk posting the same document.
#include "wholesale_fixture.h"

#include "wholesale/wholesale_posting.h"
#include "wholesale/wholesale_saving.h"

namespace wholesaletest {
namespace {

using shell::Currency;
using namespace wholesale;

// A two-line document is saved and posted against a real database, and the rows, messages and log
// are compared. Saving writes the lines and the journal row; posting then adds the ledger rows,
// updates the card and sets the journal flags. That boundary decides what a failure leaves behind:
// nothing live before it, a saved but unposted document after it. The flags opt_saved and
// opt_posted and the key opt_doc_id carry the state between the steps, so tests that reuse the
// document reset the flags first.
class WholesalePostingTest : public WholesaleFixture {
 protected:
  // The lines come to 3 * 100 = 300 and 1.5 * 70 = 105, the 405 expected in the journal row.
  WholesalePostingTest() {
    addLine(5, QStringLiteral("3"));
    addLine(6, QStringLiteral("1.5"));
  }
  // Read from the document at each call, because every new save gives it another key.
  qint64 key() const { return document.opt_doc_id; }
  int liveJournalRows() { return count(QStringLiteral("TJOPT"), QStringLiteral("FUD = 0")); }
};

TEST_F(WholesalePostingTest, ShipmentsAndReturnsWriteTheirRows) {
  struct Case {
    const char* name;
    int kind;
    bool vbs_save;
    const char* flags;  // FREG1|FREG2|FREG3
    int direction;
  };
  // FREG1 marks the entry as posted, FREG2 follows the return kind and FREG3 follows vbs_save. The
  // direction, 2 for a shipment and 1 for a return, is expected in the ledger's FKODOB.
  const Case cases[] = {{"shipment", 0, false, "1|0|0", 2},
                        {"shipment, print queue", 0, true, "1|0|1", 2},
                        {"return", 1, false, "1|1|0", 1},
                        {"return, print queue", 1, true, "1|1|1", 1}};
  // avtras off: the post button's own line follows the posting.
  services.settings.avtras = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services.settings.vbs_save = c.vbs_save;
    // Both flags are cleared so that the same document is saved and posted afresh in each pass; a
    // posted one would be refused.
    document.opt_posted = false;
    document.opt_saved = false;
    document.CBx_v_p = c.kind;
    said.clear();
    ASSERT_EQ(postButton(context, document).status, PostingStatus::Posted) << said.join(u'\n').toStdString();
    EXPECT_EQ(said.last(), QStringLiteral("Проведено по складу"));
    EXPECT_TRUE(document.opt_posted);
    EXPECT_EQ(document.e_numdoc, QString::number(key()));
    EXPECT_FALSE(document.e_date.isEmpty());
    // The own firm's key, the client, the warehouse, the kind from the save on.
    EXPECT_EQ(rows(QStringLiteral("select FREG1, FREG2, FREG3 from TJOPT where FID = ?"), {key()}), c.flags);
    EXPECT_EQ(rows(QStringLiteral("select FNUMDOC, FSUMO, FFIRM, FCLIENT, FSKLAD, FCODEDOC, FOSN, FAVTOR, FUD "
                                  "from TJOPT where FID = ?"),
                   {key()}),
              QString::number(key()).toStdString() + "|405|11|3|1|1|____|Иванов|0");
    // Lines are stored under the key with a minus sign before it, the ledger rows below under the
    // plain key. Each price is followed by its sum: for 1.5 of goods 6, 70 gives 105, 80 gives 120
    // and 40 gives 60.
    EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKOL, FCENAO, FSUMOS, FCENAR, FSUMRS, FCENAZ, FSUMZS, FNS, FUP "
                                  "from TDDRASCHOD where FNUMDOC = ? order by FID"),
                   {u'-' + QString::number(key())}),
              "5|3|100|300|120|360|60|180|1|0; 6|1.5|70|105|80|120|40|60|2|0");
    // The quantity is positive for a return as well; only FKODOB tells the direction.
    EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKOL, FKODOB, FCODEDOC, FSCLAD, FPFIRM, FCENAO, FSUMOS, FCENAR, "
                                  "FNS from TOSTATOK where FNUMDOC = ? order by FID"),
                   {QString::number(key())}),
              QStringLiteral("5|3|%1|5|1|5|100|300|120|1; 6|1.5|%1|5|1|5|70|105|80|2").arg(c.direction).toStdString());
    const QString log = logText();
    // The log entries of both lines are expected joined, with nothing between them.
    EXPECT_TRUE(log.contains(QStringLiteral("-=S%1 code=5-qw=3-price=100-=S%1 code=6-qw=1.5-price=70").arg(c.kind)));
    EXPECT_TRUE(log.contains(QStringLiteral("-opt-%1 %2-operator-Иванов-3")
                                 .arg(c.kind ? QStringLiteral("возврат") : QStringLiteral("отгрузка"))
                                 .arg(key())));
  }
}

TEST_F(WholesalePostingTest, BadDocumentsAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::function<void(WholesaleDocument&)> spoil;
    QString message;
  };
  const Case cases[] = {
      {"zero quantity", [](WholesaleDocument& d) { d.setCell(1, ColQuantity, QStringLiteral("0")); },
       QStringLiteral("Строка 1: ") + context.mess(3, 42) + QStringLiteral(" (товар 5 «Чай чёрный»)")},
      {"negative quantity", [](WholesaleDocument& d) { d.setCell(2, ColQuantity, QStringLiteral("-1")); },
       QStringLiteral("Строка 2: отрицательное количество (возврат задаётся видом документа)")},
      {"unreadable quantity", [](WholesaleDocument& d) { d.setCell(1, ColQuantity, QStringLiteral("1x")); },
       QStringLiteral("Строка 1: количество «1x» не число")},
      {"zero price", [](WholesaleDocument& d) { d.setCell(2, ColPrice, QStringLiteral("0")); },
       QStringLiteral("Строка 2: нулевая оптовая цена")},
      {"sum beyond the limit",
       [](WholesaleDocument& d) {
         // Each number is accepted by itself, but their product is about 1e22, past the range of a
         // 64-bit integer (about 9.2e18).
         d.setCell(1, ColQuantity, QStringLiteral("99999999999"));
         d.setCell(1, ColPrice, QStringLiteral("99999999999"));
       },
       QStringLiteral("Строка 1: сумма больше допустимой")},
      {"no client", [](WholesaleDocument& d) { d.clientId.reset(); }, context.mess(3, 16)},
      {"empty grid", [](WholesaleDocument& d) { d.clearLines(); }, context.mess(3, 35)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case spoils its own copy, so one fault never carries over into the next case.
    WholesaleDocument spoilt = document;
    c.spoil(spoilt);
    said.clear();
    EXPECT_EQ(Save_Raschod_opt(context, spoilt), SaveStatus::Refused);
    // The whole list is compared, so a refusal must say exactly one message.
    EXPECT_EQ(said, QStringList{c.message});
  }
  EXPECT_EQ(count(QStringLiteral("TJOPT")), 0);
  EXPECT_EQ(count(QStringLiteral("TDDRASCHOD")), 0);
}

TEST_F(WholesalePostingTest, ALineOfQuantityZeroIsRefusedWithItsLineAndNothingIsWritten) {
  addLine(5, QStringLiteral("1"));
  const QString refusal = QStringLiteral("Строка 2: ") + context.mess(3, 42) + QStringLiteral(" (товар 6 «Сахар»)");
  // The button's own check sees "0" and a blank; the save's sees every zero.
  for (const QString& zero : {QStringLiteral("0"), QString(), QStringLiteral("0.000"), QStringLiteral("0,0")}) {
    SCOPED_TRACE(zero.toStdString());
    document.setCell(2, ColQuantity, zero);
    document.currentRow = 3;
    said.clear();
    EXPECT_EQ(postButton(context, document).status, PostingStatus::NotStarted);
    ASSERT_FALSE(said.isEmpty());
    // Only the last message is compared, since the button may say something before the save
    // refuses.
    EXPECT_EQ(said.last(), refusal);
    EXPECT_EQ(document.currentRow, 2);
    EXPECT_FALSE(document.opt_posted);
  }
  EXPECT_EQ(count(QStringLiteral("TJOPT")), 0);
  EXPECT_EQ(count(QStringLiteral("TDDRASCHOD")), 0);
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 5")), 0);
  // The same document is corrected and posted after four refusals, so a refusal must leave no
  // state that blocks it. Three lines give three ledger rows.
  document.setCell(2, ColQuantity, QStringLiteral("1"));
  ASSERT_EQ(postButton(context, document).status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 5")), 3);
}

TEST_F(WholesalePostingTest, AFailureAtEachStepLeavesTheDocumentUnposted) {
  // The card starts at 10 and the document adds 5, so 15 appears only after a posting that went
  // through.
  db().exec(QStringLiteral("insert into TVIP (FID, FSHKOD, FSKIDKA, FSKIDKAM) values (4, '9990000000001', 3, 10)"));
  db().commit();
  struct Case {
    const char* name;
    const char* table;
    const char* event;
    const char* when;
    bool written;  // the document stays written, unposted
  };
  // The first two failures strike while saving, so no live row remains. The other three strike
  // after the save, so its row stays with FREG1 unset. The last condition fires only when an
  // update leaves FREG1 at 1, so marking an older copy deleted is not stopped.
  const Case cases[] = {{"a line", "TDDRASCHOD", "before insert", "1 = 1", false},
                        {"the journal row", "TJOPT", "before insert", "1 = 1", false},
                        {"a ledger row", "TOSTATOK", "before insert", "1 = 1", true},
                        {"the card", "TVIP", "before update", "1 = 1", true},
                        {"the journal flags", "TJOPT", "before update", "new.FREG1 = 1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failOn(QString::fromLatin1(c.table), QString::fromLatin1(c.event), QString::fromLatin1(c.when));
    document.card = WholesaleCard{4, Currency::fromInt(5)};
    said.clear();
    EXPECT_EQ(ProvedRaschod_opt(context, document).status, PostingStatus::Failed);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.last().startsWith(context.mess(3, 55)));
    EXPECT_FALSE(document.opt_posted);
    // Committing, rather than rolling back, makes any write left pending by the failed posting
    // show up in the counts below.
    if (db().inTransaction()) db().commit();  // nothing may be left pending
    EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 5")), 0);
    EXPECT_EQ(value(QStringLiteral("select FSKIDKAM from TVIP where FID = 4")).toDouble(), 10.0);
    EXPECT_EQ(count(QStringLiteral("TJOPT"), QStringLiteral("FREG1 = 1")), 0);
    EXPECT_EQ(liveJournalRows(), c.written ? 1 : 0);
    // The trigger goes before the exception it raises, as the database refuses to drop an
    // exception still in use. The names must be free again before the next pass.
    db().exec(QStringLiteral("drop trigger OPT_TEST_FAIL"));
    db().exec(QStringLiteral("drop exception OPT_TEST_FAILURE"));
    db().commit();
  }
  // Posted again: the written copy gives way, one live row remains, posted.
  said.clear();
  ASSERT_EQ(ProvedRaschod_opt(context, document).status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(liveJournalRows(), 1);
  EXPECT_EQ(count(QStringLiteral("TJOPT"), QStringLiteral("FUD = 0 and FREG1 = 1")), 1);
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 5")), 2);
  // 10 + 5 = 15: the amount is added once, although five attempts failed before.
  EXPECT_EQ(value(QStringLiteral("select FSKIDKAM from TVIP where FID = 4")).toDouble(), 15.0);
}

TEST_F(WholesalePostingTest, DeferThenPostKeepsOneLiveJournalRow) {
  EXPECT_EQ(deferDocument(context, document), SaveStatus::Saved);
  EXPECT_EQ(said.last(), context.mess(3, 14));
  EXPECT_EQ(deferDocument(context, document), SaveStatus::Saved);
  EXPECT_EQ(liveJournalRows(), 1);
  ASSERT_EQ(ProvedRaschod_opt(context, document).status, PostingStatus::Posted);
  EXPECT_EQ(liveJournalRows(), 1);
  // Two deferrals and one posting each wrote a journal row, and the two earlier ones are marked
  // deleted. The lines under the last key are still just two.
  EXPECT_EQ(count(QStringLiteral("TJOPT")), 3);
  EXPECT_EQ(count(QStringLiteral("TDDRASCHOD"), QStringLiteral("FNUMDOC = ?"), {u'-' + QString::number(key())}), 2);
  // Posted: saving and posting again are refused.
  said.clear();
  EXPECT_EQ(ProvedRaschod_opt(context, document).status, PostingStatus::NotStarted);
  EXPECT_EQ(said, QStringList{context.mess(3, 17)});
}

TEST_F(WholesalePostingTest, AnotherDeskPostingTheDocumentStopsThisOne) {
  // A second connection plays the other desk; its changes must be committed before this one can
  // see them.
  shell::Db other;
  other.open(database.params());
  // A stale window: the deferred document was posted at another desk.
  ASSERT_EQ(deferDocument(context, document), SaveStatus::Saved);
  other.exec(QStringLiteral("update TJOPT set FREG1 = 1 where FID = ?"), {key()});
  other.commit();
  said.clear();
  EXPECT_EQ(ProvedRaschod_opt(context, document).status, PostingStatus::NotStarted);
  EXPECT_TRUE(said.first().contains(QStringLiteral("на другом рабочем месте")));
  // Still one row: the refusal came before a new copy was saved.
  EXPECT_EQ(count(QStringLiteral("TJOPT")), 1);

  // Posted at another desk between this desk's save and its posting.
  document.opt_saved = false;
  // The save has to be committed by now, or the other connection would find no row to update.
  ASSERT_EQ(Save_Raschod_opt(context, document), SaveStatus::Saved);
  other.exec(QStringLiteral("update TJOPT set FREG1 = 1 where FID = ?"), {key()});
  other.commit();
  said.clear();
  // Calls the second half directly, as the posting's first check would already have run by then.
  // The conflict is therefore found inside the posting and ends as Failed, not NotStarted.
  EXPECT_EQ(postSavedDocument(context, document).status, PostingStatus::Failed);
  EXPECT_TRUE(said.last().contains(QStringLiteral("на другом рабочем месте")));
  if (db().inTransaction()) db().commit();
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 5")), 0);
}

TEST_F(WholesalePostingTest, CommitItEndsTheTransactionAndNoWindowCommitsWhileAsked) {
  services.settings.commit_it = true;
  services.settings.nowar = false;
  // Starts at -1 so that a question never asked cannot pass for zero open units.
  int unitsWhileAsked = -1;
  context.askBox = [&](const sale::SaleQuestion& question) {
    asked << question.text;
    unitsWhileAsked = db().openPostingUnits();
    return true;
  };
  ASSERT_EQ(ProvedRaschod_opt(context, document).status, PostingStatus::Posted);
  EXPECT_EQ(asked, QStringList{context.mess(3, 1)});
  // The posting unit is already open while the question waits for its answer.
  EXPECT_EQ(unitsWhileAsked, 1);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(document.e_numdoc, QString::number(key()));

  // Cancelled: nothing is written.
  document.opt_posted = false;
  document.opt_saved = false;
  context.askBox = [](const sale::SaleQuestion&) { return false; };
  EXPECT_EQ(ProvedRaschod_opt(context, document).status, PostingStatus::NotStarted);
  // The one row is from the first posting; answering no adds none.
  EXPECT_EQ(count(QStringLiteral("TJOPT")), 1);
}

}  // namespace
}  // namespace wholesaletest
