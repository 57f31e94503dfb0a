/*
 * Turns doubles, database values and decimal text into counts of ten-thousandths, and does
 * rounding, products, quotients and printing on those counts. Wherever digits are dropped in
 * integer form, one 128-bit division decides the rounding, so the chosen mode behaves alike in
 * parsing, rounding and arithmetic. Results too large are treated by kind: conversions from double
 * give zero, multiplied and divided stop at the end of the 64-bit range, and parsing and the
 * checked operations return nothing.
 */
#include "shell/currency.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shell {

namespace {

using Wide = __int128;

// Divides with the chosen rounding of the exact quotient.
Wide divideRounded(Wide numerator, Wide denominator, Rounding mode) {
  // The sign is moved to the numerator and put back at the end, so negative values round as mirror
  // images of positive ones. The denominator must not be zero.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  const bool negative = numerator < 0;
  const Wide magnitude = negative ? -numerator : numerator;
  Wide quotient = magnitude / denominator;
  const Wide remainder = magnitude % denominator;
  const Wide twice = remainder * 2;
  if (twice > denominator) {
    ++quotient;
  } else if (twice == denominator) {
    // An exact half. Under HalfEven 123.5 becomes 124 because 123 is odd, while 124.5 stays 124;
    // HalfAwayFromZero gives 125 for the latter.
    if (mode == Rounding::HalfAwayFromZero || (quotient % 2) != 0) ++quotient;
  }
  return negative ? -quotient : quotient;
}

std::int64_t powerOfTen(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// The wide value at the nearer end of the units when it lies beyond them.
std::int64_t saturated(Wide value) {
  constexpr Wide top = std::numeric_limits<std::int64_t>::max();
  constexpr Wide bottom = std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::clamp(value, bottom, top));
}

bool insideLimit(Wide units) { return units >= -Currency::kLimitUnits && units <= Currency::kLimitUnits; }

}  // namespace

Currency Currency::fromDouble(double value) {
  if (!std::isfinite(value)) return {};
  const double scaled = value * kScale;
  // As a double this bound is 2^63, one past the largest count, hence the >= below: the value must
  // be refused before it is converted to an integer.
  constexpr double limit = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  if (scaled >= limit || scaled <= -limit) return {};
  return fromUnits(static_cast<std::int64_t>(std::llround(scaled)));
}

Currency Currency::fromVariant(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
      return fromInt(value.toLongLong());
    default:
      break;
  }
  // Other types go through their text, so "12,5" reads as 12.5, and text that parse refuses
  // becomes zero.
  if (auto parsed = parse(value.toString())) return *parsed;
  return {};
}

std::optional<Currency> Currency::parse(const QString& text, Rounding mode) {
  const QString s = text.trimmed();
  if (s.isEmpty()) return std::nullopt;
  int i = 0;
  bool negative = false;
  if (s[0] == u'-' || s[0] == u'+') {
    negative = s[0] == u'-';
    ++i;
  }
  Wide whole = 0;
  Wide fraction = 0;
  int fractionDigits = 0;
  bool separatorSeen = false;
  bool anyDigit = false;
  for (; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == u'.' || c == u',') {
      if (separatorSeen) return std::nullopt;
      separatorSeen = true;
      continue;
    }
    if (c < u'0' || c > u'9') return std::nullopt;
    anyDigit = true;
    const int digit = c.unicode() - u'0';
    if (!separatorSeen) {
      whole = whole * 10 + digit;
      // Checked at every digit, so a long run of digits is refused before the wide value can
      // overflow.
      if (whole > Wide(std::numeric_limits<std::int64_t>::max() / kScale)) return std::nullopt;
    } else if (fractionDigits < 30) {
      fraction = fraction * 10 + digit;
      ++fractionDigits;
    }
  }
  // Refuses a lone sign or separator; "5." and ".5" both pass.
  if (!anyDigit) return std::nullopt;
  Wide units = whole * kScale;
  if (fractionDigits <= 4) {
    // Scales short fractions up: "1,5" gives 10000 + 5 * 1000 = 15000 units.
    units += fraction * powerOfTen(4 - fractionDigits);
  } else {
    Wide divisor = 1;
    for (int k = 4; k < fractionDigits; ++k) divisor *= 10;
    units += divideRounded(fraction, divisor, mode);
  }
  // The decimals can carry the whole part past the units' end.
  if (units > Wide(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  return fromUnits(static_cast<std::int64_t>(negative ? -units : units));
}

Currency Currency::rounded(int decimals, Rounding mode) const {
  if (decimals >= 4) return *this;
  if (decimals < 0) decimals = 0;
  const std::int64_t step = powerOfTen(4 - decimals);
  return fromUnits(static_cast<std::int64_t>(divideRounded(units_, step, mode) * step));
}

QString Currency::toString(int decimals, Rounding mode) const {
  decimals = std::clamp(decimals, 0, 4);
  const std::int64_t units = rounded(decimals, mode).units_;
  const bool negative = units < 0;
  // Negating in unsigned arithmetic also works for the lowest 64-bit value, which has no positive
  // counterpart.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  QString result = QString::number(magnitude / kScale);
  if (decimals > 0) {
    // Padding to four digits keeps leading zeros: 500 units give "0500", so 0.05 at two places.
    // Rounding came first, so the cut drops only zeros.
    QString fraction = QStringLiteral("%1").arg(magnitude % kScale, 4, 10, QLatin1Char('0'));
    result += u'.' + fraction.left(decimals);
  }
  if (negative) result.prepend(u'-');
  return result;
}

QString Currency::toString() const {
  QString text = toString(4);
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  return text;
}

Currency Currency::multiplied(Currency o, Rounding mode) const {
  const Wide product = Wide(units_) * Wide(o.units_);
  return fromUnits(saturated(divideRounded(product, kScale, mode)));
}

Currency Currency::divided(Currency o, Rounding mode) const {
  if (o.units_ == 0) return {};
  return fromUnits(saturated(divideRounded(Wide(units_) * kScale, o.units_, mode)));
}

std::optional<Currency> Currency::checkedProduct(Currency o, int decimals, Rounding mode) const {
  decimals = std::clamp(decimals, 0, 4);
  // Two units of at most 2^63 multiply to under 2^126: the wide product is exact.
  const Wide step = powerOfTen(4 - decimals);
  // Dividing by both scales at once avoids rounding twice. At two places 0.0101 * 0.4951 =
  // 0.00500051 gives 0.01; going through 0.0050 first would make a half and give 0.00.
  const Wide rounded = divideRounded(Wide(units_) * Wide(o.units_), Wide(kScale) * step, mode) * step;
  if (!insideLimit(rounded)) return std::nullopt;
  return fromUnits(static_cast<std::int64_t>(rounded));
}

std::optional<Currency> Currency::checkedSum(Currency o) const {
  const Wide sum = Wide(units_) + Wide(o.units_);
  if (!insideLimit(sum)) return std::nullopt;
  return fromUnits(static_cast<std::int64_t>(sum));
}

}  // namespace shell
