// Opening a new receipt: the header a new document starts with, the warehouses offered and the date check.
#pragma once

#include "receipt/receipt_context.h"
#include "receipt/receipt_document.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace receipt {

// A row of the warehouse chooser (TSKLAD).
struct ReceiptWarehouse {
  int id = 0;
  QString code;
  QString name;
};

// What the window shows besides the document after a new-document reset.
struct NewReceipt {
  bool dateWarning = false;  // 1/27: the computer's date looks wrong
  std::vector<ReceiptWarehouse> warehouses;
  int warehouseRow = -1;        // the chooser's row of the setting sklad; -1 none
  bool pricesEditable = true;   // avt_cena other than "0"
  bool packagesShown = false;   // upak
  bool seriesShown = false;     // usn
  bool piecesBoxShown = false;  // siz: CheckBox2
};

// The whole days between the latest receipt's date and `now` (either way,
// fraction dropped) reach 11: the computer's date is to be checked.
bool receiptDateLooksWrong(const QDate& latest, const QDateTime& now);

// The warehouses the chooser offers: with msklad every one not marked
// "reserv", else only the store's own (setting sklad). Throws shell::DbError.
std::vector<ReceiptWarehouse> receiptWarehouses(const ReceiptContext& context);
// Every warehouse, the reserve too: the destinations a transfer may name.
std::vector<ReceiptWarehouse> destinationWarehouses(const ReceiptContext& context);

// A new document's header: unsaved, unposted, no save error, no number,
// dated `now`, basis `basis`, no totals.
void newDocumentHeader(ReceiptDocument& document, const QDateTime& now, const QString& basis);

// What a new receipt and a new posting start with alike: an empty firm or
// firm2 setting reads "0"; the lines, the flags, the number and the totals
// emptied, dated `now`, basis `basis`, the rounding of okrug. True when the
// computer's date looks wrong by the latest receipt. Throws shell::DbError,
// before the document is touched.
bool clearForNewDocument(const ReceiptContext& context, ReceiptDocument& document, const QDateTime& now,
                         const QString& basis);

// The new-document reset: an empty purchase dated `now`, basis 1/10, the
// own firm of the setting firm in VLE rows 0 and 1 (an empty firm or firm2
// setting reads "0"), the chooser on the store's warehouse. The counterparty
// rows and ed_post keep the previous document's. Throws shell::DbError.
NewReceipt resetReceipt(const ReceiptContext& context, ReceiptDocument& document, const QDateTime& now);

}  // namespace receipt
