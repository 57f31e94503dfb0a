/*
 * Posts a service sale or return: it checks the input, writes the document, cash order and client
 * card in one unit, prints the fiscal receipt and commits. The values read beforehand travel in a
 * frame shared by all attempts, while each attempt records its own number, receipt state and
 * error. The outcome decides what follows: an update conflict may be tried again as long as no
 * receipt was printed, a refusal ends with its own text, and a commit is followed by settling the
 * cash book and logging.
 */
#include "services/service_posting.h"

#include "fiscal/cash_book.h"
#include "fiscal/pending_receipt.h"
#include "sale/sale_posting.h"
#include "services/service_receipts.h"
#include "shell/db_error.h"
#include "shell/drill_points.h"
#include "shell/posting_unit.h"
#include "shell/shared_routines.h"

namespace services {

namespace {

// A refusal met inside the unit: nothing of the posting stays.
struct Refusal {
  // Told to the operator as it is, whereas database errors get the failedText() opening.
  QString text;
};

// What the posting reads before its transaction.
struct Frame {
  // These three are references, so the caller's objects must outlive the frame through all rounds.
  const sale::SaleContext& context;
  fiscal::FiscalContext& fiscal;
  const ServicePostingInput& input;
  Currency amount;
  ServiceClient client;
  QString firmName;
  QString firmCode;
  // The posting began the transaction on a server: other desks share the
  // cash book (see the posting below).
  bool waitsForDesks = false;

  shell::Db& db() const { return context.db(); }
  // When false, printReceipt() returns at once: no note is written and the document is posted
  // without a receipt.
  bool printsReceipt() const {
    const shell::Settings& s = context.settings();
    return s.checkfr && (s.fr_type == 0 || s.fr_type == 1);
  }
};

struct Attempt {
  int number = 0;
  // Set for an update conflict in the database, the one failure that may lead to another round.
  bool conflict = false;
  // The pending receipt note was written, so it has to be cleared later.
  bool noted = false;
  // A receipt is on paper; from then on no other round may run.
  bool printed = false;
  // The device declined the receipt, yet the posting goes on and ends as PostedNoReceipt.
  bool receiptRefused = false;
  QString error;
};

// kScale units make 1, so a hundredth of them is 0.01, the smallest sum that can be posted.
constexpr Currency kKopeck = Currency::fromUnits(Currency::kScale / 100);

QString shortText(Currency amount) { return amount.toString(); }

// Puts a point in place of the configured separator: "12,50" with a comma becomes "12.50".
QString shortOf(const QString& text, QChar separator) {
  QString t = text;
  if (separator != u'.') t.replace(separator, u'.');
  return t;
}

void writeHeaderAndLines(const Frame& frame, Attempt& attempt, const QDateTime& now) {
  shell::Db& db = frame.db();
  // Each attempt asks for a new number. The lines, the receipt and the messages take it from the
  // attempt, so this step has to come first.
  attempt.number = static_cast<int>(db.idCounter(QStringLiteral("GEN_TJUSLUGA_ID")));
  // Cuts the milliseconds, so the stored time is in whole seconds.
  const QTime time(now.time().hour(), now.time().minute(), now.time().second());
  db.execPrepared(QStringLiteral("insert into tjusluga (fid, fsum, fdate, ftime, fclient, fko, ffirm, fmast) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {attempt.number, frame.amount.toVariant(), now.date(), time, frame.input.client,
                   paymentKind(frame.input.payment), frame.input.firm, frame.input.master});
  // Key, date, time, firm and client come from the line as it was entered; only the document
  // number and the master are filled in here.
  for (const ServiceLine& line : frame.input.lines)
    db.execPrepared(QStringLiteral("insert into tddusluga (fid, fnumdoc, fusluga, fdate, ftime, fdescr, fshkod, "
                                   "fcomment, fdopf, fcena, fgroup, fmaxskidka, ffirm, fclient, fmast) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {line.key, attempt.number, line.service, line.date, line.time, line.name, line.barcode,
                     line.comment, line.properties, line.price.toVariant(), line.group, line.maxDiscount.toVariant(),
                     line.firm, line.client, frame.input.master});
  shell::drillPoint("service-written");
}

// V_KASSA: a receipt order for a sale, an outflow order for a return.
void writeCash(const Frame& frame, const QDateTime& now) {
  const bool isReturn = frame.input.payment.isReturn;
  fiscal::CashDocument cash;
  cash.direction = isReturn ? fiscal::CashDirection::Outflow : fiscal::CashDirection::Receipt;
  // The amount goes in unchanged for a sale and for a return; the direction alone tells them
  // apart.
  cash.amount = frame.amount;
  cash.date = now.date();
  cash.time = QTime(now.time().hour(), now.time().minute(), now.time().second());
  // FDOCSCLAD stays 0: a sale's order is found by that column.
  cash.documentKey = 0;
  cash.warehouse = 1;
  cash.firmName = frame.firmName;
  cash.firmCode = frame.firmCode;
  cash.counterpartyName = frame.client.name;
  cash.counterpartyCode = frame.client.object;
  cash.author = frame.context.services.session.user_name;
  cash.directionWord = frame.context.mess(3, isReturn ? 46 : 47);
  // A return is never marked as a card payment, even if the card was chosen.
  cash.card = frame.input.payment.card && !isReturn;
  // On a server the book row waits for its balance until just after the
  // commit: the book is not held through this posting's commit.
  cash.deferBalance = frame.waitsForDesks;
  fiscal::writeCashDocument(frame.db(), cash);
  shell::drillPoint("service-cash-written");
}

QString shortBalanceText(const Frame& frame, Currency balance) {
  return frame.context.mess(43, 10) + u' ' + balance.toString();
}

// The granted discount is added to the card's running total for every kind of payment. The prepaid
// account moves only for a subscription: up on a return, down on a sale.
void writeClientCard(const Frame& frame) {
  shell::Db& db = frame.db();
  const int client = frame.input.client;
  const Currency granted = grantedDiscount(db, frame.input.lines, frame.amount);
  // Without coalesce a null total would stay null whatever is added to it.
  db.execPrepared(QStringLiteral("update tvip set fskidkam = coalesce(fskidkam, 0) + ? where fid = ?"),
                  {granted.toVariant(), client});
  if (frame.input.payment.subscription && frame.input.payment.isReturn) {
    db.execPrepared(QStringLiteral("update tvip set fschet = coalesce(fschet, 0) + ? where fid = ?"),
                    {frame.amount.toVariant(), client});
  } else if (frame.input.payment.subscription) {
    // Read again under the unit: a list shown earlier may hold an older
    // balance, and another desk may have spent it since.
    shell::PreparedQuery debit =
        db.execPrepared(QStringLiteral("update tvip set fschet = fschet - ? where fid = ? and fschet >= ?"),
                        {frame.amount.toVariant(), client, frame.amount.toVariant()});
    // The balance test and the debit are one statement, so nothing can come between them. With 100
    // on the account and 150 to pay, the condition matches no row, the count is 0 and the sale is
    // refused. A null balance ends the same way.
    if (debit.query().numRowsAffected() != 1) {
      const Currency balance =
          Currency::fromVariant(db.scalar(QStringLiteral("select fschet from tvip where fid = ?"), {client}));
      // Leaves the unit before its commit, so the document rows already written go too; postOnce()
      // turns it into End::Refused, which is not tried again.
      throw Refusal{shortBalanceText(frame, balance)};
    }
  }
  shell::drillPoint("service-account-written");
}

ServiceReceipt receiptOf(const Frame& frame, const Attempt& attempt) {
  ServiceReceipt r;
  r.number = QString::number(attempt.number);
  r.isReturn = frame.input.payment.isReturn;
  r.subscription = frame.input.payment.subscription;
  r.card = frame.input.payment.card;
  // Each line is one service, so the quantity is 1.
  for (const ServiceLine& line : frame.input.lines) r.lines.push_back({line.name, line.price, 1});
  r.amount = frame.amount;
  // Read before the unit began, so this sale's own debit is not in it.
  r.balance = frame.client.account;
  r.cashier = frame.context.services.session.cashierFullName;
  return r;
}

// Leaves a note before the device is touched and marks it once the receipt is out, so an
// interruption in between leaves a trace. A refusal by the device does not undo the sale, while an
// exception does.
void printReceipt(const Frame& frame, Attempt& attempt) {
  if (!frame.printsReceipt()) return;
  fiscal::PendingReceipt note;
  note.kind = QString::fromLatin1(fiscal::kServicesReceipt);
  note.number = QString::number(attempt.number);
  note.amount = shortText(frame.amount);
  // Has to be taken before printing, as afterwards the count could include this receipt.
  note.documentsBefore = fiscal::documentsBeforeReceipt(frame.fiscal);
  const QString noteError = fiscal::writePendingReceipt(frame.fiscal.devices, note);
  attempt.noted = noteError.isEmpty();
  // A note that cannot be written is logged, but does not hold up the receipt.
  if (!attempt.noted)
    frame.context.services.logs.WriteLog(
        shell::logTimeStamp(),
        QStringLiteral("Не записана отметка о печати чека услуги № ") + note.number + QStringLiteral(": ") + noteError);
  shell::drillPoint("receipt-noted");
  // A DeviceError passes to the posting, which takes everything back.
  const ReceiptOutcome outcome = printServiceReceipt(frame.fiscal, receiptOf(frame, attempt));
  if (outcome == ReceiptOutcome::Refused) {
    // Nothing of it may stay open under the next receipt.
    fiscal::cancelOpenReceipt(frame.fiscal);
    attempt.receiptRefused = true;
    return;
  }
  // Any outcome other than printed or refused leaves both flags false, and the posting goes on as
  // an ordinary one.
  if (outcome != ReceiptOutcome::Printed) return;
  attempt.printed = true;
  note.printed = true;
  // Rewritten only if the first note was stored; the paper exists now even if the commit still
  // fails.
  if (attempt.noted) fiscal::writePendingReceipt(frame.fiscal.devices, note);
  shell::drillPoint("receipt-printed");
}

enum class End { Committed, RolledBack, Refused };

// Runs one attempt and turns exceptions into an outcome. The receipt comes after the document and
// the client card, so a short balance or a failed insert is met before anything is printed, and
// the commit comes last.
End postOnce(const Frame& frame, Attempt& attempt, const QDateTime& now) {
  try {
    // On a server the cash book is written after the receipt, in a
    // transaction that waits for another desk's lock and then reads its
    // rows: no desk waits for this desk's register, and the lock is held
    // only up to the commit.
    if (frame.waitsForDesks && !frame.db().inTransaction())
      frame.db().beginReadCommitted(sale::kPostingLockWaitSeconds);
    // A subscription is paid from the client's account, so it makes no cash order.
    const bool cash = !frame.input.payment.subscription;
    // Declared inside the try block, so when something throws, the unit is destroyed before a
    // handler runs.
    shell::PostingUnit unit(frame.db());
    if (frame.fiscal.hooks.processEvents) frame.fiscal.hooks.processEvents();
    writeHeaderAndLines(frame, attempt, now);
    // Without other desks to wait for, the cash order is written early, and its failure is met
    // before printing. Exactly one of the two writeCash() calls runs for a cash or card payment.
    if (cash && !frame.waitsForDesks) writeCash(frame, now);
    writeClientCard(frame);
    printReceipt(frame, attempt);
    if (cash && frame.waitsForDesks) writeCash(frame, now);
    shell::drillPoint("before-commit");
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
    return End::Committed;
  } catch (const Refusal& refusal) {
    attempt.error = refusal.text;
    return End::Refused;
  } catch (const shell::DbError& error) {
    // Kept apart from other failures, because the caller may repeat a conflict but not, say, a
    // device error.
    attempt.conflict = error.isUpdateConflict();
    attempt.error = error.text();
  } catch (const std::exception& error) {
    attempt.error = QString::fromUtf8(error.what());
  }
  return End::RolledBack;
}

QString failedText(const QString& reason) {
  return QStringLiteral("Услуга не проведена, ничего не записано: ") + reason;
}

}  // namespace

QString receiptNotPrintedText() {
  return QStringLiteral("Услуга проведена, чек не напечатан: напечатайте его кнопкой «Чек ККМ»");
}

// Builds one log line with a "-US0" entry for each service, plus "-US1" for a subscription and
// "-US2" for a card. Two services on a subscription give four entries: US0, US1, US0, US1.
QString servicePostingLogLine(const std::vector<ServiceLine>& lines, int master, const Payment& payment,
                              const QDateTime& moment) {
  QString text = moment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(" ---");
  for (const ServiceLine& line : lines) {
    const QString rest = QStringLiteral(" code=") + QString::number(line.service) + QStringLiteral("-client=") +
                         QString::number(line.client) + QStringLiteral("-master=") + QString::number(master) +
                         QStringLiteral("-price=") + line.price.toString() + QStringLiteral("-maxskidka=") +
                         line.maxDiscount.toString();
    text += QStringLiteral("-US0") + rest;
    if (payment.subscription) text += QStringLiteral("-US1") + rest;
    if (payment.card) text += QStringLiteral("-US2") + rest;
  }
  return text;
}

// Checks first, then reads, then tries the unit in rounds. Refusals before the first round write
// nothing, and the steps after the commit can no longer undo the sale.
ServicePostingResult postServiceSale(const sale::SaleContext& context, fiscal::FiscalContext& fiscal,
                                     const ServicePostingInput& input) {
  ServicePostingResult result;
  const shell::Settings& s = context.settings();
  shell::Db& db = context.db();
  // Stores the text, tells the operator and returns the result; the status stays as it is, so a
  // caller meaning Failed sets it beforehand.
  const auto refuse = [&](const QString& text) {
    result.message = text;
    context.tell(text);
    return result;
  };

  // Answering no returns without any message. The nowar setting skips the question.
  if (!s.nowar && !context.question({context.mess(43, 8), context.mess(43, 9), true})) return result;
  if (input.lines.empty()) return refuse(QStringLiteral("Нет услуг для проведения"));
  QString reason;
  const std::optional<Currency> amount =
      shell::readAmount(shortOf(input.amountText.trimmed(), s.mydelimitter), shell::AmountRule::NotNegative, &reason);
  if (!amount) return refuse(QStringLiteral("Сумма к оплате: ") + reason);
  // The cash book and the prepaid account move by it: nothing, or less than
  // a kopeck, is no payment to post.
  if (*amount < kKopeck)
    return refuse(
        QStringLiteral("Сумма к оплате %1: нужна сумма не меньше 0.01, услуга не проводится").arg(amount->toString()));
  if (input.client == 0) return refuse(QStringLiteral("Не выбран клиент"));

  // Must be noted before the first read, which may itself begin a transaction. If the caller
  // already had one open, it is neither rolled back nor tried again here.
  const bool fresh = !db.inTransaction();
  Frame frame{context, fiscal, input, *amount, {}, {}, {}};
  // Needs both a transaction of its own and a server connection; with an embedded database or
  // inside a caller's transaction the cash order is written at once with its balance.
  frame.waitsForDesks = fresh && !shell::ConnectionParams::isEmbeddedHost(db.params().hostName);
  try {
    const std::optional<ServiceClient> client = readClient(db, input.client);
    if (!client) return refuse(QStringLiteral("Клиент с кодом %1 не найден").arg(input.client));
    frame.client = *client;
    QSqlQuery firm = db.exec(QStringLiteral("select fshortname, fobject from tfirm where fid = ?"), {input.firm});
    if (!shell::Db::next(firm)) return refuse(QStringLiteral("Не выбрана фирма услуг"));
    frame.firmName = firm.value(0).toString().trimmed();
    frame.firmCode = firm.value(1).toString().trimmed();
    // An early answer before a number is taken; the debit in writeClientCard() checks again and
    // has the final say.
    if (input.payment.subscription && !input.payment.isReturn && frame.client.account < frame.amount)
      return refuse(shortBalanceText(frame, frame.client.account));
    // The reads began the transaction: the posting starts one of its own,
    // which sees every desk's work committed up to now.
    if (fresh && db.inTransaction()) db.rollback();
  } catch (const shell::DbError& error) {
    return refuse(failedText(error.text()));
  }

  // Taken once, so all rounds and the log line carry the same moment.
  const QDateTime now = QDateTime::currentDateTime();
  Attempt attempt;
  for (int round = 1;; ++round) {
    result.attempts = round;
    // Cleared so that no number, flag or error from the previous round is carried over.
    attempt = Attempt();
    const End end = postOnce(frame, attempt, now);
    if (end == End::Committed) break;
    if (fresh && db.inTransaction()) {
      try {
        db.rollback();
      } catch (const shell::DbError&) {
        // Nothing of the posting was committed either way.
      }
    }
    // Nothing came out on paper, so the note must go before another round or the error return;
    // otherwise it would point to a receipt that does not exist.
    if (attempt.noted && !attempt.printed) fiscal::clearPendingReceipt(fiscal.devices);
    // Another round needs a conflict, a transaction of our own and no printed receipt, since a
    // repeat would take a new number and print again. Rounds count from 1, so kPostingAttempts is
    // the total number of tries.
    if (end == End::RolledBack && attempt.conflict && fresh && round < sale::kPostingAttempts && !attempt.printed) {
      shell::pauseBeforeRetry(round);
      continue;
    }
    if (attempt.printed) {
      // On paper but not in the database: the note stays, and the event log
      // and the cashier hear which document and amount.
      const QString text = QStringLiteral("Чек ККМ по услуге № %1 на сумму %2 напечатан, но услуга не проведена: ")
                               .arg(attempt.number)
                               .arg(shortText(frame.amount)) +
                           attempt.error;
      context.services.logs.WriteLog(shell::logTimeStamp(), text);
      fiscal::clearPendingReceipt(fiscal.devices);
      result.status = ServicePostingStatus::Failed;
      return refuse(text);
    }
    // The status is not set to Failed here: a refusal is an answer about the balance, not a
    // breakdown.
    if (end == End::Refused) return refuse(attempt.error);
    result.status = ServicePostingStatus::Failed;
    return refuse(failedText(attempt.error));
  }
  shell::drillPoint("committed");
  if (attempt.noted) fiscal::clearPendingReceipt(fiscal.devices);
  // Works out the balance writeCash() put off. The sale is already committed, so a failure is
  // logged and the result stays posted.
  if (frame.waitsForDesks) {
    if (const QString failure = fiscal::settleCashBookAfterCommit(db); !failure.isEmpty())
      context.services.logs.WriteLog(shell::logTimeStamp(), failure);
  }

  result.number = QString::number(attempt.number);
  result.amount = frame.amount;
  result.status = attempt.receiptRefused ? ServicePostingStatus::PostedNoReceipt : ServicePostingStatus::Posted;
  // A log line that cannot be written is only reported to the operator; the posting stands.
  if (!context.services.logs.WriteLogP(servicePostingLogLine(input.lines, input.master, input.payment, now)))
    context.tell(context.mess(3, 53));
  if (attempt.receiptRefused) {
    result.message = receiptNotPrintedText();
    context.tell(result.message);
  }
  return result;
}

}  // namespace services
