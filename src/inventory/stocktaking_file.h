// The stocktaking exchange file: the lines as ";"-ended fields, written and read back whole or not at all.
#pragma once

#include "inventory/stocktaking_document.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace stock {

inline const QString kBadParametersText = QStringLiteral("Не корректно заданы параметры !");

// One text line of the file: 11 fields, each ended by ";", CRLF.
QByteArray exchangeFileLine(const StocktakingLine& line);
// The whole file: UTF-8 without a byte-order mark.
QByteArray exchangeFileText(const std::vector<StocktakingLine>& lines);

// Writes the lines to `path` (replacing it); empty on success, else the
// Russian message naming the file.
QString writeExchangeFile(const QString& path, const std::vector<StocktakingLine>& lines);

struct ExchangeFileRead {
  std::vector<StocktakingLine> lines;  // ids left 0; the caller gives them
  QString error;                       // empty when every line was read
};

// Reads the file's text (`name` names it in messages). Blank text lines are
// skipped; a field is the text before the next ";" (a field with none reads
// empty), so the balance report's last field without ";" reads empty. Fields
// 1 and 2 must be integers (else kBadParametersText with the file and line);
// an empty field 4 to 11 is 0, one that is no number, negative where a
// quantity or price cannot be, or beyond the money limit refuses the file
// with the file, line and field named. On any error no line is returned.
ExchangeFileRead parseExchangeFile(const QByteArray& text, const QString& name);
ExchangeFileRead readExchangeFile(const QString& path);

}  // namespace stock
