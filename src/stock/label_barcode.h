// LabelBarcode: the 13-digit barcodes of weight and container labels, and the sum a label shows.
#pragma once

#include "shell/currency.h"

#include <QString>
#include <optional>

namespace stock {

// A weight label reads PP CCCCC WWWWW K (prefix, goods code, grams, check
// digit); a container label PP 99900 WWWWW K. The readers at the desks take
// the code and the grams back out of those places, so whatever does not fit
// them is refused here rather than cut.
class LabelBarcode {
 public:
  struct Result {
    QString barcode;  // 13 digits when made
    QString refusal;  // a Russian message naming the field, when refused
    bool ok() const { return refusal.isEmpty(); }
  };

  // `gramsText` as typed: a point or a comma as the separator; it must be a
  // whole number of grams from 0 to 99999.
  static Result weight(const QString& prefix, const QString& goodsCode, const QString& gramsText);
  static Result container(const QString& prefix, const QString& gramsText);

  // The grams of the weight field, or a refusal.
  static std::optional<int> grams(const QString& gramsText, QString* refusal = nullptr);

  // The sum a label shows: price per kilogram times grams / 1000, rounded to
  // `decimals` (0..2) places, halves to even. None for a text that is not a number.
  static std::optional<shell::Currency> sum(shell::Currency pricePerKilogram, const QString& gramsText, int decimals);

  // A piece label keeps the goods item's own barcode. One that begins like a
  // weight label ("98", "99", "01", not "999") would be read at the desk as a
  // packed portion and sold as 0.001: the refusal, or empty.
  static QString pieceRefusal(const QString& barcode);
};

}  // namespace stock
