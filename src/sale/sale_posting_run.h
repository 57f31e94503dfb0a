// The run of a sale's posting behind ProvedRaschod as named stages, and the pieces of its transactions they share.
#pragma once

#include "fiscal/fiscal_context.h"
#include "fiscal/receipt_line.h"
#include "sale/sale_context.h"
#include "sale/sale_document.h"
#include "sale/sale_posting.h"
#include "sale/sale_posting_rows.h"
#include "sale/sale_totals.h"

#include <QElapsedTimer>
#include <QString>
#include <optional>
#include <vector>

namespace shell {
class DbError;
}

namespace sale::posting {

// What the posting reads once, before its transaction.
struct PostingFrame {
  const SaleContext& context;
  fiscal::FiscalContext& fiscal;
  SaleDocument& document;
  const PostingRequest& request;
  QString firmInn;
  QString buyerShortName;
  SaleTotals totals;      // the window's sums for the receipt
  QString printedBefore;  // FNUMFR of the document this save replaced
  // On a server, in a transaction of the posting's own: the cash book row
  // waits for its balance, given right after the commit, so that the book's
  // lock is never held through this posting's commit.
  bool deferCash = false;
  bool fromNote = false;  // printedBefore comes from the pending-receipt note

  shell::Db& db() const { return context.db(); }
  const shell::Settings& settings() const { return context.settings(); }
  bool printsReceipt() const {
    const shell::Settings& s = settings();
    return fiscal.state.printfr_flag && s.checkfr && !s.vbs_on;
  }
};

// One transaction of the posting.
struct Attempt {
  QString post_error;
  bool conflict = false;  // a step met another workstation's update
  bool held = false;      // ... or a row it held through the whole lock wait
  QString cash_order_id = QStringLiteral("0");
  SavedSale sale;
  std::vector<fiscal::ReceiptLine> lines;
  bool printed = false;  // the register printed the receipt in this attempt
  bool noted = false;    // the pending-receipt note was written
  // The register was sent the close and cannot say now whether it printed:
  // the note stays, and the next posting asks again before any paper.
  bool uncertain = false;
  QString fiscalNumber;
  QString commitError;  // the database refused the commit
  QString busy;         // what the other workstation held: goods, or the cash book
  QString cause;        // the first database failure in the program's words
  bool lost = false;    // the connection to the database broke

  void fail(const QString& reason, const shell::DbError* error = nullptr, const QString& what = QString());
  // The receipt of an earlier transaction of this posting carried over.
  void keepReceipt(const Attempt& earlier) {
    printed = earlier.printed;
    noted = earlier.noted;
    fiscalNumber = earlier.fiscalNumber;
  }
};

// How the receipt goes with a transaction of the posting.
enum class Pass {
  Whole,  // the receipt (if any) printed inside the transaction, before its commit
  Trial,  // the goods' locks taken and given back: no desk held them too long, no receipt yet
  Final,  // the receipt printed before the transaction: its rows, its number, the commit
};

enum class AttemptEnd {
  Committed,
  RolledBack,
  CommitFailed,
  TrialPassed,
  PrintFailed,  // the receipt printed between the two transactions failed: nothing was written
};

// The receipt on the register, outside the posting's transaction where it can.
void printOnRegister(const PostingFrame& frame, Attempt& attempt);
// One transaction of the posting: its rows in a posting unit, then the commit
// (see the definition for `waits` and `lockWait`).
AttemptEnd postOnce(const PostingFrame& frame, Attempt& attempt, Pass pass, bool waits, int lockWait);
// A receipt on paper for a sale not in the database: the journal row keeps
// it, or with the connection lost (`lost`) the note; the cashier is told.
void keepPrintedReceipt(const PostingFrame& frame, const Attempt& attempt, bool lost);
// The prints and the log line that follow a committed posting.
void afterCommit(const PostingFrame& frame, const Attempt& attempt);
// Why a posting gave up after its transactions each met another desk's update.
QString otherDeskPostingText(const QString& busy, int attempts, bool isReturn = false);
// Why a posting gave up on a row another desk held through the whole wait.
QString heldByOtherDeskText(const QString& busy, bool isReturn = false);

// What a stage comes to: nothing, to go on with the next one, or the posting's result.
using Stage = std::optional<PostingResult>;

// One press of the post button: what its stages share. The stages run in
// the order ProvedRaschod lists them; each either ends the run with its
// result or lets the next go on.
class SalePostingRun {
 public:
  SalePostingRun(const SaleContext& context, fiscal::FiscalContext& fiscal, SaleDocument& document,
                 const PostingRequest& request);

  Stage confirm();               // the operator's yes; a document from the journal, a sale without a buyer
  Stage settleEarlierReceipt();  // the window's sums; a receipt whose end is unknown, or printed for this sale
  Stage checkShift();            // a receipt the register would refuse for its closed shift
  Stage save();                  // the document saved, committed and unposted
  Stage beginTransaction();      // on a server the posting's own transaction, which waits for other desks
  Stage readParties();           // the firm and the buyer for the receipt
  Stage post();                  // the posting's transactions, tried again after another desk's update
  PostingResult finish();        // committed: the note, the cash book, the prints

 private:
  // The steps of one round of `post`.
  AttemptEnd tryOnce();
  void abandonTransaction();
  bool tryAgain(AttemptEnd end) const;
  PostingResult endAfterFailure(AttemptEnd end, int round);
  PostingResult printFailed();

  // The ends after the save began: `detail` says the reason in the program's
  // words, what was kept and what to do.
  PostingResult failed(const QString& reasons, const QString& detail = QString());
  PostingResult connectionLost(const QString& reasons, const Attempt* attempt);
  // A database failure of a step of the run's own, before or after the save.
  PostingResult failedBy(const shell::DbError& error);
  QString savedUnposted(const QString& cause) const;
  // The lines as typed put back on the screen after this press's save, with
  // the number of the row the next press replaces; the words naming it.
  fiscal::DocumentWords linesKeptOnScreen();
  int waitLeft() const;

  const SaleContext& context_;
  fiscal::FiscalContext& fiscal_;
  SaleDocument& document_;
  const shell::Settings& settings_;
  shell::Db& db_;
  PostingFrame frame_;
  PostingResult result_;
  // The lines as the seller entered them: a posting that loses the database
  // after its save puts them back on the screen.
  const std::vector<SaleLine> enteredLines_;
  const QString enteredBasis_;
  const QString saveReason_;
  bool carried_ = false;   // this posting wrote the note of a receipt the journal row keeps
  bool savedNow_ = false;  // this posting's save committed
  bool fresh_ = false;     // the posting began its transaction (none was open after the save)
  bool waits_ = false;     // ... on a server: each transaction waits for other desks' locks
  bool onServer_ = false;
  bool printApart_ = false;   // the receipt prints between two transactions
  bool receiptDone_ = false;  // ... and was sent in an earlier round
  QElapsedTimer waited_;
  qint64 patienceMs_ = 0;
  Attempt attempt_;
};

}  // namespace sale::posting
