/*
 * Carries values between the entry row's editors and the selected grid line and keeps the line's
 * sums in step. Quantity and both prices share priceLeft, while markup and packages first derive a
 * price or a quantity; each of these ends a successful change with writeSums. sumFromPrice and
 * priceFromSum work on the editors alone and leave the grid untouched. Amounts are read by
 * readNumber, and a text it rejects leaves the line unchanged.
 */
#include "receipt/receipt_editors.h"

#include "shell/db.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace receipt {

namespace {

// An empty text is zero, while nullopt means unreadable or beyond the Currency limit on either
// side. "12,5" and "12.5" read the same whatever the separator.
std::optional<Currency> readNumber(const QString& typed, QChar separator) {
  QString text = typed.trimmed();
  if (text.isEmpty()) return Currency();
  text.replace(u',', u'.');
  if (separator != u'.') text.replace(separator, u'.');
  const std::optional<Currency> value = Currency::parse(text);
  if (!value || *value > Currency::limit() || *value < Currency() - Currency::limit()) return std::nullopt;
  return value;
}

// Row 0 does not count as a line, so no editor can write into it.
bool validRow(const ReceiptDocument& document, int row) { return row > 0 && row < document.rowCount(); }

void refuse(const ReceiptContext& context, const QString& text) {
  context.tell(QStringLiteral("Число введено не корректно: ") + text);
}

// Keeps the rounding within 0 to 2: a SpinEdit1 of 5 counts as 2, and -1 as 0.
int places(const ReceiptDocument& document) { return std::clamp(document.SpinEdit1, 0, 2); }

// Reads quantity and prices from the cells, so the changed cell must be set before the call. With
// quantity 3, prices 10.25 and 13.33 and SpinEdit1 at 0, the purchase sum is 30.75 and the retail
// sum 39.99 becomes 40.
void writeSums(ReceiptDocument& document, int row) {
  const Currency quantity = document.amount(row, ColQuantity);
  document.setCell(row, ColPurchaseSum,
                   document.amountText(quantity.multiplied(document.amount(row, ColPurchasePrice)).rounded(2)));
  document.setCell(
      row, ColRetailSum,
      document.amountText(quantity.multiplied(document.amount(row, ColRetailPrice)).rounded(places(document))));
}

// Serves the quantity as well as the prices; `column` says which cell receives the number. The
// text is read before anything is written, so a bad one leaves both cell and sums as they were.
bool priceLeft(const ReceiptContext& context, ReceiptDocument& document, int row, QString& editor, int column) {
  if (!validRow(document, row) || document.doc_posted || document.save_error) return false;
  const std::optional<Currency> price = readNumber(editor, document.decimalSeparator);
  if (!price) {
    refuse(context, editor);
    return false;
  }
  // readNumber took the blank as zero; the editor now shows the same value the cell gets.
  if (editor.trimmed().isEmpty()) editor = QStringLiteral("0");
  document.setCell(row, column, document.amountText(*price));
  writeSums(document, row);
  return true;
}

}  // namespace

QChar editorKey(QChar key, QChar separator) {
  // isDigit also accepts digits of other scripts; the limit of 128 lets only 0 to 9 through.
  if ((key.isDigit() && key.unicode() < 128) || key == u'\b' || key == u'\r' || key == u'\n') return key;
  if (key == u',' || key == u'.') return separator;
  return QChar(u'0');
}

bool quantityLeft(const ReceiptContext& context, ReceiptDocument& document, int row, LineEditors& editors) {
  return priceLeft(context, document, row, editors.ed_kol, ColQuantity);
}

bool purchasePriceLeft(const ReceiptContext& context, ReceiptDocument& document, int row, LineEditors& editors) {
  return priceLeft(context, document, row, editors.ed_cenaz, ColPurchasePrice);
}

bool retailPriceLeft(const ReceiptContext& context, ReceiptDocument& document, int row, LineEditors& editors) {
  return priceLeft(context, document, row, editors.ed_cenar, ColRetailPrice);
}

bool markupEntered(const ReceiptContext& context, ReceiptDocument& document, int row, LineEditors& editors,
                   int procNak) {
  if (!validRow(document, row) || document.doc_posted || document.save_error) return false;
  // Blank editors are filled before the checks below, so they show 0 even when no price is
  // calculated.
  if (editors.ed_cenaz.trimmed().isEmpty()) editors.ed_cenaz = QStringLiteral("0");
  if (editors.ed_proz.trimmed().isEmpty()) editors.ed_proz = QStringLiteral("0");
  const QString percentText = editors.ed_proz.trimmed();
  // No recalculation is due in these cases, so it ends without a message.
  if (percentText == QStringLiteral("0") || percentText == QStringLiteral("100") || procNak == 0) return false;
  bool whole = false;
  const int percent = percentText.toInt(&whole);
  const std::optional<Currency> purchase = readNumber(editors.ed_cenaz, document.decimalSeparator);
  if (!whole || !purchase) {
    // The percent is named first: if both texts are bad, the message shows the percent.
    refuse(context, whole ? editors.ed_cenaz : percentText);
    return false;
  }
  // At 25 percent the factor is 1.25, so a purchase price of 80 gives a retail price of 100.
  const Currency factor = Currency::fromInt(100 + percent).divided(Currency::fromInt(100));
  const Currency retail = purchase->multiplied(factor).rounded(places(document));
  editors.ed_cenar = document.amountText(retail);
  // The purchase price cell is not written here: retail comes from ed_cenaz, but writeSums takes
  // the purchase sum from the cell.
  document.setCell(row, ColRetailPrice, editors.ed_cenar);
  document.setCell(row, ColMarkup, QString::number(percent));
  writeSums(document, row);
  return true;
}

// Quantity 2.5 at price 4.20 gives a sum of 10.5. False leaves ed_sum as it was, and no message is
// given.
bool sumFromPrice(LineEditors& editors, QChar separator) {
  const std::optional<Currency> quantity = readNumber(editors.ed_kol, separator);
  const std::optional<Currency> price = readNumber(editors.ed_cenaz, separator);
  if (editors.ed_cenaz.trimmed().isEmpty() || !quantity || *quantity == Currency() || !price) return false;
  QString text = quantity->multiplied(*price).rounded(2).toString();
  if (separator != u'.') text.replace(u'.', separator);
  editors.ed_sum = text;
  return true;
}

bool priceFromSum(LineEditors& editors, QChar separator) {
  const std::optional<Currency> quantity = readNumber(editors.ed_kol, separator);
  const std::optional<Currency> sum = readNumber(editors.ed_sum, separator);
  // Ruling out a zero quantity here keeps the division below from dividing by zero.
  if (editors.ed_sum.trimmed().isEmpty() || !quantity || *quantity == Currency() || !sum) return false;
  // Rounding can part price and sum: 100 for 3 pieces gives 33.33, which multiplied back is 99.99.
  // ed_sum therefore keeps the typed value.
  QString text = sum->divided(*quantity).rounded(2).toString();
  if (separator != u'.') text.replace(u'.', separator);
  editors.ed_cenaz = text;
  return true;
}

bool packagesEntered(const ReceiptContext& context, ReceiptDocument& document, int row, const QString& packages,
                     LineEditors& editors) {
  if (!validRow(document, row) || document.doc_posted || packages.trimmed().isEmpty()) return false;
  bool whole = false;
  const int count = packages.trimmed().toInt(&whole);
  // Zero packages are accepted and make the quantity zero; fractions and negative counts are
  // refused.
  if (!whole || count < 0) {
    refuse(context, packages);
    return false;
  }
  bool key = false;
  const int goods = document.cell(row, ColGoods).trimmed().toInt(&key);
  // A line without a numeric goods key has no pack size to look up, so it stays unchanged without
  // a message.
  if (!key) return false;
  QSqlQuery query = context.db().exec(QStringLiteral("select FKOLUP from TNOMENKL where FID = ?"), {goods});
  if (!shell::Db::next(query)) return false;
  // With FKOLUP 12, 3 packages give a quantity of 36.
  const Currency quantity = Currency::fromVariant(query.value(0)).multiplied(Currency::fromInt(count));
  document.setCell(row, ColQuantity, document.amountText(quantity));
  document.setCell(row, ColPackages, QString::number(count));
  // The editor must follow the cell, or a later quantityLeft would write the old quantity back.
  editors.ed_kol = document.cell(row, ColQuantity);
  writeSums(document, row);
  return true;
}

}  // namespace receipt
