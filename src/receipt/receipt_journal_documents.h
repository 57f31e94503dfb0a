// A stored receipt-type document read back for its window: reopened, copied into a new purchase or turned into a sale.
#pragma once

#include "receipt/posting_document.h"
#include "receipt/receipt_document.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace shell {
class Db;
}

namespace receipt {

// The window that edits a journal kind: postings (5) and transfers written
// by the posting window (7) there, every other kind in the receipt window.
enum class StoredWindow { Receipt, Posting };
StoredWindow windowOfKind(int freg2);

// One stored line as the grid shows it.
struct StoredReceiptLine {
  int goods = 0;
  QString name, unit, barcode;
  QString packages, quantity, purchasePrice, markup, retailPrice, purchaseSum, retailSum, packSize;
  Currency quantityAmount, retailAmount;
};

// A stored document as committed now: its journal row, header and lines.
struct StoredReceipt {
  qint64 journalKey = 0;
  QString number;
  int freg1 = 0;
  int freg2 = 0;
  QDate date;
  QTime time;
  Currency purchaseTotal, retailTotal;
  bool headerFound = false;
  int warehouse = 0;  // the header's FSCLAD
  QString warehouseName;
  QString ownFirmCode, ownFirmName;
  QString supplierCode, supplierName;
  QString basis, author;
  // A transfer's outflow warehouse: the journal row with FREG3 1.
  std::optional<int> outflowWarehouse;
  QString outflowWarehouseName;
  std::vector<StoredReceiptLine> lines;  // by line number, then by key

  bool posted() const { return freg1 == 1; }
  StoredWindow window() const { return windowOfKind(freg2); }
};

// The document of journal row `journalKey`, its state read in a transaction
// of its own (the listing, and this desk's transaction, may be older than
// another desk's posting or deletion). None when the row is gone. Throws
// shell::DbError.
std::optional<StoredReceipt> readStoredReceipt(shell::Db& db, qint64 journalKey);
// The posted document of number `number` (the ledger's FNUMDOC); none when
// no posted journal row has it. Throws shell::DbError.
std::optional<StoredReceipt> readPostedReceipt(shell::Db& db, const QString& number);

// Reopening in the receipt window: the header, kind, the document's own
// warehouse, firm and supplier rows, and the lines; an unposted document
// editable and saved under its number, a posted one read-only.
void fillReopenedReceipt(const StoredReceipt& stored, ReceiptDocument& document);
// Reopening in the posting window; a transfer shows its outflow warehouse.
void fillReopenedPosting(const StoredReceipt& stored, PostingDocument& document);

// "Создать закупку": a new, unsaved purchase dated `now` with `basis`, the
// copied document's warehouse, firm, supplier and every line, numbered 1..n
// in line-number order; totals empty until the next Itogo.
void fillReceiptCopy(const StoredReceipt& stored, ReceiptDocument& document, const QDateTime& now,
                     const QString& basis);

}  // namespace receipt
