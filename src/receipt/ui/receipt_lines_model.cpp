#include "receipt/ui/receipt_lines_model.h"

namespace receipt {

ReceiptLinesModel::ReceiptLinesModel(ReceiptDocument& document, QObject* parent)
    : SnapshotTableModel(parent), document_(document), shown_(document.lines()) {}

int ReceiptLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ReceiptLinesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ReceiptLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole || index.row() >= static_cast<int>(shown_.size())) return {};
  return shown_[static_cast<size_t>(index.row())][index.column()];
}

QVariant ReceiptLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  return document_.cell(0, section);
}

bool ReceiptLinesModel::refresh() { return refreshSnapshot(shown_, document_.lines()); }

}  // namespace receipt
