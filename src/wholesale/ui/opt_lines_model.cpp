/*
 * Shows a document's cells as a grid and writes edited quantities back. Document row 0 holds the
 * headings, so model row 0 is document row 1.
 */
#include "wholesale/ui/opt_lines_model.h"

namespace wholesale {

OptLinesModel::OptLinesModel(WholesaleDocument& document, std::function<void(int row)> recalculate, QObject* parent)
    : LinesTableModel(ColumnCount, {ColQuantity}, document.rowCount() - 1, parent),
      document_(document),
      recalculate_(std::move(recalculate)) {}

QVariant OptLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  return document_.cell(0, section);
}

bool OptLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != ColQuantity || document_.opt_posted) return false;
  const int row = index.row() + 1;
  document_.setCell(row, ColQuantity, value.toString().trimmed());
  if (recalculate_) recalculate_(row);
  refresh();
  return true;
}

void OptLinesModel::refresh() {
  const int lines = lineCount();
  // Rows are removed when appendLines reports false. The whole grid is then repainted, as a
  // recalculation may change more than the edited cell.
  if (!appendLines(lines)) removeLines(lines);
  repaintLines(0, rowCount() - 1);
}

}  // namespace wholesale
