// LineGrid: the line grid of a document window held as text cells: its lines, its title row and its amounts.
#pragma once

#include "shell/currency.h"
#include "shell/shared_routines.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <initializer_list>
#include <tuple>
#include <vector>

namespace shell {

// One line of a grid: every cell is text, as the window shows it.
template <size_t Columns>
struct GridLine {
  std::array<QString, Columns> cells;
  QString& operator[](int column) { return cells.at(static_cast<size_t>(column)); }
  const QString& operator[](int column) const { return cells.at(static_cast<size_t>(column)); }
};

// An amount as a document's cell shows it: at most four decimals, trailing
// zeros dropped, `decimalSeparator`, no thousands separator.
inline QString cellAmountText(Currency value, QChar decimalSeparator) {
  QString text = value.toString();
  if (decimalSeparator != u'.') text.replace(u'.', decimalSeparator);
  return text;
}

// The grid StringGrid2 of a document. Row 0 is the title row (the titles
// come from Document::columnTitles()), lines are rows 1..rowCount()-1, so a
// row count of 1 is an empty document.
template <class Document, class Line>
class LineGrid {
 public:
  static constexpr int kGridColumns = static_cast<int>(std::tuple_size<decltype(Line::cells)>::value);

  int rowCount() const { return static_cast<int>(lines_.size()) + 1; }
  bool isEmpty() const { return lines_.empty(); }

  // A cell of a line row; the title row gives the titles, a row or column
  // out of range the empty text.
  QString cell(int row, int column) const {
    if (column < 0 || column >= kGridColumns) return {};
    if (row == 0) return Document::columnTitles().at(column);
    if (row < 1 || row >= rowCount()) return {};
    return line(row)[column];
  }
  // Ignored outside the lines.
  void setCell(int row, int column, const QString& text) {
    if (column < 0 || column >= kGridColumns || row < 1 || row >= rowCount()) return;
    line(row)[column] = text;
  }

  // Appends a blank line and returns its row.
  int appendLine() {
    lines_.emplace_back();
    return rowCount() - 1;
  }
  void removeLine(int row) {
    if (row < 1 || row >= rowCount()) return;
    lines_.erase(lines_.begin() + (row - 1));
    if (currentRow >= rowCount()) currentRow = rowCount() - 1;
  }
  void clearLines() {
    lines_.clear();
    currentRow = 0;
  }

  // The current line, else the last (0 when there is none).
  int currentOrLastRow() const { return currentRow >= 1 && currentRow < rowCount() ? currentRow : rowCount() - 1; }
  // Column `column` of each line holds the line's number.
  void numberLines(int column) {
    for (int row = 1; row < rowCount(); ++row) setCell(row, column, QString::number(row));
  }
  // The blank cells of the last line in `columns` read "0".
  void zeroBlankCellsOfLastLine(std::initializer_list<int> columns) {
    const int last = rowCount() - 1;
    for (int column : columns)
      if (cell(last, column).trimmed().isEmpty()) setCell(last, column, QStringLiteral("0"));
  }

  const std::vector<Line>& lines() const { return lines_; }
  Line& line(int row) { return lines_.at(static_cast<size_t>(row - 1)); }
  const Line& line(int row) const { return lines_.at(static_cast<size_t>(row - 1)); }

  // The amount of a cell as the totals read it: trimmed, blank or not a
  // number gives 0.
  Currency amount(int row, int column) const { return StrtocurrMy(cell(row, column).trimmed()); }
  // An amount as a cell shows it: at most four decimals, trailing zeros
  // dropped, the system's decimal separator, no thousands separator.
  QString amountText(Currency value) const { return cellAmountText(value, decimalSeparator); }
  void setAmount(int row, int column, Currency value) { setCell(row, column, amountText(value)); }

  int currentRow = 0;             // the grid's current row (0 when empty)
  QChar decimalSeparator = u'.';  // the system's, for the cells' amounts

 protected:
  std::vector<Line> lines_;
};

}  // namespace shell
