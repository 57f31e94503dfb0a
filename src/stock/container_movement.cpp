/*
 * Keeps container movements as signed rows of TTARA: a purchase adds, the other kinds subtract, so
 * a balance needs no kept total, just a sum of FKOL. The two writers each run their statement in a
 * posting unit, while the balance only reads.
 */
#include "stock/container_movement.h"

#include "shell/db.h"
#include "shell/posting_unit.h"

namespace stock {

void writeContainerMovement(shell::Db& db, int capacity, int count, ContainerMovementKind kind, const QDate& date) {
  // Three handed out are stored as -3, so after a purchase of 10 the balance is 7.
  const int signedCount = kind == ContainerMovementKind::Purchase ? count : -count;
  shell::PostingUnit unit(db);
  db.execPrepared(
      QStringLiteral("insert into TTARA (FID, FEMK, FKOL, FDATE, FVID) values (gen_id(GEN_TTARA_ID, 1), ?, ?, ?, ?)"),
      {capacity, signedCount, date, static_cast<int>(kind)});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

std::optional<qint64> containerBalance(shell::Db& db, int capacity, const QDate& date) {
  const QVariant sum =
      db.scalar(QStringLiteral("select sum(FKOL) as FSUM from TTARA where FEMK = ? and FDATE <= ?"), {capacity, date});
  // SUM over no rows is NULL, which is told apart from movements that cancel out to 0.
  if (!sum.isValid() || sum.isNull()) return std::nullopt;
  return sum.toLongLong();
}

void purgeContainerRows(shell::Db& db, const QDate& date) {
  shell::PostingUnit unit(db);
  db.exec(QStringLiteral("delete from TTARA where FDATE <= ?"), {date});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

std::optional<int> containerNumber(const QString& text, const QString& field, QString* refusal) {
  const QString t = text.trimmed();
  // At most nine digits, so toInt below cannot overflow.
  bool ok = !t.isEmpty() && t.size() <= 9;
  for (QChar c : t) ok = ok && c >= u'0' && c <= u'9';
  const int value = ok ? t.toInt() : 0;
  if (ok && value > 0) return value;
  if (refusal) *refusal = QStringLiteral("%1: «%2» не целое число больше нуля.").arg(field, t);
  return std::nullopt;
}

}  // namespace stock
