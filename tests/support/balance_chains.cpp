#include "support/balance_chains.h"

#include "support/test_database.h"

#include "shell/currency.h"
#include "shell/db.h"

#include <QSqlQuery>

namespace testsupport {

std::string brokenChains(shell::Db& db) {
  using shell::Currency;
  QSqlQuery ledger = db.exec(
      QStringLiteral("select FTOVAR, FSCLAD, FID, FKODOB, FKOL, FITOGO from TOSTATOK order by FTOVAR, FSCLAD, FID"));
  QString pair;
  Currency balance;
  while (shell::Db::next(ledger)) {
    const QString key = ledger.value(0).toString() + u'/' + ledger.value(1).toString();
    if (key != pair) balance = Currency();
    pair = key;
    const Currency quantity = Currency::fromVariant(ledger.value(4));
    balance += ledger.value(3).toInt() == 1 ? quantity : ledger.value(3).toInt() == 2 ? -quantity : Currency();
    if (Currency::fromVariant(ledger.value(5)) != balance)
      return "ledger row " + ledger.value(2).toString().toStdString() + " of " + key.toStdString();
  }
  QSqlQuery book = db.exec(QStringLiteral("select FID, FSUMDOC, FITOGO, FOBOROT from TKASSA order by FID"));
  Currency cash;
  while (shell::Db::next(book)) {
    const Currency amount = Currency::fromVariant(book.value(1));
    cash += book.value(3).toString().trimmed() == u"Расход" ? -amount : amount;
    if (Currency::fromVariant(book.value(2)) != cash) return "cash book row " + book.value(0).toString().toStdString();
  }
  return {};
}

std::string keptRows(shell::Db& db) {
  return queryRows(db, QStringLiteral("select FSCLAD, FTOVAR, FID, FITOGO, FMONTH from TOSTATOK_LAST order by 1, 2")) +
         " / " + queryRows(db, QStringLiteral("select * from TOSTATOK_CLOSE order by FSCLAD, FYEAR, FTOVAR")) + " / " +
         queryRows(db, QStringLiteral("select * from TOSTATOK_GOODS order by STOCK_TOVAR"));
}

}  // namespace testsupport
