/*
 * Supplies the shared pieces of the group-filtered goods reports: which goods pass, how a figure
 * reads as text and how lines of cells become a file. For an export, cells are joined by csvLine,
 * the lines are encoded by csvBytes and the bytes go to writeCsvFile, whose result carries the
 * operator's message. csvLine does not quote, so a cell that may hold a separator has to go
 * through quotedCell first.
 */
#include "reports/group_report.h"

#include "catalog/catalog_csv.h"
#include "shell/whole_file.h"

#include <QLocale>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace reports {

QString GroupItem::text() const { return QString::number(key) + u' ' + name; }

std::vector<GroupItem> liveGroups(shell::Db& db, std::optional<int> warehouse) {
  QString sql = QStringLiteral("select FID, FDESCR from TPGROUP where FUD <> 1");
  QVariantList values;
  if (warehouse) {
    sql += QStringLiteral(" and FSKLAD = ?");
    values << *warehouse;
  }
  // FID settles the order of groups with equal names, so the list comes out the same on each run.
  sql += QStringLiteral(" order by FDESCR asc, FID");
  std::vector<GroupItem> groups;
  QSqlQuery query = db.exec(sql, values);
  while (shell::Db::next(query)) groups.push_back({query.value(0).toInt(), query.value(1).toString().trimmed()});
  return groups;
}

QString groupKeyList(const std::vector<int>& ticked) {
  if (ticked.empty()) return QString::number(kNoGroupKey);
  QStringList keys;
  for (int key : ticked) keys << QString::number(key);
  return keys.join(u',');
}

GroupFilter::GroupFilter(const std::vector<int>& ticked) : on_(true) {
  // Ticking nothing must keep nothing: the set gets a key that no group has, while on_ stays true.
  if (ticked.empty()) keys_.insert(kNoGroupKey);
  for (int key : ticked) keys_.insert(key);
}

bool GroupFilter::accepts(const QVariant& group) const {
  if (!on_) return true;
  // A NULL group would read as 0 through toInt and pass if key 0 were ticked.
  if (group.isNull() || !group.isValid()) return false;
  return keys_.contains(group.toInt());
}

QString numberText(double value) {
  if (!std::isfinite(value)) return {};
  // Fifteen digits drop the binary tail: 0.1 + 0.2 is written as 0.3. From 1e15 up the 'g' format
  // turns to an exponent.
  QString text = QString::number(value, 'g', 15);
  // Asked once: a report writes this for every cell, and the system's
  // locale is not cheap to ask.
  static const QString point = QLocale::system().decimalPoint();
  if (point != QStringLiteral(".")) text.replace(u'.', point);
  return text;
}

QString numberText(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  return numberText(value.toDouble());
}

std::optional<double> latestBalance(shell::Db& db, int goods) {
  QSqlQuery query =
      db.exec(QStringLiteral("select first 1 FITOGO from TOSTATOK where FTOVAR = ? order by FID desc"), {goods});
  // No ledger row and a zero balance stay apart: the first gives nullopt, the second 0.
  if (!shell::Db::next(query)) return std::nullopt;
  return query.value(0).toDouble();
}

QString csvLine(const QStringList& cells) {
  QString line;
  for (const QString& cell : cells) line += cell + u';';
  return line;
}

QString quotedCell(const QString& cell) {
  if (!cell.contains(u';') && !cell.contains(u'"') && !cell.contains(u'\n') && !cell.contains(u'\r')) return cell;
  QString inner = cell;
  // Inner quotes are doubled before the outer pair goes on, so a"b becomes "a""b".
  inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

QByteArray csvBytes(const QStringList& lines, CsvEncoding encoding) {
  QByteArray bytes;
  if (encoding == CsvEncoding::Utf8WithMark) bytes += "\xEF\xBB\xBF";
  for (const QString& line : lines) {
    bytes += encoding == CsvEncoding::Windows1251 ? catalog::encodeWindows1251(line) : line.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

QString savedMessage(const QString& path) { return QStringLiteral("Сохранено в ") + path; }

QString noProgramMessage() {
  return QStringLiteral(
      "Открыть файл нечем: на этом компьютере нет программы для файлов такого вида. "
      "Файл сохранён, его можно открыть позже.");
}

QString unwritableMessage(const QString& path) {
  return QStringLiteral("Файл ") + path + QStringLiteral(" недоступен для записи! Открыт в другой программе (Excel)?");
}

CsvWriteResult writeCsvFile(const QString& path, const QByteArray& bytes) {
  // The new contents land under the name only once all of them are on the disk.
  if (const QString error = shell::writeWholeFile(path, bytes); !error.isEmpty())
    return {false, unwritableMessage(path) + u'\n' + error};
  return {true, savedMessage(path)};
}

int charOrder(const QString& a, const QString& b) {
  const auto unit = [](const QString& s, qsizetype i) -> char32_t {
    if (i >= s.size()) return u' ';
    // Take U+FF21 against U+1F600: the second starts with unit 0xD83D, below 0xFF21, but raised to
    // 0x1D83D it sorts after.
    const char32_t c = s.at(i).unicode();
    // UTF-16 units in code point order: surrogates above the rest of the plane.
    return c >= 0xD800 && c < 0xE000 ? c + 0x10000 : c;
  };
  // Running to the longer length lets the padding count: "ab" and "ab " compare equal.
  for (qsizetype i = 0, n = std::max(a.size(), b.size()); i < n; ++i)
    if (const char32_t x = unit(a, i), y = unit(b, i); x != y) return x < y ? -1 : 1;
  return 0;
}

}  // namespace reports
