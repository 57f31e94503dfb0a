#include "wholesale/ui/opt_lines_model.h"

namespace wholesale {

OptLinesModel::OptLinesModel(WholesaleDocument& document, std::function<void(int row)> recalculate, QObject* parent)
    : QAbstractTableModel(parent),
      document_(document),
      recalculate_(std::move(recalculate)),
      shownRows_(document.rowCount() - 1) {}

int OptLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int OptLinesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant OptLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= document_.rowCount() - 1) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) return document_.cell(index.row() + 1, index.column());
  return {};
}

QVariant OptLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  return document_.cell(0, section);
}

Qt::ItemFlags OptLinesModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.column() == ColQuantity && !document_.opt_posted) flags |= Qt::ItemIsEditable;
  return flags;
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
  const int lines = document_.rowCount() - 1;
  if (lines > shownRows_) {
    beginInsertRows({}, shownRows_, lines - 1);
    shownRows_ = lines;
    endInsertRows();
  } else if (lines < shownRows_) {
    beginRemoveRows({}, lines, shownRows_ - 1);
    shownRows_ = lines;
    endRemoveRows();
  }
  if (shownRows_ > 0) emit dataChanged(index(0, 0), index(shownRows_ - 1, ColumnCount - 1));
}

}  // namespace wholesale
