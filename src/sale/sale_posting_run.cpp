// The stages of a sale's posting: the operator's yes, the sums and an earlier receipt settled, the shift, the save,
// the transaction, the parties, the posting's transactions (tried again after another desk's update), the finish.
#include "sale/sale_posting_run.h"

#include "fiscal/cash_book.h"
#include "fiscal/pending_receipt.h"
#include "sale/interrupted_posting.h"
#include "sale/sale_saving.h"
#include "shell/drill_points.h"
#include "shell/posting_unit.h"

#include <algorithm>

namespace sale::posting {

namespace {

const QString kErrorNumber = QStringLiteral("error!!");

}  // namespace

SalePostingRun::SalePostingRun(const SaleContext& context, fiscal::FiscalContext& fiscal, SaleDocument& document,
                               const PostingRequest& request)
    : context_(context),
      fiscal_(fiscal),
      document_(document),
      settings_(context.settings()),
      db_(context.db()),
      frame_{context, fiscal, document, request, {}, {}, {}, {}},
      enteredLines_(document.lines()),
      enteredBasis_(document.e_osn),
      saveReason_(u' ' + context.mess(44, 2) + u';') {
  result_.last_posted_number = QStringLiteral(" ");
  document_.post_error.clear();
}

// ------------------------------------------------------------ the ends

PostingResult SalePostingRun::failed(const QString& reasons, const QString& detail) {
  document_.post_error = reasons;
  document_.journalView = false;
  document_.saved = false;
  result_.status = PostingStatus::Failed;
  result_.last_posted_number = kErrorNumber;
  QString told = detail;
  // A sale saved by this press keeps its lines on the screen, never a
  // total without them: the next press replaces the row the save left.
  if (savedNow_) {
    const fiscal::DocumentWords words = linesKeptOnScreen();
    if (!told.contains(QStringLiteral("№ ") + document_.e_numdoc))
      told += (told.isEmpty() ? QString() : QStringLiteral("\n")) + words.nominative + u' ' + words.saved +
              QStringLiteral(" в журнале как ") + words.unposted +
              QStringLiteral("; строки остались на экране, новое проведение (F5) заменит эту запись.");
  }
  context_.tell(context_.mess(3, 55) + reasons + (told.isEmpty() ? QString() : u'\n' + told));
  return result_;
}

fiscal::DocumentWords SalePostingRun::linesKeptOnScreen() {
  if (document_.isEmpty()) {
    for (const SaleLine& line : enteredLines_) document_.line(document_.appendLine()) = line;
    document_.e_numdoc = document_.documentNumber();
    document_.e_osn = enteredBasis_;
  }
  return fiscal::documentWords(document_.e_numdoc, document_.isReturn());
}

QString SalePostingRun::savedUnposted(const QString& cause) const {
  const fiscal::DocumentWords words = fiscal::documentWords(document_.documentNumber(), document_.isReturn());
  return QStringLiteral("Причина: ") + cause + u'\n' + words.nominative + u' ' + words.saved +
         QStringLiteral(" в журнале как ") + words.unposted +
         QStringLiteral(
             "; строки остались на экране: проведите снова (F5), новое проведение заменит эту запись. Если ошибка "
             "повторяется, сообщите администратору.");
}

// The connection broke: one message, and the seller keeps the lines.
PostingResult SalePostingRun::connectionLost(const QString& reasons, const Attempt* attempt) {
  document_.post_error = reasons;
  document_.journalView = false;
  document_.saved = false;
  result_.status = PostingStatus::Failed;
  result_.last_posted_number = kErrorNumber;
  fiscal::DocumentWords words = fiscal::documentWords(document_.e_numdoc, document_.isReturn());
  QString text = context_.mess(3, 55) + QStringLiteral("потеряна связь с базой данных: сервер не отвечает. ") +
                 words.kind.left(1).toUpper() + words.kind.mid(1) + u' ' + words.notPosted + QStringLiteral(", ") +
                 words.it + QStringLiteral(" строки остались на экране.");
  if (savedNow_) {
    // Posted again, the lines replace the unposted document the save left.
    words = linesKeptOnScreen();
    text += u' ' + words.she + u' ' + words.saved + QStringLiteral(" в журнале как ") + words.unposted +
            QStringLiteral(" под № ") + document_.e_numdoc + QStringLiteral("; новое проведение заменит эту запись.");
  }
  if (attempt && (attempt->printed || !attempt->fiscalNumber.isEmpty())) {
    result_.status = PostingStatus::PrintedNotPosted;
    result_.fiscalNumber = attempt->fiscalNumber;
    text += QStringLiteral(" Чек ККМ напечатан ") + printedReceiptBrackets(attempt->fiscalNumber) +
            QStringLiteral(
                ": отметка о нём сохранена на этом компьютере, и при новом проведении этой продажи второй чек "
                "не печатается.");
  }
  text += QStringLiteral(
      " Когда сервер снова будет доступен, проведите продажу ещё раз (F5): программа подключится к базе сама.");
  context_.tell(text);
  context_.services.logs.WriteLog(shell::logTimeStamp(), text);
  return result_;
}

PostingResult SalePostingRun::failedBy(const shell::DbError& error) {
  if (error.isConnectionLost()) return connectionLost(saveReason_, nullptr);
  if (savedNow_) return failed(saveReason_, savedUnposted(error.text()));
  return failed(saveReason_, QStringLiteral("Причина: ") + error.text() + u'\n' + unsavedSaleText());
}

// ------------------------------------------------------------ before the save

Stage SalePostingRun::confirm() {
  if (!settings_.nowar && !context_.question({context_.mess(3, 18), context_.mess(3, 1), true})) return result_;
  if (document_.journalView) {
    context_.tell(context_.mess(3, 17));
    return result_;
  }
  if (document_.buyerName().trimmed().isEmpty()) {
    context_.tell(context_.mess(3, 16));
    return result_;
  }
  if (document_.firmCode() == document_.buyerCode()) context_.tell(context_.mess(3, 26));
  return std::nullopt;
}

Stage SalePostingRun::settleEarlierReceipt() {
  try {
    // The window's sums for the receipt, as the post button left them; the
    // save empties the lines they come from.
    SaleContext quiet{context_.services, {}, {}};
    frame_.totals = computeTotals(quiet, document_, vatIndexOf(context_.services.settingsWindow.cb_nds));
    const QString replaced = document_.e_numdoc.trimmed();
    // A receipt whose end the register did not tell (this sale's, or
    // another's the desk went on from) is settled before any paper: by the
    // register's count, else by the cashier, who reads the tape.
    if (frame_.printsReceipt() && !settleReceiptNote(context_, fiscal_, replaced)) return result_;
    // A receipt printed for it, kept in its row or (the database out of
    // reach at the time) in the note alone; the note goes once this posting
    // commits, whichever of the two keeps the receipt.
    const fiscal::KeptReceipt kept = fiscal::receiptKeptFor(db_, fiscal_.devices, replaced);
    frame_.printedBefore = kept.receipt;
    frame_.fromNote = kept.fromNote;
    // A sale whose receipt is on paper is posted again under a new number:
    // the note follows it through the save to the commit, so that a stop on
    // the way names the sale at the next start.
    if (!frame_.fromNote && !frame_.printedBefore.isEmpty() && frame_.printsReceipt()) {
      fiscal::PendingReceipt note;
      note.number = replaced;
      note.printed = true;
      note.fiscalNumber = frame_.printedBefore;
      frame_.fromNote = carried_ = fiscal::writePendingReceipt(fiscal_.devices, note).isEmpty();
    }
  } catch (const shell::DbError& error) {
    return failedBy(error);
  }
  return std::nullopt;
}

Stage SalePostingRun::checkShift() {
  // A receipt that the register will refuse for want of an open shift: the
  // desk says so, and how to open it, before anything is written. (The newer
  // driver opens the shift itself with the receipt.)
  if (frame_.printsReceipt() && frame_.printedBefore.isEmpty() && !context_.services.session.smena_open &&
      (settings_.fr_type == 0 || !settings_.checkformat)) {
    context_.tell(shiftClosedText());
    return result_;
  }
  return std::nullopt;
}

// ------------------------------------------------------------ the save and the transaction

Stage SalePostingRun::save() {
  // Only a document this save wrote is posted, never the one saved before it.
  const qint64 previous = document_.sale_doc_id;
  document_.sale_doc_id = 0;
  // The save carries a receipt the note keeps over to the new document.
  const SaveOutcome saved = saveSale(context_, document_, &fiscal_.devices);
  if (saved.status != SaveStatus::Saved || document_.sale_doc_id == 0) {
    document_.sale_doc_id = previous;
    // Nothing was saved: the journal row keeps the receipt as before.
    if (carried_ && !saved.connectionLost) fiscal::clearPendingReceipt(fiscal_.devices);
    if (document_.post_error.isEmpty()) return result_;
    if (saved.connectionLost) return connectionLost(document_.post_error, nullptr);
    if (!document_.post_error.contains(saveReason_)) return failed(document_.post_error);
    return failed(document_.post_error, QStringLiteral("Причина: ") + saved.detail + u'\n' + unsavedSaleText());
  }
  savedNow_ = true;
  document_.saved = true;
  shell::drillPoint("sale-saved");
  return std::nullopt;
}

Stage SalePostingRun::beginTransaction() {
  fresh_ = !db_.inTransaction();
  onServer_ = !shell::ConnectionParams::isEmbeddedHost(db_.params().hostName);
  // On a server the posting's own transaction begins here and the reads
  // below run in it: it reads what other desks commit as they commit, so it
  // needs no fresh start after them (one transaction less a sale).
  waits_ = fresh_ && onServer_;
  if (!waits_) return std::nullopt;
  try {
    db_.beginReadCommitted(kPostingLockWaitSeconds);
  } catch (const shell::DbError& error) {
    return failedBy(error);
  }
  return std::nullopt;
}

Stage SalePostingRun::readParties() {
  try {
    const QString firmSql = QStringLiteral("select FINN, FADDRESS, FSHORTNAME from TFIRM where FOBJECT = ?");
    {
      shell::PreparedQuery firm = db_.execPrepared(firmSql, {document_.firmCode()});
      if (firm.next()) frame_.firmInn = firm.value(0).toString().trimmed();
    }
    shell::PreparedQuery buyer = db_.execPrepared(firmSql, {document_.buyerCode()});
    if (buyer.next()) {
      if (fiscal_.state.saleBuyerContact.isEmpty())
        fiscal_.state.saleBuyerContact = buyer.value(1).toString().trimmed();
      frame_.buyerShortName = buyer.value(2).toString().trimmed();
    }
  } catch (const shell::DbError& error) {
    return failedBy(error);
  }

  // On a file the reads above began the transaction: the posting starts
  // one of its own.
  if (fresh_ && !waits_ && db_.inTransaction()) {
    try {
      db_.rollback();
    } catch (const shell::DbError& error) {
      return failedBy(error);
    }
  }
  return std::nullopt;
}

// ------------------------------------------------------------ the posting's transactions

int SalePostingRun::waitLeft() const { return std::max(1, int((patienceMs_ - waited_.elapsed() + 500) / 1000)); }

Stage SalePostingRun::post() {
  // A receipt still to print goes between two transactions: the first takes
  // the goods' locks, waiting for a desk that holds one, and gives them back
  // (goods held past the wait refuse the sale before the paper); the second
  // writes every row with the receipt's number and commits. No lock that
  // other desks wait for is held while the register prints. A posting inside a transaction it did not begin keeps
  // the receipt inside its one transaction, and so does a desk on an
  // embedded file: no other desk can open that file, so nobody waits, and
  // the sale is written once.
  printApart_ = fresh_ && frame_.printsReceipt() && frame_.printedBefore.isEmpty() && onServer_;
  frame_.deferCash = waits_;
  waited_.start();
  // The posting's whole wait for other desks, its transactions together,
  // stays within the one lock wait: each transaction after the first waits
  // only what is left of it. The print starts the wait anew.
  patienceMs_ = std::min<qint64>(kPostingPatienceMs, kPostingLockWaitSeconds * 1000);
  for (int round = 1;; ++round) {
    result_.attempts = round;
    const AttemptEnd end = tryOnce();
    if (end == AttemptEnd::Committed) return std::nullopt;
    if (end == AttemptEnd::PrintFailed) return printFailed();
    abandonTransaction();
    if (!tryAgain(end)) return endAfterFailure(end, round);
    shell::pauseBeforeRetry(round);
  }
}

// One try: a transaction, or two around a receipt printed apart. A receipt
// printed in an earlier round is not printed again.
AttemptEnd SalePostingRun::tryOnce() {
  const Attempt earlier = attempt_;
  attempt_ = Attempt();
  if (receiptDone_) attempt_.keepReceipt(earlier);
  if (!printApart_ || receiptDone_)
    return postOnce(frame_, attempt_, printApart_ ? Pass::Final : Pass::Whole, waits_, waitLeft());
  const AttemptEnd trial = postOnce(frame_, attempt_, Pass::Trial, waits_, waitLeft());
  if (trial != AttemptEnd::TrialPassed) return trial;
  receiptDone_ = true;
  printOnRegister(frame_, attempt_);
  if (!attempt_.printed && !attempt_.post_error.isEmpty()) return AttemptEnd::PrintFailed;
  waited_.restart();
  return postOnce(frame_, attempt_, Pass::Final, waits_, waitLeft());
}

// The receipt printed between the transactions failed. Nothing was written;
// nothing reached the paper, or nobody knows.
PostingResult SalePostingRun::printFailed() {
  if (attempt_.uncertain)
    return failed(attempt_.post_error, uncertainReceiptText(attempt_.sale.number, document_.isReturn()));
  if (attempt_.noted) fiscal::clearPendingReceipt(fiscal_.devices);
  return failed(attempt_.post_error);
}

// The posting began the transaction, so ending it loses nothing else; a new
// one sees the other workstation's rows.
void SalePostingRun::abandonTransaction() {
  if (!fresh_ || !db_.inTransaction()) return;
  try {
    db_.rollback();
  } catch (const shell::DbError&) {
    // Nothing of the posting was committed either way.
  }
}

bool SalePostingRun::tryAgain(AttemptEnd end) const {
  // A conflict ended the transaction already (the posting unit saw to it).
  // Another desk's posting ended just now (a conflict comes when it
  // commits): the next transaction sees its rows. A receipt printed apart
  // is not printed again.
  // A desk that held a row through the whole wait still holds it: another
  // transaction would only wait for it again.
  const bool waitOn = !attempt_.held && waited_.elapsed() < patienceMs_;
  return end == AttemptEnd::RolledBack && attempt_.conflict && fresh_ && waitOn && (!attempt_.printed || printApart_);
}

// The end after a failure, its causes in order: a receipt on paper, a
// receipt whose end is unknown, the connection, the commit, another desk's
// hold or update, a refused step.
PostingResult SalePostingRun::endAfterFailure(AttemptEnd end, int round) {
  // A receipt on paper (now or by an earlier posting of the sale) for a
  // posting taken back, whatever refused it (the commit, or the write of
  // the receipt's number after the print): the journal row must keep it,
  // or posting the sale again prints it twice.
  const QString reasons =
      end == AttemptEnd::CommitFailed ? QStringLiteral(" Ошибка записи проведения в БД;") : attempt_.post_error;
  if (attempt_.printed || !attempt_.fiscalNumber.isEmpty()) {
    // With the connection lost the note keeps the receipt until the
    // journal row can.
    if (attempt_.lost) {
      keepPrintedReceipt(frame_, attempt_, true);
      return connectionLost(reasons, &attempt_);
    }
    failed(reasons);
    result_.status = PostingStatus::PrintedNotPosted;
    result_.fiscalNumber = attempt_.fiscalNumber;
    keepPrintedReceipt(frame_, attempt_, false);
    return result_;
  }
  if (attempt_.uncertain)
    return failed(attempt_.post_error, uncertainReceiptText(attempt_.sale.number, document_.isReturn()));
  // Nothing reached the paper: the note goes with the posting. A receipt
  // the note carried over is in the saved row now, unless the database
  // was lost on the way.
  if (attempt_.noted || (frame_.fromNote && !attempt_.lost)) fiscal::clearPendingReceipt(fiscal_.devices);
  if (attempt_.lost) return connectionLost(reasons, &attempt_);
  if (end == AttemptEnd::CommitFailed) return failed(reasons, savedUnposted(attempt_.commitError));
  if (attempt_.held)
    return failed(attempt_.post_error + u' ' + heldByOtherDeskText(attempt_.busy, document_.isReturn()));
  if (attempt_.conflict)
    return failed(attempt_.post_error + u' ' + otherDeskPostingText(attempt_.busy, round, document_.isReturn()));
  return failed(attempt_.post_error, attempt_.cause.isEmpty() ? QString() : savedUnposted(attempt_.cause));
}

// ------------------------------------------------------------ the finish

PostingResult SalePostingRun::finish() {
  shell::drillPoint("committed");
  if (attempt_.noted || frame_.fromNote) fiscal::clearPendingReceipt(fiscal_.devices);
  if (frame_.deferCash) {
    // The sale is posted; its book row (and any another desk left waiting)
    // takes its place in the book now. Should this fail, the rows wait for
    // the next posting or the next start, and the sale stands.
    if (const QString failure = fiscal::settleCashBookAfterCommit(db_); !failure.isEmpty())
      context_.services.logs.WriteLog(shell::logTimeStamp(), failure);
  }

  if (settings_.commit_it && !settings_.usn) {
    // commit_it: the transaction ends here, without reconnecting; the
    // posting is already durable, so a failure only goes to the event log.
    try {
      db_.commit();
    } catch (const shell::DbError& error) {
      context_.services.logs.WriteLog(shell::logTimeStamp(), error.text());
    }
  }
  result_.status = PostingStatus::Posted;
  result_.last_posted_number = attempt_.sale.number;
  result_.cash_order_id = attempt_.cash_order_id;
  result_.fiscalNumber = attempt_.fiscalNumber;
  document_.journalView = true;
  document_.saved = true;
  afterCommit(frame_, attempt_);
  return result_;
}

}  // namespace sale::posting
