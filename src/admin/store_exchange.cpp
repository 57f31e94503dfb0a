/*
 * Exports document lines from the database to a semicolon-separated text file. selectTransferLines
 * fills a TransferBuffer, removeRow can take lines out of it, and writeTransferFile turns what is
 * left into bytes, passing each value through transferValue. The list from transferColumns ties
 * these steps together: it sets the select order, the position of each value in a row and so the
 * position in the file. transferText reverses the separator substitution for code that reads such
 * a file.
 */
#include "admin/store_exchange.h"

#include "catalog/catalog_csv.h"
#include "shell/whole_file.h"

#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace admin {

// The order is part of the file format, which has no header line. Moving a name here moves its
// value in every exported line.
const QStringList& transferColumns(TransferKind kind) {
  static const QStringList purchases = {"FID",    "FNUMDOC", "FSHKOD", "FTOVAR", "FKOD",   "FDESCR",
                                        "FKOL",   "FIZM",    "FKOLUP", "FCENAR", "FCENAZ", "FSUMZS",
                                        "FSUMRS", "FUP",     "FNS",    "FPROZ",  "FSUMOS", "FCENAO"};
  static const QStringList sales = {"FNS",      "FTOVAR", "FDESCR", "FIZM", "FUP",     "FKOL",   "FCENAR",
                                    "FSUMRS",   "FCENAZ", "FSUMZS", "FSN",  "FNUMDOC", "FKOLUP", "FSKIDKA",
                                    "FSKIDKAD", "FID",    "FSHKOD", "FKOD", "FSUMOS",  "FCENAO", "FMARKA"};
  return kind == TransferKind::Purchases ? purchases : sales;
}

// Later rows move up by one after a removal, so row numbers held by a caller past this one are
// stale. A negative number, such as "nothing selected", changes nothing.
bool TransferBuffer::removeRow(int row) {
  if (row < 0 || row >= static_cast<int>(rows.size())) return false;
  rows.erase(rows.begin() + row);
  return true;
}

// Date and warehouse are tested on the header table (b), while the values come from the line table
// (a). Both dates are included. Only table and column names from fixed lists go into the SQL text;
// the three filter values are bound.
TransferBuffer selectTransferLines(shell::Db& db, TransferKind kind, const QDate& from, const QDate& to,
                                   int warehouse) {
  const bool purchases = kind == TransferKind::Purchases;
  const QStringList& columns = transferColumns(kind);
  // The fixed-width texts come trimmed, as the file carries them: a name
  // padded to 420 blanks would otherwise cross the connection and be held.
  static const QStringList texts = {"FNUMDOC", "FSHKOD", "FKOD", "FDESCR", "FIZM", "FSN", "FMARKA"};
  // FNUMDOC becomes "trim(a.FNUMDOC)", while FID stays "a.FID".
  QStringList selected;
  for (const QString& column : columns)
    selected << (texts.contains(column) ? QStringLiteral("trim(a.%1)").arg(column) : QStringLiteral("a.") + column);
  const QString sql =
      QStringLiteral(
          "select %1 from %2 a join %3 b on a.fnumdoc = b.fnumdoc "
          "where b.fdate between ? and ? and b.fsclad = ? order by a.fid")
          .arg(selected.join(u','), purchases ? QStringLiteral("tddprichod") : QStringLiteral("tddraschod"),
               purchases ? QStringLiteral("tdprichod") : QStringLiteral("tdraschod"));
  TransferBuffer buffer;
  buffer.kind = kind;
  QSqlQuery query = db.exec(sql, {from, to, warehouse});
  const int count = static_cast<int>(columns.size());
  while (shell::Db::next(query)) {
    QVariantList row;
    row.reserve(count);
    // Values are fetched by position, which works because the select list was built from the same
    // column list.
    for (int i = 0; i < count; ++i) row << query.value(i);
    buffer.rows.push_back(std::move(row));
  }
  return buffer;
}

// Purchases of warehouse 3 for 1 to 31 January 2024, exported on 2 February at 09:05 to "D:/out",
// give "D:/out/sp3-240101_240131_240202_09-05.csv". An empty folder gives a bare file name. The
// time stops at minutes, so the same export repeated within a minute gets the same name.
QString transferFileName(TransferKind kind, const QString& folder, int warehouse, const QDate& from, const QDate& to,
                         const QDateTime& now) {
  QString path = folder;
  if (!path.isEmpty() && !path.endsWith(u'/') && !path.endsWith(u'\\')) path += u'/';
  const QString day = QStringLiteral("yyMMdd");
  return path + (kind == TransferKind::Purchases ? QStringLiteral("sp") : QStringLiteral("sr")) +
         QString::number(warehouse) + u'-' + from.toString(day) + u'_' + to.toString(day) + u'_' +
         now.toString(QStringLiteral("yyMMdd_HH-mm")) + QStringLiteral(".csv");
}

namespace {

QString numberText(double value) {
  // Zero must leave here, because the logarithm further down has no finite value for it.
  if (!std::isfinite(value) || value == 0) return QStringLiteral("0");
  char buffer[64];
  // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3. to_chars ignores the
  // locale, so the separator is a point until the last line changes it.
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  if (text.find('e') != std::string_view::npos) {
    // Fixed form: the readers take no exponent. 15 significant digits at most.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // For 0.00001234 the exponent is -5, so 19 decimals are printed and the zeros then cut,
    // leaving 0.00001234. For 1e15 the result would be -1, which the clamp raises to 0.
    const int decimals = std::clamp(14 - exponent, 0, 40);
    written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    text = std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer));
    // Without a point the trailing zeros belong to the number: 1000000000000000 must keep them.
    if (text.find('.') != std::string_view::npos) {
      while (text.back() == '0') text.remove_suffix(1);
      if (text.back() == '.') text.remove_suffix(1);
    }
  }
  QString result = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  return result.replace(u'.', u',');
}

}  // namespace

// The variant's own type picks the format, so a number the driver delivers as text goes through
// the text branch and keeps its point. Null becomes an empty field, which still gets its separator
// in writeTransferFile.
QString transferValue(const QVariant& value) {
  if (value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return numberText(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return QString::number(value.toLongLong());
    default:
      break;
  }
  QString text = value.toString();
  // Blanks and control characters go from both ends, as the readers trim.
  qsizetype first = 0, last = text.size();
  while (first < last && text.at(first) <= u' ') ++first;
  while (last > first && text.at(last - 1) <= u' ') --last;
  // Text made only of blanks ends with first equal to last and becomes empty.
  text = text.mid(first, last - first);
  // Control characters inside would break the line: a blank in their place.
  for (QChar& c : text)
    if (c < u' ') c = u' ';
  // A semicolon inside a value would shift every later column of the line, so "A;B" is written
  // "A^B".
  return text.replace(u';', u'^');
}

QString transferText(const QString& value) { return QString(value).replace(u'^', u';'); }

// All lines are encoded in memory before the file is touched, so a refused character in the last
// row still means nothing was written.
QString writeTransferFile(const TransferBuffer& buffer, const QString& path) {
  // Both column lists contain FNUMDOC and FNS, so these positions are valid for either kind.
  const int documentColumn = buffer.column(QStringLiteral("FNUMDOC"));
  const int lineColumn = buffer.column(QStringLiteral("FNS"));
  QByteArray bytes;
  for (const QVariantList& row : buffer.rows) {
    QString line;
    for (const QVariant& value : row) line += transferValue(value) + u';';
    const QByteArray encoded = catalog::encodeWindows1251(line);
    // The encoder leaves out what the code page lacks: one byte per character otherwise.
    if (encoded.size() != line.size())
      return QStringLiteral(
                 "Документ %1, строка %2: текст содержит знак, которого нет в кодировке Windows-1251. "
                 "Файл не записан.")
          .arg(row.value(documentColumn).toString().trimmed(), row.value(lineColumn).toString());
    bytes += encoded + "\r\n";
  }
  // A relative path is resolved against the current directory here. An empty buffer still reaches
  // the write, with zero bytes.
  return shell::writeWholeFile(QFileInfo(path).absoluteFilePath(), bytes);
}

}  // namespace admin
