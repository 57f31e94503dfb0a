/*
 * Holds the arithmetic of a stocktaking document and the marks put before goods names. Itogo
 * derives each line's differences and sums and rebuilds the header totals from them;
 * firstLineOverLimit applies the same limits without changing anything.
 */
#include "inventory/stocktaking_document.h"

namespace stock {

// Half-even rounding takes a tie to the even cent: 2.125 becomes 2.12 and 2.135 becomes 2.14.
Currency roundedToCents(Currency value) { return value.rounded(2, shell::Rounding::HalfEven); }

QStringList StocktakingDocument::Itogo() {
  QStringList errors;
  Currency sumDifference;
  Currency sumRetail;
  Currency sumPurchase;
  for (StocktakingLine& line : lines) {
    if (line.countTooLarge()) {
      errors << QStringLiteral("Error-") + line.counted.toString();
      // A rejected line keeps its earlier figures and is left out of all three totals.
      continue;
    }
    const Currency difference = line.counted - line.book;
    const auto retailDifference = difference.checkedProduct(line.retailPrice, 2);
    const auto retailSum = line.counted.checkedProduct(line.retailPrice, 2);
    if (!retailDifference || !retailSum) {
      errors << QStringLiteral("Error-") + line.counted.toString();
      continue;
    }
    // Written only once both products exist, so a line is never half updated. Count 8, book 10 and
    // price 5.50 give -2, -11.00 and 44.00.
    line.difference = difference;
    line.retailDifference = *retailDifference;
    line.retailSum = *retailSum;
    sumDifference += line.retailDifference;
    sumRetail += line.retailSum;
    sumPurchase += line.purchaseSum;
  }
  header.sumDifference = sumDifference;
  header.sumRetail = roundedToCents(sumRetail);
  header.sumPurchase = sumPurchase;
  return errors;
}

int StocktakingDocument::firstLineOverLimit() const {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const StocktakingLine& line = lines[i];
    if (line.countTooLarge() || !(line.counted - line.book).checkedProduct(line.retailPrice, 2) ||
        !line.counted.checkedProduct(line.retailPrice, 2))
      return static_cast<int>(i);
  }
  return -1;
}

int StocktakingDocument::findGoods(int goods) const {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].goods == goods) return static_cast<int>(i);
  return -1;
}

QString withConfirmedMark(const QString& name) {
  // Marking twice adds no second mark.
  if (name.startsWith(kConfirmedMark)) return name;
  return kConfirmedMark + name.trimmed();
}

QString withoutConfirmedMark(const QString& name) {
  if (!name.startsWith(kConfirmedMark)) return name;
  return name.mid(1).trimmed();
}

QString withoutFirstMark(const QString& name) {
  // Removes one mark at most, so a second mark behind the first stays.
  if (name.startsWith(kConfirmedMark) || name.startsWith(kAddedMark)) return name.mid(1).trimmed();
  return name;
}

}  // namespace stock
