// Saving a posting or transfer (its SavePrichod and ReSavePrichod): the receipt's writer with the posting's shape.
#pragma once

#include "receipt/posting_document.h"
#include "receipt/receipt_context.h"
#include "receipt/receipt_saving.h"

#include <QString>
#include <functional>

namespace receipt {

// The per-line audit line of a posting: "code-<key>-price-<retail>-qw-<quantity>".
QString postingLineAuditLine(const ReceiptDocument& document, int row);

// What a header lacks for the document to be stored or posted, as the
// operator's message; empty when nothing. An arrival warehouse or own firm
// missing gives 13/20; a transfer needs an outflow warehouse other than the
// arrival one. `forPosting` off lets a save store an unknown arrival
// warehouse as 0.
QString postingHeaderProblem(const ReceiptContext& context, const PostingDocument& document, bool forPosting);

// The cells the save stores as the grid shows them afterwards: an empty
// markup becomes "0"; with `upak` the pack size (column 12) becomes the
// quantity over the packages to 2 places, kept as it is for 0 packages.
// Sets the document's warehouse to the arrival one (0 when none).
void preparePostingLines(PostingDocument& document, bool upak);

// The document's rows in the receipt tables: FFIRM the own firm, FREG2 5
// or 7, a transfer's second journal row (FREG3 1) for the outflow warehouse,
// any quantity text that reads as a number, the "-price-" audit line.
RecordShape postingShape(const PostingDocument& document);

// SavePrichod / ReSavePrichod of the posting window (doc_saved decides):
// the header checked, the lines prepared, then the receipt's plain save in a
// posting unit of its own. A failure rolls back and keeps the document.
SaveOutcome SavePostingDocument(const ReceiptContext& context, PostingDocument& document,
                                const std::function<void()>& hidePicker = {});

}  // namespace receipt
