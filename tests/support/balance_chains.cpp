/*
 * Recomputes the running balances from the rows and compares them with the stored ones, and prints
 * the kept tables as text so that two states can be compared as strings. keptAndRebuilt takes that
 * text, builds the tables again and takes it once more. keptRows includes keptTotalsRows, so one
 * comparison covers the reports' totals too.
 */
#include "support/balance_chains.h"

#include "support/test_database.h"

#include "reports/kept_totals.h"
#include "shell/currency.h"
#include "shell/db.h"
#include "stock/kept_balances.h"
#include "turnover/period_totals.h"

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
    // A new goods and warehouse pair starts from zero, which relies on the query's order keeping a
    // pair's rows together. Quantities 5 with FKODOB 1 and then 2 with FKODOB 2 must have the
    // balances 5 and 3.
    if (key != pair) balance = Currency();
    pair = key;
    const Currency quantity = Currency::fromVariant(ledger.value(4));
    // Another FKODOB leaves the balance as it was, but the row's stored FITOGO is still compared
    // with it.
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
         queryRows(db, QStringLiteral("select * from TOSTATOK_GOODS order by STOCK_TOVAR")) + " / " +
         keptTotalsRows(db);
}

std::string keptTotalsRows(shell::Db& db) {
  // A group whose three sums are all zero is left out, so writers' rows that cancel each other
  // read the same as no rows.
  return queryRows(db, QStringLiteral("select * from TOSTATOK_YEAR order by FYEAR, FTOVAR")) + " / " +
         queryRows(db, QStringLiteral("select JDAY_SIDE, JDAY_DATE, JDAY_SKLAD, JDAY_REG1, JDAY_REG2, JDAY_UD, "
                                      "sum(JDAY_COUNT), sum(JDAY_SUMZ), sum(JDAY_SUMR) from TJOURNAL_DAYS "
                                      "group by 1, 2, 3, 4, 5, 6 having sum(JDAY_COUNT) <> 0 or sum(JDAY_SUMZ) <> 0 "
                                      "or sum(JDAY_SUMR) <> 0 order by 1, 2, 3, 4, 5, 6"));
}

void rebuildKept(shell::Db& db) {
  stock::rebuildKeptBalances(db);
  reports::rebuildGoodsYearTotals(db);
  turnover::rebuildJournalDays(db);
}

std::pair<std::string, std::string> keptAndRebuilt(shell::Db& db) {
  // Read before rebuildKept, which replaces what this text shows.
  std::string kept = keptRows(db);
  rebuildKept(db);
  return {std::move(kept), keptRows(db)};
}

}  // namespace testsupport
