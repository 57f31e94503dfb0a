// The receipt's lines from the catalogue (stroka_tovara) and its totals with the side labels (Itogo).
#pragma once

#include "receipt/receipt_context.h"
#include "receipt/receipt_document.h"

#include <QString>
#include <functional>
#include <optional>

namespace catalog {
struct GoodsRecord;
}

namespace receipt {

// What the side labels show of the selected line's goods.
struct SideLabels {
  QString Label18;  // its key (view_ost)
  QString Label19;  // its minimum stock (view_ost)
  QString Label20;  // its stock (view_ost), read as the document's window reads it
  QString Label23;  // its barcode (view_shkod)
};

// The side labels of a line's goods (its `goodsCell`) as the settings ask
// for them, amounts with `decimalSeparator`, its stock read by `stock`
// (nullopt leaves Label20 empty). False, and nothing read, for a line of no
// goods or with neither view_ost nor view_shkod. Throws shell::DbError.
bool readSideLabels(const ReceiptContext& context, const QString& goodsCell, QChar decimalSeparator,
                    const std::function<std::optional<Currency>(int goods)>& stock, SideLabels& labels);

// Goods `key` not deleted (with `notBlocked` not blocked either); nullopt
// when there are none such. Throws shell::DbError.
std::optional<catalog::GoodsRecord> liveGoods(shell::Db& db, int key, bool notBlocked);

// "Строка N: " before what is wrong with a document's line N.
inline QString lineText(int row) { return QStringLiteral("Строка %1: ").arg(row); }

// The markup percent of a line: 100 when the purchase price is not above 0,
// else (retail − purchase) / purchase × 100 to a whole number, halves to even.
int markupPercent(Currency purchase, Currency retail);

// stroka_tovara: fills line `row` from the goods `key` (live goods only;
// with black_m not blocked ones either): number, key, name, unit, prices,
// markup, barcode (the scanned code when longer than 5 characters), pack
// size. Not found: 13/45 and false, no cell filled. The goods row read is
// left in `read` when given, for a caller that needs more of it. `known`, a
// row of the same goods read a moment before (with the scanned code), is
// taken in place of reading it again, under the same rules. Throws
// shell::DbError.
bool stroka_tovara(const ReceiptContext& context, ReceiptDocument& document, int row, const QString& key,
                   catalog::GoodsRecord* read = nullptr, const catalog::GoodsRecord* known = nullptr);

// The two totals: purchase sums added exactly and rounded to 2 places,
// retail sums to SpinEdit1 places (0..2), halves to even. Empty or
// unreadable cells count 0.
struct ReceiptSums {
  Currency purchase;
  Currency retail;
};
ReceiptSums receiptSums(const ReceiptDocument& document);
// Itogo's totals: a posted document's read "0"; else the lines are numbered
// and ed_itog_z, ed_itog_r take the sums. True when they are to be shown
// (the document is not posted).
bool writeTotals(ReceiptDocument& document);

// What Itogo shows besides the grid.
struct ReceiptTotals : SideLabels {
  QString ed_itog_z;
  QString ed_itog_r;
  bool totalsVisible = false;  // the editors show; hidden in the posted view
};

// Itogo: renumbers the lines, fills the empty figure cells of the last line
// with "0", sets ed_itog_z and ed_itog_r, and reads the side labels of the
// selected line (the last when none is selected). A posted document keeps
// its grid and shows "0". The stock is the pair's kept balance. Without
// `sideLabels` the labels stay empty and nothing is read: for a caller that
// shows the line click next, which reads them. Throws shell::DbError.
ReceiptTotals Itogo(const ReceiptContext& context, ReceiptDocument& document, bool sideLabels = true);

// What a click on a line shows: its figures in the entry editors and the
// side labels of its goods.
struct LineClick : SideLabels {
  QString ed_kol, ed_cenaz, ed_proz, ed_cenar;
};

// The grid's click on a line of the receipt or the posting: `row` made
// current and its quantity and prices copied into `editors` (ed_kol,
// ed_cenaz, ed_proz, ed_cenar). False, nothing changed, without such a line.
template <class Editors>
bool takeLineIntoEditors(ReceiptDocument& document, int row, Editors& editors) {
  if (row < 1 || row >= document.rowCount()) return false;
  document.currentRow = row;
  editors.ed_kol = document.cell(row, ColQuantity);
  editors.ed_cenaz = document.cell(row, ColPurchasePrice);
  editors.ed_proz = document.cell(row, ColMarkup);
  editors.ed_cenar = document.cell(row, ColRetailPrice);
  return true;
}

// StringGrid2Click: selects `row`, copies its quantity and prices to the
// editors and, with view_ost, writes the goods' kept balance into its
// "Остаток" cell. Throws shell::DbError.
LineClick StringGrid2Click(const ReceiptContext& context, ReceiptDocument& document, int row);

}  // namespace receipt
