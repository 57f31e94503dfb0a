#include "fiscal/cash_book.h"

#include "shell/db_error.h"
#include "shell/posting_unit.h"

namespace fiscal {

Currency cashBalance(shell::Db& db) {
  // The newest row by key, whatever its direction; the index on FID
  // descending finds it without a pass over the book.
  return Currency::fromVariant(
      db.scalarPrepared(QStringLiteral("select first 1 fitogo from tkassa order by fid desc")));
}

namespace {

shell::DbError beyondLimit(const QString& what, Currency value) {
  return shell::DbError(QStringLiteral("%1 %2 больше допустимого %3: ничего не записано")
                            .arg(what, value.toString(), Currency::limit().toString()),
                        QString(), QString());
}

}  // namespace

WrittenCash writeCashDocument(shell::Db& db, const CashDocument& d) {
  if (!d.amount.withinLimit()) throw beyondLimit(QStringLiteral("Сумма кассового документа"), d.amount);
  shell::PostingUnit unit(db);
  // The lock row first. In a snapshot, a workstation that wrote cash since
  // this transaction began holds a newer version of it, and this update
  // fails; in a read-committed transaction it waits for that workstation,
  // and the balance read next is the one that workstation left.
  if (d.locksBook) db.lockRows(QStringLiteral("update tkassa_lock set fcount = fcount + 1 where fid = 1"));

  const bool receipt = d.direction == CashDirection::Receipt;
  WrittenCash written;
  const Currency before = cashBalance(db);
  const std::optional<Currency> balance = before.checkedSum(receipt ? d.amount : -d.amount);
  if (!balance) throw beyondLimit(QStringLiteral("Остаток кассы после документа на сумму"), d.amount);
  written.balance = *balance;

  const QString orderTable = receipt ? QStringLiteral("TKASSAP") : QStringLiteral("TKASSAR");
  written.orderKey = d.orderKey != 0 ? d.orderKey
                                     : static_cast<int>(db.idCounter(receipt ? QStringLiteral("GEN_TKASSAP_ID")
                                                                             : QStringLiteral("GEN_TKASSAR_ID")));
  const QString number = d.blankNumber ? QStringLiteral(" ") : QString::number(written.orderKey);
  // The writers check what is typed; a name that comes longer is cut, never left to the database's refusal.
  const QString typed = d.typedName.left(cash_width::typedName) + QLatin1Char(' ');
  const QString firmName = d.firmName.left(cash_width::names);
  const QString counterpartyName = d.counterpartyName.left(cash_width::names);
  const QString author = d.author.left(cash_width::author);
  db.execPrepared(
      QStringLiteral("insert into %1 (fid, fdocsclad, fnumdoc, fitogo, fsumdoc, fdate, ftime, ffirm, "
                     "fpost, fsclad, favtor, ffio, fud, fz) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)")
          .arg(orderTable),
      {written.orderKey, d.documentKey, number, written.balance.toVariant(), d.amount.toVariant(), d.date, d.time,
       firmName, counterpartyName, d.warehouse, author, typed});

  switch (d.paid) {
    case PaidDocument::None:
      break;
    case PaidDocument::Sale:
      db.execPrepared(QStringLiteral("update tdraschod set fporder = ? where fid = ?"),
                      {written.orderKey, d.documentKey});
      db.execPrepared(QStringLiteral("update tjraschod set fdockass = ? where fnumdoc = ?"),
                      {written.orderKey, QString::number(d.documentKey)});
      break;
    case PaidDocument::Purchase:
      db.execPrepared(QStringLiteral("update tdprichod set frorder = ? where fid = ?"),
                      {written.orderKey, d.documentKey});
      db.execPrepared(QStringLiteral("update tjprichod set fdockass = ? where fnumdoc = ?"),
                      {written.orderKey, QString::number(d.documentKey)});
      break;
  }

  written.bookKey = static_cast<int>(db.idCounter(QStringLiteral("GEN_TKASSA_ID")));
  const Currency booked = d.negativeInBook ? -d.amount : d.amount;
  db.execPrepared(QStringLiteral("insert into tkassa (fid, fdocsclad, fnumdoc, fitogo, fsumdoc, fdate, ftime, ffirm, "
                                 "fsclad, favtor, fud, fpost, ffio, foborot) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                  {written.bookKey, d.documentKey, QString::number(written.orderKey), written.balance.toVariant(),
                   booked.toVariant(), d.date, d.time, d.firmCode, d.warehouse, author, d.counterpartyCode, typed,
                   d.directionWord});

  if (d.card || d.cashMarked)
    db.execPrepared(QStringLiteral("update %1 set fbeznal = ? where fid = ?").arg(orderTable),
                    {d.card ? 1 : 0, written.orderKey});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return written;
}

}  // namespace fiscal
