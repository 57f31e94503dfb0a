/*
 * Swaps the decimal separator of a text that is wholly one decimal number and hands back anything
 * else untouched. shownAmount feeds an amount's own text through the same check with the default
 * locale's separator, so amounts and typed fields come out alike.
 */
#include "shell/number_text.h"

#include "shell/currency.h"

#include <QLocale>

namespace shell {

QChar regionalDecimalPoint() {
  // The default locale is the system's in the program; tests may set another.
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QLatin1Char('.') : point.front();
}

QString numberWithPoint(const QString& text, QChar point) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first].isSpace()) ++first;
  while (last > first && text[last - 1].isSpace()) --last;
  qsizetype at = first;
  if (at < last && (text[at] == u'-' || text[at] == u'+')) ++at;
  const qsizetype digitsFrom = at;
  while (at < last && text[at].isDigit() && text[at].unicode() < 128) ++at;
  if (at == digitsFrom || at >= last || (text[at] != u'.' && text[at] != u','))
    return text;  // no decimal part: nothing to change
  // "12,5" with a point gives "12.5". In "12.05.2024" the second digit run stops at the second
  // point, short of the end, so the date comes back unchanged.
  const qsizetype separator = at++;
  const qsizetype fractionFrom = at;
  while (at < last && text[at].isDigit() && text[at].unicode() < 128) ++at;
  if (at == fractionFrom || at != last || text[separator] == point) return text;
  QString changed = text;
  changed[separator] = point;
  return changed;
}

QString shownAmount(Currency amount) { return numberWithPoint(amount.toString(), regionalDecimalPoint()); }

}  // namespace shell
