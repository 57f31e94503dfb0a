/*
 * Turns a saved sale back into stock ledger rows and a cash order. The header is read by key into
 * a SavedSale, whose number then selects the lines and whose date, warehouse and firm go on each
 * ledger row. Locking and writing the goods share one row builder, so both work from the same
 * query. The cash order takes its sum and codes from the saved header, but names and the card mark
 * from the document in memory.
 */
#include "sale/sale_posting_rows.h"

#include "shell/db.h"

#include <vector>

namespace sale {

SavedSale readSavedSale(shell::Db& db, qint64 key) {
  const QString sql =
      QStringLiteral("select FID, FNUMDOC, FSUMR, FDATE, FTIME, FSCLAD, FPFIRM, FFIRM from TDRASCHOD where FID = ?");
  shell::PreparedQuery query = db.execPrepared(sql, {key});
  // A missing header must stop the posting here: a default SavedSale would carry key 0 and an
  // empty number into the ledger and the cash order.
  if (!query.next()) throw shell::DbError(QStringLiteral("Сохранённая продажа не найдена"), sql, QString::number(key));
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

namespace {

// Columns are read by position, so the select list and the indexes below must change together. The
// left join keeps a line whose goods have no TNOMENKL row; its FCENAR then arrives as null. A sale
// without lines gives an empty vector.
std::vector<stock::LedgerRow> saleLedgerRows(shell::Db& db, const SavedSale& sale, bool isReturn) {
  std::vector<stock::LedgerRow> rows;
  shell::PreparedQuery query = db.execPrepared(
      QStringLiteral("select a.FTOVAR, a.FSUMZS, a.FSUMRS, b.FCENAR, a.FCENAZ, a.FNS, a.FKOL, a.FUP "
                     "from TDDRASCHOD a left join TNOMENKL b on b.FID = a.FTOVAR where a.FNUMDOC = ? order by a.FID"),
      {sale.number});
  while (query.next()) {
    const auto amount = [&query](int column) { return Currency::fromVariant(query.value(column)); };
    stock::LedgerRow row;
    row.number = sale.number;
    row.date = sale.date;
    row.time = sale.time;
    row.goods = query.value(0).toInt();
    row.purchaseSum = amount(1);
    row.retailSum = amount(2);
    row.retailPrice = amount(3);
    row.purchasePrice = amount(4);
    row.line = query.value(5).toInt();
    row.quantity = amount(6);
    row.packages = query.value(7).toInt();
    row.warehouse = sale.warehouse;
    row.firmCode = sale.firmCode;
    row.direction = isReturn ? stock::Direction::In : stock::Direction::Out;
    row.document = stock::LedgerDocument::Sale;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

void V_OSTATOK(shell::Db& db, const SavedSale& sale, bool isReturn) {
  stock::writeLedgerRows(db, saleLedgerRows(db, sale, isReturn));
}

void lockSaleGoods(shell::Db& db, const SavedSale& sale) {
  // Built only for locking; the order by a.FID gives the same sequence as the later write.
  stock::lockLedgerPairs(db, saleLedgerRows(db, sale, false));
}

fiscal::WrittenCash V_KASSA(const SaleContext& context, const SaleDocument& document, const SavedSale& sale,
                            bool deferBalance) {
  fiscal::CashDocument cash;
  cash.deferBalance = deferBalance;
  const bool isReturn = document.isReturn();
  cash.direction = isReturn ? fiscal::CashDirection::Outflow : fiscal::CashDirection::Receipt;
  cash.amount = sale.retail;
  cash.date = sale.date;
  // The order bears the sale's date but the clock time of this call, so a repeated attempt gets a
  // later time.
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
  // The amount is passed as saved and the sign travels apart: a return saved with FSUMR 500 goes
  // out as Outflow, 500, with this flag set.
  cash.negativeInBook = isReturn;
  cash.paid = fiscal::PaidDocument::Sale;
  return fiscal::writeCashDocument(context.db(), cash);
}

}  // namespace sale
