#include "sale/sale_totals.h"

#include "catalog/goods_record.h"
#include "shell/db.h"
#include "stock/ledger_rows.h"

namespace sale {

namespace {

using Wide = __int128;
using shell::Rounding;

// num / den rounded to a whole number by `mode`; den > 0.
Wide divideRounded(Wide num, Wide den, Rounding mode) {
  Wide quotient = num / den;
  Wide remainder = num % den;
  if (remainder == 0) return quotient;
  const Wide twice = (remainder < 0 ? -remainder : remainder) * 2;
  const bool negative = num < 0;
  bool away = twice > den;
  if (twice == den) away = mode == Rounding::HalfAwayFromZero || (quotient % 2 != 0);
  if (away) quotient += negative ? -1 : 1;
  return quotient;
}

// Percent `percent` of `amount`, exact and rounded once to four places.
Currency percentOf(Currency amount, Currency percent) {
  const Wide num = static_cast<Wide>(amount.units()) * percent.units();
  return Currency::fromUnits(
      static_cast<std::int64_t>(divideRounded(num, Wide(100) * Currency::kScale, Rounding::HalfEven)));
}

// A line's sum into a total. The figures' checks keep every stored total
// within the limit; a sum past it saturates there instead of overflowing.
void addTo(Currency& total, Currency value) {
  total = total.checkedSum(value).value_or(value < Currency() ? -Currency::limit() : Currency::limit());
}

// The kopecks dropped, never rounded up.
Currency wholeRoubles(Currency value) { return Currency::fromInt(value.units() / Currency::kScale); }

int goodsKeyOf(const QString& text, bool* ok) { return text.trimmed().toInt(ok); }

std::optional<catalog::GoodsRecord> goodsRow(shell::Db& db, const QString& key) {
  bool ok = false;
  const int fid = goodsKeyOf(key, &ok);
  if (!ok) return std::nullopt;
  return catalog::loadGoods(db, fid);
}

// Steps 8 and 9 of the totals: the stock, minimum stock and barcode labels
// of the goods `key`. Stock is counted in the sale's own warehouse: the
// ledger keeps a balance per goods and warehouse, and the newest row of
// another warehouse says nothing about this desk's shelf.
void fillSideLabels(const SaleContext& context, const SaleDocument& document, const QString& key, SaleTotals& totals) {
  const shell::Settings& settings = context.settings();
  std::optional<catalog::GoodsRecord> goods;
  bool goodsRead = false;
  if (settings.view_ost) {
    totals.Label18 = key;
    bool keyOk = false, warehouseOk = false;
    const int fid = goodsKeyOf(key, &keyOk);
    const int warehouse = document.warehouseKey().toInt(&warehouseOk);
    if (keyOk && warehouseOk) {
      if (const auto balance = stock::currentStock(context.db(), warehouse, fid))
        totals.Label20 = document.amountText(*balance);
    }
    goods = goodsRow(context.db(), key);
    goodsRead = true;
    if (goods) totals.Label19 = document.amountText(goods->FMINOST);
  }
  if (settings.view_shkod) {
    if (!goodsRead) goods = goodsRow(context.db(), key);
    if (goods) totals.Label21 = goods->FSHKOD.trimmed();
  }
}

}  // namespace

int vatIndexOf(const QString& cb_nds) {
  const int index = static_cast<int>(shell::SettingsFormValues::vatItems().indexOf(cb_nds));
  return index < 0 ? VatNone : index;
}

Currency roundedProduct(Currency a, Currency b, int decimals, Rounding mode) {
  if (const std::optional<Currency> product = a.checkedProduct(b, decimals, mode)) return *product;
  // Beyond the limit the line's figures are refused before they are stored;
  // meanwhile the product saturates instead of wrapping to a small sum.
  return a.multiplied(b, mode);
}

SaleTotals computeTotals(const SaleContext& context, SaleDocument& document, int vatIndex) {
  const shell::Settings& settings = context.settings();
  SaleTotals totals;
  totals.showCostTotal = context.services.session.rights >= 6;
  try {
    if (document.journalView && document.shown) {
      totals.retail = document.shown->FSUMR;
      totals.cost = document.shown->FSUMZ;
      totals.e_sum_r = document.amountText(totals.retail);
      totals.e_sum_z = document.amountText(totals.cost);
      if (document.shown->hasLines) fillSideLabels(context, document, document.shown->currentGoods, totals);
    } else {
      for (int row = 1; row < document.rowCount(); ++row) {
        document.setCell(row, ColNumber, QString::number(row));
        if (!document.cell(row, ColSum).trimmed().isEmpty()) addTo(totals.retail, document.amount(row, ColSum));
        if (!document.cell(row, ColCostSum).trimmed().isEmpty()) addTo(totals.cost, document.amount(row, ColCostSum));
      }
      // Only a warning: an empty sale reaches here too and nothing is refused.
      if (totals.retail < Currency::fromInt(1)) context.tell(QStringLiteral("Общая сумма должна превышать 1 рубль"));
      if (settings.okrug_rub) totals.retail = wholeRoubles(totals.retail);
      totals.e_sum_r = document.amountText(totals.retail);
      totals.e_sum_z = document.amountText(totals.cost);
      if (!document.isEmpty()) {
        const int row = qBound(1, document.currentRow, document.rowCount() - 1);
        fillSideLabels(context, document, document.cell(row, ColGoods).trimmed(), totals);
      }
    }
  } catch (const shell::DbError&) {
    context.tell(context.mess(3, 64));
  }

  totals.toPay = totals.retail;
  if (document.chbx_nds_sale) {
    totals.e_sum_r_n = document.amountText(totals.retail);
    if (vatIndex == Vat10of110 || vatIndex == VatByDepartment || vatIndex == Vat10of120)
      context.tell(QStringLiteral("В настройках программы не корректная ставка НДС"));
    if (vatIndex == Vat10)
      totals.vat = percentOf(totals.retail, Currency::fromInt(10));
    else if (vatIndex == Vat20)
      totals.vat = percentOf(totals.retail, Currency::fromInt(20));
    totals.toPay = totals.retail + totals.vat;
    totals.e_sum_nds = document.amountText(totals.vat);
    totals.e_sum_r = document.amountText(totals.toPay);
    if (vatIndex == VatNone) context.tell(QStringLiteral("Не облагается"));
  }
  return totals;
}

qint64 wholePacks(Currency quantity, Currency packSize) {
  return static_cast<qint64>(divideRounded(quantity.units(), packSize.units(), Rounding::HalfEven));
}

SaleTotals recalculateLine(const SaleContext& context, SaleDocument& document, int row, int vatIndex) {
  return recalculateLine(context, document, row, vatIndex,
                         [&context](int fid) { return catalog::loadGoods(context.db(), fid); });
}

SaleTotals recalculateLine(const SaleContext& context, SaleDocument& document, int row, int vatIndex,
                           const GoodsOfKey& goodsOf) {
  if (!document.journalView && row >= 1 && row < document.rowCount()) {
    bool keyOk = false;
    const int fid = goodsKeyOf(document.cell(row, ColGoods), &keyOk);
    recalculateLineFigures(context, document, row, keyOk ? goodsOf(fid) : std::nullopt);
  }
  return computeTotals(context, document, vatIndex);
}

void recalculateLineFigures(const SaleContext& context, SaleDocument& document, int row,
                            const std::optional<catalog::GoodsRecord>& goods) {
  if (document.journalView || row < 1 || row >= document.rowCount()) return;
  const Currency quantity = document.amount(row, ColQuantity);
  const Currency cost = document.amount(row, ColCost);
  Currency price = document.amount(row, ColPrice);

  document.setAmount(row, ColCostSum, roundedProduct(quantity, cost, 2));

  if (document.pokup_skidka != 0) {
    // The goods' own limit caps the buyer's percent.
    const Currency limit = goods ? goods->FSKIDKA : Currency();
    const Currency percent = limit.units() <= document.pokup_skidka ? limit : document.buyerDiscountPercent();
    // Reduced from the catalogue price every time: a line recalculated again
    // (its quantity changed twice) must not be discounted twice.
    const Currency base = goods ? goods->FCENAR : price;
    price = base - percentOf(base, percent);
    // What the buyer saves on the line: its sum at the full price less its sum now.
    document.setAmount(row, ColDiscount, roundedProduct(quantity, base, 2) - roundedProduct(quantity, price, 2));
  }

  document.setAmount(row, ColSum, roundedProduct(quantity, price, 2));
  document.setAmount(row, ColPrice, price);
  document.setCell(row, ColWarehouse, goods ? QString::number(goods->FSKLAD) : QString());
  document.setCell(row, ColPackSize, goods ? document.amountText(goods->FKOLUP) : QString());

  if (document.cell(row, ColPacks).trimmed().isEmpty()) {
    const Currency packSize = goods ? goods->FKOLUP : Currency();
    if (packSize <= Currency())
      document.setCell(row, ColPacks, QStringLiteral("0"));
    else if (!context.settings().upak)
      document.setCell(row, ColPacks, QString::number(wholePacks(quantity, packSize)));
  }
}

}  // namespace sale
