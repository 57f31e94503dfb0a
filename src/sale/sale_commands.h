// The sale window's menu commands and tool buttons without a screen: the shipment-list and store-sales loads, the
// weight for a paid sum, a new package stamp, deleting sold barcodes and repeating the register receipt.
#pragma once

#include "fiscal/fiscal_context.h"
#include "sale/sale_desk.h"

#include <QDateTime>
#include <QString>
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

// One line of a shipment list (".txo"): goods key, packs, quantity, each
// ended by ";"; a value without its ";" is empty.
struct ShipmentLine {
  int goods = 0;
  QString packs;
  QString quantity;
};
// Reads the whole file first: a line whose goods key is no number, names
// no goods or whose packs or quantity is no number refuses the file.
std::vector<ShipmentLine> readShipmentList(shell::Db& db, const QString& path);
// Appends the lines after the sale's own, each completed from the catalogue
// and recalculated, then the totals.
void appendShipmentLines(SaleDesk& desk, const std::vector<ShipmentLine>& lines);

// One line of another store's sales file ("sr*.csv", Windows-1251): the
// twelve values after FNS, for the grid's columns 1 to 12.
struct StoreSaleLine {
  QStringList values;
};
std::vector<StoreSaleLine> readStoreSales(shell::Db& db, const QString& path);
// Appends the lines as the other store priced them; the warehouse column
// from the catalogue; then the totals.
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
