#include "sale/interrupted_posting.h"

#include "fiscal/cash_book.h"
#include "fiscal/pending_receipt.h"
#include "sale/sale_posting.h"
#include "shell/posting_unit.h"

namespace sale {

namespace {

QString messageOf(InterruptedReceipt outcome, const QString& number, const QString& fiscalNumber) {
  const QString sale = QStringLiteral("продаже № ") + number;
  switch (outcome) {
    case InterruptedReceipt::PrintedKept:
      return QStringLiteral("Работа программы была прервана: чек ККМ по ") + sale + QStringLiteral(" напечатан ") +
             printedReceiptBrackets(fiscalNumber) +
             QStringLiteral(
                 ", но продажа не проведена. Она сохранена в журнале как непроведённая; проведите её "
                 "снова из журнала: второй чек печататься не будет.");
    case InterruptedReceipt::Cancelled:
      return QStringLiteral("Работа программы была прервана во время печати чека ККМ по ") + sale +
             QStringLiteral(": незакрытый чек отменён, продажа не проведена. Проведите её снова из журнала.");
    case InterruptedReceipt::NotPrinted:
      return QStringLiteral("Работа программы была прервана при проведении продажи № ") + number +
             QStringLiteral(": чек ККМ не напечатан, продажа не проведена. Проведите её снова из журнала.");
    case InterruptedReceipt::Unknown:
      return QStringLiteral("Работа программы была прервана во время печати чека ККМ") +
             (number.isEmpty() ? QString() : QStringLiteral(" по ") + sale) +
             QStringLiteral(
                 ", продажа не проведена. Проверьте по ленте ККМ, напечатан ли чек: если напечатан, "
                 "проводите продажу снова с выключенной печатью чека.");
    case InterruptedReceipt::None:
    case InterruptedReceipt::Posted:
      break;
  }
  return {};
}

// The journal row keeps the receipt, unless it keeps one already.
void keepReceipt(shell::Db& db, const QString& number, const QString& fiscalNumber) {
  shell::PostingUnit unit(db);
  db.exec(QStringLiteral("update TJRASCHOD set FNUMFR = ? where FNUMDOC = ? and coalesce(trim(FNUMFR), '') = ''"),
          {fiscalNumber, number});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

// The document a replaced one's save wrote in its place: the save stores the
// replaced number after a dash as the new header's basis (FOSN) unless the
// seller typed one. Empty when none is found.
QString replacementOf(shell::Db& db, const QString& number) {
  return db
      .scalar(QStringLiteral("select first 1 j.FNUMDOC from TJRASCHOD j join TDRASCHOD d on d.FNUMDOC = j.FNUMDOC "
                             "where d.FOSN = ? and j.FID > (select max(r.FID) from TJRASCHOD r where r.FNUMDOC = ?) "
                             "order by j.FID"),
              {u'-' + number, number})
      .toString()
      .trimmed();
}

// The sale the note's receipt belongs to, and its FREG1 (null: no such row).
// A save that replaces the noted document moves the note to the new one
// before its commit: a number in no row is that save's, not committed, and
// the receipt is still the replaced document's. A noted document replaced
// all the same (by a save the note could not follow) passes the receipt to
// the one that replaced it.
std::pair<QString, QVariant> notedSale(shell::Db& db, const fiscal::PendingReceipt& note) {
  const auto stateOf = [&db](const QString& number) {
    return number.isEmpty()
               ? QVariant()
               : db.scalar(QStringLiteral("select coalesce(FREG1, 0) from TJRASCHOD where FNUMDOC = ?"), {number});
  };
  QString number = note.number;
  QVariant state = stateOf(number);
  if (state.isNull() && !note.replaces.isEmpty()) {
    number = note.replaces;
    state = stateOf(number);
  }
  // Each document is replaced at most once; the bound only guards a damaged chain.
  for (int step = 0; step < 100 && !state.isNull() && state.toInt() == 2; ++step) {
    const QString next = replacementOf(db, number);
    if (next.isEmpty()) break;
    number = next;
    state = stateOf(number);
  }
  return {number, state};
}

}  // namespace

InterruptedPosting recoverInterruptedPosting(const SaleContext& context, fiscal::FiscalContext& fiscal) {
  InterruptedPosting result;
  // Cash book rows that a posting stopped right after its commit left
  // waiting (this desk's or another's) take their place in the book now.
  if (const QString failure = fiscal::settleCashBookAfterCommit(context.db()); !failure.isEmpty())
    context.services.logs.WriteLog(shell::logTimeStamp(), failure);
  const std::optional<fiscal::PendingReceipt> note = fiscal::readPendingReceipt(fiscal.devices);
  if (!note) return result;
  result.number = note->number;
  shell::Db& db = context.db();
  try {
    const auto [number, posted] = notedSale(db, *note);
    result.number = number;
    // A document replaced with no successor found is no sale to post again.
    if (number.isEmpty() || posted.isNull() || posted.toInt() == 2) {
      result.outcome = InterruptedReceipt::Unknown;
    } else if (posted.toInt() == 1) {
      result.outcome = InterruptedReceipt::Posted;
    } else if (note->printed) {
      result.outcome = InterruptedReceipt::PrintedKept;
      result.fiscalNumber = note->fiscalNumber.isEmpty() ? QString::fromUtf16(kPrintedMarker) : note->fiscalNumber;
    } else if (fiscal::cancelOpenReceipt(fiscal)) {
      result.outcome = InterruptedReceipt::Cancelled;
    } else {
      const std::optional<int> documents = fiscal::registerDocumentCount(fiscal);
      if (!note->documentsBefore || !documents) {
        result.outcome = InterruptedReceipt::Unknown;
      } else if (*documents > *note->documentsBefore) {
        // Closed on the register just before the stop, not yet noted.
        result.outcome = InterruptedReceipt::PrintedKept;
        result.fiscalNumber = QString::fromUtf16(kPrintedMarker);
      } else {
        result.outcome = InterruptedReceipt::NotPrinted;
      }
    }
    if (result.outcome == InterruptedReceipt::PrintedKept) keepReceipt(db, result.number, result.fiscalNumber);
  } catch (const shell::DbError& error) {
    // The note stays for the next start; the operator hears why.
    result.outcome = InterruptedReceipt::Unknown;
    // The statement and the server's words go to the event log only.
    const bool plain = error.isConnectionLost() || error.isDiskFull();
    result.message = messageOf(result.outcome, result.number, {}) + u' ' +
                     (plain ? error.text()
                            : QStringLiteral("Журнал продаж сейчас не читается; подробности в журнале событий. "
                                             "Отметка о чеке сохранена до следующего запуска."));
    context.tell(result.message);
    context.services.logs.WriteLog(shell::logTimeStamp(), result.message + (plain ? QString() : u' ' + error.text()));
    return result;
  }
  result.message = messageOf(result.outcome, result.number, result.fiscalNumber);
  if (!result.message.isEmpty()) {
    context.tell(result.message);
    context.services.logs.WriteLog(shell::logTimeStamp(), result.message);
  }
  fiscal::clearPendingReceipt(fiscal.devices);
  return result;
}

}  // namespace sale
