// Opening a new posting or transfer: the own firm and the store's warehouse of the settings, the date check.
#pragma once

#include "receipt/posting_document.h"
#include "receipt/receipt_context.h"

#include <QDateTime>

namespace receipt {

// What the window shows besides the document after the opening.
struct NewPosting {
  bool dateWarning = false;     // 1/27: the computer's date looks wrong
  bool pricesEditable = true;   // avt_cena other than "0"
  bool packagesShown = false;   // upak: Edit1 and columns 4 and 12
  bool piecesBoxShown = false;  // siz: CheckBox2
};

// The opening of MenuItem25Click: an empty document dated `now`, basis
// 1/45, VLE rows 0 and 1 the firm of the setting firm (only these rows give
// the own firm), rows 2 and 3 the warehouse of the setting sklad, ed_firm
// and ed_sklad their names. The kind, the outflow warehouse and its field
// keep what the previous document left; rows 4 to 7 too. Throws shell::DbError.
NewPosting resetPosting(const ReceiptContext& context, PostingDocument& document, const QDateTime& now);

}  // namespace receipt
