/*
 * Posts a saved receipt document: marks its journal row, writes stock ledger rows and, as the
 * settings ask, line prices and a cash order, in one transaction. ProvedPrichod asks and checks,
 * saves through saveForPosting, then hands writePosting to runPosting, which opens the unit,
 * commits, and repeats the work after an update conflict. Steps inside the unit report through
 * PostingAttempt, and an empty reason is what permits the commit. settleRun then sets the
 * document's flags and tells the operator, so the failure messages wait until the transaction is
 * over.
 */
#include "receipt/receipt_posting.h"

#include "fiscal/cash_book.h"
#include "receipt/receipt_lines.h"
#include "receipt/receipt_saving.h"
#include "sale/sale_posting.h"
#include "shell/drill_points.h"
#include "shell/posted_elsewhere.h"
#include "shell/posting_unit.h"

#include <algorithm>
#include <map>

namespace receipt {

namespace {

// The saved header the posting reads: what the save wrote, not the window.
struct SavedHeader {
  qint64 key = 0;
  QString number;
  QDate date;
  int warehouse = 0;
  QString firmCode;
  QString supplierCode;
  Currency purchase;
};

SavedHeader readHeader(shell::Db& db, const QString& number) {
  const QString sql =
      QStringLiteral("select FID, FNUMDOC, FDATE, FSCLAD, FPFIRM, FFIRM, FSUMZ from TDPRICHOD where FNUMDOC = ?");
  QSqlQuery query = db.exec(sql, {number});
  // Without a stored header there is nothing to post; the throw reaches the caller's DbError
  // handler and becomes a failed attempt.
  if (!shell::Db::next(query)) throw shell::DbError(QStringLiteral("Сохранённый документ не найден"), sql, number);
  SavedHeader header;
  header.key = query.value(0).toLongLong();
  header.number = query.value(1).toString().trimmed();
  header.date = query.value(2).toDate();
  header.warehouse = query.value(3).toInt();
  header.firmCode = query.value(4).toString().trimmed();
  header.supplierCode = query.value(5).toString().trimmed();
  header.purchase = Currency::fromVariant(query.value(6));
  return header;
}

// Holds references for the length of one ProvedPrichod call. The number is a copy, so the retries
// keep posting the same document.
struct PostingFrame {
  const ReceiptContext& context;
  ReceiptDocument& document;
  const PostingHooks& hooks;
  QString number;
};

const QString kBusyText = QStringLiteral("Остатки этих товаров или касса изменены другим рабочим местом.");

// Runs inside the unit opened by runPosting and must not commit. It may be run again from the
// start in a new transaction, so it reads the header afresh and keeps no state between runs. A
// step that fails fills the attempt and returns, which leaves the later steps undone.
void writePosting(const PostingFrame& frame, PostingAttempt& attempt) {
  const ReceiptContext& context = frame.context;
  const shell::Settings& settings = context.settings();
  shell::Db& db = context.db();
  const int kind = frame.document.cbx_s_p;

  SavedHeader header;
  try {
    header = readHeader(db, frame.number);
    std::vector<int> warehouses{header.warehouse};
    // A transfer changes balances in two warehouses, so both are locked before either is written.
    if (kind == Transfer) warehouses.push_back(frame.document.destinationWarehouse.value_or(header.warehouse));
    lockMovedRows(db, frame.number, warehouses, settings.velokass && kind == Purchase);
  } catch (const shell::DbError& error) {
    attempt.fail(kBusyText, &error);
    return;
  }
  try {
    // Claims the document before any ledger row is written. If another desk has already posted it,
    // the text comes back non-empty and this posting stops without a second set of stock
    // movements. No error is passed to fail there, so conflict stays false and runPosting does not
    // retry.
    const QString elsewhere = markJournalPosted(db, frame.number);
    if (!elsewhere.isEmpty()) {
      attempt.fail(elsewhere);
      return;
    }
  } catch (const shell::DbError& error) {
    // Another desk's claim of the same row: its posting is under way or has
    // just committed; a new transaction (the retry) sees which.
    attempt.fail(error.isUpdateConflict() ? shell::postingElsewhereText(frame.number) : context.mess(6), &error);
    return;
  }

  // Only defined here; writeStockSteps calls it after its stock check and inside its own try, so a
  // failed read is reported as a ledger failure.
  const auto rows = [&] {
    return receiptLedgerRows(db, frame.number, kind, frame.document.destinationWarehouse.value_or(0),
                             QTime::currentTime());
  };
  // A purchase brings goods in, so it passes no warehouse to check against; the other kinds take
  // goods out of the header's warehouse. Prices are written for a purchase alone, and only with
  // avt_cena exactly "1".
  if (!writeStockSteps(context, frame.number, kind != Purchase ? std::optional<int>(header.warehouse) : std::nullopt,
                       rows, settings.avt_cena == u"1" && kind == Purchase, false, attempt))
    return;

  if (settings.velokass && kind == Purchase) {
    fiscal::CashDocument cash;
    cash.direction = fiscal::CashDirection::Outflow;
    // The amount, codes and warehouse come from the saved header, so the cash order agrees with
    // the stored document; the two names are taken from the window's document.
    cash.amount = header.purchase;
    cash.date = QDate::currentDate();
    cash.time = QTime::currentTime();
    cash.documentKey = static_cast<int>(header.key);
    cash.warehouse = header.warehouse;
    cash.firmName = frame.document.ed_firm.trimmed();
    cash.firmCode = header.firmCode;
    cash.counterpartyName = frame.document.supplierName();
    cash.counterpartyCode = header.supplierCode;
    cash.author = context.services.session.user_name;
    cash.directionWord = context.mess(1);
    cash.paid = fiscal::PaidDocument::Purchase;
    try {
      attempt.cashOrder = fiscal::writeCashDocument(db, cash).orderKey;
    } catch (const shell::DbError& error) {
      attempt.fail(QStringLiteral("Ошибка записи кассового ордера: ") + error.text(), &error);
      return;
    }
  }
  shell::drillPoint("receipt-cash-written");
}

QString otherDeskText(int attempts) {
  return QStringLiteral(
             "Другое рабочее место в это же время проводило те же товары или деньги кассы: документ не проведён "
             "(попыток: %1). Он сохранён в журнале непроведённым; проведите его ещё раз.")
      .arg(attempts);
}

// Runs after the commit, so nothing chosen here can undo the posting. Without commit_it a Yes
// closes the window and a No leaves it. With commit_it a No shows the posted document; a Yes
// closes the window, unless rights are below 5 and spis is on, in which case a write-off is
// started in the same window.
void followUp(const ReceiptContext& context, ReceiptDocument& document, const PostingHooks& hooks,
              const QString& number) {
  const shell::Settings& settings = context.settings();
  const bool ok = context.question({context.mess(18), context.mess(17)});
  if (!settings.commit_it) {
    if (ok && hooks.closeWindow) hooks.closeWindow();
    return;
  }
  if (!ok) {
    if (hooks.showPosted) hooks.showPosted(number);
    return;
  }
  if (context.services.session.rights >= 5 || !settings.spis) {
    if (hooks.closeWindow) hooks.closeWindow();
    return;
  }
  // A seller's goods written off at once: a fresh write-off from the own firm.
  document.doc_saved = false;
  document.doc_posted = false;
  // The reset has to come before the lines below: one like resetReceipt sets the kind back to
  // Purchase and unlocks it. The supplier rows are then copied from the firm rows as they stand
  // after the reset.
  if (hooks.newDocument) hooks.newDocument();
  document.cbx_s_p = WriteOff;
  document.kindLocked = true;
  document.setVle(VleSupplierCode, QStringLiteral("Postav"), document.vleValue(VleFirmCode));
  document.setVle(VleSupplierName, QStringLiteral("Namepostav"), document.vleValue(VleFirmName));
  document.ed_post = document.vleValue(VleFirmName);
}

// The journal row of the stored receipt `number` as this transaction sees
// it: its key and its posted mark; a key of 0 when there is none.
struct JournalRow {
  qint64 key = 0;
  std::optional<int> posted;
};

JournalRow journalRow(shell::Db& db, const QString& number) {
  QSqlQuery query =
      db.exec(QStringLiteral("select first 1 FID, FREG1 from TJPRICHOD where FNUMDOC = ? order by FID"), {number});
  JournalRow row;
  if (shell::Db::next(query)) {
    row.key = query.value(0).toLongLong();
    // A null mark stays nullopt, which keeps it apart from a stored 0.
    if (!query.value(1).isNull()) row.posted = query.value(1).toInt();
  }
  return row;
}

// After a failed save of the stored receipt `number` whose journal row was
// `before`: the text saying that another desk posted it or is posting it,
// empty when no other desk was in the way. A save replaces the journal row,
// so a row of another key means another desk saved it meanwhile (its
// posting follows at once); the save's update conflict ended the
// transaction, so the row read now is the other desk's.
QString postedElsewhereAfterFailedSave(shell::Db& db, const QString& number, const JournalRow& before) {
  if (before.key == 0) return {};  // no journal row was seen: nothing to compare with
  try {
    const JournalRow now = journalRow(db, number);
    // If the key was 40 before the save and is 41 now, the row was replaced, and that counts as
    // another desk's work even when the new row is still unposted.
    const bool replaced = now.key != before.key;
    const shell::ElsewhereState found = shell::elsewhereState(now.key == 0 ? std::nullopt : now.posted);
    if (found == shell::ElsewhereState::Unposted && !replaced) return {};
    return shell::elsewhereText(found, number);
  } catch (const shell::DbError&) {
    return {};  // the save's own failure is all there is to tell
  }
}

}  // namespace

// Saves the document so that the posting can read it back from the database. True means
// result.number is set and posting may go on; on false the reason is filled and the operator has
// been told of a failure. A stored document goes through ReSavePrichod, a new one through
// SavePrichod.
bool saveForPosting(const ReceiptContext& context, ReceiptDocument& document, PostingResult& result) {
  const bool stored = document.doc_saved;
  const QString number = document.ed_num.trimmed();
  JournalRow before;
  // Has to be read before the save, because the save replaces the journal row and the old key is
  // needed for the comparison afterwards.
  if (stored) {
    try {
      before = journalRow(context.db(), number);
    } catch (const shell::DbError&) {
      // The save meets the same failure and tells it.
    }
  }
  // The save of a stored document waits with its messages: when it failed
  // on another desk's work, the operator is told what that desk made of it.
  QStringList told;
  // Only the messages are held back; questions still reach the operator through the original ask.
  const ReceiptContext quiet{context.services, [&told](const QString& text) { told << text; }, context.ask};
  const SaveOutcome saved = stored ? ReSavePrichod(quiet, document) : SavePrichod(context, document);
  if (saved.status == SaveStatus::Failed && stored) {
    // When another desk explains the failure, its text is told in place of the collected messages,
    // which are dropped.
    if (const QString elsewhere = postedElsewhereAfterFailedSave(context.db(), number, before); !elsewhere.isEmpty()) {
      context.tell(elsewhere);
      result.reason = elsewhere;
      return false;
    }
  }
  for (const QString& text : told) context.tell(text);
  // Only a Failed save adds message 19 and sets the Failed status; any other unsaved outcome
  // passes on its detail as the reason and leaves the status as it was.
  if (saved.status != SaveStatus::Saved) {
    result.reason = saved.detail;
    if (saved.status == SaveStatus::Failed) {
      context.tell(context.mess(19));
      result.status = PostingStatus::Failed;
    }
    return false;
  }
  result.number = document.ed_num;
  shell::drillPoint("receipt-saved");
  return true;
}

bool refuseZeroQuantity(const ReceiptContext& context, ReceiptDocument& document, PostingResult& result) {
  const int row = zeroQuantityLine(document);
  // Grid lines start at 1, so 0 stands for no such line. Otherwise the line found is made current
  // and named in the message.
  if (row == 0) return false;
  document.currentRow = row;
  result.reason = zeroQuantityText(row, document.cell(row, ColGoods), document.cell(row, ColName));
  context.tell(result.reason);
  return true;
}

// Reasons add up, separated by a space, and conflict is never reset here, so a later plain error
// does not hide an earlier conflict. The text should not be empty: runPosting takes an empty
// reason as success and commits.
void PostingAttempt::fail(const QString& text, const shell::DbError* error) {
  reason += (reason.isEmpty() ? QString() : QStringLiteral(" ")) + text;
  if (error && error->isUpdateConflict()) conflict = true;
}

// Runs write inside a new posting unit each round until it commits, fails without a conflict, or
// the rounds reach sale::kPostingAttempts. The callback must therefore bear repeating. The
// returned attempt is that of the last round, while attempts counts all of them.
PostingRun runPosting(const ReceiptContext& context, const PostingHooks& hooks,
                      const std::function<void(PostingAttempt&)>& write) {
  PostingRun run;
  for (int round = 1;; ++round) {
    run.attempts = round;
    // A fresh attempt each round, so that a conflict or reason from the round before cannot block
    // this one's commit.
    run.attempt = PostingAttempt();
    PostingAttempt& attempt = run.attempt;
    try {
      // The unit lives only within this try block: on a failure it is destroyed before the
      // conflict test and the pause, so no transaction of this round is held while waiting.
      shell::PostingUnit unit(context.db());
      // Whatever waits in the window system runs now, inside the unit, so it
      // cannot commit half of this posting.
      if (hooks.processEvents) hooks.processEvents();
      write(attempt);
      if (attempt.reason.isEmpty()) {
        shell::drillPoint("receipt-before-commit");
        const bool hardCommit = context.settings().commit_it;
        if (hardCommit && hooks.hidePicker) hooks.hidePicker();
        unit.commit(hardCommit ? shell::PostingUnit::CommitMode::Commit
                               : shell::PostingUnit::CommitMode::CommitRetaining);
        run.committed = true;
        return run;
      }
    } catch (const shell::DbError& error) {
      attempt.fail(QStringLiteral("Ошибка записи проведения в БД: ") + error.text(), &error);
    }
    // A conflict ended the transaction (the posting unit saw to it): a new
    // one sees the other desk's rows.
    if (!attempt.conflict || round >= sale::kPostingAttempts) return run;
    shell::pauseBeforeRetry(round);
  }
}

void lockMovedRows(shell::Db& db, const QString& number, const std::vector<int>& warehouses, bool cash) {
  // The order every posting takes its locks in: kept balances by warehouse
  // and goods, then the cash book. A sale holding a balance and waiting for
  // the book would otherwise wait in a circle with a receipt holding the book.
  std::vector<int> goods;
  QSqlQuery query = db.exec(QStringLiteral("select distinct FTOVAR from TDDPRICHOD where FNUMDOC = ?"), {number});
  while (shell::Db::next(query)) goods.push_back(query.value(0).toInt());
  // Sorting gives two desks the same order: with goods 9, 5 on one receipt and 5, 9 on the other,
  // both ask for 5 first, so one waits for the other and neither holds what the other needs.
  std::sort(goods.begin(), goods.end());
  std::vector<int> byWarehouse = warehouses;
  std::sort(byWarehouse.begin(), byWarehouse.end());
  // A transfer frame without a destination repeats the header's warehouse; the duplicate is
  // dropped so that each pair is updated once.
  byWarehouse.erase(std::unique(byWarehouse.begin(), byWarehouse.end()), byWarehouse.end());
  // Setting FID to itself changes no value but makes this transaction the row's writer, which
  // keeps other desks from changing the balance until it ends.
  for (int warehouse : byWarehouse)
    for (int item : goods)
      db.execPrepared(QStringLiteral("update TOSTATOK_LAST set FID = FID where FSCLAD = ? and FTOVAR = ?"),
                      {warehouse, item});
  if (cash) db.execPrepared(QStringLiteral("update tkassa_lock set fcount = fcount where fid = 1"));
}

QString markJournalPosted(shell::Db& db, const QString& number) {
  // Test and claim are one statement: the condition FREG1 = 0 matches for the first desk only, and
  // the count of changed rows tells whether this desk was it. Reading the mark first and updating
  // later would leave a gap between the two.
  const int marked = db.exec(QStringLiteral("update TJPRICHOD set FREG1 = 1 where FNUMDOC = ? and FREG1 = 0"), {number})
                         .numRowsAffected();
  if (marked > 0) return {};
  // max gives null both when the journal row is gone and when its mark is null; either is passed
  // on as nullopt.
  const QVariant state = db.scalar(QStringLiteral("select max(FREG1) from TJPRICHOD where FNUMDOC = ?"), {number});
  return changedElsewhereText(number, state.isNull() ? std::nullopt : std::optional<int>(state.toInt()));
}

void tellFailure(const ReceiptContext& context, const PostingRun& run, PostingResult& result) {
  result.status = PostingStatus::Failed;
  result.reason = run.attempt.conflict ? run.attempt.reason + u' ' + otherDeskText(run.attempts) : run.attempt.reason;
  // Told only now: no message waits for the operator while the unit is open.
  context.tell(result.reason);
  // A stock shortage already names its cause, so the general message 19 is told for other failures
  // only.
  if (!run.attempt.stockShort) context.tell(context.mess(19));
}

bool settleRun(const ReceiptContext& context, ReceiptDocument& document, const PostingRun& run, PostingResult& result) {
  result.attempts = run.attempts;
  if (!run.committed) {
    // Marks the document as failed while doc_posted keeps its value, since nothing of the run was
    // committed.
    document.save_error = true;
    tellFailure(context, run, result);
    return false;
  }
  shell::drillPoint("receipt-committed");
  result.status = PostingStatus::Posted;
  document.doc_posted = true;
  return true;
}

// The row is taken by value and serves as a template: what the caller set, such as date, warehouse
// and direction, stays the same while the line's figures are overwritten. take gets a reference to
// this one reused row, so it must copy what it keeps. orderBy becomes part of the SQL text and has
// to be a column list; the number is bound.
void forEachLedgerLine(shell::Db& db, const QString& number, const QString& orderBy, stock::LedgerRow row,
                       const std::function<void(const stock::LedgerRow& line)>& take) {
  QSqlQuery query = db.exec(QStringLiteral("select FTOVAR, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, FSUMRS, FNS "
                                           "from TDDPRICHOD where FNUMDOC = ? order by ") +
                                orderBy,
                            {number});
  while (shell::Db::next(query)) {
    row.goods = query.value(0).toInt();
    row.quantity = Currency::fromVariant(query.value(1));
    row.packages = query.value(2).toInt();
    row.purchasePrice = Currency::fromVariant(query.value(3));
    row.retailPrice = Currency::fromVariant(query.value(4));
    row.purchaseSum = Currency::fromVariant(query.value(5));
    row.retailSum = Currency::fromVariant(query.value(6));
    row.line = query.value(7).toInt();
    take(row);
  }
}

std::vector<stock::LedgerRow> receiptLedgerRows(shell::Db& db, const QString& number, int kind, int destination,
                                                const QTime& time) {
  const SavedHeader header = readHeader(db, number);
  stock::LedgerRow row;
  row.number = header.number;
  row.date = header.date;
  row.time = time;
  row.warehouse = header.warehouse;
  row.firmCode = header.firmCode;
  row.document = stock::LedgerDocument::Receipt;
  row.direction = kind == Purchase ? stock::Direction::In : stock::Direction::Out;
  std::vector<stock::LedgerRow> rows;
  forEachLedgerLine(db, number, QStringLiteral("FID"), row, [&](const stock::LedgerRow& line) {
    rows.push_back(line);
    // A transfer line yields two rows, out of the header's warehouse and into the destination,
    // with the same quantity and prices. Three lines therefore give six ledger rows, each Out
    // directly followed by its In.
    if (kind == Transfer) {
      stock::LedgerRow in = line;
      in.warehouse = destination;
      in.document = stock::LedgerDocument::Posting;
      in.direction = stock::Direction::In;
      rows.push_back(in);
    }
  });
  return rows;
}

QStringList missingStock(shell::Db& db, const QString& number, int warehouse) {
  // Quantities are added per goods before comparing, because the same goods may stand on several
  // lines. Lines of 4 and 3 against a stock of 5 want 7 and are reported, though neither line
  // alone exceeds it. Goods without a kept balance count as 0.
  std::map<int, Currency> wanted;
  QSqlQuery query = db.exec(QStringLiteral("select FTOVAR, FKOL from TDDPRICHOD where FNUMDOC = ?"), {number});
  while (shell::Db::next(query)) wanted[query.value(0).toInt()] += Currency::fromVariant(query.value(1));
  QStringList missing;
  for (const auto& [goods, quantity] : wanted)
    if (quantity > stock::currentStock(db, warehouse, goods).value_or(Currency())) missing << QString::number(goods);
  return missing;
}

bool writeStockSteps(const ReceiptContext& context, const QString& number, std::optional<int> checkedWarehouse,
                     const std::function<std::vector<stock::LedgerRow>()>& rows, bool prices, bool byLineNumber,
                     PostingAttempt& attempt) {
  shell::Db& db = context.db();
  try {
    // The check needs both stop_ost and a warehouse. It has to precede the ledger rows, which
    // would otherwise already have moved the balances it compares with.
    if (context.settings().stop_ost && checkedWarehouse && !missingStock(db, number, *checkedWarehouse).isEmpty()) {
      attempt.stockShort = true;
      attempt.fail(context.mess(63));
      return false;
    }
    stock::writeLedgerRows(db, rows());
    shell::drillPoint("receipt-ledger-written");
  } catch (const stock::LedgerRowFailed& failed) {
    attempt.fail(context.mess(50) + QStringLiteral(" (товар ") + failed.goods() + u')', &failed.error());
    return false;
  } catch (const shell::DbError& error) {
    attempt.fail(context.mess(50), &error);
    return false;
  }
  if (prices) {
    try {
      writeLinePrices(db, number, byLineNumber);
    } catch (const shell::DbError& error) {
      attempt.fail(context.mess(50), &error);
      return false;
    }
  }
  shell::drillPoint("receipt-prices-written");
  return true;
}

bool postingWanted(const ReceiptContext& context, const ReceiptDocument& document,
                   const std::function<void()>& totals) {
  try {
    totals();
  } catch (const shell::DbError&) {
    // The side labels only; the sums the posting stores were worked out.
  }
  // The question comes before the posted check, so an already posted document is refused only
  // after a Yes.
  if (!context.question({context.mess(14), context.mess(7)})) return false;
  if (document.doc_posted) {
    context.tell(context.mess(21));
    return false;
  }
  return true;
}

// The checks run from the cheapest on and end before anything is stored: a missing firm,
// destination or quantity leaves the database as it was. Once saveForPosting succeeds the document
// stays saved even if the posting then fails, so it can be posted again later.
PostingResult ProvedPrichod(const ReceiptContext& context, ReceiptDocument& document, const PostingHooks& hooks) {
  PostingResult result;
  if (!postingWanted(context, document, [&] { Itogo(context, document); })) return result;
  // A transfer names the own firm as its counterparty on screen.
  if (document.cbx_s_p == Transfer) document.ed_post = document.ed_firm;
  if (document.ed_post.trimmed().isEmpty() || document.ed_firm.trimmed().isEmpty()) {
    context.tell(context.mess(20));
    return result;
  }
  if (document.cbx_s_p == Transfer) {
    if (!document.destinationWarehouse) {
      context.tell(QStringLiteral("Не выбран склад получателя товара"));
      return result;
    }
    if (*document.destinationWarehouse == document.warehouse) {
      context.tell(QStringLiteral("Склад получателя совпадает со складом документа: перемещать некуда"));
      return result;
    }
  }

  if (refuseZeroQuantity(context, document, result)) return result;

  if (!saveForPosting(context, document, result)) return result;

  // The number is taken after the save, which may have been the step that assigned it.
  PostingFrame frame{context, document, hooks, document.ed_num};
  const PostingRun run =
      runPosting(context, hooks, [&frame](PostingAttempt& attempt) { writePosting(frame, attempt); });
  if (!settleRun(context, document, run, result)) return result;
  // Copied only after a committed run, so a cash order key from a round that was rolled back never
  // reaches the result.
  result.cashOrder = run.attempt.cashOrder;
  document.doc_saved = true;
  followUp(context, document, hooks, result.number);
  return result;
}

}  // namespace receipt
