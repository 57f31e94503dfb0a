#include "receipt/ui/sborka_lines_model.h"

namespace receipt {

AssemblyLinesModel::AssemblyLinesModel(AssemblyDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document), shownRows_(document.rowCount() - 1) {}

int AssemblyLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int AssemblyLinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : assembly::ColumnCount;
}

QVariant AssemblyLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= document_.rowCount() - 1 || role != Qt::DisplayRole) return {};
  return document_.cell(index.row() + 1, index.column());
}

QVariant AssemblyLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  return document_.cell(0, section);
}

void AssemblyLinesModel::refresh() {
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
  if (shownRows_ > 0) emit dataChanged(index(0, 0), index(shownRows_ - 1, assembly::ColumnCount - 1));
}

}  // namespace receipt
