/*
 * Settles what a posting cut short has left behind, either at the start of work or just before the
 * next receipt. The start moves waiting cash book rows, reads the receipt note, works out the
 * receipt's fate with the cashier's help where needed, keeps a printed receipt's number in the
 * journal, tells the operator and only then clears the note. The path before a receipt leaves the
 * settling to the fiscal code and refuses the posting if no answer comes. Both reach the operator
 * through the same TapeCashier. A database error leaves the note in place, so the work can be
 * repeated.
 */
#include "sale/interrupted_posting.h"

#include "fiscal/cash_book.h"
#include "fiscal/cash_shift.h"
#include "fiscal/pending_receipt.h"
#include "sale/sale_posting.h"
#include "shell/posting_unit.h"

#include <QStringList>
#include <optional>

namespace sale {

namespace {

// `kept`: an Unknown note stays for the next posting of the sale to ask about.
QString messageOf(const fiscal::NotedFate& fate, bool kept = false) {
  // The inflected words depend on isReturn, so one set of sentences serves both sales and returns.
  const fiscal::DocumentWords words = fiscal::documentWords(fate.number, fate.isReturn);
  switch (fate.outcome) {
    // This text promises that no second receipt will be printed, so it is right only once
    // keepNotedReceipt has stored the receipt's number.
    case InterruptedReceipt::PrintedKept:
      return QStringLiteral("Работа программы была прервана: чек ККМ по ") + words.dative +
             QStringLiteral(" напечатан ") + fiscal::printedReceiptBrackets(fate.fiscalNumber) +
             QStringLiteral(", но ") + words.kind + u' ' + words.notPosted + QStringLiteral(". ") + words.she + u' ' +
             words.saved + QStringLiteral(" в журнале как ") + words.unposted + QStringLiteral("; проведите ") +
             words.it + QStringLiteral(" снова из журнала: второй чек печататься не будет.");
    case InterruptedReceipt::Cancelled:
      return QStringLiteral("Работа программы была прервана во время печати чека ККМ по ") + words.dative +
             QStringLiteral(": незакрытый чек отменён, ") + words.kind + u' ' + words.notPosted +
             QStringLiteral(". Проведите ") + words.it + QStringLiteral(" снова из журнала.");
    case InterruptedReceipt::NotPrinted:
      return QStringLiteral("Работа программы была прервана при проведении: чек ККМ по ") + words.dative +
             QStringLiteral(" не напечатан, ") + words.kind + u' ' + words.notPosted + QStringLiteral(". Проведите ") +
             words.it + QStringLiteral(" снова из журнала.");
    case InterruptedReceipt::Unknown:
      // With the note kept for a sale found in the journal, the next posting will ask about the
      // tape. Otherwise no such question can be promised, so the operator is told to post with
      // receipt printing off if the receipt is on the tape.
      if (kept)
        return QStringLiteral("Работа программы была прервана во время печати чека ККМ по ") + words.dative +
               QStringLiteral(", ") + words.kind + u' ' + words.notPosted +
               QStringLiteral(
                   ". Проверьте по ленте ККМ, напечатан ли чек: при новом проведении программа спросит "
                   "об этом, и второй чек без ответа печататься не будет.");
      // The document is left out of the sentence when its number is unknown.
      return QStringLiteral("Работа программы была прервана во время печати чека ККМ") +
             (fate.number.isEmpty() ? QString() : QStringLiteral(" по ") + words.dative) +
             QStringLiteral(
                 ", документ не проведён. Проверьте по ленте ККМ, напечатан ли чек: если напечатан, "
                 "проводите его снова с выключенной печатью чека.");
    case InterruptedReceipt::Deleted:
      return fiscal::correctionReceiptText(fate);
    // These outcomes need no action from the operator; the empty text tells the caller to stay
    // silent.
    case InterruptedReceipt::None:
    case InterruptedReceipt::Posted:
      break;
  }
  return {};
}

// This desk's unposted sales whose receipt is on paper, but `named`: each
// one is told, whatever stopped its posting and however often.
void tellPrintedUnposted(const SaleContext& context, const QString& named) {
  QStringList sales;
  for (const fiscal::PrintedUnpostedSale& sale : fiscal::printedUnpostedSales(context.db())) {
    // This sale has already been named in the message about the note, so it is not told twice.
    if (sale.number == named) continue;
    sales << (sale.isReturn ? QStringLiteral("возврат № ") : QStringLiteral("продажа № ")) + sale.number + u' ' +
                 fiscal::printedReceiptBrackets(sale.receipt) + QStringLiteral(" на ") + sale.sum.toString(2);
  }
  if (sales.isEmpty()) return;
  const QString text = QStringLiteral("Чек ККМ напечатан, но документ не проведён: ") +
                       sales.join(QStringLiteral("; ")) +
                       QStringLiteral(". Проведите их из журнала продаж: второй чек печататься не будет.");
  context.tell(text);
  context.services.logs.WriteLog(shell::logTimeStamp(), text);
}

}  // namespace

// The text promises a question at the next posting, so it suits only a posting whose receipt note
// stays in place.
QString uncertainReceiptText(const QString& number, bool isReturn) {
  const fiscal::DocumentWords words = fiscal::documentWords(number, isReturn);
  return QStringLiteral("ККМ не сообщила, закрыла ли она чек по ") + words.dative +
         QStringLiteral(": связь с ней прервалась. ") + words.nominative + u' ' + words.notPosted +
         QStringLiteral(" и ") + words.saved + QStringLiteral(" в журнале как ") + words.unposted +
         QStringLiteral(
             ". Проверьте по ленте ККМ, напечатан ли чек: при новом проведении программа спросит об этом, и второй "
             "чек без ответа печататься не будет.");
}

// Both callbacks hold the context by reference, so the returned object must not outlive it.
fiscal::TapeCashier tapeCashier(const SaleContext& context) {
  fiscal::TapeCashier cashier;
  cashier.ask = [&context](const QString& caption, const QString& text) {
    return context.question(SaleQuestion{caption, text});
  };
  cashier.tell = [&context](const QString& text) { context.tell(text); };
  return cashier;
}

bool settleReceiptNote(const SaleContext& context, fiscal::FiscalContext& fiscal, const QString& replaced) {
  const fiscal::NoteSettlement settlement =
      fiscal::settleReceiptNote(context.db(), fiscal, tapeCashier(context), replaced);
  if (settlement.settled) return true;
  // The words describe the sale in the note, which may be another one than the sale now being
  // posted, so the cashier knows which receipt to look for.
  const fiscal::DocumentWords words = fiscal::documentWords(settlement.fate.number, settlement.fate.isReturn);
  context.tell(QStringLiteral("Проведение отменено, чек не печатался: неизвестно, напечатан ли чек ККМ по ") +
               words.dative +
               QStringLiteral(". Проверьте по ленте ККМ, напечатан ли чек, и проведите снова: программа спросит "
                              "об этом."));
  return false;
}

InterruptedPosting recoverInterruptedPosting(const SaleContext& context, fiscal::FiscalContext& fiscal) {
  InterruptedPosting result;
  // Cash book rows that a posting stopped right after its commit left
  // waiting (this desk's or another's) take their place in the book now.
  if (const QString failure = fiscal::settleCashBookAfterCommit(context.db()); !failure.isEmpty())
    context.services.logs.WriteLog(shell::logTimeStamp(), failure);
  // Without a note the fate steps are skipped, and only the journal's printed but unposted sales
  // are told.
  const std::optional<fiscal::PendingReceipt> note = fiscal::readPendingReceipt(fiscal.devices);
  shell::Db& db = context.db();
  bool kept = false;  // the note stays for the next posting of its sale
  fiscal::NotedFate fate;
  try {
    if (note) {
      // Taken from the note at once, so that the error branch can still name the sale if working
      // out its fate throws.
      result.number = note->number;
      fate = fiscal::fateOfNote(db, fiscal, *note);
      fiscal::askCashierAboutTape(db, fiscal, tapeCashier(context), fate);
      // Decided after the cashier was asked: only a fate still Unknown then, for a sale that was
      // found, keeps the note. If the sale is not found, no later posting of it can settle the
      // matter.
      kept = fate.outcome == InterruptedReceipt::Unknown && fate.saleFound;
      // The number is stored before the operator is told and the note cleared. If this write
      // throws, the note is still there for the next start.
      if (fate.outcome == InterruptedReceipt::PrintedKept) fiscal::keepNotedReceipt(db, fate);
      result.outcome = fate.outcome;
      result.number = fate.number;
      result.fiscalNumber = fate.fiscalNumber;
    }
  } catch (const shell::DbError& error) {
    // The note stays for the next start; the operator hears why.
    result.outcome = InterruptedReceipt::Unknown;
    // The fate may already say PrintedKept when storing the number fails, and its text would then
    // claim something that did not happen. Unknown is set instead, with the number taken from the
    // note.
    fate.outcome = InterruptedReceipt::Unknown;
    fate.number = result.number;
    // The statement and the server's words go to the event log only.
    const bool plain = error.isConnectionLost() || error.isDiskFull();
    // A lost connection or a full disk is shown to the operator in the error's own words. For
    // other errors the operator gets a general sentence, and the details are added to the log line
    // below.
    result.message = messageOf(fate) + u' ' +
                     (plain ? error.text()
                            : QStringLiteral("Журнал продаж сейчас не читается; подробности в журнале событий. "
                                             "Отметка о чеке сохранена до следующего запуска."));
    context.tell(result.message);
    context.services.logs.WriteLog(shell::logTimeStamp(), result.message + (plain ? QString() : u' ' + error.text()));
    // Returning here skips both the clearing of the note and the journal listing, which would need
    // the same database.
    return result;
  }
  if (note) {
    result.message = messageOf(fate, kept);
    if (!result.message.isEmpty()) {
      context.tell(result.message);
      context.services.logs.WriteLog(shell::logTimeStamp(), result.message);
    }
    // Cleared after the message, so a stop before this point leaves the note to be handled again.
    // Outcomes without a message have their note removed too.
    if (!kept) fiscal::clearPendingReceipt(fiscal.devices);
  }
  // Sales a later stop left unposted after their receipt was kept in the
  // journal carry no note: the journal names them.
  try {
    // Only PrintedKept has already told the operator to post that sale from the journal; after
    // other outcomes no sale is left out of the list.
    tellPrintedUnposted(context, result.outcome == InterruptedReceipt::PrintedKept ? result.number : QString());
  } catch (const shell::DbError& error) {
    // The note has been dealt with by now, so a failed listing is only logged and the result
    // stands.
    context.services.logs.WriteLog(shell::logTimeStamp(), error.text());
  }
  return result;
}

}  // namespace sale
