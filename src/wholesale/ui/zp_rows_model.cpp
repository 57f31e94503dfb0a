/*
 * Serves request rows to Qt views as a read-only flat table. Display goes through text(), which
 * formats a cell by its column, while changes come in through setRows and setOrder, which notify
 * the attached views.
 */
#include "wholesale/ui/zp_rows_model.h"

namespace wholesale {

namespace {

// The window's float format "0.##".
QString shownSum(shell::Currency value) { return value.rounded(2).toString(); }

}  // namespace

// A valid parent is a cell, and cells have no children in a flat table.
int RequestRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RequestRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString RequestRowsModel::text(int row, int column) const {
  if (row < 0 || row >= rowCount()) return {};
  const RequestRow& r = rows_[static_cast<std::size_t>(row)];
  switch (column) {
    case Balance:
      // The balance keeps its full precision, unlike the sums, which are rounded to two decimals.
      return r.balance.toString();
    case Minimum:
      return shownSum(r.minimum);
    case Order:
      return r.order;
    case Code:
      return QString::number(r.goods);
    case Name:
      return r.name;
    case Cost:
      return shownSum(r.cost);
    case Price:
      return shownSum(r.price);
    default:
      return {};
  }
}

QVariant RequestRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return text(index.row(), index.column());
  if (role == Qt::TextAlignmentRole && index.column() != Name)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

void RequestRowsModel::setRows(std::vector<RequestRow> rows) {
  // The reset makes views drop their selection and current cell, since old indexes may point past
  // the new rows.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void RequestRowsModel::setOrder(int row, const QString& text) {
  if (row < 0 || row >= rowCount()) return;
  rows_[static_cast<std::size_t>(row)].order = text;
  // Only the changed cell is announced, so selection and scrolling survive an edit.
  emit dataChanged(index(row, Order), index(row, Order));
}

}  // namespace wholesale
