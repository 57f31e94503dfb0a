// Checks of typed or pasted text in single-line fields: control characters, minus signs and column widths.
#pragma once

// Checks of what an operator types or pastes into single-line fields, shared
// by every editor: control characters, negative numbers and texts wider than
// their column, with the refusal to show.

#include <QString>

namespace shell {

// The longest part of the operator's text a refusal quotes.
inline constexpr int kQuotedInputLength = 50;

// The text as a refusal quotes it: at most its first 50 characters (a pair
// of surrogates counts as one and is never cut), "…" after a cut, and each
// control character shown as a blank so that the message stays on one line.
QString quotedInput(const QString& text);

// Empty when `text` holds no control character (a code below 32: tab, line
// breaks and the like); else the refusal naming the field `label`, the
// character and the text. Callers pass the text they would store, trimmed as
// they trim it.
QString singleLineProblem(const QString& label, const QString& text);

// Empty unless the trimmed `text` begins with a minus sign ("-" or "−"):
// then the refusal naming the field. Typing a minus into a number field is
// turned away key by key; this catches a pasted one.
QString negativeNumberProblem(const QString& label, const QString& text);

// Empty when `text` has at most `width` characters (a pair of surrogates is
// one); else the refusal naming the field, the width and the text, so that
// the database never cuts it or answers with its own words.
QString tooLongProblem(const QString& label, const QString& text, int width);

// A refusal of the field `label` for `reason` ("«abc» не число"): one
// sentence the operator sees, "Поле «Кол-во»: «abc» не число."
QString fieldProblem(const QString& label, const QString& reason);

}  // namespace shell
