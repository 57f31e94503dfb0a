// ReceiptLinesModel: the receipt's line grid StringGrid2 as a table model over the document's cells.
#pragma once

#include "receipt/receipt_document.h"

#include "shell/ui/grid_lines_model.h"

namespace receipt {

// Every column of the document's lines, under the document's titles.
class ReceiptLinesModel : public shell::GridLinesModel<ReceiptLine> {
 public:
  explicit ReceiptLinesModel(ReceiptDocument& document, QObject* parent = nullptr);
};

}  // namespace receipt
