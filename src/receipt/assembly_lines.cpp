/*
 * Prepares an assembly's lines and totals in memory, reading the database but writing nothing to
 * it. resetAssembly starts the document from the settings. Lines then come one at a time, through
 * vibor_n for the goods and ed_kolExit for the quantity, or together from a transfer file. Both
 * ways end in Itogo, which renumbers the lines and puts the totals in the header. Lines start at
 * row 1 throughout, and currentRow links the line picked in the grid with the quantity field.
 */
#include "receipt/assembly_lines.h"

#include "catalog/goods_record.h"
#include "receipt/receipt_lines.h"
#include "receipt/transfer_file.h"
#include "shell/db.h"
#include "stock/ledger_rows.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace receipt {

namespace {

// The line information of `row`'s goods: its stock the kept balance in the document's warehouse.
void lineInformation(const ReceiptContext& context, const AssemblyDocument& document, int row, AssemblyTotals& totals) {
  // The balance is looked up through a callback, for the warehouse whose name ed_sklad shows; an
  // unmatched name gives warehouse 0.
  readSideLabels(
      context, document.cell(row, assembly::ColGoods), document.decimalSeparator,
      [&](int goods) { return stock::currentStock(context.db(), document.warehouse(), goods); }, totals);
}

}  // namespace

// The returned text is a message for the caller, not a failure: the document has been reset in
// either case, and an empty string means there is nothing to tell.
QString resetAssembly(const ReceiptContext& context, AssemblyDocument& document, const QDateTime& now) {
  const shell::Settings& settings = context.settings();
  const QChar separator = document.decimalSeparator;
  // The second firm's and warehouse's rows and the rest keep what they held.
  const QStringList kept = document.VLE;
  // The assignment wipes lines, flags and header together, which is why the separator and VLE were
  // copied first.
  document = AssemblyDocument();
  document.decimalSeparator = separator;
  // Starts at index 4, because rows 0 to 3 are filled from the settings below.
  for (int row = assembly::VleSecondFirmCode; row < kept.size() && row < document.VLE.size(); ++row)
    document.VLE[row] = kept.at(row);
  document.ed_date = now.date().toString(QStringLiteral("dd.MM.yyyy"));
  document.ed_time = now.time().toString(QStringLiteral("hh:mm:ss"));
  document.ed_osn = context.services.messages.mess(1, 46);
  document.ed_user = context.services.session.user_name;
  document.SpinEdit1 = std::clamp(settings.okrug, 0, 2);
  document.ed_itog_z = document.ed_itog_r = document.ed_itog_o = QString();

  shell::Db& db = context.db();
  // A blank firm setting is looked up as 0. If no firm is found, code and name are stored empty,
  // replacing the placeholders.
  const QString firm = settings.firm.trimmed().isEmpty() ? QStringLiteral("0") : settings.firm.trimmed();
  QString firmCode, firmName;
  QSqlQuery firmRow = db.exec(QStringLiteral("select FOBJECT, FSHORTNAME from TFIRM where FOBJECT = ?"), {firm});
  if (shell::Db::next(firmRow)) {
    firmCode = firmRow.value(0).toString().trimmed();
    firmName = firmRow.value(1).toString().trimmed();
  }
  document.setVle(assembly::VleFirmCode, QStringLiteral("Firm1"), firmCode);
  document.setVle(assembly::VleFirmName, QStringLiteral("Namefirm1"), firmName);
  // The key is stored as the setting has it, even when it is not a number or has no TSKLAD row;
  // only the name stays empty then.
  document.setVle(assembly::VleWarehouseKey, QStringLiteral("sklad1"), settings.sklad.trimmed());
  QString warehouseName;
  bool ok = false;
  const int warehouse = settings.sklad.trimmed().toInt(&ok);
  if (ok) {
    QSqlQuery row = db.exec(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {warehouse});
    if (shell::Db::next(row)) warehouseName = row.value(0).toString().trimmed();
  }
  document.setVle(assembly::VleWarehouseName, QStringLiteral("Namesklad1"), warehouseName);
  // The names must be shown after the rows are set, since firmCode and warehouseId match these
  // fields against them.
  document.ed_firm = document.vleValue(assembly::VleFirmName);
  document.ed_sklad = document.vleValue(assembly::VleWarehouseName);

  // The gap counts in both directions: with today the 20th, a newest date of the 9th or the 31st
  // gives the message and the 10th does not. An empty table gives none.
  const QVariant newest = db.scalar(QStringLiteral("select max(FDATE) from TDPRICHOD"));
  if (newest.isValid() && !newest.isNull() && std::abs(newest.toDate().daysTo(now.date())) > 10)
    return context.services.messages.mess(1, 27);
  return {};
}

// Quantity and the three sums are left for setLineQuantity. A key that is not a number and goods
// that liveGoods does not return get the same message, and the row is then untouched, so the
// caller has to remove it.
bool FillLine(const ReceiptContext& context, AssemblyDocument& document, int row, const QString& key) {
  bool ok = false;
  const int fid = key.trimmed().toInt(&ok);
  const std::optional<catalog::GoodsRecord> goods =
      ok ? liveGoods(context.db(), fid, context.settings().black_m) : std::nullopt;
  if (!goods) {
    context.tell(context.mess(45));
    return false;
  }
  document.setCell(row, assembly::ColNumber, QString::number(row));
  document.setCell(row, assembly::ColGoods, QString::number(goods->FID));
  document.setCell(row, assembly::ColName, goods->FDESCR);
  document.setCell(row, assembly::ColUnit, goods->FIZM);
  document.setCell(row, assembly::ColWholesalePrice, document.amountText(goods->FCENAO));
  document.setCell(row, assembly::ColRetailPrice, document.amountText(goods->FCENAR));
  document.setCell(row, assembly::ColPurchasePrice, document.amountText(goods->FCENAZ));
  return true;
}

// Adds the line without a quantity and returns what the caller needs to ask for one. No value
// means that no line was added.
std::optional<AssemblyQuantityRequest> vibor_n(const ReceiptContext& context, AssemblyDocument& document,
                                               const QString& key) {
  if (document.doc_posted) {
    context.tell(QStringLiteral("Проведено ранее !"));
    return std::nullopt;
  }
  const QString wanted = key.trimmed();
  // Without usn, goods may stand on one line only: the existing line becomes current instead. The
  // search runs upwards, so the lowest match is taken.
  if (!context.settings().usn) {
    for (int row = document.rowCount() - 1; row >= 1; --row)
      if (document.cell(row, assembly::ColGoods).trimmed() == wanted) {
        document.currentRow = row;
        context.tell(context.mess(46));
        return std::nullopt;
      }
  }
  const int row = document.appendLine();
  if (!FillLine(context, document, row, wanted)) {
    // The row was appended before the goods were checked, so a refused key must take it away
    // again.
    document.removeLine(row);
    return std::nullopt;
  }
  document.doc_row = row;
  document.currentRow = row;
  // Read for its FSKLAD, which is compared with the first warehouse's key in VLE. A difference is
  // only told; the line stays.
  const std::optional<catalog::GoodsRecord> goods = catalog::loadGoods(context.db(), wanted.toInt());
  if (context.settings().msklad && goods &&
      QString::number(goods->FSKLAD) != document.vleValue(assembly::VleWarehouseKey))
    context.tell(context.mess(62) + wanted);
  AssemblyQuantityRequest request;
  request.row = row;
  request.name = document.cell(row, assembly::ColName).trimmed();
  request.weighed = document.cell(row, assembly::ColUnit).contains(QStringLiteral("кг"));
  return request;
}

// Rounds the finished sums, not each line: with 0 decimals, two lines of 10.40 give 20.80 and so
// 21, where rounding line by line would give 20.
AssemblyTotals assemblyTotals(const AssemblyDocument& document) {
  AssemblyTotals totals;
  for (int row = 1; row < document.rowCount(); ++row) {
    // A blank purchase sum keeps the line out of all three totals, even if its other sums are
    // filled.
    if (document.cell(row, assembly::ColPurchaseSum).trimmed().isEmpty()) continue;
    totals.purchase += document.amount(row, assembly::ColPurchaseSum);
    totals.retail += document.amount(row, assembly::ColRetailSum);
    totals.wholesale += document.amount(row, assembly::ColWholesaleSum);
  }
  const int decimals = std::clamp(document.SpinEdit1, 0, 2);
  totals.purchase = totals.purchase.rounded(decimals);
  totals.retail = totals.retail.rounded(decimals);
  totals.wholesale = totals.wholesale.rounded(decimals);
  return totals;
}

// On a posted document the lines are not touched; the header totals are still rewritten from them.
AssemblyTotals Itogo(const ReceiptContext& context, AssemblyDocument& document) {
  AssemblyTotals totals = assemblyTotals(document);
  if (!document.doc_posted) {
    document.numberLines(assembly::ColNumber);
    if (!document.isEmpty())
      document.zeroBlankCellsOfLastLine({assembly::ColQuantity, assembly::ColWholesalePrice, assembly::ColRetailPrice,
                                         assembly::ColPurchasePrice, assembly::ColPurchaseSum});
  }
  document.ed_itog_z = document.amountText(totals.purchase);
  document.ed_itog_r = document.amountText(totals.retail);
  document.ed_itog_o = document.amountText(totals.wholesale);
  if (document.isEmpty()) return totals;
  // The side labels need a line to describe, hence the return above for an empty list.
  lineInformation(context, document, document.currentOrLastRow(), totals);
  return totals;
}

// Only the side labels are filled in the result; its sums are not calculated here. A row outside
// the lines changes nothing.
AssemblyTotals StringGrid2Click(const ReceiptContext& context, AssemblyDocument& document, int row) {
  AssemblyTotals totals;
  if (row < 1 || row >= document.rowCount()) return totals;
  document.currentRow = row;
  // Loads the quantity field from the clicked line, so that ed_kolExit later writes to the same
  // line it was read from.
  document.ed_kol = document.cell(row, assembly::ColQuantity);
  try {
    lineInformation(context, document, row, totals);
  } catch (const shell::DbError&) {
    // The labels only.
  }
  return totals;
}

std::optional<QString> setLineQuantity(AssemblyDocument& document, int row, const QString& text, bool allowZero) {
  if (row < 1 || row >= document.rowCount()) return QStringLiteral("Нет строки ") + QString::number(row);
  QString typed = text.trimmed();
  typed.replace(u',', u'.');
  const std::optional<Currency> quantity = Currency::parse(typed);
  const QString named = lineText(row) + QStringLiteral("количество «") + text.trimmed() + QStringLiteral("» ");
  if (!quantity) return named + QStringLiteral("— не число");
  if (!quantity->withinLimit()) return named + QStringLiteral("больше допустимого ") + Currency::limit().toString();
  // A negative quantity is refused even when zero is allowed.
  if (*quantity < Currency() || (!allowZero && quantity->isZero()))
    return named + QStringLiteral("— нужно число больше нуля");
  const auto product = [&](int priceColumn, int decimals) {
    return quantity->checkedProduct(document.amount(row, priceColumn), decimals);
  };
  const std::optional<Currency> wholesale = product(assembly::ColWholesalePrice, 2);
  const std::optional<Currency> retail = product(assembly::ColRetailPrice, 2);
  // The purchase sum follows the document's decimals, while the other two keep 2.
  const std::optional<Currency> purchase = product(assembly::ColPurchasePrice, std::clamp(document.SpinEdit1, 0, 2));
  if (!wholesale || !retail || !purchase)
    return lineText(row) + QStringLiteral("сумма строки больше допустимого ") + Currency::limit().toString();
  document.setCell(row, assembly::ColQuantity, document.amountText(*quantity));
  document.setCell(row, assembly::ColWholesaleSum, document.amountText(*wholesale));
  document.setCell(row, assembly::ColRetailSum, document.amountText(*retail));
  document.setCell(row, assembly::ColPurchaseSum, document.amountText(*purchase));
  return std::nullopt;
}

// An empty result also covers the cases where nothing was done: a failed save, no lines, or a
// posted document. A blank field counts as 0, which is accepted here.
QString ed_kolExit(const ReceiptContext& context, AssemblyDocument& document) {
  if (document.save_failed || document.isEmpty() || document.doc_posted) return {};
  const int row = document.currentOrLastRow();
  if (document.ed_kol.trimmed().isEmpty()) document.ed_kol = QStringLiteral("0");
  if (const std::optional<QString> refused = setLineQuantity(document, row, document.ed_kol, true)) {
    context.tell(*refused);
    return *refused;
  }
  Itogo(context, document);
  return {};
}

// Loads only into an empty, unsaved and unposted document, otherwise returning false without a
// message. The whole file is checked before the first line is appended, so a bad one leaves the
// document empty.
bool loadAssemblyTransferFile(const ReceiptContext& context, AssemblyDocument& document, const QString& path) {
  if (!document.isEmpty() || document.doc_saved || document.doc_posted) return false;
  const QString fileName = QFileInfo(path).fileName();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    context.tell(QStringLiteral("Файл %1 не открывается: %2").arg(fileName, file.errorString()));
    return false;
  }
  const TransferRead read = readTransferLines(file.readAll(), fileName);
  if (!read.error.isEmpty()) {
    context.tell(read.error);
    return false;
  }
  for (std::size_t i = 0; i < read.lines.size(); ++i) {
    // The numbers 17 and 18 are the field numbers quoted in the message. A blank amount passes as
    // 0, and lines are counted from 1 for the user.
    for (const auto& [text, field] : {std::pair{read.lines[i].wholesaleSum, 17}, {read.lines[i].wholesalePrice, 18}}) {
      const std::optional<Currency> amount = text.isEmpty() ? Currency() : Currency::parse(text);
      if (!amount || !amount->withinLimit() || *amount < Currency()) {
        context.tell(QStringLiteral("Файл %1, строка %2, поле %3: «%4» — не число в допустимых пределах")
                         .arg(fileName)
                         .arg(i + 1)
                         .arg(field)
                         .arg(text));
        return false;
      }
    }
  }
  // Prices and sums are stored as read, not recalculated from quantity and price, so Itogo adds up
  // the file's own sums.
  for (const TransferLine& line : read.lines) {
    const int row = document.appendLine();
    document.setCell(row, assembly::ColNumber, QString::number(row));
    document.setCell(row, assembly::ColGoods, line.goods);
    document.setCell(row, assembly::ColName, line.name);
    document.setCell(row, assembly::ColUnit, line.unit);
    document.setCell(row, assembly::ColQuantity, line.quantity);
    document.setCell(row, assembly::ColWholesalePrice, line.wholesalePrice);
    document.setCell(row, assembly::ColWholesaleSum, line.wholesaleSum);
    document.setCell(row, assembly::ColRetailPrice, line.retailPrice);
    document.setCell(row, assembly::ColRetailSum, line.retailSum);
    document.setCell(row, assembly::ColPurchasePrice, line.purchasePrice);
    document.setCell(row, assembly::ColPurchaseSum, line.purchaseSum);
  }
  Itogo(context, document);
  return true;
}

}  // namespace receipt
