// PostingLinesModel: the posting window's line grid StringGrid2 as a table model over the document's 14 columns.
#pragma once

#include "receipt/posting_document.h"

#include "shell/ui/grid_lines_model.h"

namespace receipt {

// The receipt's columns up to the series, and the series column as this
// grid's untitled, empty one.
class PostingLinesModel : public shell::GridLinesModel<ReceiptLine> {
 public:
  explicit PostingLinesModel(PostingDocument& document, QObject* parent = nullptr);
};

}  // namespace receipt
