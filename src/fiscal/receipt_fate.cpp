#include "fiscal/receipt_fate.h"

#include "shell/logs.h"
#include "shell/posting_unit.h"
#include "shell/shell_services.h"

namespace fiscal {

namespace {

// The journal row of a sale, as the settling needs it.
struct JournalState {
  bool found = false;
  int posted = 0;  // FREG1: 0 unposted, 1 posted, 2 replaced or deleted by the journal
  bool deleted = false;
  bool isReturn = false;
  QString amount;
};

JournalState journalState(shell::Db& db, const QString& number) {
  JournalState state;
  if (number.isEmpty()) return state;
  QSqlQuery query = db.exec(
      QStringLiteral("select coalesce(FREG1, 0), coalesce(FUD, 0), coalesce(FREG2, 0), FSUMR from TJRASCHOD where "
                     "FNUMDOC = ?"),
      {number});
  if (!shell::Db::next(query)) return state;
  state.found = true;
  state.posted = query.value(0).toInt();
  state.deleted = query.value(1).toInt() == 1;
  state.isReturn = query.value(2).toInt() == 1;
  state.amount = Currency::fromVariant(query.value(3)).toString(2);
  return state;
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

// The sale the note's receipt belongs to and its journal row. A save that
// replaces the noted document moves the note to the new one before its
// commit: a number in no row is that save's, not committed, and the receipt
// is still the replaced document's. A noted document replaced all the same
// (by a save the note could not follow) passes the receipt to the one that
// replaced it.
std::pair<QString, JournalState> notedSale(shell::Db& db, const PendingReceipt& note) {
  QString number = note.number;
  JournalState state = journalState(db, number);
  if (!state.found && !note.replaces.isEmpty()) {
    number = note.replaces;
    state = journalState(db, number);
  }
  // Each document is replaced at most once; the bound only guards a damaged chain.
  for (int step = 0; step < 100 && state.found && state.posted == 2; ++step) {
    const QString next = replacementOf(db, number);
    if (next.isEmpty()) break;
    number = next;
    state = journalState(db, number);
  }
  return {number, state};
}

void logText(FiscalContext& fiscal, const QString& text) { fiscal.services.logs.WriteLog(shell::logTimeStamp(), text); }

}  // namespace

QString printedReceiptBrackets(const QString& fiscalNumber) {
  if (fiscalNumber.isEmpty() || fiscalNumber == QString::fromUtf16(kPrintedMarker))
    return QStringLiteral("(номер чека ККМ не сообщила: он на ленте ККМ)");
  return u'(' + fiscalNumber + u')';
}

DocumentWords documentWords(const QString& number, bool isReturn) {
  if (isReturn)
    return {QStringLiteral("возврат"),
            QStringLiteral("возврату № ") + number,
            QStringLiteral("Возврат № ") + number,
            QStringLiteral("не проведён"),
            QStringLiteral("сохранён"),
            QStringLiteral("непроведённый"),
            QStringLiteral("Он"),
            QStringLiteral("его")};
  return {QStringLiteral("продажа"),
          QStringLiteral("продаже № ") + number,
          QStringLiteral("Продажа № ") + number,
          QStringLiteral("не проведена"),
          QStringLiteral("сохранена"),
          QStringLiteral("непроведённая"),
          QStringLiteral("Она"),
          QStringLiteral("её")};
}

NotedFate fateOfNote(shell::Db& db, FiscalContext& fiscal, const PendingReceipt& note) {
  NotedFate fate;
  const auto [number, state] = notedSale(db, note);
  fate.number = number;
  fate.isReturn = state.isReturn;
  fate.amount = state.amount;
  if (!state.found || (state.posted == 2 && !state.deleted)) {
    // A document replaced with no successor found is no sale to post again.
    fate.outcome = ReceiptFate::Unknown;
    return fate;
  }
  if (state.posted == 1) {
    fate.outcome = ReceiptFate::Posted;
    return fate;
  }
  // Unposted, or deleted (by a Z's purge or the journal) while its receipt
  // may have printed: its fate is read all the same, so that a receipt on
  // paper is never left unnamed.
  fate.saleFound = true;
  fate.deleted = state.deleted;
  fate.purged = state.deleted && state.posted == 0;
  if (note.printed) {
    fate.outcome = ReceiptFate::PrintedKept;
    fate.fiscalNumber = note.fiscalNumber.isEmpty() ? QString::fromUtf16(kPrintedMarker) : note.fiscalNumber;
  } else if (cancelOpenReceipt(fiscal)) {
    fate.outcome = ReceiptFate::Cancelled;
  } else {
    const std::optional<int> documents = registerDocumentCount(fiscal);
    if (!note.documentsBefore || !documents) {
      fate.outcome = ReceiptFate::Unknown;
    } else if (*documents > *note.documentsBefore) {
      // Closed on the register just before the stop, not yet noted.
      fate.outcome = ReceiptFate::PrintedKept;
      fate.fiscalNumber = QString::fromUtf16(kPrintedMarker);
    } else {
      fate.outcome = ReceiptFate::NotPrinted;
    }
  }
  return fate;
}

void askCashierAboutTape(shell::Db& db, FiscalContext& fiscal, const TapeCashier& cashier, NotedFate& fate) {
  if (fate.outcome != ReceiptFate::Unknown || !fate.saleFound) return;
  const DocumentWords words = documentWords(fate.number, fate.isReturn);
  const QString caption = QStringLiteral("Чек ККМ");
  const auto ask = [&](const auto& hook, const QString& text) { return hook && hook(caption, text); };
  std::optional<TapeWord> word;
  if (ask(cashier.ask, QStringLiteral("ККМ не сообщила, напечатан ли чек по ") + words.dative +
                           QStringLiteral(". Проверьте по ленте ККМ, напечатан ли чек.\n\nЧек по ") + words.dative +
                           QStringLiteral(" есть на ленте?"))) {
    word = TapeWord::OnTape;
  } else if (ask(cashier.askDefaultNo ? cashier.askDefaultNo : cashier.ask,
                 QStringLiteral("Чека по ") + words.dative +
                     QStringLiteral(" на ленте ККМ нет: при проведении будет напечатан новый чек. Верно?"))) {
    word = TapeWord::NotOnTape;
  }
  if (!word) return;
  fate.cashierWord = word;
  fate.outcome = *word == TapeWord::OnTape ? ReceiptFate::PrintedKept : ReceiptFate::NotPrinted;
  if (*word == TapeWord::OnTape) fate.fiscalNumber = QString::fromUtf16(kPrintedMarker);
  logText(fiscal, QStringLiteral("Кассир по ленте ККМ: чек по ") + words.dative +
                      (*word == TapeWord::OnTape ? QStringLiteral(" напечатан") : QStringLiteral(" не напечатан")));
  // The row keeps the word where the two Z reports are compared; a save
  // that replaces the sale carries it over.
  shell::PostingUnit unit(db);
  db.exec(QStringLiteral("update TJRASCHOD set FTAPE = ? where FNUMDOC = ?"), {static_cast<int>(*word), fate.number});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

QString correctionReceiptText(const NotedFate& fate) {
  const DocumentWords words = documentWords(fate.number, fate.isReturn);
  return QStringLiteral("Чек ККМ по ") + words.dative + u' ' + printedReceiptBrackets(fate.fiscalNumber) +
         QStringLiteral(" на сумму ") + fate.amount +
         QStringLiteral(
             " напечатан, но документ удалён: провести его нельзя. Сумма чека есть в Z-отчёте ККМ и нет в базе "
             "данных: оформите чек коррекции или сообщите администратору.");
}

QString keepNotedReceipt(shell::Db& db, NotedFate& fate) {
  shell::PostingUnit unit(db);
  if (fate.deleted) {
    const int lines =
        fate.purged
            ? db.scalar(QStringLiteral("select count(*) from TDDRASCHOD where FNUMDOC = ?"), {fate.number}).toInt()
            : 0;
    if (lines > 0) {
      // Its lines are kept: the sale is back in the journal to be posted.
      db.exec(QStringLiteral("update TJRASCHOD set FUD = 0 where FNUMDOC = ? and FUD = 1 and FREG1 = 0"),
              {fate.number});
      bool isKey = false;
      const qint64 key = fate.number.toLongLong(&isKey);
      if (isKey) db.exec(QStringLiteral("update TDRASCHOD set FUD = 0 where FID = ?"), {key});
      fate.deleted = false;
    } else {
      fate.outcome = ReceiptFate::Deleted;
    }
  }
  // The deleted row keeps the receipt too: the journal shows where it went.
  db.exec(QStringLiteral("update TJRASCHOD set FNUMFR = ? where FNUMDOC = ? and coalesce(trim(FNUMFR), '') = ''"),
          {fate.fiscalNumber, fate.number});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return fate.outcome == ReceiptFate::Deleted ? correctionReceiptText(fate) : QString();
}

NoteSettlement settleReceiptNote(shell::Db& db, FiscalContext& fiscal, const TapeCashier& cashier,
                                 const QString& replaced) {
  NoteSettlement settlement;
  const std::optional<PendingReceipt> note = readPendingReceipt(fiscal.devices);
  if (!note || !note->kind.isEmpty()) return settlement;
  const QString sale = replaced.trimmed();
  const bool same = !sale.isEmpty() && (note->number == sale || note->replaces == sale);
  // The save carries a printed note of this sale over to the new document.
  if (note->printed && same) return settlement;
  const auto tell = [&cashier](const QString& text) {
    if (cashier.tell) cashier.tell(text);
  };
  NotedFate& fate = settlement.fate;
  fate = fateOfNote(db, fiscal, *note);
  askCashierAboutTape(db, fiscal, cashier, fate);
  if (fate.outcome == ReceiptFate::Unknown && fate.saleFound) {
    settlement.settled = false;
    return settlement;
  }
  if (fate.outcome == ReceiptFate::PrintedKept) {
    const QString deleted = keepNotedReceipt(db, fate);
    if (!deleted.isEmpty()) {
      tell(deleted);
      logText(fiscal, deleted);
    } else if (fate.number != sale) {
      const DocumentWords words = documentWords(fate.number, fate.isReturn);
      const QString text = QStringLiteral("Чек ККМ по ") + words.dative + u' ' +
                           printedReceiptBrackets(fate.fiscalNumber) + QStringLiteral(" напечатан, но ") + words.kind +
                           u' ' + words.notPosted + QStringLiteral(". ") + words.she + u' ' + words.saved +
                           QStringLiteral(" в журнале как ") + words.unposted + QStringLiteral("; проведите ") +
                           words.it + QStringLiteral(" снова из журнала: второй чек печататься не будет.");
      tell(text);
      logText(fiscal, text);
    }
  }
  clearPendingReceipt(fiscal.devices);
  return settlement;
}

QString notedReceiptOf(const Devices& devices, const QString& number) {
  const QString document = number.trimmed();
  if (document.isEmpty()) return {};
  const std::optional<PendingReceipt> note = readPendingReceipt(devices);
  if (!note || !note->kind.isEmpty() || !note->printed) return {};
  if (note->number != document && note->replaces != document) return {};
  return note->fiscalNumber.isEmpty() ? QString::fromUtf16(kPrintedMarker) : note->fiscalNumber;
}

KeptReceipt receiptKeptFor(shell::Db& db, const Devices& devices, const QString& number) {
  KeptReceipt kept;
  const QString document = number.trimmed();
  if (document.isEmpty()) return kept;
  kept.receipt =
      db.scalar(QStringLiteral("select FNUMFR from TJRASCHOD where FNUMDOC = ?"), {document}).toString().trimmed();
  // A receipt printed while the database was out of reach may be in the note alone.
  const QString noted = notedReceiptOf(devices, document);
  kept.fromNote = !noted.isEmpty();
  if (kept.receipt.isEmpty()) kept.receipt = noted;
  return kept;
}

QString saleNotedOnPaper(shell::Db& db, const Devices& devices) {
  const std::optional<PendingReceipt> note = readPendingReceipt(devices);
  if (!note || !note->kind.isEmpty()) return {};
  const auto [number, state] = notedSale(db, *note);
  if (!state.found || state.posted != 0 || state.deleted) return {};
  return number;
}

}  // namespace fiscal
