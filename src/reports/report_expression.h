// The bracketed expressions of template texts, and how a template prints a value.
#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace reports {

// One piece of a template text: literal text or one bracketed expression.
struct ExpressionPart {
  enum class Kind { Literal, Field, Variable, RowNumber, PageNumber, PageCount, Date, Time };

  Kind kind = Kind::Literal;
  QString text;    // Literal: the text; Field: the source name; Variable: the name
  QString field;   // Field: the field name, upper case
  QString format;  // after the colon; empty for the default form

  // Filled when the report is prepared, against that run's data sources.
  int sourceIndex = -1;
  int fieldIndex = -1;
};

// A template text split into its parts: "Итого [SQL_d1.FSUMR:0.00] руб.".
struct TextExpression {
  QVector<ExpressionPart> parts;

  bool isEmpty() const { return parts.isEmpty(); }
  bool usesPageCount() const;
};

// Splits a text into literals and expressions. "[[" is a literal '['. An
// unterminated '[', an empty expression, a malformed name or a malformed
// number format gives false and a Russian *error.
bool parseTextExpression(const QString& text, TextExpression* expression, QString* error);

// Formats a value as a template prints it: decimal numbers as "0.##" (no
// trailing zeros, at most two decimals, halves away from zero), dates
// "dd.MM.yyyy", texts without trailing blanks, unless `format` says otherwise
// (see docs/report-templates.md). A number's decimal separator is the shop's,
// the one the screens show (shell::regionalDecimalPoint), whether the format
// writes "." or ","; only an escaped one ("0\.00") is printed as written.
QString formatReportValue(const QVariant& value, const QString& format);

// True when `format` is a number format ("0.00", "# ##0,00", "0.##", "0\.00").
bool isNumberFormat(const QString& format);

}  // namespace reports
