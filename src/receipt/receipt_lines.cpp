/*
 * Turns catalogue goods into receipt lines and keeps the figures around the grid current.
 * stroka_tovara fills a row from a goods record that the caller passed or liveGoods read, with the
 * markup worked out by markupPercent. Itogo sums the grid through writeTotals and receiptSums, and
 * both it and StringGrid2Click fetch the labels of a line's goods through readSideLabels. What
 * they share is the ReceiptDocument: its cells, current row, warehouse and posted flag. The
 * database is read here but not written.
 */
#include "receipt/receipt_lines.h"

#include "catalog/goods_record.h"
#include "shell/db.h"
#include "stock/ledger_rows.h"

#include <algorithm>

namespace receipt {

namespace {

// The stock the receipt's labels show: the goods' kept balance in the document's warehouse.
std::function<std::optional<Currency>(int goods)> keptStock(const ReceiptContext& context,
                                                            const ReceiptDocument& document) {
  // Both arguments are captured by reference, so the returned function has to be used while they
  // live. The warehouse is read at each call, not when the function is made.
  return [&context, &document](int goods) { return stock::currentStock(context.db(), document.warehouse, goods); };
}

}  // namespace

std::optional<catalog::GoodsRecord> liveGoods(shell::Db& db, int key, bool notBlocked) {
  QString sql = QStringLiteral("select * from TNOMENKL where FID = ? and (FUD = 0 or FUD is null)");
  if (notBlocked) sql += QStringLiteral(" and (FDEL = 0 or FDEL is null)");
  shell::PreparedQuery query = db.execPrepared(sql, {key});
  if (!query.next()) return std::nullopt;
  return catalog::goodsRecordFromQuery(query);
}

int markupPercent(Currency purchase, Currency retail) {
  if (purchase <= Currency()) return 100;
  // Exact: (retail − purchase) × 100 / purchase as a fraction of units,
  // rounded once. Both stay within the limit, so the product fits.
  const qint64 numerator = (retail.units() - purchase.units()) * 100;
  const qint64 denominator = purchase.units();
  qint64 quotient = numerator / denominator;
  qint64 remainder = numerator % denominator;
  // C++ division truncates toward zero, so a retail price below the purchase price can leave a
  // negative remainder. It is made positive here so that the half test below works for both signs.
  // Purchase 8 and retail 7 units give -100 / 8 = -12 remainder -4, turned into -13 remainder 4;
  // that is an exact half and -13 is odd, so the result is -12.
  if (remainder < 0) {
    remainder += denominator;
    --quotient;
  }
  if (remainder * 2 > denominator || (remainder * 2 == denominator && quotient % 2 != 0)) ++quotient;
  return static_cast<int>(quotient);
}

bool stroka_tovara(const ReceiptContext& context, ReceiptDocument& document, int row, const QString& key,
                   catalog::GoodsRecord* read, const catalog::GoodsRecord* known) {
  bool ok = false;
  const int fid = key.trimmed().toInt(&ok);
  const bool notBlocked = context.settings().black_m;
  std::optional<catalog::GoodsRecord> goods;
  // A passed row of the same goods settles the matter: if it is deleted, or blocked under black_m,
  // goods stays empty and the database is not asked again. A key that is no number leaves goods
  // empty too.
  if (ok && known && known->FID == fid)
    goods = known->FUD == 0 && (!notBlocked || known->FDEL == 0) ? std::optional(*known) : std::nullopt;
  else if (ok)
    goods = liveGoods(context.db(), fid, notBlocked);
  if (!goods) {
    context.tell(context.mess(45));
    return false;
  }
  document.setCell(row, ColNumber, QString::number(row));
  document.setCell(row, ColGoods, QString::number(goods->FID));
  document.setCell(row, ColName, goods->FDESCR);
  document.setCell(row, ColUnit, goods->FIZM);
  document.setCell(row, ColPurchasePrice, document.amountText(goods->FCENAZ));
  document.setCell(row, ColRetailPrice, document.amountText(goods->FCENAR));
  const QString scanned = document.scannedCode.trimmed();
  document.setCell(row, ColBarcode, scanned.size() > 5 ? scanned : goods->FSHKOD.trimmed());
  document.setCell(row, ColPackSize, document.amountText(goods->FKOLUP));
  document.setCell(row, ColMarkup, QString::number(markupPercent(goods->FCENAZ, goods->FCENAR)));
  if (read) *read = *goods;
  return true;
}

bool readSideLabels(const ReceiptContext& context, const QString& goodsCell, QChar decimalSeparator,
                    const std::function<std::optional<Currency>(int goods)>& stock, SideLabels& labels) {
  const shell::Settings& settings = context.settings();
  bool ok = false;
  const int fid = goodsCell.trimmed().toInt(&ok);
  if (!ok || (!settings.view_ost && !settings.view_shkod)) return false;
  const std::optional<catalog::GoodsRecord> goods = catalog::loadGoods(context.db(), fid);
  if (settings.view_ost) {
    labels.Label18 = QString::number(fid);
    // The balance is looked up by the key alone, so it can show even when the catalogue row was
    // not found.
    if (const std::optional<Currency> balance = stock(fid))
      labels.Label20 = shell::cellAmountText(*balance, decimalSeparator);
    if (goods) labels.Label19 = shell::cellAmountText(goods->FMINOST, decimalSeparator);
  }
  if (settings.view_shkod && goods) labels.Label23 = goods->FSHKOD.trimmed();
  return true;
}

ReceiptSums receiptSums(const ReceiptDocument& document) {
  ReceiptSums sums;
  for (int row = 1; row < document.rowCount(); ++row) {
    sums.purchase += document.amount(row, ColPurchaseSum);
    sums.retail += document.amount(row, ColRetailSum);
  }
  sums.purchase = sums.purchase.rounded(2);
  sums.retail = sums.retail.rounded(std::clamp(document.SpinEdit1, 0, 2));
  return sums;
}

bool writeTotals(ReceiptDocument& document) {
  if (document.doc_posted) {
    document.ed_itog_z = document.ed_itog_r = QStringLiteral("0");
    return false;
  }
  document.numberLines(ColNumber);
  const ReceiptSums sums = receiptSums(document);
  document.ed_itog_z = document.amountText(sums.purchase);
  document.ed_itog_r = document.amountText(sums.retail);
  return true;
}

ReceiptTotals Itogo(const ReceiptContext& context, ReceiptDocument& document, bool sideLabels) {
  ReceiptTotals totals;
  const bool lines = !document.isEmpty();
  totals.totalsVisible = writeTotals(document);
  // The sums are already taken at this point; a blank cell counted as 0 in them, so writing "0"
  // does not change the totals.
  if (totals.totalsVisible && lines)
    document.zeroBlankCellsOfLastLine({ColPackages, ColQuantity, ColPurchaseSum, ColRetailSum, ColPackSize});
  totals.ed_itog_z = document.ed_itog_z;
  totals.ed_itog_r = document.ed_itog_r;
  if (!lines || !sideLabels) return totals;

  readSideLabels(context, document.cell(document.currentOrLastRow(), ColGoods), document.decimalSeparator,
                 keptStock(context, document), totals);
  return totals;
}

LineClick StringGrid2Click(const ReceiptContext& context, ReceiptDocument& document, int row) {
  LineClick click;
  if (!takeLineIntoEditors(document, row, click)) return click;
  // readSideLabels has to stay the first operand: it fills Label20 for the cell below, and it must
  // run without view_ost too because it also reads the barcode label. With no kept balance the
  // cell is written empty.
  if (readSideLabels(context, document.cell(row, ColGoods), document.decimalSeparator, keptStock(context, document),
                     click) &&
      context.settings().view_ost)
    document.setCell(row, ColStock, click.Label20);
  return click;
}

}  // namespace receipt
