/*
 * Puts goods into a receipt document and applies the quantity typed for them. startLine() either
 * finds the line that already holds the goods or appends a new one, and returns a QuantityRequest
 * naming that row. QuantityDialogRules then works on the same row: enter() writes the quantity and
 * sums, while escape() and closing() decide whether a new line is taken back. A new line therefore
 * exists before its quantity is known. addLineWithPrices() does the whole job in one call when
 * quantity and prices are given.
 */
#include "receipt/receipt_line_adding.h"

#include "catalog/goods_record.h"
#include "receipt/receipt_lines.h"
#include "shell/db.h"

#include <QSqlQuery>
#include <algorithm>

namespace receipt {

namespace {

struct GoodsForDialog {
  QString name, unit, series;
  Currency packSize;
};

// An id that is no integer and a key with no row both give nullopt, so the caller has one failure
// to handle.
std::optional<GoodsForDialog> goodsForDialog(shell::Db& db, const QString& id) {
  bool ok = false;
  const int key = id.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  shell::PreparedQuery query =
      db.execPrepared(QStringLiteral("select FDESCR, FIZM, FKOLUP, FSROK from TNOMENKL where FID = ?"), {key});
  if (!query.next()) return std::nullopt;
  // The values follow the member order of the struct, not of the select: FSROK, column 3, comes
  // before FKOLUP, column 2.
  return GoodsForDialog{query.value(0).toString().trimmed(), query.value(1).toString().trimmed(),
                        query.value(3).toString().trimmed(), Currency::fromVariant(query.value(2))};
}

// Uses the record stroka_tovara() has read, so a new line needs no second query for the dialog.
GoodsForDialog dialogFields(const catalog::GoodsRecord& goods) {
  return {goods.FDESCR.trimmed(), goods.FIZM.trimmed(), goods.FSROK.trimmed(), goods.FKOLUP};
}

QuantityRequest requestFor(const GoodsForDialog& goods, int row) {
  QuantityRequest request;
  request.row = row;
  request.name = goods.name;
  // The match is case-sensitive and may stand anywhere in the unit text.
  request.weighed = goods.unit.contains(QStringLiteral("кг"));
  request.packSize = goods.packSize;
  request.series = goods.series;
  return request;
}

// The last line holding the goods `id`; 0 when none.
int lineOf(const ReceiptDocument& document, const QString& id) {
  // Row 0 is skipped because lines start there at 1, which also lets 0 mean "not found" in the
  // callers' conditions.
  int found = 0;
  for (int row = 1; row < document.rowCount(); ++row)
    if (document.cell(row, ColGoods).trimmed() == id.trimmed()) found = row;
  return found;
}

std::optional<Currency> readQuantity(const QString& typed, QChar separator) {
  QString text = typed.trimmed();
  // Both a comma and a point end up as a point for parsing: "1,5" becomes "1.5" with either
  // separator, and "1.5" passes unchanged.
  if (separator == u'.')
    text.replace(u',', u'.');
  else
    text.replace(separator, u'.');
  return Currency::parse(text);
}

// The sums `quantity` makes in line `row`: the purchase sum to 2 places,
// the retail sum to the document's rounding.
void writeLineSums(ReceiptDocument& document, int row, Currency quantity) {
  // With both prices 3.34 and quantity 1.5 the product is 5.01: the purchase sum stays 5.01, while
  // SpinEdit1 = 0 makes the retail sum 5. Values of SpinEdit1 outside 0 to 2 are clamped.
  document.setCell(row, ColPurchaseSum,
                   document.amountText(document.amount(row, ColPurchasePrice).multiplied(quantity).rounded(2)));
  document.setCell(
      row, ColRetailSum,
      document.amountText(
          document.amount(row, ColRetailPrice).multiplied(quantity).rounded(std::clamp(document.SpinEdit1, 0, 2))));
}

}  // namespace

LineStartResult startLine(const ReceiptContext& context, ReceiptDocument& document, const QString& id, bool pieces,
                          const catalog::GoodsRecord* known) {
  LineStartResult result;
  if (document.doc_posted) {
    context.tell(context.mess(21));
    return result;
  }
  if (id.trimmed().isEmpty()) {
    context.tell(context.mess(45));
    return result;
  }
  // With usn on, the search for an existing line is skipped and the same goods can take several
  // lines.
  if (!context.settings().usn) {
    if (const int row = lineOf(document, id)) {
      // Set before the question, so the existing line stays current even when the answer is no.
      document.currentRow = row;
      if (!context.question({QStringLiteral("Товар найден в списке закупки"),
                             QStringLiteral("Товар уже есть в списке. Будем добавлять?"),
                             ReceiptQuestion::Buttons::YesNo}))
        return result;
      const std::optional<GoodsForDialog> goods = goodsForDialog(context.db(), id);
      if (!goods) return result;
      result.request = requestFor(*goods, row);
      // Marks the quantity as an addition. The line itself is not changed here; enter() adds the
      // typed amount to it.
      result.request.extra = true;
      result.request.prefill = QStringLiteral("1");
      result.start = LineStart::Extra;
      return result;
    }
  }
  // stroka_tovara() fills a row that already exists, so the line is appended first and removed
  // again if filling fails.
  const int row = document.appendLine();
  // The dialog's fields come from the row the line was filled from.
  catalog::GoodsRecord read;
  if (!stroka_tovara(context, document, row, id, &read, known)) {
    document.removeLine(row);
    return result;
  }
  document.currentRow = row;
  result.request = requestFor(dialogFields(read), row);
  result.request.prefill = context.settings().usn ? QStringLiteral("1") : QString();
  // The piece case writes quantity 1 and its sums at once from the line's price cells.
  if (pieces) {
    document.setCell(row, ColPackages, QStringLiteral("1"));
    document.setCell(row, ColQuantity, QStringLiteral("1"));
    writeLineSums(document, row, Currency::fromInt(1));
    result.start = LineStart::Piece;
    return result;
  }
  result.start = LineStart::Quantity;
  return result;
}

bool addLineWithPrices(const ReceiptContext& context, ReceiptDocument& document, Currency quantity, Currency purchase,
                       Currency retail, const QString& id) {
  // Goods already listed are refused whatever the usn setting, unlike in startLine(), and the
  // existing line becomes current.
  if (const int row = lineOf(document, id)) {
    document.currentRow = row;
    context.tell(context.mess(46));
    return false;
  }
  const int row = document.appendLine();
  if (!stroka_tovara(context, document, row, id)) {
    document.removeLine(row);
    return false;
  }
  // Here both sums use the document's rounding. For price 10.26, quantity 3 and SpinEdit1 = 1 the
  // purchase sum is 30.8, where writeLineSums() would give 30.78.
  const int places = std::clamp(document.SpinEdit1, 0, 2);
  // Written after stroka_tovara(), so the given prices replace any it put into the line.
  document.setCell(row, ColPurchasePrice, document.amountText(purchase));
  document.setCell(row, ColRetailPrice, document.amountText(retail));
  document.setCell(row, ColQuantity, document.amountText(quantity));
  document.setCell(row, ColPurchaseSum, document.amountText(purchase.multiplied(quantity).rounded(places)));
  document.setCell(row, ColRetailSum, document.amountText(retail.multiplied(quantity).rounded(places)));
  document.currentRow = row;
  return true;
}

std::optional<QChar> quantityKey(QChar key, QChar separator, bool keepsComma) {
  // isDigit() also accepts digits of other scripts; the code limit lets only 0 to 9 through here,
  // and the others end as "0" below.
  if (key.isDigit() && key.unicode() < 128) return key;
  if (key == u'\b' || key == u'\r' || key == u'\n') return key;
  // No value means the key is dropped. Other unexpected characters are not dropped but turned into
  // "0" by the last line.
  if (key == u'-' || key == u'l') return std::nullopt;
  if (key == u',') return keepsComma ? QChar(u',') : separator;
  if (key == u'.') return keepsComma ? QChar(u',') : separator;
  return QChar(u'0');
}

QuantityDialogRules::QuantityDialogRules(const ReceiptContext& context, ReceiptDocument& document,
                                         QuantityRequest request)
    : context_(context), document_(document), request_(std::move(request)) {}

// In the returned Step the first value is true once the input is settled, the second when the new
// line was withdrawn. A rejected quantity returns the default Step.
QuantityDialogRules::Step QuantityDialogRules::enter(const QString& text) {
  const QString typed = text.trimmed();
  const int row = request_.row;
  last_qty_ = Currency();
  if (typed.isEmpty()) {
    // Nothing typed: the closing rule takes a new line back.
    context_.tell(context_.services.messages.mess(41, 4));
    handled_ = true;
    if (!request_.extra) withdraw();
    return {true, !request_.extra};
  }
  std::optional<Currency> quantity = readQuantity(typed, document_.decimalSeparator);
  // For an existing line the typed amount is added first, so the range test below applies to the
  // total: 5 in the line and 2 typed gives 7.
  if (quantity && request_.extra) quantity = *quantity + document_.amount(row, ColQuantity);
  // A rejected input writes nothing to the line and leaves handled_ unset, so another attempt can
  // follow and closing() still applies.
  if (!quantity || *quantity < Currency() || *quantity > Currency::limit()) {
    context_.tell(context_.services.messages.mess(41, 4));
    return {};
  }
  last_qty_ = *quantity;
  // Whole packages, rounded to the nearest: 24 with a pack size of 10 gives 2, and 27 gives 3. A
  // pack size of zero gives 0 and avoids the division.
  const int packages =
      request_.packSize > Currency()
          ? static_cast<int>(last_qty_.divided(request_.packSize).rounded(0).units() / Currency::kScale)
          : 0;
  document_.setCell(row, ColPackages, QString::number(packages));
  document_.setCell(row, ColQuantity, document_.amountText(last_qty_));
  writeLineSums(document_, row, last_qty_);
  document_.setCell(row, ColSeries, request_.series);
  document_.currentRow = row;
  handled_ = true;
  // Zero is accepted and already written at this point; the message is shown but the line stays.
  if (last_qty_ == Currency()) context_.tell(context_.services.messages.mess(41, 4));
  return {true, false};
}

QuantityDialogRules::Step QuantityDialogRules::escape() {
  // Set in both cases so that a later closing() does not act again. For an existing line nothing
  // is undone, as its quantity was not changed yet.
  handled_ = true;
  if (request_.extra) return {true, false};
  withdraw();
  return {true, true};
}

QuantityDialogRules::Step QuantityDialogRules::closing(const QString& text) {
  // Takes the line back only if it is new, still unsettled and nothing is typed. With text in the
  // field the line stays.
  if (handled_ || request_.extra || !text.trimmed().isEmpty()) return {true, false};
  handled_ = true;
  withdraw();
  return {true, true};
}

void QuantityDialogRules::withdraw() {
  const int row = request_.row;
  // The bounds protect row 0 and a row that no longer exists. Removal goes by row number, so a
  // second call could hit the line that moved up; handled_ prevents that in closing().
  if (row > 0 && row < document_.rowCount()) document_.removeLine(row);
  document_.currentRow = std::min(document_.currentRow, document_.rowCount() - 1);
}

}  // namespace receipt
