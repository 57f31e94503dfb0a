// A saved posting read back: its header for the posted view and the invoice, its lines for the saved-lines grid.
#pragma once

#include "receipt/posting_document.h"
#include "receipt/receipt_context.h"
#include "sale/paper_receipts.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

namespace receipt {

struct SavedPosting {
  qint64 key = 0;
  QString number;
  QDate date;
  QTime time;
  Currency purchaseTotal, retailTotal;
  QString firmCode, ownFirmCode;  // FFIRM, FPFIRM
};

// The saved header and journal row of `number`; none when it is gone.
// Throws shell::DbError.
std::optional<SavedPosting> readSavedPosting(shell::Db& db, const QString& number);

// The columns of the saved-lines grid DBGrid1 and the fields they show.
const QStringList& savedLineFields();

// One saved line, its cells as the grid shows them (savedLineFields order).
struct SavedLine {
  qint64 key = 0;  // TDDPRICHOD.FID
  QStringList cells;
};

// The lines of `number` in the order of `field` (one of savedLineFields,
// ascending; else by line number). Throws shell::DbError.
std::vector<SavedLine> readSavedLines(shell::Db& db, const QString& number, const QString& field = {});

// The invoice's queries: the header by key, its lines, the firm FFIRM and
// the own firm FPFIRM.
struct PostingInvoiceStatements {
  sale::PrintStatement header, lines, firm, ownFirm;
};
PostingInvoiceStatements postingInvoiceStatements(const SavedPosting& saved);

// Delete in the saved lines. Nothing on a posted document (false). An
// unsaved document loses line `row` of its grid. A saved one, in one posting
// unit committed retaining: the stored line `lineKey` detached from its
// document (its number set to 0), the grid's line of the same number
// removed and the document saved again. A failure tells "Не удаляется"
// (13/44), rolls back and keeps the lines.
bool deleteSavedLine(const ReceiptContext& context, PostingDocument& document, qint64 lineKey, int row);

}  // namespace receipt
