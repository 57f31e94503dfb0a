#include "fiscal/cash_book.h"

#include "shell/posting_unit.h"

namespace fiscal {

Currency cashBalance(shell::Db& db) {
  // The newest row by key, whatever its direction; the index on FID
  // descending finds it without a pass over the book.
  return Currency::fromVariant(
      db.scalarPrepared(QStringLiteral("select first 1 fitogo from tkassa order by fid desc")));
}

WrittenCash writeCashDocument(shell::Db& db, const CashDocument& d) {
  shell::PostingUnit unit(db);
  // The lock row first: a workstation that wrote cash since this
  // transaction began holds a newer version of it, and this update fails.
  db.execPrepared(QStringLiteral("update tkassa_lock set fcount = fcount + 1 where fid = 1"));

  const bool receipt = d.direction == CashDirection::Receipt;
  WrittenCash written;
  const Currency before = cashBalance(db);
  written.balance = receipt ? before + d.amount : before - d.amount;

  const QString orderTable = receipt ? QStringLiteral("TKASSAP") : QStringLiteral("TKASSAR");
  written.orderKey =
      static_cast<int>(db.idCounter(receipt ? QStringLiteral("GEN_TKASSAP_ID") : QStringLiteral("GEN_TKASSAR_ID")));
  const QString number = d.blankNumber ? QStringLiteral(" ") : QString::number(written.orderKey);
  const QString typed = d.typedName + QLatin1Char(' ');
  db.execPrepared(
      QStringLiteral("insert into %1 (fid, fdocsclad, fnumdoc, fitogo, fsumdoc, fdate, ftime, ffirm, "
                     "fpost, fsclad, favtor, ffio, fud, fz) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)")
          .arg(orderTable),
      {written.orderKey, d.documentKey, number, written.balance.toVariant(), d.amount.toVariant(), d.date, d.time,
       d.firmName, d.counterpartyName, d.warehouse, d.author, typed});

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
                   booked.toVariant(), d.date, d.time, d.firmCode, d.warehouse, d.author, d.counterpartyCode, typed,
                   d.directionWord});

  if (d.card)
    db.execPrepared(QStringLiteral("update %1 set fbeznal = 1 where fid = ?").arg(orderTable), {written.orderKey});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return written;
}

}  // namespace fiscal
