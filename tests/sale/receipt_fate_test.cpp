// A sale that may be on the register's paper: the cashier's word on the tape kept on its journal row and named by the
// Z report, the journal refusing to delete it, and a printed sale deleted by an earlier program restored or named
// for a correction receipt, never sent to be posted.
#include "posting_fixture.h"

#include "fiscal/cash_shift.h"
#include "fiscal/pending_receipt.h"
#include "sale/interrupted_posting.h"
#include "sale/sale_saving.h"
#include "sale/sales_journal.h"

namespace saletest {
namespace {

using sale::PostingStatus;

class ReceiptFate : public PostingFixture {
 protected:
  // A saved, unposted sale (or return) of one line; its number.
  QString savedSale(bool isReturn = false) {
    document.journalView = false;
    document.saved = false;
    document.e_numdoc.clear();
    document.clearLines();
    document.CBx_v_p = isReturn ? 1 : 0;
    oneLine();
    const sale::SaveOutcome saved = sale::deferSale(context, document, nullptr);
    EXPECT_EQ(saved.status, sale::SaveStatus::Saved);
    return text(QStringLiteral("select FNUMDOC from TJRASCHOD order by FID desc"));
  }
  // The note a stop during the receipt of `number` leaves.
  void noteReceipt(const QString& number, bool printed) {
    fiscal::PendingReceipt note;
    note.number = number;
    note.printed = printed;
    ASSERT_TRUE(fiscal::writePendingReceipt(devices, note).isEmpty());
  }
  fiscal::ZStart takeZ() {
    fiscal::ZQuestions questions;
    questions.ask = [](const QString&, const QString&) { return true; };
    questions.askDefaultNo = questions.ask;
    return fiscal::startZ(db(), QDate::currentDate(), {}, questions, &fiscalContext);
  }
};

// The register cannot tell whether the receipt printed: the cashier reads
// the tape. Either answer stays on the posted sale's row and in the Z's notes,
// so that a register's Z that differs from the database's points to it.
TEST_F(ReceiptFate, TheCashiersWordOnTheTapeStaysOnTheRowAndTheZNamesIt) {
  const struct {
    const char* name;
    bool onTape;
    int receipts;  // printed by the posting
    const char* zWords;
  } cases[] = {{"on the tape", true, 0, "чек есть на ленте"}, {"not on the tape", false, 1, "чека на ленте нет"}};
  useRegister(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = receiptsPrinted(false);
    const QString number = savedSale();
    noteReceipt(number, false);
    QStringList asked;
    context.ask = [&](const QString& question) {
      asked << question;
      if (question.contains(QStringLiteral("есть на ленте?"))) return c.onTape;
      return true;  // "Верно?"
    };
    document.clearLines();
    document.e_numdoc = number;
    oneLine();
    const sale::PostingResult posted = post();
    ASSERT_EQ(posted.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
    EXPECT_EQ(receiptsPrinted(false) - before, c.receipts);
    EXPECT_TRUE(asked.join(u'\n').contains(QStringLiteral("продаже № ") + number)) << asked.join(u'\n').toStdString();
    EXPECT_EQ(journal(QStringLiteral("FTAPE"), posted.last_posted_number), c.onTape ? 1 : 2);
    const QStringList notes = takeZ().notes();
    EXPECT_TRUE(notes.join(u'\n').contains(QString::fromUtf8(c.zWords))) << notes.join(u'\n').toStdString();
    EXPECT_TRUE(notes.join(u'\n').contains(QStringLiteral("№ ") + posted.last_posted_number));
    context.ask = {};
    said.clear();
  }
}

// The journal deletes an unposted sale only when no receipt of it can be on
// paper: not when its row keeps one, nor when this desk's note names it.
TEST_F(ReceiptFate, TheJournalDeletesNoSaleThatMayBeOnPaper) {
  const QString printed = savedSale();
  db().exec(QStringLiteral("update TJRASCHOD set FNUMFR = '77' where FNUMDOC = ?"), {printed});
  db().commitRetaining();
  const QString noted = savedSale();
  noteReceipt(noted, false);
  const QString deferred = savedSale();
  const auto key = [this](const QString& number) {
    return value(QStringLiteral("select FID from TJRASCHOD where FNUMDOC = ?"), {number}).toLongLong();
  };

  EXPECT_TRUE(sale::onPaperRefusal(db(), key(printed), &devices).contains(QStringLiteral("(77) напечатан")));
  EXPECT_FALSE(sale::deleteUnpostedSale(db(), key(printed), printed));
  EXPECT_TRUE(sale::onPaperRefusal(db(), key(noted), &devices).contains(QStringLiteral("мог быть напечатан")));
  EXPECT_TRUE(sale::onPaperRefusal(db(), key(deferred), &devices).isEmpty());
  EXPECT_TRUE(sale::deleteUnpostedSale(db(), key(deferred), deferred));
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FUD = 0")), 2);
}

// A receipt printed for a sale that an earlier program's Z or the journal
// deleted: purged with its lines kept, the sale comes back to be posted (and
// prints nothing again); otherwise it is named for a correction receipt, and
// nothing tells the cashier to post it. A return is called a return.
TEST_F(ReceiptFate, APrintedSaleDeletedSinceIsRestoredOrNamedForACorrection) {
  const struct {
    const char* name;
    bool isReturn;
    bool fromJournal;  // deleted from the journal (FREG1 2), not purged by a Z
    bool linesKept;
    bool restored;
  } cases[] = {{"purged, lines kept", false, false, true, true},
               {"purged, lines gone", false, false, false, false},
               {"deleted from the journal", false, true, true, false},
               {"a return purged", true, false, false, false}};
  useRegister(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    said.clear();
    const QString number = savedSale(c.isReturn);
    db().exec(QStringLiteral("update TJRASCHOD set FUD = 1, FREG1 = ? where FNUMDOC = ?"),
              {c.fromJournal ? 2 : 0, number});
    db().exec(QStringLiteral("update TDRASCHOD set FUD = 1 where FNUMDOC = ?"), {number});
    if (!c.linesKept) db().exec(QStringLiteral("delete from TDDRASCHOD where FNUMDOC = ?"), {number});
    db().commitRetaining();
    noteReceipt(number, true);

    const sale::SaleContext starting{services, [this](const QString& t) { said << t; }, {}};
    const sale::InterruptedPosting found = sale::recoverInterruptedPosting(starting, fiscalContext);
    const QString told = said.join(u'\n');
    EXPECT_EQ(found.outcome, c.restored ? sale::InterruptedReceipt::PrintedKept : sale::InterruptedReceipt::Deleted);
    EXPECT_EQ(told.contains(QStringLiteral("чек коррекции")), !c.restored) << told.toStdString();
    EXPECT_EQ(told.contains(QStringLiteral("проведите")), c.restored) << told.toStdString();
    EXPECT_EQ(told.contains(QStringLiteral("возврату № ") + number), c.isReturn) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("продаже")) && c.isReturn) << told.toStdString();
    EXPECT_EQ(journal(QStringLiteral("FUD"), number), c.restored ? 0 : 1);
    EXPECT_EQ(text(QStringLiteral("select FNUMFR from TJRASCHOD where FNUMDOC = ?"), {number}),
              QString::fromUtf16(sale::kPrintedMarker));
    EXPECT_FALSE(fiscal::readPendingReceipt(devices).has_value());
    if (!c.restored) continue;
    const int before = receiptsPrinted(false);
    document.clearLines();
    document.e_numdoc = number;
    oneLine();
    const sale::PostingResult posted = post();
    ASSERT_EQ(posted.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
    EXPECT_EQ(receiptsPrinted(false), before);
  }
}

}  // namespace
}  // namespace saletest
