// The sale's totals (behind Itogo), the line recalculation (behind OnCalcDS) and the current stock of a goods item.
#pragma once

#include "catalog/goods_record.h"
#include "sale/sale_context.h"
#include "sale/sale_document.h"

#include <QString>
#include <functional>
#include <optional>

namespace sale {

// The VAT items of the settings window's cb_nds, by index.
enum VatItem : int {
  VatByDepartment = 0,  // "0 - По отделу"
  Vat10 = 1,            // "2 - 10%"
  Vat10of110 = 2,       // "4 - 10/110"
  Vat0 = 3,             // "5 - 0%"
  VatNone = 4,          // "6 - Не облагается"
  Vat20 = 5,            // "7 - 20%(18%)"
  Vat10of120 = 6,       // "8 - 10/120(18/118)"
};

// What the totals routine gives the window's controls, as values and texts.
struct SaleTotals {
  Currency retail;             // the lines' retail sums, kopecks cut with okrug_rub
  Currency cost;               // the lines' cost sums
  Currency vat;                // added on top of the lines when the sale is with VAT
  Currency toPay;              // e_sum_r: retail + vat
  QString e_sum_r;             // the retail total to pay
  QString e_sum_z;             // the cost total
  QString e_sum_r_n;           // without VAT (only with chbx_nds_sale)
  QString e_sum_nds;           // VAT (only with chbx_nds_sale)
  bool showCostTotal = false;  // rights 6 and above show e_sum_z; otherwise its visibility stays
  // The side labels, filled only when view_ost / view_shkod ask for them.
  QString Label18;  // goods key of the current line
  QString Label19;  // its minimum stock
  QString Label20;  // its stock in the sale's warehouse; empty when it has no ledger row there
  QString Label21;  // its main barcode
};

// The VAT index of the settings window's item text; an unknown text reads as
// "6 - Не облагается", the settings' default.
int vatIndexOf(const QString& cb_nds);

// Whole packs of `quantity` for a pack size above 0, halves to even.
qint64 wholePacks(Currency quantity, Currency packSize);

// Exact product of two amounts rounded once to `decimals` places.
Currency roundedProduct(Currency a, Currency b, int decimals, shell::Rounding mode = shell::Rounding::HalfEven);

// Itogo: renumbers the lines, adds up their retail and cost sums, warns below
// one rouble, cuts the kopecks with okrug_rub, adds VAT on top by the rate of
// `vatIndex` when the sale is with VAT, and reads the side labels. Messages go
// to the operator in the order the window shows them.
SaleTotals computeTotals(const SaleContext& context, SaleDocument& document, int vatIndex);

// OnCalcDS: recalculates one line from its quantity, price and cost and the
// goods row, then the totals (whose result it returns).
SaleTotals recalculateLine(const SaleContext& context, SaleDocument& document, int row, int vatIndex);
// The same with the line's goods row read by `goodsOf` (by key).
using GoodsOfKey = std::function<std::optional<catalog::GoodsRecord>(int fid)>;
SaleTotals recalculateLine(const SaleContext& context, SaleDocument& document, int row, int vatIndex,
                           const GoodsOfKey& goodsOf);

// OnCalcDS without the totals, with the line's goods row already read (none
// when the goods are not in the catalogue): a load of many lines recalculates
// each and adds up the totals once at the end.
void recalculateLineFigures(const SaleContext& context, SaleDocument& document, int row,
                            const std::optional<catalog::GoodsRecord>& goods);

}  // namespace sale
