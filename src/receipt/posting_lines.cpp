/*
 * Works out the figures of posting and transfer lines and interprets the keys and codes typed for
 * them. Itogo and StringGrid2Click both read the side labels through readLabels, so a total and a
 * click show stock by the same rule. postingMarkupLeft writes its results to the editors and to
 * the grid row, and the two key tables at the end turn key presses into commands.
 */
#include "receipt/posting_lines.h"

#include "catalog/goods_record.h"
#include "shell/db.h"

#include <QtCore/qnamespace.h>
#include <algorithm>

namespace receipt {

namespace {

// Brings the setting into 0 to 2, so 5 counts as 2.
int places(const ReceiptDocument& document) { return std::clamp(document.SpinEdit1, 0, 2); }

// A blank text is zero, while nullopt means unreadable or beyond the limit. "12,5" is read as
// 12.5.
std::optional<Currency> readNumber(const QString& typed) {
  QString text = typed.trimmed();
  if (text.isEmpty()) return Currency();
  text.replace(u',', u'.');
  const std::optional<Currency> value = Currency::parse(text);
  if (!value || !value->withinLimit()) return std::nullopt;
  return value;
}

// The side labels of the goods of `row`: stock from the newest ledger row
// of the goods in any warehouse (the kept row with the highest key).
void readLabels(const ReceiptContext& context, const PostingDocument& document, int row, PostingTotals& totals) {
  readSideLabels(
      context, document.cell(row, ColGoods), document.decimalSeparator,
      [&context](int goods) -> std::optional<Currency> {
        const QVariant stock = context.db().scalarPrepared(
            QStringLiteral("select first 1 FITOGO from TOSTATOK_LAST where FTOVAR = ? order by FID desc"), {goods});
        // No ledger row gives nullopt, which keeps "never stocked" apart from a stock of zero.
        if (!stock.isValid()) return std::nullopt;
        return Currency::fromVariant(stock);
      },
      totals);
}

}  // namespace

PostingTotals Itogo(const ReceiptContext& context, PostingDocument& document) {
  PostingTotals totals;
  const bool lines = !document.isEmpty();
  // Must run before the totals are copied out of the document below.
  totals.totalsVisible = writeTotals(document);
  if (totals.totalsVisible && lines && !context.settings().upak) {
    document.zeroBlankCellsOfLastLine({ColPackages, ColQuantity, ColPurchaseSum, ColRetailSum});
    const int last = document.rowCount() - 1;
    // Written first, so the line keeps 0 packages when the size or quantity is missing or zero.
    document.setCell(last, ColPackages, QStringLiteral("0"));
    const std::optional<Currency> size = Currency::parse(document.cell(last, ColPackSize).trimmed());
    const std::optional<Currency> quantity = Currency::parse(document.cell(last, ColQuantity).trimmed());
    // The zero test on the size also guards the division. Quantity 30 with pack size 12 gives 2.5,
    // which rounds to 2.
    if (size && quantity && !size->isZero() && !quantity->isZero())
      document.setCell(last, ColPackages, quantity->divided(*size).rounded(0).toString(0));
  }
  totals.ed_itog_z = document.ed_itog_z;
  totals.ed_itog_r = document.ed_itog_r;
  // Without lines there is no row whose goods could be looked up.
  if (!lines) return totals;
  readLabels(context, document, document.currentOrLastRow(), totals);
  return totals;
}

PostingTotals StringGrid2Click(const ReceiptContext& context, PostingDocument& document, int row,
                               LineEditors& editors) {
  PostingTotals totals;
  // A row that is not taken gives back empty labels and leaves the database unread.
  if (!takeLineIntoEditors(document, row, editors)) return totals;
  readLabels(context, document, row, totals);
  return totals;
}

bool postingMarkupLeft(const ReceiptContext& context, PostingDocument& document, int row, LineEditors& editors) {
  // Row 0 is refused, so lines count from 1; a posted document or one with a save error is not
  // changed either.
  if (row < 1 || row >= document.rowCount() || document.doc_posted || document.save_error) return false;
  const std::optional<Currency> purchase = readNumber(editors.ed_cenaz);
  // A blank markup counts as 0 percent. Otherwise it must be a whole number, so "12.5" is refused,
  // as is a negative one.
  bool ok = editors.ed_proz.trimmed().isEmpty();
  const int percent = ok ? 0 : editors.ed_proz.trimmed().toInt(&ok);
  if (!purchase || !ok || percent < 0) {
    // The purchase price is reported first when both texts are wrong.
    context.tell(QStringLiteral("Число введено не корректно: ") + (purchase ? editors.ed_proz : editors.ed_cenaz));
    return false;
  }
  if (editors.ed_cenaz.trimmed().isEmpty()) editors.ed_cenaz = QStringLiteral("0");
  if (editors.ed_proz.trimmed().isEmpty()) editors.ed_proz = QStringLiteral("0");
  // Multiplies before dividing, with the product checked for overflow: price 80 at 25 percent
  // gives 80 × 125 = 10000, then 100.
  std::optional<Currency> raised = purchase->checkedProduct(Currency::fromInt(100 + percent));
  if (raised) raised = raised->divided(Currency::fromInt(100));
  if (!raised || !raised->withinLimit()) {
    context.tell(QStringLiteral("Цена больше допустимого ") + Currency::limit().toString());
    return false;
  }
  const Currency retail = raised->rounded(places(document));
  editors.ed_cenar = document.amountText(retail);
  document.setCell(row, ColRetailPrice, editors.ed_cenar);
  document.setCell(row, ColMarkup, QString::number(percent));
  // Uses the rounded price, so the sum agrees with the price shown. With two places, 9.99 at 15
  // percent is 11.4885, shown as 11.49, and ten pieces come to 114.90.
  const std::optional<Currency> sum = document.amount(row, ColQuantity).checkedProduct(retail, places(document));
  if (!sum || !sum->withinLimit()) {
    context.tell(QStringLiteral("Сумма строки больше допустимого ") + Currency::limit().toString());
    return false;
  }
  document.setCell(row, ColRetailSum, document.amountText(*sum));
  return true;
}

QChar Klava(QChar key) { return editorKey(key, u','); }

QChar Klava2(QChar key) {
  // The bound of 128 keeps out digits of other scripts.
  if ((key.isDigit() && key.unicode() < 128) || key == u'\b' || key == u'\r' || key == u'\n') return key;
  return QChar(u'0');
}

EntryCode entryCode(const QString& buffer, bool article) {
  EntryCode entry;
  entry.code = buffer;
  // Tested before the article box, so "!!" wins over it, and the code is passed on whole.
  if (buffer.contains(QStringLiteral("!!"))) {
    entry.route = EntryRoute::Barcode;
  } else if (article) {
    // With the box ticked, length and a single "!" no longer matter.
    entry.route = EntryRoute::Article;
  } else if (!buffer.contains(u'!') && buffer.size() < 6) {
    // "12345" is short and "123456" a barcode. An empty buffer also lands here.
    entry.route = EntryRoute::Short;
  } else {
    entry.route = EntryRoute::Barcode;
    // Drops one "!" only, at the start: "!123" becomes the barcode "123", since the "!" already
    // kept it from the short route.
    if (entry.code.startsWith(u'!')) entry.code.remove(0, 1);
  }
  return entry;
}

const std::vector<EntryKey>& entryKeys() {
  // Return and the keypad's Enter are separate Qt keys, so both are listed. Supplier has no row
  // here, so entryCommand does not return it.
  static const std::vector<EntryKey> keys = {
      {Qt::Key_F, true, EntryCommand::Search},           {Qt::Key_F1, false, EntryCommand::Help},
      {Qt::Key_F2, false, EntryCommand::Close},          {Qt::Key_F3, false, EntryCommand::Scanner},
      {Qt::Key_B, true, EntryCommand::Scanner},          {Qt::Key_F5, false, EntryCommand::Post},
      {Qt::Key_F7, false, EntryCommand::Picture},        {Qt::Key_F8, false, EntryCommand::Picker},
      {Qt::Key_Escape, false, EntryCommand::Clear},      {Qt::Key_Delete, false, EntryCommand::Clear},
      {Qt::Key_Return, true, EntryCommand::BasisDialog}, {Qt::Key_Enter, true, EntryCommand::BasisDialog},
  };
  return keys;
}

// Ctrl must match exactly: F3 alone restarts the scanner, while Ctrl+F3 finds nothing here.
std::optional<EntryCommand> entryCommand(int key, bool control) {
  for (const EntryKey& entry : entryKeys())
    if (entry.key == key && entry.control == control) return entry.command;
  return std::nullopt;
}

}  // namespace receipt
