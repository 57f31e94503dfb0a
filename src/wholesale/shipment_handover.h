// The shipment list passed on: the rows checked against the catalogue, the lines of a new sale, receipt or transfer,
// and the shipment list file (".txo").
#pragma once

#include "catalog/goods_record.h"
#include "sale/sale_commands.h"
#include "wholesale/shipment_list.h"

#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace receipt {
class ReceiptDocument;
}
namespace sale {
class SaleDesk;
}

namespace shipment {

// A row that cannot be handed over: the text names the row and why;
// nothing has reached the target.
class HandoverRefused : public std::runtime_error {
 public:
  explicit HandoverRefused(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// A list row with its goods row as the catalogue has it now.
struct HandoverLine {
  ShipmentRow row;
  catalog::GoodsRecord goods;
};

// Every row checked before any target is touched: goods that exist and are
// not deleted, packs not negative, a quantity above 0. Throws HandoverRefused
// naming the first bad row; shell::DbError from the catalogue.
std::vector<HandoverLine> checkedLines(shell::Db& db, const std::vector<ShipmentRow>& rows);

// Into the sale: the lines after the new sale's own, each recalculated, then
// the totals. Throws sale::LoadRefused, nothing appended, when the sale's
// total would leave the limit.
void fillSale(sale::SaleDesk& desk, const std::vector<HandoverLine>& lines);

// Into a receipt or a transfer grid: columns 1-6, 8, 9-11 and 13 of each
// line; the purchase sum rounded to 2 places, the retail sum to
// `retailDecimals` (the window's rounding box), halves to even. Throws
// HandoverRefused, nothing appended, when a sum leaves the limit.
void fillReceiptLines(receipt::ReceiptDocument& document, const std::vector<HandoverLine>& lines, int retailDecimals);

// The transfer's arrival warehouse row: the profile (FMOL) of the warehouse
// of the setting `sklad`; with several warehouses the reserve ones are left
// out, and a `sklad` among them gives the first other warehouse's. Empty
// when no warehouse answers. Throws shell::DbError.
QString transferArrivalProfile(shell::Db& db, bool msklad, const QString& sklad);

// The shipment list file: one "key;packs;quantity;" line a row, CR LF ended,
// the quantity with at most four decimals and `decimalSeparator` (the
// system's: "123;3;3,75;"), written under a temporary name and renamed at
// the end, so a failure leaves any earlier file whole. The error text on
// failure, none on success.
std::optional<QString> writeShipmentFile(const QString& path, const std::vector<ShipmentRow>& rows,
                                         QChar decimalSeparator);
QByteArray shipmentFileBytes(const std::vector<ShipmentRow>& rows, QChar decimalSeparator);

}  // namespace shipment
