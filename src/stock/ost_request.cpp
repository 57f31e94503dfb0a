/*
 * Gathers the lines of a goods request in memory and stores them in TZP together. open takes the
 * request's number, add checks and appends a line, removeLine drops one, and write inserts them
 * all in one PostingUnit. The number and the line ids come from the same counter, GEN_TZP_ID.
 * Without an open request add returns a message, while write throws.
 */
#include "stock/ost_request.h"

#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/posting_unit.h"
#include "shell/shared_routines.h"

#include <QSqlQuery>

namespace stock {

BalanceRequest BalanceRequest::open(shell::Db& db, const QString& firm) {
  BalanceRequest request;
  request.number_ = db.idCounter(QStringLiteral("GEN_TZP_ID"));
  request.firm_ = firm.trimmed();
  return request;
}

QString BalanceRequest::add(shell::Db& db, const BalanceRow& row, const QString& quantityText, const QDateTime& now) {
  if (!isOpen()) return QStringLiteral("Ошибка ввода: заявка не открыта.");
  QString reason;
  const auto quantity = shell::readAmount(quantityText, shell::AmountRule::Positive, &reason);
  if (!quantity) return QStringLiteral("Ошибка ввода: ") + reason;
  // Refused here because write would store a sum that does not fit as zero.
  if (!row.cost.checkedProduct(*quantity)) return QStringLiteral("Ошибка ввода: сумма строки больше допустимой.");
  BalanceRequestLine line;
  line.goods = row.goods;
  line.name = row.name.trimmed();
  line.unit = db.scalar(QStringLiteral("select FIZM from TNOMENKL where FID = ?"), {row.goods}).toString().trimmed();
  line.quantity = *quantity;
  line.cost = row.cost;
  line.added = now;
  // Taken after the checks, so refused input uses up no id.
  line.id = db.idCounter(QStringLiteral("GEN_TZP_ID"));
  lines_.push_back(line);
  return {};
}

void BalanceRequest::removeLine(int index) {
  // An index outside the list is ignored.
  if (index >= 0 && index < static_cast<int>(lines_.size())) lines_.erase(lines_.begin() + index);
}

int BalanceRequest::write(shell::Db& db) {
  if (!isOpen()) throw shell::DbError(QStringLiteral("Заявка не открыта."), {}, {});
  shell::PostingUnit unit(db);
  for (const BalanceRequestLine& line : lines_) {
    const Currency sum = line.cost.checkedProduct(line.quantity).value_or(Currency());
    db.execPrepared(QStringLiteral("insert into TZP (FID, FNUMDOC, FTOVAR, FDESCR, FIZM, FKOL, FCENAZ, FSUMZ, FDATE, "
                                   "FTIME, FFIRM, FPOST, FUD) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                    {line.id, number_, line.goods, line.name.left(200), line.unit.left(5), line.quantity.toVariant(),
                     line.cost.toVariant(), sum.toVariant(), line.added.date(), line.added.time(), firm_, firm_});
  }
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  const int written = static_cast<int>(lines_.size());
  // Reached only after the commit: if an insert throws, the lines stay in memory. number_ is kept,
  // so lines added later go under the same number.
  lines_.clear();
  return written;
}

}  // namespace stock
