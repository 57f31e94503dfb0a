/*
 * Reads a document's stored lines into display texts and lets the grid reorder, search and edit
 * them in memory. load fills the rows and remembers the number, which sortBy needs to read the
 * same document again in another order. Editing calls change only the rows held here and write
 * nothing to the database.
 */
#include "receipt/assembly_saved_lines.h"

#include "shell/currency.h"

#include <QSqlQuery>

namespace receipt {

// Indexed by saved::Column, so the entries must stay in the enum's order; load also builds its
// select list from them.
const std::array<SavedLineColumn, saved::ColumnCount> kSavedLineColumns = {{
    {"N", "FNS"},
    {"Код", "FKOD"},
    {"Наименование", "FDESCR"},
    {"Изм", "FIZM"},
    {"Уп.", "FUP"},
    {"Кол.", "FKOL"},
    {"ЦенаЗ", "FCENAZ"},
    {"( % )", "FPROZ"},
    {"ЦенаР.", "FCENAR"},
    {"Сумма з.", "FSUMZS"},
    {"Сумма р.", "FSUMRS"},
}};

namespace {

bool isNumber(int column) { return column != saved::Kod && column != saved::Descr && column != saved::Izm; }

// The grid's "0.##": two places at most, no trailing zeros.
QString shownNumber(const QVariant& value) {
  if (value.isNull()) return {};
  return shell::Currency::fromVariant(value).rounded(2).toString();
}

}  // namespace

// The members are replaced only after the last row is read, so a DbError leaves the former lines,
// number and order in place. FID closes every ordering, which keeps lines with equal values in a
// fixed sequence.
void AssemblySavedLines::load(shell::Db& db, const QString& number, std::optional<saved::Column> orderColumn) {
  QStringList fields;
  for (const SavedLineColumn& column : kSavedLineColumns) fields << QString::fromLatin1(column.field);
  // The order is one of our own field names, never typed text.
  QString sql = QStringLiteral("select FID, %1 from TDDPRICHOD where FNUMDOC = ?").arg(fields.join(u", "));
  sql += orderColumn ? QStringLiteral(" order by %1 asc, FID")
                           .arg(QString::fromLatin1(kSavedLineColumns[static_cast<size_t>(*orderColumn)].field))
                     : QStringLiteral(" order by FID");
  std::vector<AssemblySavedLine> lines;
  QSqlQuery query = db.exec(sql, {number});
  while (shell::Db::next(query)) {
    AssemblySavedLine line;
    line.fid = query.value(0).toLongLong();
    for (int column = 0; column < saved::ColumnCount; ++column) {
      // FID is value 0 of the query, so grid column 0 is value 1.
      const QVariant value = query.value(column + 1);
      line.cells[static_cast<size_t>(column)] = isNumber(column) ? shownNumber(value) : value.toString().trimmed();
    }
    lines.push_back(std::move(line));
  }
  number_ = number;
  order_ = orderColumn;
  lines_ = std::move(lines);
}

void AssemblySavedLines::clear() {
  number_.clear();
  order_.reset();
  lines_.clear();
}

// The reread drops what setCell and removeAt changed here and shows the lines as the table holds
// them.
bool AssemblySavedLines::sortBy(shell::Db& db, saved::Column column, bool posted) {
  if (lines_.empty() || !posted) return false;
  load(db, number_, column);
  return true;
}

// Searches in the order now shown: with codes 7, 120 and 12, the text "12" gives row 1. An empty
// text matches the first line.
int AssemblySavedLines::findPrefix(saved::Column column, const QString& text) const {
  if (column != saved::Kod && column != saved::Descr) return -1;
  for (size_t row = 0; row < lines_.size(); ++row)
    if (lines_[row].cells[static_cast<size_t>(column)].startsWith(text, Qt::CaseSensitive))
      return static_cast<int>(row);
  return -1;
}

void AssemblySavedLines::removeAt(int row) {
  if (row < 0 || row >= size()) return;
  lines_.erase(lines_.begin() + row);
}

void AssemblySavedLines::setCell(int row, saved::Column column, const QString& text) {
  if (row < 0 || row >= size()) return;
  lines_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)] = text;
}

}  // namespace receipt
