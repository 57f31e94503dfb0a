/*
 * Serves the repricing document's cells to a Qt view and writes edits straight back, with no copy
 * of the lines held here. Only the column titles are the model's own state, and document_ is a
 * reference, so the document must outlive the model.
 */
#include "pricing/ui/repricing_lines_model.h"

namespace stock {

RepricingLinesModel::RepricingLinesModel(RepricingDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {}

int RepricingLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : document_.lineCount();
}

int RepricingLinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : document_.columnCount();
}

QVariant RepricingLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return document_.cell(index.row(), index.column());
}

// The value is stored as text, and the signal covers the edited cell alone.
bool RepricingLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  document_.setCell(index.row(), index.column(), value.toString());
  emit dataChanged(index, index);
  return true;
}

// Row numbers count from 1, and a column beyond the titles gets an empty heading.
QVariant RepricingLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  return titles_.value(section);
}

Qt::ItemFlags RepricingLinesModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void RepricingLinesModel::setTitles(const QStringList& titles) {
  titles_ = titles;
  emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(titles.size()) - 1);
}

// The reset makes views drop their indexes and ask for the counts again.
void RepricingLinesModel::reload() {
  beginResetModel();
  endResetModel();
}

}  // namespace stock
