/*
 * The code turns a goods code into a 13-digit barcode. The code is trimmed, prefixed and filled to
 * a 12-digit body, CalcCheckSum() adds the last digit, and if a goods row already has the result,
 * digit 8 is changed and the check digit worked out again. The steps report failure as nullopt;
 * only createEan13() turns that into a text, by passing the same body to checkSumError(). Nothing
 * is stored here.
 */
#include "catalog/ean13.h"

#include "shell/db.h"

namespace catalog {

namespace {

constexpr int kBodyLength = 12;

// Only ASCII digits count, because CalcCheckSum() gets the value by subtracting '0' from the
// character code.
bool isDecimalDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Blanks and control characters (codes below 33) off both ends.
QString trimLow(const QString& s) {
  qsizetype begin = 0;
  qsizetype end = s.size();
  while (begin < end && s.at(begin).unicode() < 33) ++begin;
  while (end > begin && s.at(end - 1).unicode() < 33) --end;
  return s.mid(begin, end - begin);
}

}  // namespace

QString DopStr(const QString& s, const QString& fill, int len) {
  QString result = trimLow(s);
  // When the text is already len long or longer, k is 0 or below and the loop does not run. k
  // counts repeats, so fill has to be a single character for the result to end at len.
  const qsizetype k = len - result.size();
  for (qsizetype i = 0; i < k; ++i) result += fill;
  return result;
}

std::optional<QChar> CalcCheckSum(const QString& s) {
  if (s.size() < kBodyLength) return std::nullopt;
  int odd = 0;
  int even = 0;
  for (int i = 0; i < kBodyLength; ++i) {
    const QChar c = s.at(i);
    if (!isDecimalDigit(c)) return std::nullopt;
    const int digit = c.unicode() - '0';
    // Positions counted from 1: index 0 is position 1, an odd one.
    if (i % 2 == 0)
      odd += digit;
    else
      even += digit;
  }
  // The outer remainder turns a 10 into 0. For 212377777777 both sums are 32: 32 + 3 * 32 = 128,
  // the last digit is 8 and the check digit 2.
  const int check = (10 - (odd + 3 * even) % 10) % 10;
  return QChar(QLatin1Char(static_cast<char>('0' + check)));
}

QString checkSumError(const QString& s) {
  // Problems are found from left to right, so "12a" is reported for its letter and not for its
  // length. An empty result means that CalcCheckSum() accepts the text.
  for (int i = 0; i < kBodyLength; ++i) {
    if (i >= s.size()) return QStringLiteral("Штрих-код EAN-13 не составить из «%1»: нужно 12 цифр").arg(s);
    if (!isDecimalDigit(s.at(i)))
      return QStringLiteral("Штрих-код EAN-13 не составить из «%1»: «%2» — не цифра").arg(s, s.at(i));
  }
  return QString();
}

QString internalBarcodeBody(const QString& goodsCode) {
  const QString code = trimLow(goodsCode);
  // The filler is "7" as well, so a code ending in 7 would look like a shorter one: "1" and "17"
  // would both give 217777777777. The prefix "4" makes the second 417777777777.
  const QString prefix = code.endsWith(QLatin1Char('7')) ? QStringLiteral("4") : QStringLiteral("2");
  return DopStr(prefix + code, QStringLiteral("7"), kBodyLength);
}

std::optional<QString> internalBarcode(const QString& goodsCode) {
  const QString body = internalBarcodeBody(goodsCode);
  const auto check = CalcCheckSum(body);
  if (!check) return std::nullopt;
  return body + *check;
}

std::optional<QString> clashBarcode(const QString& barcode) {
  if (barcode.size() < kBodyLength) return std::nullopt;
  QString body = barcode.left(kBodyLength);
  // Digit 8 has weight 3, so going from 7 to 6 lowers the sum by 3. For 212377777777 it falls from
  // 128 to 125, and the check digit changes from 2 to 5.
  body[7] = QLatin1Char('6');  // digit 8
  const auto check = CalcCheckSum(body);
  if (!check) return std::nullopt;
  return body + *check;
}

NewEan13 createEan13(const QString& goodsCode, const std::function<bool(const QString& barcode)>& mainBarcodeExists) {
  NewEan13 result;
  const QString body = internalBarcodeBody(goodsCode);
  const auto barcode = internalBarcode(goodsCode);
  if (!barcode) {
    // The message shows the filled body, prefix included, because that is the text the check digit
    // failed on.
    result.error = checkSumError(body);
    return result;
  }
  result.barcode = *barcode;
  if (mainBarcodeExists && mainBarcodeExists(*barcode)) {
    // The body is 12 digits here, so the clash barcode always exists.
    result.barcode = clashBarcode(*barcode).value_or(*barcode);
    result.clashed = true;
  }
  result.ok = true;
  return result;
}

NewEan13 createEan13(shell::Db& db, const QString& goodsCode) {
  // The look-up runs inside the other createEan13(), so its DbError passes through that call and
  // is caught here; the result is built anew with ok still false.
  try {
    return createEan13(goodsCode, [&db](const QString& barcode) {
      return db
          .scalarPrepared(QStringLiteral("select first 1 FID from TNOMENKL where FSHKOD = cast(? as varchar(1000))"),
                          {barcode})
          .isValid();
    });
  } catch (const shell::DbError& e) {
    NewEan13 result;
    result.error = e.text();
    return result;
  }
}

}  // namespace catalog
