/*
 * Settles the note a service posting left when the program stopped before removing it. TJUSLUGA
 * decides whether the posting was committed; only if it was not is the register asked what became
 * of the receipt. The finding goes to the operator and the event log, and the note is cleared
 * last, so a database error on the way leaves it in place.
 */
#include "services/interrupted_service.h"

#include "fiscal/pending_receipt.h"

namespace services {

InterruptedService recoverInterruptedService(const sale::SaleContext& context, fiscal::FiscalContext& fiscal) {
  InterruptedService result;
  const std::optional<fiscal::PendingReceipt> note = fiscal::readPendingReceipt(fiscal.devices);
  // A note of another kind returns with found still false and is not cleared, so its own recovery
  // can still read it.
  if (!note || note->kind != QLatin1String(fiscal::kServicesReceipt)) return result;
  result.found = true;
  result.number = note->number;
  result.amount = note->amount;
  const QString what = QStringLiteral("услуге № ") + note->number + QStringLiteral(" на сумму ") + note->amount;
  try {
    result.posted = context.db()
                        .scalar(QStringLiteral("select count(*) from tjusluga where fid = ?"), {note->number.toInt()})
                        .toInt() > 0;
  } catch (const shell::DbError& error) {
    // The note stays for the next start.
    result.message = QStringLiteral("Работа программы была прервана при проведении услуги: ") + error.text();
    context.tell(result.message);
    context.services.logs.WriteLog(shell::logTimeStamp(), result.message);
    return result;
  }
  if (!result.posted) {
    bool printed = note->printed;
    bool cancelled = false;
    bool notPrinted = false;  // the register's count says nothing was closed
    // A note already marked printed skips the register. Otherwise an open receipt is cancelled
    // first, and the document count is consulted only when there was nothing to cancel.
    if (!printed) cancelled = fiscal::cancelOpenReceipt(fiscal);
    if (!printed && !cancelled && note->documentsBefore) {
      const std::optional<int> documents = fiscal::registerDocumentCount(fiscal);
      // With 41 documents noted before, a count of 42 means the receipt was closed, and 41 means
      // it was not. Without an answer both flags stay false and the operator is sent to the paper
      // tape.
      printed = documents && *documents > *note->documentsBefore;
      notPrinted = documents && !printed;
    }
    if (printed)
      result.message = QStringLiteral("Работа программы была прервана: чек ККМ по ") + what +
                       QStringLiteral(
                           " напечатан, но услуга не записана в базу. Проведите её снова с выключенной "
                           "печатью чека.");
    else if (cancelled)
      result.message = QStringLiteral("Работа программы была прервана во время печати чека ККМ по ") + what +
                       QStringLiteral(": незакрытый чек отменён, услуга не проведена. Проведите её снова.");
    else if (notPrinted)
      result.message = QStringLiteral("Работа программы была прервана при проведении услуги № ") + note->number +
                       QStringLiteral(" на сумму ") + note->amount +
                       QStringLiteral(": чек ККМ не напечатан, услуга не проведена. Проведите её снова.");
    else
      result.message = QStringLiteral("Работа программы была прервана при проведении услуги № ") + note->number +
                       QStringLiteral(" на сумму ") + note->amount +
                       QStringLiteral(": услуга не проведена. Проверьте по ленте ККМ, напечатан ли чек.");
    context.tell(result.message);
    context.services.logs.WriteLog(shell::logTimeStamp(), result.message);
  }
  // Reached for a committed posting too, which leaves the message empty.
  fiscal::clearPendingReceipt(fiscal.devices);
  return result;
}

}  // namespace services
