/*
 * Reads the package balances of a warehouse through the procedure SP_GETOSTATOK_U and adds or
 * deletes rows of TUPAK. A row from packageBalances is handed back to writePackageCount, which
 * takes goods, warehouse and name from it and the numbers and the date from what was typed. Each
 * change opens and commits a PostingUnit of its own, so two calls are two separate commits.
 */
#include "stock/package_stocktaking.h"

#include "shell/db.h"
#include "shell/posting_unit.h"
#include "shell/shared_routines.h"

namespace stock {

std::vector<PackageBalance> packageBalances(shell::Db& db, int warehouse, const QDate& date) {
  QSqlQuery q =
      db.exec(QStringLiteral("select FID, FDATE, FTOVAR, FKOLVO, FUPAK, FSKLAD, FDESCR from SP_GETOSTATOK_U(?, ?)"),
              {warehouse, date});
  std::vector<PackageBalance> rows;
  while (shell::Db::next(q)) {
    PackageBalance b;
    // Values are read by position, so the select list and these indexes must change together.
    b.fid = q.value(0).toInt();
    b.date = q.value(1).toDate();
    b.goods = q.value(2).toInt();
    b.quantity = shell::Currency::fromVariant(q.value(3));
    b.packages = q.value(4).toInt();
    b.warehouse = q.value(5).toInt();
    b.name = q.value(6).toString().trimmed();
    rows.push_back(b);
  }
  return rows;
}

QString writePackageCount(shell::Db& db, const std::optional<PackageBalance>& current, const PackageCount& count) {
  // The test for an absent row comes first, because the goods number is read through the optional.
  if (!current || current->goods == 0) return QStringLiteral("Выберите товар в списке остатков упаковок.");
  const QString packagesText = count.packagesText.trimmed();
  bool packagesOk = !packagesText.isEmpty();
  for (QChar c : packagesText) packagesOk = packagesOk && c.isDigit();
  const int packages = packagesText.toInt(&packagesOk);
  if (!packagesOk) return QStringLiteral("Количество упаковок «%1» не целое неотрицательное число.").arg(packagesText);
  QString reason;
  const QString quantityText = count.quantityText.trimmed();
  // A typed "0" becomes a zero amount without going through readAmount; other texts go there, and
  // its reason is shown on refusal.
  const std::optional<shell::Currency> quantity =
      quantityText == QStringLiteral("0") ? std::optional<shell::Currency>(shell::Currency())
                                          : shell::readAmount(quantityText, shell::AmountRule::NotNegative, &reason);
  if (!quantity) return QStringLiteral("Количество товара: ") + reason;
  if (!count.date.isValid()) return QStringLiteral("Дата «На дату» не задана или неверна.");
  // Opened only after the checks, so a refusal returns before a key is drawn or a row inserted.
  shell::PostingUnit unit(db);
  const qint64 fid = db.idCounter(QStringLiteral("GEN_TUPAK_ID"));
  db.exec(
      QStringLiteral("insert into TUPAK (FID, FTOVAR, FDATE, FDESCR, FUPAK, FKOLVO, FUD, FSKLAD) "
                     "values (?, ?, ?, ?, ?, ?, 0, ?)"),
      {fid, current->goods, count.date, current->name.left(200), packages, quantity->toVariant(), current->warehouse});
  unit.commit();
  return {};
}

void clearWarehousePackages(shell::Db& db, int warehouse) {
  shell::PostingUnit unit(db);
  // There is no date condition: the rows of this warehouse go for all dates.
  db.exec(QStringLiteral("delete from TUPAK where FSKLAD = ?"), {warehouse});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

void deleteGoodsPackages(shell::Db& db, int warehouse, int goods) {
  shell::PostingUnit unit(db);
  db.exec(QStringLiteral("delete from TUPAK where FSKLAD = ? and FTOVAR = ?"), {warehouse, goods});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

}  // namespace stock
