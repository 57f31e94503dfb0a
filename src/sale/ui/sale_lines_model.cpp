#include "sale/ui/sale_lines_model.h"

namespace sale {

SaleLinesModel::SaleLinesModel(SaleDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {}

int SaleLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : document_.rowCount() - 1;
}

int SaleLinesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant SaleLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return document_.cell(index.row() + 1, index.column());
}

QVariant SaleLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  return SaleDocument::columnTitles().value(section);
}

Qt::ItemFlags SaleLinesModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.column() == ColQuantity || index.column() == ColMarking) flags |= Qt::ItemIsEditable;
  return flags;
}

bool SaleLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  const int row = index.row() + 1;
  document_.setCell(row, index.column(), value.toString());
  if (edited) edited(row);
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
  return true;
}

void SaleLinesModel::refresh() {
  beginResetModel();
  endResetModel();
}

}  // namespace sale
