/*
 * Computes the sums of a wholesale document in its grid cells. OnCalcDS works out one line from
 * its quantity and prices, writes the results back and ends in Itogo, which adds up the stored
 * line sums without recomputing them. enterPacks sets a quantity and hands the line to OnCalcDS.
 * The remaining functions are small input helpers that do not touch the document.
 */
#include "wholesale/wholesale_totals.h"

#include "catalog/goods_list_query.h"
#include "catalog/goods_record.h"
#include "shell/shared_routines.h"

namespace wholesale {

namespace {

using shell::Rounding;

Currency product(Currency a, Currency b, int decimals) {
  if (const std::optional<Currency> p = a.checkedProduct(b, decimals, Rounding::HalfEven)) return *p;
  // Beyond the limit the document is refused before it is stored.
  return a.multiplied(b);
}

}  // namespace

WholesaleTotals Itogo(WholesaleDocument& document) {
  WholesaleTotals totals;
  for (int row = 1; row < document.rowCount(); ++row) {
    // Numbers are rewritten on each run, so they stay consecutive from 1 after a line is removed.
    document.setCell(row, ColNumber, QString::number(row));
    if (!document.cell(row, ColRetailSum).trimmed().isEmpty()) totals.e_sum_r += document.amount(row, ColRetailSum);
    if (!document.cell(row, ColCostSum).trimmed().isEmpty()) totals.e_sum_z += document.amount(row, ColCostSum);
    if (!document.cell(row, ColSum).trimmed().isEmpty()) totals.e_sum_opt += document.amount(row, ColSum);
  }
  document.opt_total = totals.e_sum_opt;
  return totals;
}

WholesaleTotals OnCalcDS(shell::Db& db, WholesaleDocument& document, int row) {
  if (document.opt_posted || row < 1 || row >= document.rowCount()) return Itogo(document);
  // Goods that cannot be found do not stop the calculation: the line then keeps its typed price,
  // gets no discount and has pack size 0.
  const std::optional<int> key = catalog::parseGoodsKey(document.cell(row, ColGoods));
  const std::optional<catalog::GoodsRecord> goods = key ? catalog::loadGoods(db, *key) : std::nullopt;
  const int k = std::clamp(document.SpinEdit1, 0, 4);
  const Currency q = document.amount(row, ColQuantity);
  Currency p = document.amount(row, ColPrice);
  const Currency r = document.amount(row, ColRetailPrice);
  const Currency z = document.amount(row, ColCost);
  if (!document.pokup_skidka.isZero()) {
    const Currency own = goods ? goods->FSKIDKA : Currency();
    // The smaller of the buyer's and the goods' own discount applies. With 10 for the buyer, 5 for
    // the goods and a catalogue price of 200, d is 5 and the price becomes 190.
    const Currency d = document.pokup_skidka < own ? document.pokup_skidka : own;
    const Currency base = goods ? goods->FCENAO : p;
    p = base - base.multiplied(d).divided(Currency::fromInt(100));
    document.setAmount(row, ColDiscount, q.multiplied(p).multiplied(d).divided(Currency::fromInt(100)));
  }
  document.setAmount(row, ColPrice, p);
  // Each sum is rounded on its own, with halves going to the even digit: 1.5 × 0.75 = 1.125 is
  // stored as 1.12 at two decimals.
  document.setAmount(row, ColSum, product(q, p, k));
  document.setAmount(row, ColRetailPrice, r);
  document.setAmount(row, ColRetailSum, product(q, r, k));
  document.setAmount(row, ColCost, z);
  document.setAmount(row, ColCostSum, product(q, z, k));
  const Currency packSize = goods ? goods->FKOLUP : Currency();
  document.setAmount(row, ColPackSize, packSize);
  // The test avoids dividing by a zero pack size. The count is rounded to whole packs: 25 pieces
  // in packs of 10 give 2.5 and show "2", 35 give 3.5 and show "4".
  document.setCell(
      row, ColPacks,
      packSize > Currency() ? q.divided(packSize).rounded(0, Rounding::HalfEven).toString(0) : QStringLiteral("0"));
  return Itogo(document);
}

bool enterPacks(shell::Db& db, WholesaleDocument& document, int row, const QString& packs) {
  if (row < 1 || row >= document.rowCount() || document.opt_posted) return false;
  bool ok = false;
  const int count = packs.trimmed().toInt(&ok);
  if (!ok || count < 0) return false;
  const std::optional<int> key = catalog::parseGoodsKey(document.cell(row, ColGoods));
  const std::optional<catalog::GoodsRecord> goods = key ? catalog::loadGoods(db, *key) : std::nullopt;
  // Without the goods record there is no pack size to multiply by. This and the overflow test
  // below come before the first write, so a refusal leaves the line as it was.
  if (!goods) return false;
  const std::optional<Currency> quantity = goods->FKOLUP.checkedProduct(Currency::fromInt(count));
  if (!quantity) return false;
  document.setAmount(row, ColQuantity, *quantity);
  document.setCell(row, ColPacks, packs.trimmed());
  // Recalculates sums and pack count from the new quantity: 3 packs of 12 set 36, and 36 / 12
  // gives 3 again.
  OnCalcDS(db, document, row);
  return true;
}

QChar Klava(QChar key, QChar separator) {
  if (key == QChar(8) || key == QChar(13) || key == u'-' || (key >= u'0' && key <= u'9')) return key;
  if (key == u',' || key == u'.') return separator;
  return u'0';
}

std::optional<Currency> changeToGive(const QString& received, const QString& total) {
  // The length is counted after trimming and includes the separator: "999.99" is accepted,
  // "1000.00" gives no result.
  if (received.trimmed().size() >= 7 || received.trimmed().isEmpty() || total.trimmed().isEmpty()) return std::nullopt;
  bool ok = false;
  const Currency paid = shell::MyStrtocurr(QStringLiteral("."), QString(received).replace(u',', u'.'), &ok);
  if (!ok) return std::nullopt;
  return paid - shell::StrtocurrMy(total);
}

Currency quantityForAmount(const QString& amount, Currency retailPrice) {
  if (retailPrice.isZero()) return Currency();
  const Currency value = shell::StrtocurrMy(QString(amount).replace(u',', u'.'));
  // An amount of 100 at a retail price of 30 gives 3.333; the zero test above keeps the division
  // defined.
  return value.divided(retailPrice).rounded(3, Rounding::HalfEven);
}

}  // namespace wholesale
