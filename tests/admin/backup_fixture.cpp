/*
 * Builds a small shop in a test database and turns its state into text, so that tests can compare
 * two moments by plain string equality. The readers sort their queries, which keeps equal data
 * equal as text, and end with a commit, which also makes any pending change of the caller
 * permanent.
 */
#include "backup_fixture.h"

#include "support/balance_chains.h"
#include "support/goods_rows.h"
#include "support/test_database.h"

#include <QSqlQuery>
#include <cmath>

namespace admintest {

void addSmallShop(shell::Db& db) {
  using testsupport::GoodsRow;
  testsupport::addGoods(db, GoodsRow(1, QStringLiteral("Чай"), 100).withGroup(7).withWarehouse(1));
  testsupport::addGoods(db, GoodsRow(2, QStringLiteral("Кофе"), 200).withGroup(7).withWarehouse(2));
  testsupport::addGoods(db, GoodsRow(3, QStringLiteral("Сахар"), 50).withGroup(8).withWarehouse(1));
  // Goods 1 come to 10 - 3 = 7 and goods 3 to 7 - 2.5 = 4.5, while goods 2 move in both
  // warehouses, giving two separate chains.
  testsupport::addLedgerRow(db, 1, 1, 1, 10);
  testsupport::addLedgerRow(db, 1, 1, 2, 3);
  testsupport::addLedgerRow(db, 2, 2, 1, 5);
  testsupport::addLedgerRow(db, 2, 1, 1, 4);
  testsupport::addLedgerRow(db, 3, 1, 1, 7);
  testsupport::addLedgerRow(db, 3, 1, 2, 2.5);
  db.exec(
      QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FKOL) values (gen_id(GEN_TDDPRICHOD_ID, 1), "
                     "'1', 1, 10)"));
  db.exec(
      QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FKOL) values (gen_id(GEN_TDDPRICHOD_ID, 1), "
                     "'1', 3, 7)"));
  db.exec(
      QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FTOVAR, FKOL) values (gen_id(GEN_TDDRASCHOD_ID, 1), "
                     "'1', 1, 3)"));
  db.exec(QStringLiteral(
      "insert into TINVS (FID, FNUMDOC, FNS, FTOVAR, FKOLF) values (gen_id(GEN_TINVS_ID, 1), 1, 1, 2, 5)"));
  db.commit();
}

std::string ledgerBreak(shell::Db& db) {
  QSqlQuery q = db.exec(QStringLiteral(
      "select FID, FSCLAD, FTOVAR, FKODOB, FKOL, FITOGO, FCODEDOC from TOSTATOK order by FSCLAD, FTOVAR, FID"));
  QVariant sclad, tovar;
  double balance = 0;
  std::string problem;
  while (shell::Db::next(q)) {
    // The first row of a warehouse and goods pair has nothing to follow, so its FITOGO is taken as
    // given.
    const bool same = q.value(1) == sclad && q.value(2) == tovar;
    const double quantity = q.value(4).toDouble();
    // FKODOB 1 adds and other codes subtract: after a stored 10, an outgoing 3 expects 7.
    const double expected = balance + (q.value(3).toInt() == 1 ? quantity : -quantity);
    const double stored = q.value(5).toDouble();
    if (same && q.value(6).toInt() != 3 && std::abs(expected - stored) > 0.00005 && problem.empty())
      problem = "row " + q.value(0).toString().toStdString() + ": " + std::to_string(stored) + " instead of " +
                std::to_string(expected);
    sclad = q.value(1);
    tovar = q.value(2);
    // Going on from the stored figure, not the expected one, lets a stocktaking row set a new
    // start.
    balance = stored;
  }
  db.commit();
  return problem;
}

std::string keptRows(shell::Db& db) {
  const std::string rows =
      testsupport::queryRows(
          db, QStringLiteral("select FSCLAD, FTOVAR, FID, FITOGO from TOSTATOK_LAST order by FSCLAD, FTOVAR")) +
      " / " + testsupport::keptTotalsRows(db);
  db.commit();
  return rows;
}

std::string rebuiltKeptRows(shell::Db& db) {
  // The rebuild changes the database itself, so text to compare with must be read by keptRows
  // beforehand.
  testsupport::rebuildKept(db);
  return keptRows(db);
}

std::string shopState(shell::Db& db) {
  std::string state;
  // These tables give only their counts; an edited value shows only in the ledger columns listed
  // below.
  for (const char* table : {"TNOMENKL", "TOSTATOK", "TOSTATOK_LAST", "TDDPRICHOD", "TDDRASCHOD", "TINVS"})
    state += std::string(table) + "=" +
             testsupport::queryRows(db, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))) + " ";
  state += testsupport::queryRows(db, QStringLiteral("select FID, FTOVAR, FSCLAD, FITOGO from TOSTATOK order by FID"));
  db.commit();
  return state;
}

}  // namespace admintest
