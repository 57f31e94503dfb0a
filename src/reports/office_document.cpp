/*
 * Records a document as a list of steps and turns spreadsheet-style cell names into positions.
 * Each call appends to steps_, and the order matters: a format applies to the text after it, and
 * cells and separators belong to the last table inserted. Names and ranges are checked before
 * anything is appended, so a refused call leaves the document as it was.
 */
#include "reports/office_document.h"

#include <QRegularExpression>

namespace reports {

namespace office {

bool cellOfName(const QString& name, int* column, int* row) {
  static const QRegularExpression pattern(QStringLiteral("^([A-Z]{1,3})([1-9][0-9]{0,5})$"));
  const QRegularExpressionMatch match = pattern.match(name.trimmed().toUpper());
  if (!match.hasMatch()) return false;
  int letters = 0;
  // Letters are base 26 with A as 1: "AB" gives 1 * 26 + 2 = 28, and less one that is column 27.
  for (const QChar letter : match.captured(1)) letters = letters * 26 + (letter.unicode() - 'A' + 1);
  *column = letters - 1;
  *row = match.captured(2).toInt() - 1;
  return true;
}

}  // namespace office

void OfficeDocument::setFormat(double points, int weight, office::Adjust adjust) {
  setCharHeight(points);
  setCharWeight(weight);
  setParaAdjust(adjust);
}

void OfficeDocument::insertTable(int rows, int columns, int leftMargin, int rightMargin) {
  steps_.push_back(office::Table{rows, columns, leftMargin, rightMargin});
}

void OfficeDocument::setColumnSeparators(std::vector<int> positions) {
  steps_.push_back(office::ColumnSeparators{std::move(positions)});
}

bool OfficeDocument::setCellByName(const QString& name, const QString& text) {
  int column = 0;
  int row = 0;
  if (!office::cellOfName(name, &column, &row)) return false;
  setCellByPosition(column, row, text);
  return true;
}

void OfficeDocument::setCellByPosition(int column, int row, const QString& text) {
  steps_.push_back(office::Cell{column, row, text});
}

bool OfficeDocument::centreRange(const QString& range) {
  const QStringList ends = range.split(u':');
  office::CentredRange cells;
  // Both ends are parsed into a local value, so a bad second end leaves no half-filled step.
  if (ends.size() != 2 || !office::cellOfName(ends[0], &cells.firstColumn, &cells.firstRow) ||
      !office::cellOfName(ends[1], &cells.lastColumn, &cells.lastRow))
    return false;
  steps_.push_back(cells);
  return true;
}

QString OfficeDocument::plainText() const {
  QString text;
  for (const office::Step& step : steps_) {
    if (const auto* piece = std::get_if<office::Text>(&step)) text += piece->text;
    if (std::holds_alternative<office::ParagraphBreak>(step) || std::holds_alternative<office::LineBreak>(step))
      text += u'\n';
    // Cells come out in the order they were set, not by row and column, each followed by a tab.
    if (const auto* cell = std::get_if<office::Cell>(&step)) text += cell->text + u'\t';
  }
  return text;
}

}  // namespace reports
