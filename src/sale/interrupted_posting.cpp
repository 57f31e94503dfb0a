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
      return QStringLiteral("Работа программы была прервана: чек ККМ по ") + sale + QStringLiteral(" напечатан (") +
             fiscalNumber +
             QStringLiteral(
                 "), но продажа не проведена. Она сохранена в журнале как непроведённая; проведите её "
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
    QVariant posted;
    if (!note->number.isEmpty())
      posted = db.scalar(QStringLiteral("select coalesce(FREG1, 0) from TJRASCHOD where FNUMDOC = ?"), {note->number});
    if (note->number.isEmpty() || posted.isNull()) {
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
    if (result.outcome == InterruptedReceipt::PrintedKept) keepReceipt(db, note->number, result.fiscalNumber);
  } catch (const shell::DbError& error) {
    // The note stays for the next start; the operator hears why.
    result.outcome = InterruptedReceipt::Unknown;
    result.message = messageOf(result.outcome, note->number, {}) + u' ' + error.text();
    context.tell(result.message);
    context.services.logs.WriteLog(shell::logTimeStamp(), result.message);
    return result;
  }
  result.message = messageOf(result.outcome, note->number, result.fiscalNumber);
  if (!result.message.isEmpty()) {
    context.tell(result.message);
    context.services.logs.WriteLog(shell::logTimeStamp(), result.message);
  }
  fiscal::clearPendingReceipt(fiscal.devices);
  return result;
}

}  // namespace sale
