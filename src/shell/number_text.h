// Number texts as the windows show them (the regional decimal separator) and as the operations log writes them.
#pragma once

#include <QChar>
#include <QString>

namespace shell {

class Currency;

// The regional decimal separator: every number a window shows uses it.
QChar regionalDecimalPoint();

// `text` with its decimal separator made `point` when the whole text (blanks
// around allowed) is a decimal number ("-12.5", "3,25"); any other text
// (a code, a date, a name, a whole number) is returned as it is.
QString numberWithPoint(const QString& text, QChar point);

// A cell's or a field's text as a window shows it: a decimal number with the
// regional separator.
inline QString shownNumber(const QString& text) { return numberWithPoint(text, regionalDecimalPoint()); }

// An amount as a window shows it: trailing zeros dropped, regional separator.
QString shownAmount(Currency amount);

// A number as the operations log writes it, whatever a field held: a point.
inline QString loggedNumber(const QString& text) { return numberWithPoint(text.trimmed(), QLatin1Char('.')); }

}  // namespace shell
