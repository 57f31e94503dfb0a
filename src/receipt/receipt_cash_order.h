// The supplier's cash order of a stored receipt made by hand: the order already written found, else a new one prepared.
#pragma once

#include "fiscal/cash_orders.h"
#include "receipt/receipt_document.h"
#include "shell/db.h"

#include <QDateTime>
#include <QString>

namespace receipt {

enum class ReceiptCashOrderKind {
  Refused,   // not stored yet: "Проведите или сохраните"
  Existing,  // the receipt's order is written: shown, not posted again
  Prepared,  // a new outflow order of the header's FSUMZ, ready to post
};

struct ReceiptCashOrder {
  ReceiptCashOrderKind kind = ReceiptCashOrderKind::Refused;
  fiscal::CashOrder order;  // Existing and Prepared
  QString typedName;        // Existing: its FFIO
};

// The order of the stored receipt `document` (its header by ed_num). An
// order is found through the receipt's own links (TDPRICHOD.FRORDER, then
// TJPRICHOD.FDOCKASS); otherwise one is prepared from our firm to the
// supplier (prepareCashOrder: its post writes both links, the balance before
// it stands in kassa_itogo). Throws DbError.
ReceiptCashOrder receiptCashOrder(shell::Db& db, fiscal::CashOrderState& state, const ReceiptDocument& document,
                                  const QDateTime& now);

}  // namespace receipt
