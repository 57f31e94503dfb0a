/*
 * Decides whether a sale's numbers stay within Currency's limit, either for one line about to
 * change or for a whole document. Both entry points answer with a text: empty means the figures
 * fit, otherwise it is a finished sentence for the user. They share the summing of the sum columns
 * and the final test of the totals. Lines are counted from row 1, so row 0 is free to mean "no
 * line yet" or "the totals".
 */
#include "sale/line_figures.h"

#include "shell/shared_routines.h"

#include <optional>

namespace sale {

namespace {

using shell::AmountRule;

QString beyondLimit(const QString& what) {
  return what + QStringLiteral(" больше допустимого ") + Currency::limit().toString();
}

QString negative(const QString& what, Currency value) {
  return QStringLiteral("%1 «%2»: отрицательное число не принимается").arg(what, value.toString());
}

// The document's retail and cost totals without line `skipped`; none once
// either leaves the limit.
struct Totals {
  Currency retail;
  Currency cost;
};
// Adds up the stored sum cells, not quantity times price. Since the loop starts at row 1,
// `skipped` 0 leaves nothing out.
std::optional<Totals> totalsWithout(const SaleDocument& document, int skipped) {
  Totals totals;
  for (int row = 1; row < document.rowCount(); ++row) {
    if (row == skipped) continue;
    const auto retail = totals.retail.checkedSum(document.amount(row, ColSum));
    const auto cost = totals.cost.checkedSum(document.amount(row, ColCostSum));
    if (!retail || !cost) return std::nullopt;
    totals = {*retail, *cost};
  }
  return totals;
}

// The totals as the buyer pays them: VAT is added on top, at most 20 %.
QString totalsProblem(const SaleDocument& document, const std::optional<Totals>& totals) {
  static const Currency mostWithVat = *Currency::parse(QStringLiteral("1.2"));
  // Only the retail total is tried with VAT; the cost total has to fit just as it is.
  if (!totals || (document.chbx_nds_sale && !totals->retail.checkedProduct(mostWithVat, 2)))
    return beyondLimit(QStringLiteral("Итог документа"));
  return {};
}

QString lineProblem(const SaleDocument& document, int row, Currency quantity, Currency price) {
  if (quantity < Currency()) return negative(QStringLiteral("Количество"), quantity);
  if (price < Currency()) return negative(QStringLiteral("Цена"), price);
  if (!quantity.withinLimit()) return beyondLimit(QStringLiteral("Количество ") + quantity.toString());
  if (!price.withinLimit()) return beyondLimit(QStringLiteral("Цена ") + price.toString());
  // A line not yet added has no cost cell, so its cost counts as zero and only its retail sum can
  // overflow.
  const Currency cost = row > 0 ? document.amount(row, ColCost) : Currency();
  const std::optional<Currency> sum = quantity.checkedProduct(price, 2);
  const std::optional<Currency> costSum = quantity.checkedProduct(cost, 2);
  if (!sum || !costSum)
    return beyondLimit(QStringLiteral("Сумма строки ") + quantity.toString() + QStringLiteral(" × ") +
                       (sum ? cost : price).toString());
  // The line's old sums are left out and the new ones put in their place. If the document totals
  // 250 with 100 of it on this line, a change to 3 × 40 is tested as 150 + 120 = 270.
  std::optional<Totals> totals = totalsWithout(document, row);
  if (totals) {
    const auto retail = totals->retail.checkedSum(*sum);
    const auto costs = totals->cost.checkedSum(*costSum);
    totals = retail && costs ? std::optional<Totals>(Totals{*retail, *costs}) : std::nullopt;
  }
  return totalsProblem(document, totals);
}

}  // namespace

QString lineFiguresProblem(const SaleDocument& document, int row, Currency quantity, Currency price) {
  const QString problem = lineProblem(document, row, quantity, price);
  // The closing full stop is added only to a real problem, because callers take any non-empty text
  // as a refusal.
  return problem.isEmpty() ? problem : problem + u'.';
}

QString documentFiguresProblem(const SaleDocument& document, int* faultyRow) {
  static const int kFigures[] = {ColQuantity, ColPrice, ColSum, ColCost, ColCostSum, ColDiscount};
  for (int row = 1; row < document.rowCount(); ++row) {
    // Set before the line's checks, so each early return below leaves the faulty line's number
    // with the caller.
    if (faultyRow) *faultyRow = row;
    for (int column : kFigures) {
      QString text = document.cell(row, column).trimmed();
      if (text.isEmpty()) continue;
      // A line's discount is negative when its price was typed above the catalogue's.
      if (column == ColDiscount && text.startsWith(u'-')) text.remove(0, 1);
      QString reason;
      if (!shell::readAmount(text, AmountRule::NotNegative, &reason))
        return QStringLiteral("Строка %1, «%2»: %3.").arg(row).arg(SaleDocument::columnTitles().at(column), reason);
    }
    // Each cell fits by itself at this point, but their product may still leave the limit.
    const Currency quantity = document.amount(row, ColQuantity);
    if (!quantity.checkedProduct(document.amount(row, ColPrice), 2) ||
        !quantity.checkedProduct(document.amount(row, ColCost), 2))
      return QStringLiteral("Строка %1: ").arg(row) + beyondLimit(QStringLiteral("сумма строки")) + u'.';
  }
  // All lines passed, so a problem found from here on belongs to the totals.
  if (faultyRow) *faultyRow = 0;
  const QString problem = totalsProblem(document, totalsWithout(document, 0));
  return problem.isEmpty() ? problem : problem + u'.';
}

}  // namespace sale
