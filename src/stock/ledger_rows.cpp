#include "stock/ledger_rows.h"

namespace stock {

namespace {

void insertRows(shell::Db& db, const std::vector<LedgerRow>& rows, qint64 firstKey) {
  qint64 key = firstKey - 1;
  const QString insert = QStringLiteral(
      "insert into TOSTATOK (FID, FSUMZS, FSUMRS, FCENAR, FCENAZ, FNUMDOC, FNS, FDATE, FTIME, FTOVAR, FCODEDOC, "
      "FSCLAD, FPFIRM, FKODOB, FKOL, FUP, FCENAO, FSUMOS) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?)");
  const auto optionalAmount = [](const std::optional<Currency>& value) {
    return value ? value->toVariant() : QVariant(QMetaType::fromType<double>());
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LedgerRow& row = rows[i];
    try {
      db.execPrepared(insert, {++key, row.purchaseSum.toVariant(), row.retailSum.toVariant(),
                               row.retailPrice.toVariant(), row.purchasePrice.toVariant(), row.number, row.line,
                               row.date, row.time, row.goods, static_cast<int>(row.document), row.warehouse,
                               row.firmCode, static_cast<int>(row.direction), row.quantity.toVariant(), row.packages,
                               optionalAmount(row.wholesalePrice), optionalAmount(row.wholesaleSum)});
    } catch (const shell::DbError& error) {
      throw LedgerRowFailed(i, QString::number(row.goods), error);
    }
  }
}

}  // namespace

void writeLedgerRows(shell::Db& db, const std::vector<LedgerRow>& rows) {
  if (rows.empty()) return;
  // One step of the generator for all the rows: the keys are the n values
  // up to the one it answers.
  const qint64 last = db.scalar(QStringLiteral("select gen_id(GEN_TOSTATOK_ID, cast(? as integer)) from RDB$DATABASE"),
                                {qint64(rows.size())})
                          .toLongLong();
  insertRows(db, rows, last - static_cast<qint64>(rows.size()) + 1);
}

void writeLedgerRowsAt(shell::Db& db, const std::vector<LedgerRow>& rows, qint64 firstKey) {
  if (rows.empty()) return;
  insertRows(db, rows, firstKey);
}

std::optional<Currency> currentStock(shell::Db& db, int warehouse, int goods) {
  const QVariant value = db.scalarPrepared(
      QStringLiteral("select FITOGO from TOSTATOK_LAST where FSCLAD = ? and FTOVAR = ?"), {warehouse, goods});
  if (!value.isValid()) return std::nullopt;
  return Currency::fromVariant(value);
}

}  // namespace stock
