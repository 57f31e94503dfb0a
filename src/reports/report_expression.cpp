/*
 * Splits template texts into literal and bracketed parts, and turns values into the text a
 * template prints. Names and number patterns are checked while the text is parsed, so a bad
 * expression is refused with a Russian message before any data is touched. The parts carry names
 * only; the layout binds them to sources and rows, then hands the value and the part's format to
 * formatReportValue. There a format made of digit-pattern characters steers the number path, and
 * other formats go to Qt's date and time formatting.
 */
#include "reports/report_expression.h"

#include "shell/currency.h"
#include "shell/number_text.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace reports {

namespace {

// The default is "0.##": every window shows a decimal field so unless it
// asks for more, and a template without a format prints what the screen shows.
struct NumberFormat {
  int minIntegerDigits = 1;
  int minDecimals = 0;
  int maxDecimals = 2;
  // Empty: the shop's decimal separator, as the screens show it. A format
  // that escapes its separator ("0\.00") prints that very character.
  QChar forcedSeparator;
  bool grouping = false;
};

bool isSeparator(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); }

bool isNumberFormatCharacter(QChar c) {
  return c == QLatin1Char('0') || c == QLatin1Char('#') || isSeparator(c) || c == QLatin1Char(' ') ||
         c == QLatin1Char('\\');
}

// Reads "# ##0.00"-like patterns; false when the text is made of pattern
// characters but does not make a pattern. The separator written, point or
// comma, stands for the shop's one, as in the spreadsheet formats people
// know, so one template prints "14,82" in a Russian shop and "14.82" under
// a point locale; a backslash before it keeps the character as written.
bool parseNumberFormat(const QString& format, NumberFormat* result) {
  // Expects text made of isNumberFormatCharacter characters, which the callers test first: the
  // integer loop below skips what it does not know, so a letter there would go unnoticed. *result
  // is written only on success.
  NumberFormat f;
  f.minIntegerDigits = 0;
  f.maxDecimals = 0;
  qsizetype separatorAt = -1;
  qsizetype separatorLength = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    const bool escaped = c == QLatin1Char('\\');
    if (escaped && (i + 1 >= format.size() || !isSeparator(format.at(i + 1)))) return false;
    if (!escaped && !isSeparator(c)) continue;
    if (separatorAt >= 0) return false;
    separatorAt = i;
    separatorLength = escaped ? 2 : 1;
    // Stepping over the escaped character keeps the loop from taking it for a second separator.
    // For "0\.00" separatorAt is 1 and the length 2, so the decimals start at index 3.
    if (escaped) f.forcedSeparator = format.at(++i);
  }
  const QString integerPart = separatorAt < 0 ? format : format.left(separatorAt);
  const QString decimalPart = separatorAt < 0 ? QString() : format.mid(separatorAt + separatorLength);
  bool anyDigit = false;
  for (const QChar c : integerPart) {
    if (c == QLatin1Char('0')) {
      ++f.minIntegerDigits;
      anyDigit = true;
    } else if (c == QLatin1Char('#')) {
      anyDigit = true;
    } else if (c == QLatin1Char(' ')) {
      f.grouping = true;
    }
  }
  // Tested before the decimals can set anyDigit: " .00" has a blank but no integer digit to group,
  // and is refused.
  if (f.grouping && !anyDigit) return false;
  bool optionalSeen = false;
  for (const QChar c : decimalPart) {
    if (c == QLatin1Char('0')) {
      if (optionalSeen) return false;  // "0.#0" has no meaning
      ++f.minDecimals;
    } else if (c == QLatin1Char('#')) {
      optionalSeen = true;
    } else {
      return false;  // a blank among the decimals
    }
    ++f.maxDecimals;
    anyDigit = true;
  }
  if (!anyDigit || f.maxDecimals > 10) return false;
  *result = f;
  return true;
}

// Rounds half away from zero to `decimals` places, as a plain digit string.
QString roundedDigits(double value, int decimals) {
  // Amounts are kept to four places; within that range the decimal type
  // rounds exactly where the binary double would not (1.005 -> 1.01).
  if (decimals <= 4 && std::fabs(value) < 9.0e14)
    return shell::Currency::fromDouble(value).toString(decimals, shell::Rounding::HalfAwayFromZero);
  return QString::number(value, 'f', decimals);
}

// Rounds to the most decimals first, then trims zeros down to the required ones. With "# ##0.0#",
// 1234.5 becomes "1234.50", splits into "1234" and "5", and prints as "1 234,5" where the shop
// uses a comma. The sign comes off at the start so that padding and grouping see digits only.
QString formatNumber(double value, const NumberFormat& f) {
  if (!std::isfinite(value)) return QString();
  QString digits = roundedDigits(value, f.maxDecimals);
  bool negative = digits.startsWith(QLatin1Char('-'));
  if (negative) digits.remove(0, 1);
  QString integerPart = digits;
  QString decimalPart;
  const qsizetype point = digits.indexOf(QLatin1Char('.'));
  if (point >= 0) {
    integerPart = digits.left(point);
    decimalPart = digits.mid(point + 1);
  }
  while (decimalPart.size() > f.minDecimals && decimalPart.endsWith(QLatin1Char('0'))) decimalPart.chop(1);
  // Drops a lone zero when the format has no '0' before the separator: 0.5 under "#.##" prints as
  // the separator and "5". Zero under the same format keeps its "0", because its decimals have
  // been trimmed away by then.
  if (integerPart == QLatin1String("0") && f.minIntegerDigits == 0 && !decimalPart.isEmpty()) integerPart.clear();
  while (integerPart.size() < f.minIntegerDigits) integerPart.prepend(QLatin1Char('0'));
  if (integerPart.isEmpty() && decimalPart.isEmpty()) integerPart = QStringLiteral("0");
  if (f.grouping) {
    // Runs from the right so that an inserted blank does not shift the places still to come:
    // 1234567 is cut at 4, then at 1.
    for (qsizetype at = integerPart.size() - 3; at > 0; at -= 3) integerPart.insert(at, QLatin1Char(' '));
  }
  // "-0.00" prints as zero.
  bool allZero = true;
  for (const QChar c : integerPart + decimalPart)
    if (c.isDigit() && c != QLatin1Char('0')) allZero = false;
  if (allZero) negative = false;
  QString result = negative ? QStringLiteral("-") : QString();
  result += integerPart;
  if (!decimalPart.isEmpty())
    result += (f.forcedSeparator.isNull() ? shell::regionalDecimalPoint() : f.forcedSeparator) + decimalPart;
  return result;
}

const QLocale& russianLocale() {
  static const QLocale locale(QLocale::Russian, QLocale::Russia);
  return locale;
}

QString trimmedRight(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

bool isName(const QString& text) {
  if (text.isEmpty() || text.at(0).isDigit()) return false;
  for (const QChar c : text)
    if (!isNameCharacter(c)) return false;
  return true;
}

bool parseOneExpression(const QString& body, ExpressionPart* part, QString* error) {
  // Splits at the first colon only, so a time format keeps its own: "#TIME:hh:mm" gives the
  // reference "#TIME" and the format "hh:mm". The format is not trimmed, because blanks count in
  // it.
  const qsizetype colon = body.indexOf(QLatin1Char(':'));
  const QString reference = (colon < 0 ? body : body.left(colon)).trimmed();
  part->format = colon < 0 ? QString() : body.mid(colon + 1);
  if (reference.isEmpty()) {
    *error = QStringLiteral("пустое выражение [%1]").arg(body);
    return false;
  }
  if (colon >= 0 && part->format.isEmpty()) {
    *error = QStringLiteral("пустой формат в выражении [%1]").arg(body);
    return false;
  }
  // A format made purely of pattern characters must be a valid number pattern, so "0.#0" is
  // refused here. One with any other character, such as "dd.MM.yyyy", is left to dates and times
  // and is not checked.
  bool patternOnly = !part->format.isEmpty();
  for (const QChar c : part->format)
    if (!isNumberFormatCharacter(c)) patternOnly = false;
  NumberFormat unused;
  if (patternOnly && !parseNumberFormat(part->format, &unused)) {
    *error = QStringLiteral("неверный формат числа \"%1\"").arg(part->format);
    return false;
  }

  if (reference.startsWith(QLatin1Char('#'))) {
    const QString name = reference.mid(1).toUpper();
    if (name == QLatin1String("ROW")) {
      part->kind = ExpressionPart::Kind::RowNumber;
    } else if (name == QLatin1String("PAGE")) {
      part->kind = ExpressionPart::Kind::PageNumber;
    } else if (name == QLatin1String("PAGES")) {
      part->kind = ExpressionPart::Kind::PageCount;
    } else if (name == QLatin1String("DATE")) {
      part->kind = ExpressionPart::Kind::Date;
    } else if (name == QLatin1String("TIME")) {
      part->kind = ExpressionPart::Kind::Time;
    } else {
      *error = QStringLiteral("неизвестное выражение [%1]").arg(reference);
      return false;
    }
    return true;
  }
  const qsizetype dot = reference.indexOf(QLatin1Char('.'));
  if (dot < 0) {
    if (!isName(reference)) {
      *error = QStringLiteral("неверное имя переменной [%1]").arg(reference);
      return false;
    }
    part->kind = ExpressionPart::Kind::Variable;
    part->text = reference;
    return true;
  }
  const QString source = reference.left(dot).trimmed();
  const QString field = reference.mid(dot + 1).trimmed();
  if (!isName(source) || !isName(field)) {
    *error = QStringLiteral("неверное имя поля [%1]").arg(reference);
    return false;
  }
  part->kind = ExpressionPart::Kind::Field;
  part->text = source;
  // Upper case is what findField in the layout compares with. The source name stays as written,
  // since findSource ignores case.
  part->field = field.toUpper();
  return true;
}

}  // namespace

bool TextExpression::usesPageCount() const {
  for (const ExpressionPart& part : parts)
    if (part.kind == ExpressionPart::Kind::PageCount) return true;
  return false;
}

// Collects literal characters until an expression starts, so "N [A:0] x" gives the literal "N ",
// the variable A with the format "0", and the literal " x". A ']' outside an expression is
// ordinary text. *expression is replaced only when the whole text parses.
bool parseTextExpression(const QString& text, TextExpression* expression, QString* error) {
  TextExpression result;
  QString literal;
  auto flushLiteral = [&] {
    if (literal.isEmpty()) return;
    ExpressionPart part;
    part.text = literal;
    result.parts.append(part);
    literal.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('[')) {
      literal += c;
      continue;
    }
    if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
      // One bracket of the pair is kept, and the second is stepped over so that it does not open
      // an expression.
      literal += c;
      ++i;
      continue;
    }
    const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
    const qsizetype nextOpen = text.indexOf(QLatin1Char('['), i + 1);
    // Another '[' before the next ']' means this bracket was never closed, as in "[A [B]";
    // expressions do not nest.
    if (close < 0 || (nextOpen >= 0 && nextOpen < close)) {
      *error = QStringLiteral("не закрыта скобка \"[\" в позиции %1").arg(i + 1);
      return false;
    }
    ExpressionPart part;
    if (!parseOneExpression(text.mid(i + 1, close - i - 1), &part, error)) return false;
    // The text before the bracket must go in first, to keep the parts in reading order.
    flushLiteral();
    result.parts.append(part);
    i = close;
  }
  flushLiteral();
  *expression = result;
  return true;
}

bool isNumberFormat(const QString& format) {
  if (format.isEmpty()) return false;
  for (const QChar c : format)
    if (!isNumberFormatCharacter(c)) return false;
  NumberFormat unused;
  return parseNumberFormat(format, &unused);
}

QString formatReportValue(const QVariant& value, const QString& format) {
  if (!value.isValid() || value.isNull()) return QString();
  NumberFormat numberFormat;
  // When the format is not a number pattern, numberFormat keeps its "0.##" defaults, which doubles
  // then use.
  const bool numeric = isNumberFormat(format) && parseNumberFormat(format, &numberFormat);
  const QString dateFormat = numeric ? QString() : format;

  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      // Doubles go through formatNumber even without a format; the integers below do so only with
      // a number format, and otherwise print in full.
      return formatNumber(value.toDouble(), numberFormat);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::SChar:
    case QMetaType::UChar:
      if (numeric) return formatNumber(value.toDouble(), numberFormat);
      return value.toString();
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
      return russianLocale().toString(value.toDate(), dateFormat.isEmpty() ? QStringLiteral("dd.MM.yyyy") : dateFormat);
    case QMetaType::QTime:
      return russianLocale().toString(value.toTime(), dateFormat.isEmpty() ? QStringLiteral("hh:mm:ss") : dateFormat);
    case QMetaType::QDateTime:
      return russianLocale().toString(value.toDateTime(),
                                      dateFormat.isEmpty() ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : dateFormat);
    case QMetaType::QByteArray:
      return trimmedRight(QString::fromUtf8(value.toByteArray()));
    default:
      break;
  }
  // Texts end up here. With a number format, a text that parses as an amount is formatted as one;
  // a text that does not parse is printed unchanged.
  const QString text = trimmedRight(value.toString());
  if (numeric) {
    // Windows answer sums as the texts they show ("1234,5").
    if (const auto amount = shell::Currency::parse(text, shell::Rounding::HalfAwayFromZero))
      return formatNumber(amount->toDouble(), numberFormat);
  }
  return text;
}

}  // namespace reports
