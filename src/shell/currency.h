// Currency: money and quantities as a count of ten-thousandths, and its rounding.
#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace shell {

enum class Rounding {
  HalfEven,          // halves to the even neighbour (the rule of document sums)
  HalfAwayFromZero,  // halves away from zero (commercial rounding)
};

// Money and quantities in memory: a signed count of ten-thousandths.
// Doubles from the database become a Currency on reading, rounded to four places.
class Currency {
 public:
  static constexpr std::int64_t kScale = 10000;
  // The largest magnitude of a quantity, a price or an amount the program
  // takes in: 99 999 999 999.9999. Below 2^39 a DOUBLE column gives every
  // four-place value back exactly (so kopecks with room to spare), the
  // product of two such values fits the wide arithmetic that checks it, and
  // the sum of a whole document's lines cannot overflow the units.
  static constexpr std::int64_t kLimitUnits = 999'999'999'999'999;

  constexpr Currency() = default;
  static constexpr Currency fromUnits(std::int64_t units) {
    Currency c;
    c.units_ = units;
    return c;
  }
  static constexpr Currency fromInt(std::int64_t whole) { return fromUnits(whole * kScale); }
  // Nearest four-place value; halves away from zero.
  static Currency fromDouble(double value);
  // A database value: NULL and non-numbers read as zero.
  static Currency fromVariant(const QVariant& value);
  // Strict decimal text: optional sign, digits, one '.' or ',' and digits.
  // More than four decimals are rounded with `mode`. Blanks around are allowed.
  static std::optional<Currency> parse(const QString& text, Rounding mode = Rounding::HalfEven);

  constexpr std::int64_t units() const { return units_; }
  double toDouble() const { return static_cast<double>(units_) / kScale; }
  // Bound to SQL parameters as a double, the database's type for money.
  QVariant toVariant() const { return QVariant(toDouble()); }
  // Point as separator, trailing zeros dropped ("12.5", "3", "-0.0001").
  QString toString() const;
  // Exactly `decimals` places (0..4), rounded with `mode`, point as separator.
  QString toString(int decimals, Rounding mode = Rounding::HalfEven) const;

  Currency rounded(int decimals, Rounding mode = Rounding::HalfEven) const;
  constexpr bool isZero() const { return units_ == 0; }
  static constexpr Currency limit() { return fromUnits(kLimitUnits); }
  // Within ± limit(): a value every document, file and cash order may hold.
  constexpr bool withinLimit() const { return units_ >= -kLimitUnits && units_ <= kLimitUnits; }
  // The exact product rounded once to `decimals` places (0..4); none when it
  // leaves the limit. Every line sum and every price-times-quantity that goes
  // into a document is computed here.
  std::optional<Currency> checkedProduct(Currency o, int decimals = 4, Rounding mode = Rounding::HalfEven) const;
  // The sum; none when it leaves the limit.
  std::optional<Currency> checkedSum(Currency o) const;

  constexpr Currency operator-() const { return fromUnits(-units_); }
  constexpr Currency operator+(Currency o) const { return fromUnits(units_ + o.units_); }
  constexpr Currency operator-(Currency o) const { return fromUnits(units_ - o.units_); }
  Currency& operator+=(Currency o) {
    units_ += o.units_;
    return *this;
  }
  Currency& operator-=(Currency o) {
    units_ -= o.units_;
    return *this;
  }
  // Product and quotient are exact before the one rounding to four places.
  // A result beyond the units saturates at their end instead of wrapping to
  // some small amount, so no limit check can take it for a sound one.
  Currency multiplied(Currency o, Rounding mode = Rounding::HalfEven) const;
  Currency divided(Currency o, Rounding mode = Rounding::HalfEven) const;  // o must not be zero
  Currency operator*(Currency o) const { return multiplied(o); }

  constexpr auto operator<=>(const Currency&) const = default;

 private:
  std::int64_t units_ = 0;
};

}  // namespace shell
