/*
 * Turns the rows of a shipment list into lines of a sale, a receipt or transfer grid, or a text
 * file. checkedLines() comes first for the documents: it pairs each row with its goods record, and
 * the fill functions take prices, names and series from that record. The file needs only the rows
 * themselves. Refusals are thrown before a grid is touched, so a caller never has to undo half a
 * handover. A failed file write comes back as text instead.
 */
#include "wholesale/shipment_handover.h"

#include "receipt/receipt_document.h"
#include "sale/sale_desk.h"
#include "shell/db.h"
#include "shell/whole_file.h"

#include <QSqlQuery>

namespace shipment {

std::vector<HandoverLine> checkedLines(shell::Db& db, const std::vector<ShipmentRow>& rows) {
  std::vector<HandoverLine> lines;
  lines.reserve(rows.size());
  for (const ShipmentRow& row : rows) {
    // Always leaves by an exception, which is why goods can be dereferenced after the first check
    // below.
    const auto refuse = [&](const QString& why) {
      throw HandoverRefused(QStringLiteral("Строка %1 (код %2): %3. Ничего не передано, список не изменён.")
                                .arg(row.number)
                                .arg(row.goods)
                                .arg(why));
    };
    const std::optional<catalog::GoodsRecord> goods = catalog::loadGoods(db, row.goods);
    if (!goods) refuse(QStringLiteral("такого товара нет"));
    if (goods->FUD != 0) refuse(QStringLiteral("товар удалён"));
    if (row.packs < 0) refuse(QStringLiteral("упаковок меньше 0"));
    if (row.quantity <= shell::Currency() || !row.quantity.withinLimit())
      refuse(QStringLiteral("количество %1 не больше 0 или больше допустимого").arg(row.quantity.toString()));
    // The record is copied into the line, so filling reads no goods again and uses the values that
    // were checked.
    lines.push_back({row, *goods});
  }
  return lines;
}

void fillSale(sale::SaleDesk& desk, const std::vector<HandoverLine>& lines) {
  std::vector<sale::ShipmentLine> saleLines;
  saleLines.reserve(lines.size());
  for (const HandoverLine& line : lines)
    saleLines.push_back({line.row.goods, QString::number(line.row.packs), line.row.quantity.toString(), line.goods});
  sale::appendShipmentLines(desk, saleLines);
}

// Works in two passes: all sums are computed first, then the rows are appended. An overflow in the
// last line therefore throws while the document is still unchanged; merging the loops would lose
// that.
void fillReceiptLines(receipt::ReceiptDocument& document, const std::vector<HandoverLine>& lines, int retailDecimals) {
  struct Sums {
    Currency purchase, retail;
  };
  std::vector<Sums> sums;
  sums.reserve(lines.size());
  for (const HandoverLine& line : lines) {
    const std::optional<Currency> purchase = line.row.quantity.checkedProduct(line.goods.FCENAZ, 2);
    // Rounding may differ from the purchase sum: 1.5 at 3.30 is 4.95, which becomes 5 when
    // retailDecimals is 0.
    const std::optional<Currency> retail = line.row.quantity.checkedProduct(line.goods.FCENAR, retailDecimals);
    if (!purchase || !retail)
      throw HandoverRefused(QStringLiteral("Строка %1 (код %2): сумма больше допустимого %3. Ничего не передано.")
                                .arg(line.row.number)
                                .arg(line.row.goods)
                                .arg(Currency::limit().toString()));
    sums.push_back({*purchase, *retail});
  }
  // sums[i] belongs to lines[i], so both must keep the same order and length.
  for (size_t i = 0; i < lines.size(); ++i) {
    const HandoverLine& line = lines[i];
    const int row = document.appendLine();
    document.setCell(row, receipt::ColGoods, QString::number(line.row.goods));
    document.setCell(row, receipt::ColPackages, QString::number(line.row.packs));
    document.setCell(row, receipt::ColUnit, line.row.unit.trimmed());
    document.setCell(row, receipt::ColQuantity, document.amountText(line.row.quantity));
    document.setCell(row, receipt::ColName, line.goods.FDESCR.trimmed());
    document.setCell(row, receipt::ColPurchasePrice, document.amountText(line.goods.FCENAZ));
    document.setCell(row, receipt::ColRetailPrice, document.amountText(line.goods.FCENAR));
    document.setCell(row, receipt::ColBarcode, line.goods.FSHKOD.trimmed());
    document.setCell(row, receipt::ColPurchaseSum, document.amountText(sums[i].purchase));
    document.setCell(row, receipt::ColRetailSum, document.amountText(sums[i].retail));
    document.setCell(row, receipt::ColSeries, line.goods.FSROK.trimmed());
  }
}

// The separator is swapped only in the quantity, the one field with a fraction. An empty list
// gives empty bytes.
QByteArray shipmentFileBytes(const std::vector<ShipmentRow>& rows, QChar decimalSeparator) {
  QByteArray bytes;
  for (const ShipmentRow& row : rows)
    bytes += (QString::number(row.goods) + u';' + QString::number(row.packs) + u';' +
              row.quantity.toString().replace(u'.', decimalSeparator) + QStringLiteral(";\r\n"))
                 .toUtf8();
  return bytes;
}

QString transferArrivalProfile(shell::Db& db, bool msklad, const QString& sklad) {
  bool number = false;
  const int own = sklad.trimmed().toInt(&number);
  // With a single warehouse the setting must be a number, and there is no fallback to another
  // warehouse.
  if (!msklad) {
    if (!number) return {};
    return db.scalar(QStringLiteral("select FMOL from TSKLAD where FID = ?"), {own}).toString().trimmed();
  }
  // In SQL a null FMOL fails this comparison too, so such warehouses are left out along with the
  // reserve ones.
  QSqlQuery rows = db.exec(QStringLiteral("select FID, FMOL from TSKLAD where FMOL <> 'reserv' order by FID"));
  QString first;
  bool any = false;
  while (shell::Db::next(rows)) {
    const QString profile = rows.value(1).toString().trimmed();
    // With warehouses 1 (reserve), 2 and 3, a setting of 3 returns the profile of 3, while 1 is
    // not among the rows and falls back to 2, the lowest key left.
    if (number && rows.value(0).toInt() == own) return profile;
    // A separate flag is needed because the first profile may itself be blank and must still count
    // as the first.
    if (!any) first = profile;
    any = true;
  }
  return first;
}

std::optional<QString> writeShipmentFile(const QString& path, const std::vector<ShipmentRow>& rows,
                                         QChar decimalSeparator) {
  // An older list of that name stays whole unless the new one is on the disk.
  if (const QString error = shell::writeWholeFile(path, shipmentFileBytes(rows, decimalSeparator)); !error.isEmpty())
    return QStringLiteral("Файл отгрузки не записан.\n") + error;
  return std::nullopt;
}

}  // namespace shipment
