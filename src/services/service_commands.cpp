/*
 * Holds the operations on services that are already posted: deleting a document from the journal,
 * working out how many services an account pays for, and rebuilding a receipt from the stored
 * rows. Deletion is the only one that writes. It removes a document's lines and header together or
 * not at all, and leaves cash rows and the client's account alone.
 */
#include "services/service_commands.h"

#include "shell/posting_unit.h"

namespace services {

QString deletionPassword(const QDate& today) { return today.toString(u"dd.MM.yyyy"); }

QString deletionQuestion() {
  return QStringLiteral(
      "Вы уверены, запись из журнала услуг удалить?\nДенежные записи кассы, счет клиента и напечатанный чек "
      "останутся как есть: деньги клиенту возвращаются проведением возврата.");
}

// Rights, password and number are tested before the unit is opened, so a refusal there touches no
// row.
DeletionOutcome deletePostedDocument(shell::Db& db, int number, int rights, const QString& password, const QDate& today,
                                     const std::function<void()>& beforeCommit) {
  if (rights < 5) return DeletionOutcome::LowRights;
  if (password != deletionPassword(today)) return DeletionOutcome::WrongPassword;
  if (number <= 0) return DeletionOutcome::NoDocument;
  shell::PostingUnit unit(db);
  db.exec(QStringLiteral("delete from tddusluga where fnumdoc = ?"), {number});
  QSqlQuery header = db.exec(QStringLiteral("delete from tjusluga where fid = ?"), {number});
  if (header.numRowsAffected() < 1) return DeletionOutcome::NoDocument;  // the unit takes the lines back
  // Runs while both deletions are done but not yet committed, so an exception thrown from it
  // prevents the commit.
  if (beforeCommit) beforeCommit();
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return DeletionOutcome::Deleted;
}

// Gives the quotient in hundredths, with exact halves going to the even neighbour: 1 / 8 is 12
// remainder 4, a tie, and stays 0.12, while 3 / 8 is 37 remainder 4 and becomes 0.38. A zero
// account or price gives zero, which also keeps the division defined.
Currency servicesCovered(Currency account, Currency price) {
  if (account == Currency() || price == Currency()) return {};
  // One rounding of the exact quotient, in hundredths: a quotient rounded to
  // four places first could turn a value just above a half into an exact half.
  __int128 numerator = static_cast<__int128>(account.units()) * 100;
  __int128 denominator = price.units();
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  __int128 quotient = numerator / denominator;
  __int128 remainder = numerator % denominator;
  // C++ division truncates towards zero, so a negative quotient is moved down to make the
  // remainder positive for the test below. For -1 / 8, -12 remainder -4 becomes -13 remainder 4,
  // and the tie then returns it to -12.
  if (remainder < 0) remainder += denominator, --quotient;  // floor
  const __int128 twice = remainder * 2;
  if (twice > denominator || (twice == denominator && (quotient % 2 != 0))) ++quotient;
  return Currency::fromUnits(static_cast<std::int64_t>(quotient * (Currency::kScale / 100)));
}

// An unknown number returns an empty receipt. The left join keeps a document whose client row is
// missing, and each stored line counts as quantity 1.
ServiceReceipt postedReceipt(shell::Db& db, int number, bool isReturn, const QString& cashier) {
  ServiceReceipt r;
  QSqlQuery q = db.exec(QStringLiteral("select a.fsum, a.fko, b.fschet from tjusluga a left join tvip b "
                                       "on b.fid = a.fclient where a.fid = ?"),
                        {number});
  if (!shell::Db::next(q)) return r;
  r.number = QString::number(number);
  r.isReturn = isReturn;
  r.subscription = false;
  r.card = q.value(1).toInt() == 4;
  r.amount = Currency::fromVariant(q.value(0));
  r.balance = Currency::fromVariant(q.value(2));
  r.cashier = cashier;
  QSqlQuery lines =
      db.exec(QStringLiteral("select fdescr, fcena from tddusluga where fnumdoc = ? order by fid"), {number});
  while (shell::Db::next(lines))
    r.lines.push_back({lines.value(0).toString().trimmed(), Currency::fromVariant(lines.value(1)), 1});
  return r;
}

}  // namespace services
