// The sale's cash order without the windows: the receipt order of a sale or the outflow order of a return, found or
// prepared.
#pragma once

#include "fiscal/cash_orders.h"
#include "sale/sale_document.h"
#include "shell/db.h"

#include <QDateTime>
#include <QString>

namespace sale {

enum class SaleCashOrderKind {
  Refused,   // a sale that is not saved: "Проведите или сохраните", no window
  Existing,  // the document's order is written already: shown, not posted again
  Prepared,  // a new order for the document, ready to post in its window
  ByHand,    // a return that is not saved: the outflow window opens empty
};

struct SaleCashOrder {
  SaleCashOrderKind kind = SaleCashOrderKind::Refused;
  fiscal::CashDirection direction = fiscal::CashDirection::Receipt;  // receipt for a sale, outflow for a return
  fiscal::CashOrder order;                                           // Existing and Prepared
  QString typedName;                                                 // Existing: its FFIO
};

// The cash order of the saved document (its header by sale_doc_id): the
// order already written for it, or a new one of the header's FSUMR from
// the sale's firm to its buyer (prepareCashOrder: the prepared mark, the
// balance before it in kassa_itogo). kassar_link tells a return from a
// sale. Throws DbError.
SaleCashOrder saleCashOrder(shell::Db& db, fiscal::CashOrderState& state, const SaleDocument& document,
                            const QDateTime& now);

}  // namespace sale
