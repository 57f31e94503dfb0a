/*
 * Binds the generic grid model to the receipt document's own lines and column titles.
 */
#include "receipt/ui/receipt_lines_model.h"

namespace receipt {

ReceiptLinesModel::ReceiptLinesModel(ReceiptDocument& document, QObject* parent)
    : GridLinesModel(document.lines(), {ColumnCount, &ReceiptDocument::columnTitles}, parent) {}

}  // namespace receipt
