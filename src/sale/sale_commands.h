// The sale window's menu commands and tool buttons without a screen: the shipment-list and store-sales loads, the
// weight for a paid sum, a new package stamp, deleting sold barcodes and repeating the register receipt.
#pragma once

#include "catalog/goods_record.h"
#include "fiscal/fiscal_context.h"
#include "sale/sale_desk.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sale {

// A file the sale will not load: it names the file and the line, and nothing
// of the file has been put into the sale.
class LoadRefused : public std::runtime_error {
 public:
  explicit LoadRefused(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// The most lines a shipment list or a store sales file may hold, and its
// largest size in bytes. A file beyond either is refused before its lines
// are read (see sale_commands.cpp for why these figures).
inline constexpr int kMaxLoadedLines = 20'000;
inline constexpr qint64 kMaxLoadedBytes = 16 * 1024 * 1024;

// One line of a shipment list (".txo"): goods key, packs, quantity, each
// ended by ";" (the quantity may end the line instead), the quantity with
// a comma or a point.
struct ShipmentLine {
  int goods = 0;
  QString packs;
  QString quantity;
  std::optional<catalog::GoodsRecord> record;  // the goods row as the reading found it
};
// Reads the whole file first: a file beyond the limits above, or a line
// cut short or with an empty field, whose goods key is no number or names
// no goods, whose packs or quantity
// is no number, negative or beyond Currency::limit(), or whose sums at the
// catalogue's prices leave the limit, refuses the file, naming the line.
std::vector<ShipmentLine> readShipmentList(shell::Db& db, const QString& path);
// Appends the lines after the sale's own, each completed from the catalogue
// and recalculated, then the totals once: the time grows with the lines.
// Throws LoadRefused, with nothing appended, when the sale's total with
// the lines would leave the limit.
void appendShipmentLines(SaleDesk& desk, const std::vector<ShipmentLine>& lines);

// One line of another store's sales file ("sr*.csv", Windows-1251): the
// twelve values after FNS, for the grid's columns 1 to 12.
struct StoreSaleLine {
  QStringList values;
  int goodsWarehouse = 0;  // FSKLAD of the goods in this catalogue
};
// Reads the whole file first: beyond the limits above, a line with fewer
// than 13 values, unknown goods, a figure that is no number, negative or
// beyond the limit, or a retail or cost sum that is not its quantity times
// its price by the sale's line rule refuses the file, naming the line.
std::vector<StoreSaleLine> readStoreSales(shell::Db& db, const QString& path);
// Appends the lines as the other store priced them; the warehouse column
// from the catalogue; then the totals. Throws LoadRefused, with nothing
// appended, when the sale's total with the lines would leave the limit.
void appendStoreSales(SaleDesk& desk, const std::vector<StoreSaleLine>& lines);

// What a paid sum buys of goods at `price`, to grams; 0 without a price.
Currency weightForSum(const QString& paid, Currency price);

// "Новая упаковка/Емкость": the line's SN becomes the moment; nothing with usn.
bool stampNewPackage(SaleDocument& document, int row, bool usn, const QDateTime& now);

// Deletes the extra barcodes scanned for a sold line (its codes joined by
// ";") and commits retaining. Returns how many rows went.
int deleteSoldBarcodes(shell::Db& db, const QString& codes);

// "Чек ККМ": queues the sale for the print service (vbs_save) and, when the
// register prints here (checkfr without vbs_on), prints the shown sale's
// receipt again. True when a receipt printed.
struct ReceiptRepeat {
  bool queued = false;
  bool startPrintService = false;
  bool printed = false;
};
ReceiptRepeat repeatRegisterReceipt(fiscal::FiscalContext& fiscal, const QString& number, bool isReturn);

}  // namespace sale
