/*
 * Binds the shared grid model to the document's lines, with the posting titles and series column.
 */
#include "receipt/ui/posting_lines_model.h"

namespace receipt {

PostingLinesModel::PostingLinesModel(PostingDocument& document, QObject* parent)
    : GridLinesModel(document.lines(), {PostingDocument::kColumnCount, &PostingDocument::postingTitles, ColSeries},
                     parent) {}

}  // namespace receipt
