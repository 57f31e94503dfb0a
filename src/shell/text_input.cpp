/*
 * Builds the Russian refusals for bad input in a field. The checks return an empty string when
 * they accept the text, and otherwise a whole sentence with the field's label and a shortened
 * quotation of the input. Lengths and positions count code points, not QString's 16-bit units.
 */
#include "shell/text_input.h"

#include <QList>

namespace shell {

namespace {

QString characterName(char32_t c) {
  switch (c) {
    case u'\t':
      return QStringLiteral("табуляция");
    case u'\n':
    case u'\r':
      return QStringLiteral("перевод строки");
    default:
      return QStringLiteral("управляющий знак с кодом %1").arg(static_cast<unsigned>(c));
  }
}

}  // namespace

QString quotedInput(const QString& text) {
  QString quoted;
  int taken = 0;
  qsizetype i = 0;
  // The limit counts characters while i counts 16-bit units: fifty surrogate pairs move i by 100.
  for (; i < text.size() && taken < kQuotedInputLength; ++taken) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      quoted += text.mid(i, 2);
      i += 2;
      continue;
    }
    quoted += c.unicode() < 32 ? QChar(u' ') : c;
    ++i;
  }
  // Text left over means the limit ended the loop, so 50 characters stay whole and 51 get the
  // ellipsis.
  if (i < text.size()) quoted += QChar(u'…');
  return quoted;
}

QString singleLineProblem(const QString& label, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (c >= 32) continue;
    // The place is counted from 1: a tab after "ab" is reported at 3.
    return QStringLiteral("Поле «%1»: недопустимый знак (%2) на месте %3 в «%4». Введите текст одной строкой.")
        .arg(label, characterName(c))
        .arg(text.left(i).toUcs4().size() + 1)
        .arg(quotedInput(text));
  }
  return {};
}

QString negativeNumberProblem(const QString& label, const QString& text) {
  const QString trimmed = text.trimmed();
  // Only the leading sign counts, so "5-3" passes.
  if (!trimmed.startsWith(u'-') && !trimmed.startsWith(QChar(0x2212))) return {};
  return QStringLiteral("Поле «%1»: отрицательное число «%2» не принимается.").arg(label, quotedInput(trimmed));
}

QString tooLongProblem(const QString& label, const QString& text, int width) {
  const qsizetype length = text.toUcs4().size();
  if (length <= width) return {};
  return QStringLiteral("Поле «%1»: не более %2 знаков, введено %3 («%4»).")
      .arg(label)
      .arg(width)
      .arg(length)
      .arg(quotedInput(text));
}

QString fieldProblem(const QString& label, const QString& reason) {
  return QStringLiteral("Поле «%1»: %2.").arg(label, reason);
}

}  // namespace shell
