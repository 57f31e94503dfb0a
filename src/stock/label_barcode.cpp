/*
 * Builds label barcodes as a 12-digit body plus a check digit, and works out the sum for a weight.
 * The two builders check the prefix first, then the other fields, and stop at the first refusal,
 * so a Result carries one message and no barcode when a field is refused. Both take the weight
 * through the same gram check. The sum and the test of a piece barcode stand apart from them, and
 * nothing is kept between calls.
 */
#include "stock/label_barcode.h"

#include "catalog/ean13.h"

#include <algorithm>

namespace stock {

namespace {

bool allDigits(const QString& s) {
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  // An empty text has no wrong character but still fails, so an empty goods code is refused rather
  // than padded to 00000.
  return !s.isEmpty();
}

// Writes through `refusal` unchecked, so it must not be null; both callers pass their Result's
// field.
QString withCheckDigit(const QString& body, QString* refusal) {
  const std::optional<QChar> digit = catalog::CalcCheckSum(body);
  if (!digit) {
    *refusal = catalog::checkSumError(body);
    return {};
  }
  return body + *digit;
}

QString prefixRefusal(const QString& prefix) {
  if (prefix.size() == 2 && allDigits(prefix)) return {};
  return QStringLiteral("Префикс штрих-кода расфасовки (fas2) «%1» должен состоять из двух цифр.").arg(prefix);
}

}  // namespace

std::optional<int> LabelBarcode::grams(const QString& gramsText, QString* refusal) {
  QString text = gramsText.trimmed();
  text.replace(u',', u'.');
  const std::optional<shell::Currency> value = shell::Currency::parse(text);
  QString reason;
  // The order matters: the branches after the second one dereference `value`, which is safe only
  // once a failed parse has been caught there. "250,0" passes as 250, "250,5" is refused for its
  // remainder.
  if (text.isEmpty())
    reason = QStringLiteral("Внесите количество для фасовки");
  else if (!value || *value < shell::Currency())
    reason = QStringLiteral("Количество «%1» не число граммов.").arg(gramsText.trimmed());
  else if (value->units() % shell::Currency::kScale != 0)
    reason = QStringLiteral("Количество «%1»: штрих-код вмещает только целое число граммов.").arg(gramsText.trimmed());
  else if (value->units() / shell::Currency::kScale > 99999)
    reason = QStringLiteral("Количество «%1»: штрих-код вмещает не более 99999 г.").arg(gramsText.trimmed());
  if (!reason.isEmpty()) {
    if (refusal) *refusal = reason;
    return std::nullopt;
  }
  return static_cast<int>(value->units() / shell::Currency::kScale);
}

LabelBarcode::Result LabelBarcode::weight(const QString& prefix, const QString& goodsCode, const QString& gramsText) {
  Result r;
  r.refusal = prefixRefusal(prefix);
  if (!r.ok()) return r;
  const QString code = goodsCode.trimmed();
  if (!allDigits(code) || code.size() > 5) {
    r.refusal =
        QStringLiteral("Код товара «%1»: в штрих-код весового товара входит код не длиннее пяти цифр.").arg(code);
    return r;
  }
  const std::optional<int> g = grams(gramsText, &r.refusal);
  if (!g) return r;
  // The zeros keep each field in its place: prefix 98, code 42 and 250 g give 98 00042 00250,
  // twelve digits before the check digit.
  const QString body = prefix + code.rightJustified(5, u'0') + QString::number(*g).rightJustified(5, u'0');
  r.barcode = withCheckDigit(body, &r.refusal);
  return r;
}

LabelBarcode::Result LabelBarcode::container(const QString& prefix, const QString& gramsText) {
  Result r;
  r.refusal = prefixRefusal(prefix);
  if (!r.ok()) return r;
  const std::optional<int> g = grams(gramsText, &r.refusal);
  if (!g) return r;
  r.barcode =
      withCheckDigit(prefix + QStringLiteral("99900") + QString::number(*g).rightJustified(5, u'0'), &r.refusal);
  return r;
}

std::optional<shell::Currency> LabelBarcode::sum(shell::Currency pricePerKilogram, const QString& gramsText,
                                                 int decimals) {
  QString text = gramsText.trimmed();
  text.replace(u',', u'.');
  const std::optional<shell::Currency> weight = shell::Currency::parse(text);
  if (!weight) return std::nullopt;
  // The product is cut to four places before the division, as the amounts are kept.
  const __int128 units = static_cast<__int128>(pricePerKilogram.units()) * weight->units() / shell::Currency::kScale;
  if (units > shell::Currency::limit().units() || units < -shell::Currency::limit().units()) return std::nullopt;
  const shell::Currency product = shell::Currency::fromUnits(static_cast<std::int64_t>(units));
  const shell::Currency perKilogram = product.divided(shell::Currency::fromInt(1000));
  // At 100.50 per kilogram, 250 g give 25125, then 25.125, which rounds to the even 25.12 at two
  // places.
  return perKilogram.rounded(std::clamp(decimals, 0, 2), shell::Rounding::HalfEven);
}

QString LabelBarcode::pieceRefusal(const QString& barcode) {
  const QString code = barcode.trimmed();
  // "999" has to be excluded separately because it also begins with "99".
  const bool looksPacked = (code.startsWith(QStringLiteral("98")) || code.startsWith(QStringLiteral("99")) ||
                            code.startsWith(QStringLiteral("01"))) &&
                           !code.startsWith(QStringLiteral("999"));
  if (!looksPacked) return {};
  return QStringLiteral(
             "Штрих-код товара «%1» начинается как наклейка расфасовки (98, 99, 01): касса продаст его как "
             "расфасованный товар. Измените штрих-код в карточке товара.")
      .arg(code);
}

}  // namespace stock
