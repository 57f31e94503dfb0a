/*
 * Builds the small shop that the trimming tests cut at a date, and reads back the state they
 * compare before and after. The row helpers write through the caller's connection, and
 * addTwoWarehouses runs them for both sides of kCut and commits at the end. The readers turn query
 * results into plain text and then commit, so a test can keep a snapshot while the trim runs.
 */
#include "trimming_fixture.h"

#include "backup_fixture.h"
#include "fiscal/cash_book.h"
#include "support/cash_rows.h"
#include "support/goods_rows.h"
#include "support/test_database.h"

namespace admintest {

using shell::Currency;
using testsupport::queryRows;

void ledger(shell::Db& db, const QDate& date, int goods, int warehouse, stock::Direction direction, double quantity,
            const QString& number, stock::LedgerDocument kind) {
  stock::LedgerRow row;
  row.number = number;
  row.date = date;
  row.time = QTime(12, 0);
  row.goods = goods;
  row.warehouse = warehouse;
  row.direction = direction;
  row.document = kind;
  row.quantity = Currency::fromDouble(quantity);
  row.purchasePrice = Currency::fromDouble(10.125);
  row.retailPrice = Currency::fromDouble(15.555);
  // Sums follow the quantity: 24 units in and 6 out leave 18, worth 10.125 * 18 = 182.25, the
  // figure the balance test spells out.
  row.purchaseSum = Currency::fromDouble(10.125 * quantity);
  row.retailSum = Currency::fromDouble(15.555 * quantity);
  row.firmCode = QStringLiteral("1");
  stock::writeLedgerRows(db, {row});
}

// A sale document with its journal row and `lines` lines, dated `date`.
void sale(shell::Db& db, int key, const QDate& date, int lines) {
  const QString number = QString::number(key);
  // The key doubles as the document number. Lines refer to their sale by FNUMDOC, so sale 10 has
  // FID 10 and lines numbered "10".
  db.exec(QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FDATE) values (?, ?, ?)"), {key, number, date});
  db.exec(QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FDATE) values (?, ?, ?)"), {key, number, date});
  for (int line = 1; line <= lines; ++line)
    db.exec(QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FNS, FTOVAR) values (gen_id(GEN_TDDRASCHOD_ID, 1), "
                           "?, ?, 1)"),
            {number, line});
}

void stocktaking(shell::Db& db, int key, const QDate& date) {
  db.exec(QStringLiteral("insert into TINV (FID, FDATE, FREG) values (?, ?, 1)"), {key, date});
  // In TINVS, FNUMDOC holds the FID of the TINV row, so the header's key is bound here.
  db.exec(QStringLiteral("insert into TINVS (FID, FNUMDOC, FNS, FTOVAR) values (gen_id(GEN_TINVS_ID, 1), ?, 1, 1)"),
          {key});
}

// Goods 1 (packs of 12), 2 (no pack size) and 3 in warehouses 1 and 2, goods
// 99 missing from the catalogue; movements before and after the cut,
// documents, cash and stocktakings on both sides of it.
void addTwoWarehouses(shell::Db& db) {
  using testsupport::GoodsRow;
  testsupport::addGoods(db, GoodsRow(1, QStringLiteral("Чай"), 100).withPackSize(12));
  testsupport::addGoods(db, GoodsRow(2, QStringLiteral("Кофе"), 200));
  testsupport::addGoods(db, GoodsRow(3, QStringLiteral("Сахар"), 50));
  using stock::Direction;
  // Up to kCut seven rows give five pairs: in warehouse 1 goods 1 at 24 - 6 = 18, goods 2 at 5 and
  // goods 3 at 3 - 3 = 0; in warehouse 2 goods 1 at 10 and goods 99 at 4. Changing a row shifts
  // figures written out in the tests.
  ledger(db, kEarly, 1, 1, Direction::In, 24);
  ledger(db, kEarly, 2, 1, Direction::In, 5);
  ledger(db, kEarly, 1, 2, Direction::In, 10, QStringLiteral("1"), stock::LedgerDocument::Receipt);
  ledger(db, kEarly, 3, 1, Direction::In, 3);
  ledger(db, kEarly, 99, 2, Direction::In, 4);
  ledger(db, kBefore, 1, 1, Direction::Out, 6, QStringLiteral("10"), stock::LedgerDocument::Sale);
  ledger(db, kBefore, 3, 1, Direction::Out, 3, QStringLiteral("10"), stock::LedgerDocument::Sale);
  ledger(db, kAfter, 1, 1, Direction::Out, 2, QStringLiteral("11"), stock::LedgerDocument::Sale);
  ledger(db, kAfter, 1, 2, Direction::In, 1);
  sale(db, 10, kBefore, 2);
  sale(db, 11, kAfter, 3);
  stocktaking(db, 20, kEarly);
  stocktaking(db, 21, kAfter);
  // Cash stands at 100 on the cut and at 100 + 40 - 15 = 125 after the last row.
  testsupport::addCash(db, fiscal::CashDirection::Receipt, Currency::fromInt(100), kBefore);
  testsupport::addCash(db, fiscal::CashDirection::Receipt, Currency::fromInt(40), kAfter);
  testsupport::addCash(db, fiscal::CashDirection::Outflow, Currency::fromInt(15), kAfter);
  db.commit();
}

admin::TrimInput trimInput(const QDate& cut) {
  admin::TrimInput in = admin::trimInputTexts(shell::MessageTable());
  in.cut = cut;
  // Fixed, because the trim writes this date into its documents and refuses a cut later than it.
  in.today = kToday;
  in.runTime = QTime(9, 30);
  in.firm = QStringLiteral("1");
  in.user = QStringLiteral("admin");
  in.progressEvery = 2;  // several rounds even in a small ledger
  return in;
}

std::string stockAt(shell::Db& db, int warehouse, const QDate& date) {
  const std::string rows = queryRows(
      db, QStringLiteral("select FTOVAR, FITOGO from SP_GETOSTATOK_A('1', ?, ?) order by FTOVAR"), {warehouse, date});
  // The rows are already copied into text, so ending the transaction cannot disturb them.
  db.commit();
  return rows;
}

std::string monthRows(shell::Db& db) {
  const std::string rows = queryRows(db, QStringLiteral("select * from TOSTATOK_CLOSE order by FSCLAD, FYEAR, FTOVAR"));
  db.commit();
  return rows;
}

std::string everything(shell::Db& db) {
  std::string state = shopState(db);
  // A table name cannot be a bound parameter, so it is put into the statement. The blank after
  // each count keeps 1 and 12 distinct from 11 and 2.
  for (const char* table : {"TINV", "TDRASCHOD", "TJRASCHOD", "TKASSA", "TKASSAP", "TKASSAR", "TOSTATOK_CLOSE"})
    state += testsupport::queryRows(db, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))) + " ";
  db.commit();
  return state;
}

}  // namespace admintest
