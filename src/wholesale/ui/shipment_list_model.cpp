#include "wholesale/ui/shipment_list_model.h"

namespace shipment {

ShipmentListModel::ShipmentListModel(ShipmentList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), shown_(list.rowCount()) {}

int ShipmentListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int ShipmentListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ShipmentListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= list_.rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
    return {};
  QString text = list_.cell(index.row(), index.column());
  // The quantity shows the decimal comma the shop reads.
  if (index.column() == ColQuantity) text.replace(u'.', u',');
  return text;
}

QVariant ShipmentListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) return {};
  return columnTitles().at(section);
}

Qt::ItemFlags ShipmentListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.column() == ColPacks || index.column() == ColQuantity) flags |= Qt::ItemIsEditable;
  return flags;
}

bool ShipmentListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  const bool written = index.column() == ColPacks      ? list_.editPacks(index.row(), value.toString())
                       : index.column() == ColQuantity ? list_.editQuantity(index.row(), value.toString())
                                                       : false;
  if (written) emit dataChanged(index, index);
  return written;
}

void ShipmentListModel::refresh() {
  const int rows = list_.rowCount();
  if (rows > shown_) {
    beginInsertRows({}, shown_, rows - 1);
    shown_ = rows;
    endInsertRows();
  } else if (rows == shown_) {
    // A line counted again: only its row repaints; else every row's text may have changed.
    const int counted = list_.currentRow;
    if (counted >= 0 && counted < rows)
      emit dataChanged(index(counted, 0), index(counted, ColumnCount - 1));
    else if (rows > 0)
      emit dataChanged(index(0, 0), index(rows - 1, ColumnCount - 1));
  } else {
    beginResetModel();
    shown_ = rows;
    endResetModel();
  }
}

}  // namespace shipment
