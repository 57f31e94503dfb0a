#include "sale/sale_posting_rows.h"

#include "shell/db.h"

#include <vector>

namespace sale {

SavedSale readSavedSale(shell::Db& db, qint64 key) {
  const QString sql =
      QStringLiteral("select FID, FNUMDOC, FSUMR, FDATE, FTIME, FSCLAD, FPFIRM, FFIRM from TDRASCHOD where FID = ?");
  QSqlQuery query = db.exec(sql, {key});
  if (!shell::Db::next(query))
    throw shell::DbError(QStringLiteral("Сохранённая продажа не найдена"), sql, QString::number(key));
  SavedSale sale;
  sale.key = query.value(0).toLongLong();
  sale.number = query.value(1).toString().trimmed();
  sale.retail = Currency::fromVariant(query.value(2));
  sale.date = query.value(3).toDate();
  sale.time = query.value(4).toTime();
  sale.warehouse = query.value(5).toInt();
  sale.firmCode = query.value(6).toString().trimmed();
  sale.buyerCode = query.value(7).toString().trimmed();
  return sale;
}

void V_OSTATOK(shell::Db& db, const SavedSale& sale, bool isReturn) {
  struct Line {
    QString goods;
    QVariantList values;  // the row after FID
  };
  std::vector<Line> lines;
  QSqlQuery query = db.exec(
      QStringLiteral("select a.FTOVAR, a.FSUMZS, a.FSUMRS, b.FCENAR, a.FCENAZ, a.FNS, a.FKOL, a.FUP "
                     "from TDDRASCHOD a left join TNOMENKL b on b.FID = a.FTOVAR where a.FNUMDOC = ? order by a.FID"),
      {sale.number});
  while (shell::Db::next(query)) {
    const QString goods = query.value(0).toString();
    const auto amount = [&query](int column) { return Currency::fromVariant(query.value(column)).toVariant(); };
    lines.push_back({goods,
                     {amount(1), amount(2), amount(3), amount(4), sale.number, query.value(5).toInt(), sale.date,
                      sale.time, query.value(0).toInt(), 2, sale.warehouse, sale.firmCode, isReturn ? 1 : 2, amount(6),
                      query.value(7).toInt()}});
  }
  if (lines.empty()) return;

  // One step of the generator for all the rows: the keys are the n values
  // up to the one it answers.
  const qint64 last = db.scalar(QStringLiteral("select gen_id(GEN_TOSTATOK_ID, cast(? as integer)) from RDB$DATABASE"),
                                {qint64(lines.size())})
                          .toLongLong();
  qint64 key = last - static_cast<qint64>(lines.size());
  const QString insert = QStringLiteral(
      "insert into TOSTATOK (FID, FSUMZS, FSUMRS, FCENAR, FCENAZ, FNUMDOC, FNS, FDATE, FTIME, FTOVAR, FCODEDOC, "
      "FSCLAD, FPFIRM, FKODOB, FKOL, FUP) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (const Line& line : lines) {
    QVariantList values = line.values;
    values.prepend(++key);
    try {
      db.execPrepared(insert, values);
    } catch (const shell::DbError& error) {
      throw LedgerRowFailed(line.goods, error);
    }
  }
}

fiscal::WrittenCash V_KASSA(const SaleContext& context, const SaleDocument& document, const SavedSale& sale) {
  fiscal::CashDocument cash;
  const bool isReturn = document.isReturn();
  cash.direction = isReturn ? fiscal::CashDirection::Outflow : fiscal::CashDirection::Receipt;
  cash.amount = sale.retail;
  cash.date = sale.date;
  cash.time = QTime::currentTime();
  cash.documentKey = static_cast<int>(sale.key);
  cash.warehouse = sale.warehouse;
  cash.firmName = document.firmName();
  cash.firmCode = sale.firmCode;
  cash.counterpartyName = document.buyerName();
  cash.counterpartyCode = sale.buyerCode;
  cash.author = context.services.session.user_name;
  cash.directionWord = context.mess(3, isReturn ? 46 : 47);
  cash.card = document.ChBx_beznal;
  cash.negativeInBook = isReturn;
  cash.paid = fiscal::PaidDocument::Sale;
  return fiscal::writeCashDocument(context.db(), cash);
}

}  // namespace sale
