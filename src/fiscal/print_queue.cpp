// The print service's queue in the sale journal: taking the next queued sale with its lines, and marking it processed.
#include "fiscal/print_service.h"

#include "shell/posting_unit.h"

namespace fiscal {

using shell::Currency;

Currency QueuedReceipt::paymentSum() const {
  Currency sum;
  for (const QueuedLine& line : lines)
    sum += line.price.multiplied(line.quantity).rounded(2, shell::Rounding::HalfAwayFromZero);
  return sum;
}

bool printServiceMayRun(const shell::Db& db) { return db.openPostingUnits() == 0; }

std::optional<QueuedReceipt> nextQueuedReceipt(shell::Db& db, bool withEmpty) {
  // Only posted sales: a saved or deferred document (FREG1 0) is no sale yet,
  // and a deleted one (FREG1 2) is no sale any more. Key order, so that the
  // buyers get their receipts in the order they paid.
  static const QString kAny = QStringLiteral(
      "select first 1 a.fid, a.fnumdoc, a.freg2, a.fbeznal from tjraschod a "
      "where a.freg3 = 1 and a.freg1 = 1 order by a.fid");
  // A document without lines has nothing to register; left in the queue it
  // would hold back every sale behind it.
  static const QString kWithLines = QStringLiteral(
      "select first 1 a.fid, a.fnumdoc, a.freg2, a.fbeznal from tjraschod a "
      "where a.freg3 = 1 and a.freg1 = 1 "
      "and exists (select 1 from tddraschod d where d.fnumdoc = a.fnumdoc) order by a.fid");
  QueuedReceipt job;
  {
    shell::PreparedQuery queue = db.execPrepared(withEmpty ? kAny : kWithLines);
    if (!queue.next()) return std::nullopt;
    job.key = queue.value(0).toLongLong();
    job.number = queue.value(1).toString().trimmed();
    job.isReturn = queue.value(2).toInt() == 1;
    job.card = queue.value(3).toInt() == 1;
  }
  // A line whose goods card is gone still belongs on the receipt: the goods
  // row only adds the group.
  shell::PreparedQuery lines =
      db.execPrepared(QStringLiteral("select a.fdescr, a.fkol, a.fcenar, a.ftovar, a.fskidkad, a.fmarka, b.fgroup "
                                     "from tddraschod a left join tnomenkl b on a.ftovar = b.fid "
                                     "where a.fnumdoc = ? order by a.fid"),
                      {job.number});
  while (lines.next()) {
    QueuedLine line;
    line.name = lines.value(0).toString().trimmed();
    line.quantity = Currency::fromVariant(lines.value(1));
    line.price = Currency::fromVariant(lines.value(2));
    line.goods = lines.value(3).toLongLong();
    line.discount = Currency::fromVariant(lines.value(4));
    line.marking = lines.value(5).toString().trimmed();
    line.group = lines.value(6).toLongLong();
    job.lines.push_back(line);
  }
  return job;
}

bool claimQueuedReceipt(shell::Db& db, qint64 key) {
  try {
    shell::PostingUnit unit(db);
    // Only the desk whose update finds the row still queued prints it.
    const int claimed = db.execPrepared(QStringLiteral("update tjraschod set freg3 = ? where fid = ? and freg3 = 1"),
                                        {kReceiptBeingPrinted, key})
                            .query()
                            .numRowsAffected();
    if (claimed == 0) return false;
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
    return true;
  } catch (const shell::DbError& error) {
    // Another desk took it since this transaction began: the conflict ended
    // the transaction, and the next pass sees the queue as it is now.
    if (error.isUpdateConflict()) return false;
    throw;
  }
}

void releaseQueuedReceipt(shell::Db& db, qint64 key) {
  db.execPrepared(QStringLiteral("update tjraschod set freg3 = 1 where fid = ? and freg3 = ?"),
                  {key, kReceiptBeingPrinted});
  db.commitRetaining();
}

void markReceiptPrinted(shell::Db& db, qint64 key) {
  // Refused before the update: written inside someone's posting unit, the
  // mark would stand or fall with that posting.
  if (!printServiceMayRun(db))
    throw shell::DbError(QStringLiteral("Фиксация транзакции во время незавершённой проводки запрещена"),
                         QStringLiteral("COMMIT RETAIN"), {});
  db.execPrepared(QStringLiteral("update tjraschod set freg3 = 3 where fid = ? and freg3 = ?"),
                  {key, kReceiptBeingPrinted});
  db.commitRetaining();
}

}  // namespace fiscal
