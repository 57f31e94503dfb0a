#include "receipt/ui/receipt_lines_model.h"

namespace receipt {

ReceiptLinesModel::ReceiptLinesModel(ReceiptDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document), shownRows_(document.rowCount() - 1) {}

int ReceiptLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int ReceiptLinesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ReceiptLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= document_.rowCount() - 1) return {};
  if (role == Qt::DisplayRole) return document_.cell(index.row() + 1, index.column());
  return {};
}

QVariant ReceiptLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  return document_.cell(0, section);
}

void ReceiptLinesModel::refresh() {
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

}  // namespace receipt
