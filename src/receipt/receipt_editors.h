// The receipt's line editors: quantity, prices, markup, line sum and packages written back into the selected line.
#pragma once

#include "receipt/receipt_context.h"
#include "receipt/receipt_document.h"

#include <QChar>
#include <QString>

namespace receipt {

// What the editors of the entry row hold.
struct LineEditors {
  QString ed_kol, ed_cenaz, ed_proz, ed_cenar, ed_sum;
};

// Klava: digits, Backspace and Enter pass; "," and "." become `separator`;
// any other character becomes "0".
QChar editorKey(QChar key, QChar separator);

// The editors' leave-recalculation of line `row`: the editor's text into its
// cell and the line's sums after it (purchase sum to 2 places, retail sum to
// SpinEdit1). An empty editor counts 0. A text that is no number is told and
// nothing is written. False when nothing changed.
bool quantityLeft(const ReceiptContext& context, ReceiptDocument& document, int row, LineEditors& editors);
bool purchasePriceLeft(const ReceiptContext& context, ReceiptDocument& document, int row, LineEditors& editors);
bool retailPriceLeft(const ReceiptContext& context, ReceiptDocument& document, int row, LineEditors& editors);

// The markup editor with the percent it holds (a whole number): with the
// default markup proc_nak set and a percent other than 0 and 100, the retail
// price := purchase × (1 + percent / 100) to SpinEdit1 places, into the
// editor and the line, and the retail sum after it.
bool markupEntered(const ReceiptContext& context, ReceiptDocument& document, int row, LineEditors& editors,
                   int procNak);

// Enter in the purchase price: ed_sum := quantity × price to 2 places; Enter
// in the sum: ed_cenaz := sum / quantity to 2 places. An empty or zero
// quantity does nothing.
bool sumFromPrice(LineEditors& editors, QChar separator);
bool priceFromSum(LineEditors& editors, QChar separator);

// Packages typed into Edit1: quantity := packages × the goods' FKOLUP,
// "Уп." := the packages. Not on a posted document. Throws shell::DbError.
bool packagesEntered(const ReceiptContext& context, ReceiptDocument& document, int row, const QString& packages,
                     LineEditors& editors);

}  // namespace receipt
