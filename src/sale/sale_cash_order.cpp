#include "sale/sale_cash_order.h"

#include <optional>

namespace sale {

namespace {

struct SavedHeader {
  int key = 0;
  Currency FSUMR;
  int FSCLAD = 0;
};

std::optional<SavedHeader> savedHeader(shell::Db& db, const SaleDocument& document) {
  if (!document.saved || document.sale_doc_id == 0) return std::nullopt;
  shell::PreparedQuery q =
      db.execPrepared(QStringLiteral("select FID, FSUMR, FSCLAD from TDRASCHOD where FID = ?"), {document.sale_doc_id});
  if (!q.next()) return std::nullopt;
  return SavedHeader{q.value(0).toInt(), Currency::fromVariant(q.value(1)), q.value(2).toInt()};
}

}  // namespace

SaleCashOrder saleCashOrder(shell::Db& db, fiscal::CashOrderState& state, const SaleDocument& document,
                            const QDateTime& now) {
  SaleCashOrder result;
  const bool isReturn = document.isReturn();
  result.direction = isReturn ? fiscal::CashDirection::Outflow : fiscal::CashDirection::Receipt;
  state.kassar_link = isReturn;

  // A return is paid out even before it is saved, but an order is tied
  // only to a saved document: the window then opens for an order by hand.
  const std::optional<SavedHeader> header = savedHeader(db, document);
  if (!header) {
    result.kind = isReturn ? SaleCashOrderKind::ByHand : SaleCashOrderKind::Refused;
    return result;
  }

  if (const std::optional<int> key =
          fiscal::findCashOrderFor(db, result.direction, fiscal::PaidDocument::Sale, header->key)) {
    if (std::optional<fiscal::WrittenCashOrder> written = fiscal::readCashOrder(db, result.direction, *key)) {
      result.kind = SaleCashOrderKind::Existing;
      result.order = written->order;
      result.typedName = written->typedName;
      // A return's order shows the document's own firm and buyer.
      if (isReturn) {
        if (auto firm = fiscal::readCounterparty(db, document.firmCode())) result.order.firm = *firm;
        if (auto buyer = fiscal::readCounterparty(db, document.buyerCode())) result.order.counterparty = *buyer;
      }
      return result;
    }
  }

  fiscal::DocumentPayment payment;
  payment.direction = result.direction;
  payment.amount = header->FSUMR;
  payment.documentKey = header->key;
  payment.warehouse = header->FSCLAD;
  payment.paid = fiscal::PaidDocument::Sale;
  // The order pays the sale's own firm, as the posting's cash rows do.
  payment.firm = {document.firmCode(), document.firmName().trimmed()};
  payment.counterparty = {document.buyerCode(), document.buyerName().trimmed()};
  result.kind = SaleCashOrderKind::Prepared;
  result.order = fiscal::prepareCashOrder(db, state, payment, now);
  return result;
}

}  // namespace sale
