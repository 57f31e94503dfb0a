// The stocktaking exchange file: the lines as ";"-ended fields, written and read back whole or not at all.
#pragma once

#include "inventory/stocktaking_document.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace stock {

inline const QString kBadParametersText = QStringLiteral("Не корректно заданы параметры !");

// A goods name as an exchange file carries it, one line of its fields for
// any reader: trimmed, every run of line breaks and other control
// characters but the tab one blank, and each ";" a "_".
QString exchangeName(const QString& name);

// One text line of the file: 11 fields, each ended by ";", CRLF; numbers in
// plain decimal notation with `decimalSeparator`.
QByteArray exchangeFileLine(const StocktakingLine& line, QChar decimalSeparator);
// The whole file: UTF-8 without a byte-order mark.
QByteArray exchangeFileText(const std::vector<StocktakingLine>& lines, QChar decimalSeparator);

// Writes the lines to `path` (replacing it); empty on success, else the
// Russian message naming the file.
QString writeExchangeFile(const QString& path, const std::vector<StocktakingLine>& lines, QChar decimalSeparator);

struct ExchangeFileRead {
  std::vector<StocktakingLine> lines;  // ids left 0; the caller gives them
  QString error;                       // empty when every line was read
};

// Reads the file's text (`name` names it in messages). Blank text lines are
// skipped; a field is the text before the next ";", and the 11th may also
// end the line (the balance report writes it so). Every line must hold all
// 11 fields: fields 1 and 2 integers, a name without control characters
// (the tab aside), fields 4 to 11 numbers with a point or a comma, not
// negative where a quantity or price cannot be, within the money limit.
// The first bad line refuses the file with the file, line and field named
// (kBadParametersText first); on any error no line is returned.
ExchangeFileRead parseExchangeFile(const QByteArray& text, const QString& name);
ExchangeFileRead readExchangeFile(const QString& path);

}  // namespace stock
