/*
 * Reads one goods item's rows from the ledger TOSTATOK and turns their codes into words, colours
 * and a source document. A listing starts as a request from clickListing or enterListing, which
 * differ in the filters they set; readMovement adds an SQL condition for each filter that is set
 * and returns the rows. The text, colour and document functions work on the codes alone, without
 * the database. findGoodsByBarcode stands apart and gives a goods key that a request can start
 * from.
 */
#include "stock/goods_movement.h"

#include "receipt/receipt_codes.h"
#include "shell/db.h"

#include <algorithm>

namespace stock {

namespace {

QVariant dateOf(const QString& text) {
  // A text sqlDate cannot read stops here, so readMovement throws before its query runs.
  const QVariant date = shell::sqlDate(text.trimmed());
  if (date.isNull()) throw MovementError(QStringLiteral("Неверная дата: \"") + text + u'"');
  return date;
}

}  // namespace

MovementRequest clickListing(int goods, const QString& from, const QString& to, bool byWarehouse, int warehouse) {
  MovementRequest request{goods, from, to, {}, {}};
  if (byWarehouse) request.warehouse = warehouse;
  return request;
}

MovementRequest enterListing(int goods, const QString& from, const QString& to, int warehouse, const QString& firm) {
  // The firm filter is set even when the trimmed firm is empty: readMovement then still compares
  // FPFIRM, whereas clickListing leaves that condition out.
  return MovementRequest{goods, from, to, warehouse, firm.trimmed()};
}

std::vector<MovementRow> readMovement(shell::Db& db, const MovementRequest& request) {
  // Only the goods' ledger index is walked (newest first, read back to
  // front): "+ 0" keeps the warehouse and date indexes, which would fetch a
  // warehouse's or a period's whole ledger, out of the plan.
  QString sql = QStringLiteral(
      "select FID, FTOVAR, FNUMDOC, FKOL, FDATE, FKODOB, FITOGO, FCENAZ, FCENAR, FCODEDOC from TOSTATOK "
      "where FTOVAR = ?");
  // The placeholders are positional, so each value is appended in the order of its condition.
  QVariantList values = {request.goods};
  if (request.warehouse) {
    sql += QStringLiteral(" and FSCLAD + 0 = ?");
    values << *request.warehouse;
  }
  if (request.ownFirm) {
    // A long text: a firm code longer than the column finds nothing.
    sql += QStringLiteral(" and FPFIRM = cast(? as varchar(255))");
    values << request.ownFirm->trimmed().left(255);
  }
  sql += QStringLiteral(" and FDATE + 0 >= ? and FDATE + 0 <= ? order by FTOVAR desc, FID desc");
  values << dateOf(request.from) << dateOf(request.to);
  std::vector<MovementRow> rows;
  shell::PreparedQuery query = db.execPrepared(sql, values);
  while (query.next()) {
    MovementRow row;
    row.key = query.value(0).toLongLong();
    row.goods = query.value(1).toInt();
    row.number = query.value(2).toString().trimmed();
    row.quantity = Currency::fromVariant(query.value(3));
    row.date = query.value(4).toDate();
    row.direction = query.value(5).toInt();
    row.balance = Currency::fromVariant(query.value(6));
    row.purchasePrice = Currency::fromVariant(query.value(7));
    row.retailPrice = Currency::fromVariant(query.value(8));
    row.codeDoc = query.value(9).toInt();
    rows.push_back(std::move(row));
  }
  // The query gives the highest key first: keys 9, 7, 4 come out as 4, 7, 9. The order is by key,
  // not by date.
  std::reverse(rows.begin(), rows.end());
  return rows;
}

std::optional<QString> movementOperationText(int codeDoc, int direction) {
  // Code 13 is answered whatever the direction; the other codes need a listed pair, so 7 with
  // direction 1 gives none.
  if (codeDoc == 13) return QStringLiteral("Переоценка");
  if (codeDoc == 1 && direction == 1) return QStringLiteral("Закупка");
  if (codeDoc == 1 && direction == 2) return QStringLiteral("Списание|Возврат поставщику");
  if (codeDoc == 2 && direction == 2) return QStringLiteral("Продажа");
  if (codeDoc == 2 && direction == 1) return QStringLiteral("Возврат");
  if (codeDoc == 3 && (direction == 1 || direction == 2)) return QStringLiteral("Ревизия (Срез БД)");
  if (codeDoc == 5 && direction == 1) return QStringLiteral("Оприходование");
  if (codeDoc == 5 && direction == 2) return QStringLiteral("Списано");
  if (codeDoc == 7 && direction == 2) return QStringLiteral("Перемещение");
  return std::nullopt;
}

MovementColour directionColour(int direction) {
  if (direction == 1) return MovementColour::Green;
  if (direction == 2) return MovementColour::Red;
  return MovementColour::None;
}

// Only the document code counts here: code 1 with direction 2 is green, while directionColour
// gives red for that direction.
MovementColour operationColour(int codeDoc) {
  switch (codeDoc) {
    case 1:
      return MovementColour::Green;
    case 2:
      return MovementColour::Red;
    case 3:
      return MovementColour::Fuchsia;
    case 5:
      return MovementColour::SkyBlue;
    case 7:
      return MovementColour::Cream;
    case 13:
      return MovementColour::Teal;
    default:
      return MovementColour::None;
  }
}

SourceDocument sourceDocumentOf(int codeDoc) {
  if (codeDoc == 1) return SourceDocument::Receipt;
  if (codeDoc == 2) return SourceDocument::Sale;
  return SourceDocument::None;
}

std::optional<int> findGoodsByBarcode(shell::Db& db, const QString& typed) {
  QString code = typed;
  if (code.startsWith(u'!')) code.remove(0, 1);
  code = code.trimmed();
  // Without this an empty code would match as the prefix of every barcode.
  if (code.isEmpty()) return std::nullopt;
  const QVariant exact = db.scalarPrepared(
      QStringLiteral("select first 1 FID from TNOMENKL where FSHKOD = ? and (FUD = 0 or FUD is null)"), {code});
  if (exact.isValid() && !exact.isNull()) return exact.toInt();
  // For "46" with barcodes 4605 and 461 the order gives 4605; FID settles equal barcodes.
  const QVariant prefix = db.scalarPrepared(
      QStringLiteral("select first 1 FID from TNOMENKL where FSHKOD starting with ? and (FUD = 0 or FUD is null) "
                     "order by FSHKOD, FID"),
      {code});
  if (prefix.isValid() && !prefix.isNull()) return prefix.toInt();
  // Reached only when no live goods' main barcode starts with the code. The extra barcode's FKOD
  // leads to its goods, and the first of them is taken.
  shell::PreparedQuery extra =
      db.execPrepared(QStringLiteral("select first 1 FKOD from TSHKOD where FSHKOD = ?"), {code});
  if (!extra.next()) return std::nullopt;
  const QStringList goods = receipt::extraBarcodeGoods(db, extra.value(0).toString());
  if (goods.isEmpty()) return std::nullopt;
  return goods.front().toInt();
}

}  // namespace stock
