#include "receipt/ui/posting_lines_model.h"

namespace receipt {

PostingLinesModel::PostingLinesModel(PostingDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document), shownRows_(document.rowCount() - 1) {}

int PostingLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int PostingLinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : PostingDocument::kColumnCount;
}

QVariant PostingLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= document_.rowCount() - 1 || role != Qt::DisplayRole) return {};
  // The receipt's series column is this grid's untitled, empty one.
  if (index.column() >= ColSeries) return QString();
  return document_.cell(index.row() + 1, index.column());
}

QVariant PostingLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  return PostingDocument::postingTitles().value(section);
}

void PostingLinesModel::refresh() {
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
  if (shownRows_ > 0) emit dataChanged(index(0, 0), index(shownRows_ - 1, PostingDocument::kColumnCount - 1));
}

}  // namespace receipt
