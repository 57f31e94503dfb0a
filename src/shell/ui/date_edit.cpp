/*
 * Keeps a date as edit text: an invalid date is written as empty text, and unparsable text reads
 * as an invalid QDate.
 */
#include "shell/ui/date_edit.h"

namespace shell {

namespace {
const QString kFormat = QStringLiteral("dd.MM.yyyy");
}

TDateEdit::TDateEdit() { setPlaceholderText(QStringLiteral("ДД.ММ.ГГГГ")); }

void TDateEdit::setDate(const QDate& date) { setText(date.isValid() ? date.toString(kFormat) : QString()); }

QDate TDateEdit::date() const { return QDate::fromString(text().trimmed(), kFormat); }

}  // namespace shell
