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
QString messageOf(InterruptedReceipt outcome, const QString& number, const QString& fiscalNumber, bool kept = false) {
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
      if (kept)
        return QStringLiteral("Работа программы была прервана во время печати чека ККМ по ") + sale +
               QStringLiteral(
                   ", продажа не проведена. Проверьте по ленте ККМ, напечатан ли чек: при новом проведении этой "
                   "продажи программа спросит об этом, и второй чек без ответа печататься не будет.");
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

// What became of a noted receipt, as the register tells it.
struct NotedFate {
  InterruptedReceipt outcome = InterruptedReceipt::None;
  QString number;          // the sale that stands for the note
  bool saleFound = false;  // an unposted sale stands for it
  QString fiscalNumber;    // for PrintedKept
};

NotedFate fateOf(shell::Db& db, fiscal::FiscalContext& fiscal, const fiscal::PendingReceipt& note) {
  NotedFate fate;
  const auto [number, posted] = notedSale(db, note);
  fate.number = number;
  // A document replaced with no successor found is no sale to post again.
  if (number.isEmpty() || posted.isNull() || posted.toInt() == 2) {
    fate.outcome = InterruptedReceipt::Unknown;
    return fate;
  }
  if (posted.toInt() == 1) {
    fate.outcome = InterruptedReceipt::Posted;
    return fate;
  }
  fate.saleFound = true;
  if (note.printed) {
    fate.outcome = InterruptedReceipt::PrintedKept;
    fate.fiscalNumber = note.fiscalNumber.isEmpty() ? QString::fromUtf16(kPrintedMarker) : note.fiscalNumber;
  } else if (fiscal::cancelOpenReceipt(fiscal)) {
    fate.outcome = InterruptedReceipt::Cancelled;
  } else {
    const std::optional<int> documents = fiscal::registerDocumentCount(fiscal);
    if (!note.documentsBefore || !documents) {
      fate.outcome = InterruptedReceipt::Unknown;
    } else if (*documents > *note.documentsBefore) {
      // Closed on the register just before the stop, not yet noted.
      fate.outcome = InterruptedReceipt::PrintedKept;
      fate.fiscalNumber = QString::fromUtf16(kPrintedMarker);
    } else {
      fate.outcome = InterruptedReceipt::NotPrinted;
    }
  }
  return fate;
}

// The cashier reads the tape where the register cannot tell: true when the
// receipt is on it, false when it is not and a new one may print; none when
// the cashier does not say either.
std::optional<bool> askTape(const SaleContext& context, const QString& number) {
  const QString sale = QStringLiteral("продаже № ") + number;
  if (context.question(SaleQuestion{QStringLiteral("Чек ККМ"),
                                    QStringLiteral("ККМ не сообщила, напечатан ли чек по ") + sale +
                                        QStringLiteral(". Проверьте по ленте ККМ, напечатан ли чек.\n\nЧек по ") +
                                        sale + QStringLiteral(" есть на ленте?")}))
    return true;
  if (context.question(SaleQuestion{QStringLiteral("Чек ККМ"),
                                    QStringLiteral("Чека по ") + sale +
                                        QStringLiteral(" на ленте ККМ нет: при проведении продажи будет напечатан "
                                                       "новый чек. Верно?")}))
    return false;
  return std::nullopt;
}

// An Unknown fate of a sale that stands takes the cashier's answer.
void askCashier(const SaleContext& context, NotedFate& fate) {
  if (fate.outcome != InterruptedReceipt::Unknown || !fate.saleFound) return;
  const std::optional<bool> onTape = askTape(context, fate.number);
  if (!onTape) return;
  fate.outcome = *onTape ? InterruptedReceipt::PrintedKept : InterruptedReceipt::NotPrinted;
  if (*onTape) fate.fiscalNumber = QString::fromUtf16(kPrintedMarker);
  context.services.logs.WriteLog(shell::logTimeStamp(),
                                 QStringLiteral("Кассир по ленте ККМ: чек по продаже № ") + fate.number +
                                     (*onTape ? QStringLiteral(" напечатан") : QStringLiteral(" не напечатан")));
}

// This desk's unposted sales whose receipt is on paper, but `named`: each
// one is told, whatever stopped its posting and however often.
void tellPrintedUnposted(const SaleContext& context, const QString& named) {
  QStringList sales;
  for (const fiscal::PrintedUnpostedSale& sale : fiscal::printedUnpostedSales(context.db())) {
    if (sale.number == named) continue;
    sales << QStringLiteral("№ ") + sale.number + u' ' + printedReceiptBrackets(sale.receipt) + QStringLiteral(" на ") +
                 sale.sum.toString(2);
  }
  if (sales.isEmpty()) return;
  const QString text = QStringLiteral("Чек ККМ напечатан, но продажа не проведена: ") +
                       sales.join(QStringLiteral("; ")) +
                       QStringLiteral(". Проведите их из журнала продаж: второй чек печататься не будет.");
  context.tell(text);
  context.services.logs.WriteLog(shell::logTimeStamp(), text);
}

}  // namespace

QString uncertainReceiptText(const QString& number) {
  return QStringLiteral("ККМ не сообщила, закрыла ли она чек по продаже № ") + number +
         QStringLiteral(
             ": связь с ней прервалась. Продажа не проведена и сохранена в журнале как непроведённая. Проверьте по "
             "ленте ККМ, напечатан ли чек: при новом проведении программа спросит об этом, и второй чек без ответа "
             "печататься не будет.");
}

bool settleReceiptNote(const SaleContext& context, fiscal::FiscalContext& fiscal, const QString& replaced) {
  const std::optional<fiscal::PendingReceipt> note = fiscal::readPendingReceipt(fiscal.devices);
  if (!note || !note->kind.isEmpty()) return true;
  const QString sale = replaced.trimmed();
  const bool same = !sale.isEmpty() && (note->number == sale || note->replaces == sale);
  // The save carries a printed note of this sale over to the new document.
  if (note->printed && same) return true;
  shell::Db& db = context.db();
  NotedFate fate = fateOf(db, fiscal, *note);
  askCashier(context, fate);
  if (fate.outcome == InterruptedReceipt::Unknown && fate.saleFound) {
    context.tell(QStringLiteral("Продажа не проведена, чек не печатался: неизвестно, напечатан ли чек ККМ по "
                                "продаже № ") +
                 fate.number +
                 QStringLiteral(". Проверьте по ленте ККМ, напечатан ли чек, и проведите продажу снова: программа "
                                "спросит об этом."));
    return false;
  }
  if (fate.outcome == InterruptedReceipt::PrintedKept) {
    keepReceipt(db, fate.number, fate.fiscalNumber);
    if (fate.number != sale) {
      const QString text = QStringLiteral("Чек ККМ по продаже № ") + fate.number + u' ' +
                           printedReceiptBrackets(fate.fiscalNumber) +
                           QStringLiteral(
                               " напечатан, но продажа не проведена. Она сохранена в журнале как непроведённая; "
                               "проведите её снова из журнала: второй чек печататься не будет.");
      context.tell(text);
      context.services.logs.WriteLog(shell::logTimeStamp(), text);
    }
  }
  fiscal::clearPendingReceipt(fiscal.devices);
  return true;
}

InterruptedPosting recoverInterruptedPosting(const SaleContext& context, fiscal::FiscalContext& fiscal) {
  InterruptedPosting result;
  // Cash book rows that a posting stopped right after its commit left
  // waiting (this desk's or another's) take their place in the book now.
  if (const QString failure = fiscal::settleCashBookAfterCommit(context.db()); !failure.isEmpty())
    context.services.logs.WriteLog(shell::logTimeStamp(), failure);
  const std::optional<fiscal::PendingReceipt> note = fiscal::readPendingReceipt(fiscal.devices);
  shell::Db& db = context.db();
  bool kept = false;  // the note stays for the next posting of its sale
  try {
    if (note) {
      result.number = note->number;
      NotedFate fate = fateOf(db, fiscal, *note);
      askCashier(context, fate);
      result.outcome = fate.outcome;
      result.number = fate.number;
      result.fiscalNumber = fate.fiscalNumber;
      kept = fate.outcome == InterruptedReceipt::Unknown && fate.saleFound;
      if (result.outcome == InterruptedReceipt::PrintedKept) keepReceipt(db, result.number, result.fiscalNumber);
    }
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
  if (note) {
    result.message = messageOf(result.outcome, result.number, result.fiscalNumber, kept);
    if (!result.message.isEmpty()) {
      context.tell(result.message);
      context.services.logs.WriteLog(shell::logTimeStamp(), result.message);
    }
    if (!kept) fiscal::clearPendingReceipt(fiscal.devices);
  }
  // Sales a later stop left unposted after their receipt was kept in the
  // journal carry no note: the journal names them.
  try {
    tellPrintedUnposted(context, result.outcome == InterruptedReceipt::PrintedKept ? result.number : QString());
  } catch (const shell::DbError& error) {
    context.services.logs.WriteLog(shell::logTimeStamp(), error.text());
  }
  return result;
}

}  // namespace sale
