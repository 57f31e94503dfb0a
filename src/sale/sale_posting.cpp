#include "sale/sale_posting.h"

#include "sale/sale_posting_run.h"

#include "fiscal/pending_receipt.h"
#include "fiscal/sale_receipt.h"
#include "sale/sale_posting_rows.h"
#include "shell/drill_points.h"
#include "shell/posting_unit.h"

#include <QDateTime>

namespace sale {
namespace posting {

void Attempt::fail(const QString& reason, const shell::DbError* error, const QString& what) {
  post_error += u' ' + reason + u';';
  if (error && cause.isEmpty()) cause = error->text();
  if (error && error->isConnectionLost()) lost = true;
  if (error && error->isUpdateConflict()) {
    conflict = true;
    if (error->isLockTimeout()) held = true;
    if (busy.isEmpty()) busy = what;
  }
}

namespace {

// The goods of the sale's line with this key, as the cashier knows them.
QString goodsNamed(const Attempt& attempt, const QString& key) {
  for (const fiscal::ReceiptLine& line : attempt.lines)
    if (line.goodsKey == key && !line.name.trimmed().isEmpty())
      return QStringLiteral("товар «") + line.name.trimmed() + QStringLiteral("»");
  return QStringLiteral("товар с кодом ") + key;
}
// The number the register gave the receipt just printed: the newer driver
// tells it; the first family's driver does not, so the marker stands for it.
QString printedReceiptNumber(fiscal::FiscalContext& fiscal) {
  const shell::Settings& s = fiscal.settings();
  if (s.fr_type != 1 || !s.atol_10 || !s.checkformat) return QString::fromUtf16(kPrintedMarker);
  // A register that does not answer now printed the receipt all the same:
  // the marker keeps it from a second print.
  const std::optional<int> number = fiscal::registerPosition(fiscal).receipts;
  return number && *number > 0 ? QString::number(*number) : QString::fromUtf16(kPrintedMarker);
}

fiscal::SaleReceipt saleReceipt(const PostingFrame& frame, const Attempt& attempt) {
  fiscal::SaleReceipt receipt;
  receipt.kind = frame.document.isReturn() ? QStringLiteral("vozvrat") : QStringLiteral("prodaga");
  receipt.number = attempt.sale.number;
  receipt.lines = attempt.lines;
  receipt.ChBx_beznal = frame.document.ChBx_beznal;
  receipt.e_sum_r = frame.totals.e_sum_r;
  receipt.e_sum_nds = frame.totals.e_sum_nds;
  receipt.chbx_nds_sale = frame.document.chbx_nds_sale;
  receipt.buyerName = frame.buyerShortName;
  receipt.firmName = frame.document.firmName();
  receipt.firmInn = frame.firmInn;
  receipt.cashier = frame.context.services.session.cashierFullName;
  receipt.Edit3 = frame.request.paid;
  receipt.Edit4 = frame.request.change;
  return receipt;
}
}  // namespace

// The receipt on the register. Runs outside the posting's transaction where
// it can: no lock that other desks wait for is held while the register works.
void printOnRegister(const PostingFrame& frame, Attempt& attempt) {
  const QString failed = QStringLiteral("Ошибка печати чека ККМ");
  // The note outlives the program: stopped dead from here to the commit,
  // the next start finds which sale's receipt was under way.
  fiscal::PendingReceipt note;
  note.number = attempt.sale.number;
  note.documentsBefore = fiscal::documentsBeforeReceipt(frame.fiscal);
  const QString noteError = fiscal::writePendingReceipt(frame.fiscal.devices, note);
  attempt.noted = noteError.isEmpty();
  // The sale goes on: a note that could not be written only leaves a stop
  // during this receipt unexplained at the next start.
  if (!attempt.noted)
    frame.context.services.logs.WriteLog(
        shell::logTimeStamp(), QStringLiteral("Не записана отметка о печати чека продажи № ") + attempt.sale.number +
                                   QStringLiteral(": ") + noteError);
  shell::drillPoint("receipt-noted");
  bool closeUnanswered = false;
  try {
    const fiscal::SaleReceipt receipt = saleReceipt(frame, attempt);
    if (frame.settings().checkformat) {
      attempt.printed = fiscal::PrintFR105(frame.fiscal, receipt, &closeUnanswered) == 1;
      if (!attempt.printed) attempt.post_error = failed;
    } else {
      // The older format posts the sale whether or not its receipt printed
      // (the cashier has been told); only a printed one is marked so.
      attempt.printed = fiscal::PrintFR(frame.fiscal, receipt);
    }
  } catch (const std::exception& error) {
    // Whatever the driver raised, the posting must not stand half-done in
    // the transaction: it is rolled back like a refused receipt.
    attempt.post_error = failed + QStringLiteral(": ") + QString::fromUtf8(error.what());
  }
  // A failure may come after the register closed the receipt (its answer
  // lost on the way back): where the register tells its count, a count
  // moved past the note's says the receipt is on paper, and the sale
  // posts with it rather than print a second one. Where it tells nothing
  // now (the line still down, or a family that keeps no count), nobody
  // knows: the note keeps the attempt for the next press to settle.
  if (!attempt.printed && (closeUnanswered || note.documentsBefore)) {
    const std::optional<int> documents =
        note.documentsBefore ? fiscal::registerDocumentCount(frame.fiscal) : std::nullopt;
    if (documents && *documents > *note.documentsBefore) {
      attempt.printed = true;
      attempt.post_error.clear();
      frame.context.tell(QStringLiteral("ККМ сообщила об ошибке, но чек закрыла: продажа проводится с этим чеком."));
    } else if (!documents && closeUnanswered) {
      attempt.uncertain = attempt.noted;
    }
  }
  if (!attempt.printed) return;
  attempt.fiscalNumber = printedReceiptNumber(frame.fiscal);
  note.printed = true;
  note.fiscalNumber = attempt.fiscalNumber;
  if (attempt.noted) fiscal::writePendingReceipt(frame.fiscal.devices, note);
  shell::drillPoint("receipt-printed");
}
namespace {

// The journal row keeps the receipt's number, in the posting's transaction.
void writeReceiptNumber(const PostingFrame& frame, Attempt& attempt) {
  try {
    frame.db().execPrepared(QStringLiteral("update TJRASCHOD set FNUMFR = ? where FNUMDOC = ?"),
                            {attempt.fiscalNumber, attempt.sale.number});
  } catch (const shell::DbError& error) {
    attempt.fail(frame.context.mess(44, 5), &error);
  }
}

// The fiscal receipt, the last step before the commit. A document whose
// receipt was printed by an earlier posting that did not commit gets none.
void printFiscalReceipt(const PostingFrame& frame, Attempt& attempt) {
  if (!frame.printsReceipt()) return;
  if (!frame.printedBefore.isEmpty()) {
    attempt.fiscalNumber = frame.printedBefore;
    frame.context.tell(QStringLiteral("Чек ККМ по этой продаже уже напечатан ") +
                       printedReceiptBrackets(frame.printedBefore) + QStringLiteral(". Повторно чек не печатается."));
  } else {
    printOnRegister(frame, attempt);
    if (!attempt.printed) return;
  }
  writeReceiptNumber(frame, attempt);
}

// The journal row's flags: posted, a return's kind, and the print queue
// when vbs_save asks for it.
void markJournal(const PostingFrame& frame, const Attempt& attempt) {
  const shell::Settings& s = frame.settings();
  QString sets = QStringLiteral("FREG1 = 1");
  if (frame.document.isReturn()) sets += QStringLiteral(", FREG2 = 1");
  QVariantList values;
  // A receipt already printed is not queued for a second one.
  if (s.vbs_save && frame.printedBefore.isEmpty()) {
    sets += QStringLiteral(", FREG3 = ?");
    values << (frame.fiscal.state.printfr_flag ? 1 : 0);
  }
  values << attempt.sale.number;
  frame.db().execPrepared(QStringLiteral("update TJRASCHOD set ") + sets + QStringLiteral(" where FNUMDOC = ?"),
                          values);
}

// Every row of the posting in the open unit; the reasons collect in the attempt.
void writePosting(const PostingFrame& frame, Attempt& attempt, Pass pass) {
  const SaleContext& context = frame.context;
  const SaleDocument& document = frame.document;
  shell::Db& db = frame.db();
  const QString journalReason = context.mess(44, 5);

  try {
    attempt.sale = readSavedSale(db, document.sale_doc_id);
    // The lines as the document keeps them: the receipt prints them.
    attempt.lines = receiptLines(db, attempt.sale.number, context.settings().l_strfr);
  } catch (const shell::DbError& error) {
    attempt.fail(context.mess(44, 2), &error);
    return;
  }

  // Each step below returns false when the posting cannot go on.
  // `lockOnly`: the goods' kept balances locked as the ledger rows would
  // lock them, nothing written.
  const auto writeLedger = [&](bool lockOnly = false) {
    try {
      if (lockOnly) {
        lockSaleGoods(db, attempt.sale);
        shell::drillPoint("goods-locked");
        return true;
      }
      V_OSTATOK(db, attempt.sale, document.isReturn());
      shell::drillPoint("ledger-written");
    } catch (const stock::LedgerRowFailed& failed) {
      attempt.fail(context.mess(44, 3) + u' ' + failed.goods(), &failed.error(), goodsNamed(attempt, failed.goods()));
    } catch (const shell::DbError& error) {
      attempt.fail(context.mess(44, 3), &error, QStringLiteral("те же товары"));
    }
    // Another desk has these goods: going on would only take (and wait for)
    // the cash book too, and blame it.
    return !attempt.conflict;
  };
  const auto writeCash = [&] {
    if (document.ChkBx_avans) return true;
    try {
      if (context.settings().avtokass) {
        attempt.cash_order_id = QString::number(V_KASSA(context, document, attempt.sale, frame.deferCash).orderKey);
      } else {
        // No cash order: both links say so.
        db.execPrepared(QStringLiteral("update TDRASCHOD set FPORDER = 0 where FID = ?"), {attempt.sale.key});
        db.execPrepared(QStringLiteral("update TJRASCHOD set FDOCKASS = 0 where FNUMDOC = ?"), {attempt.sale.number});
      }
    } catch (const shell::DbError& error) {
      attempt.fail(context.settings().avtokass ? context.mess(44, 4) : journalReason, &error,
                   QStringLiteral("деньги кассы"));
    }
    shell::drillPoint("cash-written");
    return attempt.post_error.isEmpty();
  };
  const auto writeJournal = [&] {
    try {
      markJournal(frame, attempt);
      if (document.ChBx_beznal)
        db.execPrepared(QStringLiteral("update TJRASCHOD set FBEZNAL = 1 where FNUMDOC = ?"), {attempt.sale.number});
    } catch (const shell::DbError& error) {
      attempt.fail(journalReason, &error);
      return false;
    }
    shell::drillPoint("journal-marked");
    if (const auto& card = frame.request.clientCard; card && card->card != 0) {
      try {
        db.execPrepared(QStringLiteral("update TVIP set FSKIDKAM = coalesce(FSKIDKAM, 0) + ? where FID = ?"),
                        {card->total.toVariant(), card->card});
      } catch (const shell::DbError& error) {
        attempt.fail(QStringLiteral("Ошибка при записи скидки по карте клиента"), &error);
        return false;
      }
    }
    return true;
  };

  switch (pass) {
    case Pass::Whole:
      if (frame.deferCash && !frame.printsReceipt()) {
        // On a server, without a receipt: the cash waits for its balance and
        // takes no lock, so the goods' kept balances come last and are held
        // only up to the commit.
        if (writeJournal() && writeCash()) writeLedger();
        break;
      }
      // The receipt prints last, after every row the database accepted.
      if (writeLedger() && writeCash() && writeJournal()) printFiscalReceipt(frame, attempt);
      break;
    case Pass::Trial:
      // Of a sale's rows only the goods' kept balances are shared with other
      // desks; the rest are its own. Should the final pass be refused after
      // all, the journal row keeps the receipt's number (no second print).
      writeLedger(true);
      break;
    case Pass::Final:
      // The receipt is on paper. The rows of this sale alone come first,
      // its cash order with them (its book row waits for its balance and
      // takes no lock); then the goods' kept balances, which every desk's
      // sale takes, so that those locks are held only up to the commit.
      if (!writeJournal()) break;
      if (attempt.printed) {
        writeReceiptNumber(frame, attempt);
        if (!attempt.post_error.isEmpty()) break;
      }
      // (A receipt printed apart is a server's, in the posting's own
      // transaction: its cash always waits for its balance.)
      if (writeCash()) writeLedger();
      break;
  }
}
}  // namespace

// Why a posting gave up after its transactions each met another desk's
// update; `busy` names what that desk held, when known.
QString otherDeskPostingText(const QString& busy, int attempts, bool isReturn) {
  const fiscal::DocumentWords words = fiscal::documentWords({}, isReturn);
  return QStringLiteral(
             "Другое рабочее место в это же время проводило %1: %2 %3 (попыток: %4). %5 %6 в журнале "
             "как %7; проведите %8 ещё раз.")
      .arg(busy.isEmpty() ? QStringLiteral("те же товары или деньги кассы") : busy, words.kind, words.notPosted)
      .arg(attempts)
      .arg(words.she, words.saved, words.unposted, words.it);
}

// Why a posting gave up on a row another desk held through the whole wait.
QString heldByOtherDeskText(const QString& busy, bool isReturn) {
  const fiscal::DocumentWords words = fiscal::documentWords({}, isReturn);
  return QStringLiteral(
             "Другое рабочее место держит %1 и не отпускает (его проведение или документ ещё не закончены): %2 %3. "
             "%4 %5 в журнале как %6; когда там закончат, проведите %7 ещё раз.")
      .arg(busy.isEmpty() ? QStringLiteral("те же товары") : busy, words.kind, words.notPosted, words.she, words.saved,
           words.unposted, words.it);
}

// `waits`: the posting began the transaction on a server, and each attempt
// begins one that waits for other desks' locks (at most `lockWait` seconds)
// and then reads their rows (see Db::beginReadCommitted): a desk behind
// another one's cash book or goods posts when that desk commits instead of
// starting over.
AttemptEnd postOnce(const PostingFrame& frame, Attempt& attempt, Pass pass, bool waits, int lockWait) {
  try {
    if (waits && !frame.db().inTransaction()) frame.db().beginReadCommitted(lockWait);
    shell::PostingUnit unit(frame.db());
    // Whatever waits in the window system runs now, inside the unit, so it
    // cannot commit half of this posting.
    if (frame.fiscal.hooks.processEvents) frame.fiscal.hooks.processEvents();
    writePosting(frame, attempt, pass);
    if (!attempt.post_error.isEmpty()) return AttemptEnd::RolledBack;
    if (pass == Pass::Trial) {
      // The whole transaction goes (the posting began it) before the register
      // works. Going back to a savepoint would free the rows, but a desk
      // already waiting for one of them waits for this transaction's end,
      // that is, through the print.
      frame.db().rollback();
      return AttemptEnd::TrialPassed;
    }
    shell::drillPoint("before-commit");
    try {
      // Retaining, so that the windows' open lists stay open; with
      // commit_it the transaction ends after the posting.
      unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
    } catch (const shell::DbError& error) {
      attempt.commitError = error.text();
      attempt.lost = error.isConnectionLost();
      return AttemptEnd::CommitFailed;
    }
    return AttemptEnd::Committed;
  } catch (const shell::DbError& error) {
    // The unit itself could not begin.
    attempt.fail(frame.context.mess(44, 2), &error);
    return AttemptEnd::RolledBack;
  }
}

// A receipt is on paper but the sale is not in the database: the journal
// row keeps the receipt's number, so that posting it again prints none.
// With the connection lost the note keeps it instead, and the caller tells.
void keepPrintedReceipt(const PostingFrame& frame, const Attempt& attempt, bool lost) {
  bool kept = false;
  try {
    if (frame.db().inTransaction()) frame.db().rollback();
    frame.db().execPrepared(QStringLiteral("update TJRASCHOD set FNUMFR = ? where FNUMDOC = ?"),
                            {attempt.fiscalNumber, attempt.sale.number});
    frame.db().commit();
    kept = true;
    // The journal row now keeps the receipt; the note has done its work.
    if (attempt.noted || frame.fromNote) fiscal::clearPendingReceipt(frame.fiscal.devices);
  } catch (const shell::DbError&) {
    try {
      frame.db().rollback();
    } catch (const shell::DbError&) {
      // The connection is gone; the cashier is told below.
    }
  }
  if (lost && !kept) return;
  // Another desk's hold is no refusal of the database: the cashier hears who holds what.
  const QString why = attempt.conflict
                          ? QStringLiteral(". Другое рабочее место держит ") +
                                (attempt.busy.isEmpty() ? QStringLiteral("те же товары") : attempt.busy) +
                                QStringLiteral(" и не отпускает (его проведение или документ ещё не закончены)")
                          : QStringLiteral(": база данных не приняла запись");
  const fiscal::DocumentWords words = fiscal::documentWords(attempt.sale.number, frame.document.isReturn());
  QString text = QStringLiteral("Чек ККМ напечатан ") + printedReceiptBrackets(attempt.fiscalNumber) +
                 QStringLiteral(", но ") + words.kind + u' ' + words.notPosted + why + QStringLiteral(". ") +
                 words.nominative + u' ' + words.saved + QStringLiteral(" в журнале как ") + words.unposted +
                 QStringLiteral(". ");
  text += kept ? QStringLiteral("Проведите ") + words.it +
                     QStringLiteral(" снова (F5 или из журнала): второй чек печататься не будет.")
               : QStringLiteral("Номер чека записать не удалось: при повторном проведении отключите печать чека.");
  frame.context.tell(text);
  frame.context.services.logs.WriteLog(shell::logTimeStamp(), text);
}

// The prints and the log line that follow a committed posting; their
// failures only show their message.
void afterCommit(const PostingFrame& frame, const Attempt& attempt) {
  const SaleContext& context = frame.context;
  const shell::Settings& s = frame.settings();
  const PostingHooks& hooks = frame.request.hooks;
  if (!frame.document.isReturn() && hooks.PrintCheck) {
    try {
      if (s.checkprint || (!s.noprint && !context.question({context.mess(3, 59), context.mess(3, 58)})))
        hooks.PrintCheck(attempt.sale.number);
    } catch (const std::exception&) {
      context.tell(context.mess(3, 51));
    }
  }
  if (!context.services.logs.WriteLogP(postingLogLine(frame.document, attempt.lines, QDateTime::currentDateTime())))
    context.tell(context.mess(3, 53));
  if (s.chlpt == u"1" && hooks.PrintCheckEscape) {
    try {
      hooks.PrintCheckEscape(s.kodprint,
                             frame.document.isReturn() ? QStringLiteral("vozvrat") : QStringLiteral("prodaga"),
                             attempt.sale.number, frame.document.firmName(), frame.firmInn, s.k_promotka);
    } catch (const std::exception&) {
      context.tell(context.mess(3, 52));
    }
  }
}
}  // namespace posting

QString shiftClosedText() {
  return QStringLiteral(
      "Не открыта кассовая смена на ККМ. Откройте её клавишей Insert (отчёты по кассе, открытие смены) и проведите "
      "продажу снова (F5). Продажа не проведена, её строки остались на экране.");
}

std::vector<fiscal::ReceiptLine> receiptLines(shell::Db& db, const QString& number, int l_strfr) {
  std::vector<fiscal::ReceiptLine> lines;
  shell::PreparedQuery query = db.execPrepared(
      QStringLiteral("select a.FDESCR, a.FCENAR, a.FKOL, a.FTOVAR, a.FSKIDKAD, a.FMARKA, b.FGROUP "
                     "from TDDRASCHOD a left join TNOMENKL b on b.FID = a.FTOVAR where a.FNUMDOC = ? order by a.FID"),
      {number});
  while (query.next()) {
    fiscal::ReceiptLine line;
    line.name = fiscal::cutToUtf8Bytes(query.value(0).toString(), l_strfr);
    line.price = Currency::fromVariant(query.value(1));
    line.quantity = Currency::fromVariant(query.value(2));
    line.goodsKey = query.value(3).toString();
    line.discount = Currency::fromVariant(query.value(4));
    line.marking = query.value(5).toString().trimmed();
    line.group = query.value(6).isNull() ? QString() : query.value(6).toString();
    lines.push_back(line);
  }
  return lines;
}

QString postingLogLine(const SaleDocument& document, const std::vector<fiscal::ReceiptLine>& lines,
                       const QDateTime& moment) {
  QString text = moment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(" ---");
  const QString kind = QString::number(document.CBx_v_p);
  // Numbers with a point, as every line of the operations log writes them,
  // whatever separator the window shows.
  for (const fiscal::ReceiptLine& line : lines)
    text += QStringLiteral("-S") + kind + QStringLiteral(" code=") + line.goodsKey + QStringLiteral("-qw=") +
            line.quantity.toString() + QStringLiteral("-price=") + line.price.toString();
  return text;
}

QString saleSummaryLogLine(const QString& kindText, const QString& number, const QString& user,
                           const QDateTime& moment) {
  return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("-sale-") + kindText + u' ' + number +
         QStringLiteral("-operator-") + user;
}
PostingResult ProvedRaschod(const SaleContext& context, fiscal::FiscalContext& fiscal, SaleDocument& document,
                            const PostingRequest& request) {
  using posting::SalePostingRun;
  SalePostingRun run(context, fiscal, document, request);
  for (posting::Stage (SalePostingRun::*stage)() :
       {&SalePostingRun::confirm, &SalePostingRun::settleEarlierReceipt, &SalePostingRun::checkShift,
        &SalePostingRun::save, &SalePostingRun::beginTransaction, &SalePostingRun::readParties, &SalePostingRun::post})
    if (posting::Stage end = (run.*stage)()) return *end;
  return run.finish();
}

}  // namespace sale
