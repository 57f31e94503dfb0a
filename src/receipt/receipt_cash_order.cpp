/*
 * Finds the cash order that pays the supplier of a stored receipt, or prepares a new one. The
 * header is read back from the database first, and its key, sum and warehouse drive the rest. An
 * order already written for that key is returned as Existing; otherwise a payment is filled in and
 * prepareCashOrder turns it into a Prepared order. Without a stored header the result keeps its
 * default kind, Refused.
 */
#include "receipt/receipt_cash_order.h"

#include <optional>

namespace receipt {

namespace {

struct StoredHeader {
  int key = 0;
  Currency FSUMZ;
  int FSCLAD = 0;
};

// Empty for an unsaved document, a blank number or a number with no row; receiptCashOrder answers
// all three the same way. When several headers share the number the highest FID wins: of 12 and 40
// it takes 40.
std::optional<StoredHeader> storedHeader(shell::Db& db, const ReceiptDocument& document) {
  const QString number = document.ed_num.trimmed();
  if (!document.doc_saved || number.isEmpty()) return std::nullopt;
  shell::PreparedQuery q = db.execPrepared(
      QStringLiteral("select first 1 FID, FSUMZ, FSCLAD from TDPRICHOD where FNUMDOC = ? order by FID desc"), {number});
  if (!q.next()) return std::nullopt;
  return StoredHeader{q.value(0).toInt(), Currency::fromVariant(q.value(1)), q.value(2).toInt()};
}

}  // namespace

ReceiptCashOrder receiptCashOrder(shell::Db& db, fiscal::CashOrderState& state, const ReceiptDocument& document,
                                  const QDateTime& now) {
  ReceiptCashOrder result;
  const std::optional<StoredHeader> header = storedHeader(db, document);
  if (!header) return result;

  constexpr fiscal::CashDirection outflow = fiscal::CashDirection::Outflow;
  // The search comes before any preparing, so a receipt whose order is found and read is not
  // offered a second outflow.
  if (const std::optional<int> key = fiscal::findCashOrderFor(db, outflow, fiscal::PaidDocument::Purchase, header->key))
    if (std::optional<fiscal::WrittenCashOrder> written = fiscal::readCashOrder(db, outflow, *key)) {
      result.kind = ReceiptCashOrderKind::Existing;
      result.order = written->order;
      result.typedName = written->typedName;
      // Shown with the receipt's own firm and supplier, as a new one would be.
      if (auto firm = fiscal::readCounterparty(db, document.vleValue(VleFirmCode))) result.order.firm = *firm;
      // Each party is replaced only when its look-up finds one; otherwise the party read with the
      // order stays.
      if (auto supplier = fiscal::readCounterparty(db, document.supplierCode())) result.order.counterparty = *supplier;
      return result;
    }

  fiscal::DocumentPayment payment;
  payment.direction = outflow;
  // Taken from the stored header, so edits on the window not yet saved do not change the amount.
  payment.amount = header->FSUMZ;
  payment.documentKey = header->key;
  payment.warehouse = header->FSCLAD;
  payment.paid = fiscal::PaidDocument::Purchase;
  payment.firm = {document.vleValue(VleFirmCode).trimmed(), document.vleValue(VleFirmName).trimmed()};
  payment.counterparty = {document.supplierCode().trimmed(), document.supplierName().trimmed()};
  result.kind = ReceiptCashOrderKind::Prepared;
  result.order = fiscal::prepareCashOrder(db, state, payment, now);
  return result;
}

}  // namespace receipt
