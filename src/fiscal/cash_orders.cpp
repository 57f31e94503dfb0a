/*
 * Takes a cash order from its start to its post and reads written orders back. An order begins by
 * hand, for a client card's account or for a document; each way fills a CashOrder, reads the cash
 * book balance and sets marks in the shared CashOrderState. The post checks the order, writes it
 * through the cash book writer and, when those marks name a waiting card, changes that card in the
 * same unit. The order and the shared state change only after the commit, so a failed post can be
 * repeated. The last functions handle the text of the amount field.
 */
#include "fiscal/cash_orders.h"

#include "shell/db_error.h"
#include "shell/posting_unit.h"
#include "shell/text_input.h"

namespace fiscal {

namespace {

// Compared with a strict "greater than": a text of 7 characters still takes the key, one of 8
// resets the field.
constexpr int kMaxAmountText = 7;

Currency clientBalance(shell::Db& db, qint64 clientFid) {
  const QVariant balance = db.scalarPrepared(QStringLiteral("select fschet from tvip where fid = ?"), {clientFid});
  // Only an invalid result is refused as a missing card; a null one goes on to
  // Currency::fromVariant.
  if (!balance.isValid())
    throw shell::DbError(QStringLiteral("Клиент не найден"), QStringLiteral("select fschet from tvip"),
                         QString::number(clientFid));
  return Currency::fromVariant(balance);
}

}  // namespace

// The update sets the account to itself: no value changes, but the row stays locked until the
// transaction ends. The caller must therefore write the new amount in that same transaction.
Currency lockedClientBalance(shell::Db& db, qint64 clientFid) {
  // The row's lock first, then its value: another desk's change is either
  // committed and read, or waited for (read committed) or refused as a
  // conflict (snapshot); never overwritten with an amount read before it.
  db.lockRows(QStringLiteral("update tvip set fschet = fschet where fid = ?"), {clientFid},
              QStringLiteral("карту клиента"));
  return clientBalance(db, clientFid);
}

namespace {

// A negative account counts as empty: the client owes nothing to the till.
Currency accountBase(Currency balance) { return balance.units() > 0 ? balance : Currency(); }

CashOrder newOrder(CashDirection direction, const QDateTime& now) {
  CashOrder order;
  order.direction = direction;
  order.started = true;
  order.date = now.date();
  // Rebuilt from whole seconds, so milliseconds are dropped: 14:05:09.731 becomes 14:05:09.
  order.time = QTime(now.time().hour(), now.time().minute(), now.time().second());
  return order;
}

}  // namespace

std::optional<Counterparty> readCounterparty(shell::Db& db, const QString& code) {
  shell::PreparedQuery q =
      db.execPrepared(QStringLiteral("select fobject, fshortname from tfirm where fobject = ?"), {code.trimmed()});
  if (!q.next()) return std::nullopt;
  return Counterparty{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

CashOrder prepareCashOrder(shell::Db& db, CashOrderState& state, const DocumentPayment& payment, const QDateTime& now) {
  CashOrder order = newOrder(payment.direction, now);
  order.prepared = true;
  order.amount = payment.amount;
  order.documentKey = payment.documentKey;
  order.warehouse = payment.warehouse;
  order.paid = payment.paid;
  order.firm = payment.firm;
  order.counterparty = payment.counterparty;
  // Read before any mark is set: if this throws, the shared state keeps its earlier values.
  state.kassa_itogo = cashBalance(db);
  if (payment.direction == CashDirection::Receipt) {
    state.kassap_prepared = true;
    state.kassar_link = false;
  } else {
    state.kassar_prepared = true;
    // True only for an outflow that pays a sale; a purchase receipt and PaidDocument::None both
    // give false.
    state.kassar_link = payment.paid == PaidDocument::Sale;
  }
  // A document's order never touches a client account prepared before it.
  state.vip_kassa_mode = 0;
  state.vipClient = 0;
  return order;
}

// For PaidDocument::None the newest order carrying the document key wins. Otherwise the header's
// link is tried first and the journal row's second, and the first link that leads to an existing
// order row is the answer.
std::optional<int> findCashOrderFor(shell::Db& db, CashDirection direction, PaidDocument paid, int documentKey) {
  const QString orders = direction == CashDirection::Receipt ? QStringLiteral("tkassap") : QStringLiteral("tkassar");
  if (paid == PaidDocument::None) {
    const QVariant key = db.scalarPrepared(
        QStringLiteral("select first 1 fid from %1 where fdocsclad = ? order by fid desc").arg(orders), {documentKey});
    if (!key.isValid() || key.isNull()) return std::nullopt;
    return key.toInt();
  }
  // The paid document's own links name its order: a sale's and a receipt's
  // header keys come from different counters, so FDOCSCLAD alone may point
  // at another document's order in the shared outflow table.
  const bool sale = paid == PaidDocument::Sale;
  const QString header = sale ? QStringLiteral("select fporder from tdraschod where fid = ?")
                              : QStringLiteral("select frorder from tdprichod where fid = ?");
  const QString journal = sale ? QStringLiteral(
                                     "select j.fdockass from tjraschod j join tdraschod d on d.fnumdoc = j.fnumdoc "
                                     "where d.fid = ?")
                               : QStringLiteral(
                                     "select j.fdockass from tjprichod j join tdprichod d on d.fnumdoc = j.fnumdoc "
                                     "where d.fid = ?");
  for (const QString& sql : {header, journal}) {
    const QVariant link = db.scalarPrepared(sql, {documentKey});
    // No row, a null link and a link of 0 all mean "not linked here" and pass on to the next
    // query. With 0 in the header and 57 in the journal row, order 57 is looked up.
    if (!link.isValid() || link.isNull() || link.toInt() <= 0) continue;
    // A link alone proves nothing: its order row must exist in the table of the asked direction,
    // or the search goes on.
    const QVariant found =
        db.scalarPrepared(QStringLiteral("select fid from %1 where fid = ?").arg(orders), {link.toInt()});
    if (found.isValid() && !found.isNull()) return found.toInt();
  }
  return std::nullopt;
}

std::optional<WrittenCashOrder> readCashOrder(shell::Db& db, CashDirection direction, int orderKey) {
  const QString sql = direction == CashDirection::Receipt
                          ? QStringLiteral(
                                "select fnumdoc, fdate, ftime, fsumdoc, fdocsclad, fsclad, ffirm, fpost, ffio "
                                "from tkassap where fid = ?")
                          : QStringLiteral(
                                "select fnumdoc, fdate, ftime, fsumdoc, fdocsclad, fsclad, ffirm, fpost, ffio "
                                "from tkassar where fid = ?");
  WrittenCashOrder written;
  CashOrder& order = written.order;
  {
    // The query lives only inside this block, so it is gone before the name lookups below run.
    shell::PreparedQuery q = db.execPrepared(sql, {orderKey});
    if (!q.next()) return std::nullopt;
    order.direction = direction;
    // Only posted is set; started, prepared and paid keep their defaults, so the result does not
    // tell which kind of document was paid.
    order.posted = true;
    order.orderKey = orderKey;
    order.number = q.value(0).toString().trimmed();
    order.date = q.value(1).toDate();
    order.time = q.value(2).toTime();
    order.amount = Currency::fromVariant(q.value(3));
    order.documentKey = q.value(4).toInt();
    order.warehouse = q.value(5).toInt();
    order.firm.name = q.value(6).toString().trimmed();
    order.counterparty.name = q.value(7).toString().trimmed();
    written.typedName = q.value(8).toString().trimmed();
  }
  // The order row keeps names only; two firms of one name give the first.
  const QString byName = QStringLiteral("select first 1 fobject from tfirm where fshortname = ? order by fid");
  // Pointers let one loop fill both parties in place; a name without a match leaves the code
  // empty.
  for (Counterparty* party : {&order.firm, &order.counterparty}) {
    const QVariant code = db.scalarPrepared(byName, {party->name});
    if (code.isValid() && !code.isNull()) party->code = code.toString().trimmed();
  }
  return written;
}

CashOrder prepareClientAccountOrder(shell::Db& db, CashOrderState& state, CashDirection direction, qint64 clientFid,
                                    const QDateTime& now) {
  // Read first, so a missing card throws before startCashOrder has touched the shared state.
  const Currency balance = clientBalance(db, clientFid);
  CashOrder order = startCashOrder(db, state, direction, now);
  // Only a suggestion: the order is not marked prepared, so the post takes the amount from the
  // entry. A balance of 120.50 suggests 120.50, one of -50 suggests 0.
  if (direction == CashDirection::Outflow) order.amount = accountBase(balance);
  state.vip_kassa_mode = direction == CashDirection::Receipt ? 1 : 2;
  state.vipClient = clientFid;
  return order;
}

// Leaves vip_kassa_mode and vipClient as they stand; prepareClientAccountOrder sets them after
// this call.
CashOrder startCashOrder(shell::Db& db, CashOrderState& state, CashDirection direction, const QDateTime& now) {
  CashOrder order = newOrder(direction, now);
  state.kassa_itogo = cashBalance(db);
  // A hand order pays no document: the mark of an earlier preparation must
  // not make this one link to it.
  if (direction == CashDirection::Receipt)
    state.kassap_prepared = false;
  else
    state.kassar_prepared = false;
  return order;
}

QString cashOrderProblem(const CashOrder& order, const OrderEntry& entry) {
  const Currency amount = order.prepared ? order.amount : entry.amount;
  // A unit is a ten-thousandth, so 100 units are 0.01: 0.0099 is 99 units and is refused, as are
  // zero and negative amounts.
  if (amount < Currency::fromUnits(100))
    return QStringLiteral("Сумма ордера %1: нужна сумма не меньше 0.01.").arg(amount.toString());
  if (!amount.withinLimit())
    return QStringLiteral("Сумма ордера %1 больше допустимого %2.")
        .arg(amount.toString(), Currency::limit().toString());
  const QString label =
      order.direction == CashDirection::Receipt ? QStringLiteral("Представитель клиента") : QStringLiteral("Доп.инфа");
  // The last check, so its result is the whole answer; postCashOrder reads an empty text as leave
  // to write.
  return shell::tooLongProblem(label, entry.typedName, cash_width::typedName);
}

void postCashOrder(shell::Db& db, CashOrderState& state, CashOrder& order, const OrderEntry& entry,
                   const QDateTime& now) {
  if (const QString problem = cashOrderProblem(order, entry); !problem.isEmpty()) throw CashOrderRefused(problem);
  const bool receipt = order.direction == CashDirection::Receipt;
  const int accountMode = receipt ? 1 : 2;
  // All three must hold: an order not prepared for a document, a waiting mode that matches its
  // direction, and a remembered card. If a top-up waits (mode 1) and an outflow is posted,
  // accountMode is 2, the card is untouched and the top-up goes on waiting.
  const bool clientAccount = !order.prepared && state.vip_kassa_mode == accountMode && state.vipClient != 0;

  CashDocument d;
  d.direction = order.direction;
  d.amount = order.prepared ? order.amount : entry.amount;
  d.date = order.date;
  d.time = order.time;
  // A hand order writes 0 for document and warehouse and None for paid, whatever the order itself
  // holds.
  d.documentKey = order.prepared ? order.documentKey : 0;
  d.warehouse = order.prepared ? order.warehouse : 0;
  d.paid = order.prepared ? order.paid : PaidDocument::None;
  // Both parties come from the entry, for a prepared order too, and are copied back into the order
  // after the commit.
  d.firmName = entry.firm.name;
  d.firmCode = entry.firm.code;
  d.counterpartyName = entry.counterparty.name;
  d.counterpartyCode = entry.counterparty.code;
  d.author = entry.author;
  d.typedName = entry.typedName;
  d.directionWord = entry.directionWord;
  // An outflow entered in its window carries no number text; the book row has it.
  d.blankNumber = !receipt && !order.prepared;

  // Declared outside the lambda so that the key and balance of the attempt that succeeded are
  // still there after it.
  WrittenCash written;
  // Another desk writing cash or the same card at this moment is waited for,
  // and the order written again after it, within the desk's lock wait.
  shell::beginAgainAfterConflicts(db, [&] {
    // Built inside the lambda: each attempt has its own unit and repeats every write from the
    // start.
    shell::PostingUnit unit(db);
    // The cash book's lock before the card's, as every posting takes them.
    written = writeCashDocument(db, d);
    if (clientAccount) {
      // Read again on each attempt, so a repeat works from what the other desk committed. A
      // negative account counts from zero: -30 with a top-up of 100 gives 100.
      const Currency base = accountBase(lockedClientBalance(db, state.vipClient));
      if (receipt) {
        const Currency raised = (base + d.amount).rounded(2, shell::Rounding::HalfAwayFromZero);
        // Replaces the earlier doc7 text with this top-up: plus sign, amount, equals sign, new
        // balance, hyphen, then date and time. A withdrawal leaves doc7 alone.
        const QString history = QLatin1Char('+') + d.amount.toString() + QLatin1Char('=') + raised.toString() +
                                QLatin1Char('-') + now.toString(QStringLiteral("dd.MM.yyyy_hh:mm"));
        db.execPrepared(QStringLiteral("update tvip set fschet = ?, doc7 = ? where fid = ?"),
                        {raised.toVariant(), history, state.vipClient});
      } else {
        const Currency lowered = (base - d.amount).rounded(2, shell::Rounding::HalfAwayFromZero);
        db.execPrepared(QStringLiteral("update tvip set fschet = ? where fid = ?"),
                        {lowered.toVariant(), state.vipClient});
      }
    }
    // The order row, the book row and the card become permanent together here; an exception above
    // skips this line.
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  });

  // From here on only memory changes, and only once the commit has succeeded.
  order.posted = true;
  order.started = false;
  order.orderKey = written.orderKey;
  order.number = d.blankNumber ? QStringLiteral(" ") : QString::number(written.orderKey);
  order.amount = d.amount;
  order.firm = entry.firm;
  order.counterparty = entry.counterparty;
  state.kassa_itogo = written.balance;
  // Each direction clears only its own waiting mode, so the other window's pending card operation
  // survives this post.
  if (receipt) {
    if (state.vip_kassa_mode == 1) state.vip_kassa_mode = 0;
  } else {
    state.kassar_link = false;
    if (state.vip_kassa_mode == 2) state.vip_kassa_mode = 0;
  }
  // Forgotten only when this post used the card; otherwise it may still belong to the other
  // direction's waiting operation.
  if (clientAccount) state.vipClient = 0;
}

AmountKey filterAmountKey(const QString& text, QChar key) {
  // Tested before the key itself, so even backspace or a digit resets a text that is already too
  // long.
  if (text.size() > kMaxAmountText || key == u'!') return {true, QChar()};
  if (key.isDigit() || key == u',' || key == u'.' || key == u'\b' || key == u'\r' || key == u'\n') return {false, key};
  return {false, u'0'};
}

// Checks only what must be refused before parsing: an empty text, a leading minus and surplus
// decimals. Any other malformed text is left to Currency::parse.
std::optional<Currency> readTypedAmount(const QString& text) {
  QString normal = text.trimmed();
  normal.replace(u',', u'.');
  if (normal.isEmpty() || normal.startsWith(u'-')) return std::nullopt;
  // Digits past the fourth decimal would be rounded away unseen.
  const qsizetype point = normal.indexOf(u'.');
  if (point >= 0) {
    // Trailing zeros are cut from this copy only, for counting: "2.50000" leaves "5" and passes,
    // "2.00001" keeps five digits and is refused.
    QString decimals = normal.mid(point + 1);
    while (decimals.endsWith(u'0')) decimals.chop(1);
    if (decimals.size() > 4) return std::nullopt;
  }
  return Currency::parse(normal);
}

QString invalidAmountText(const QString& text) { return u'"' + text + QStringLiteral("\" is an invalid float"); }

}  // namespace fiscal
