/*
 * Presents the saved lines as a table without cell editing, and paints cost types as coloured
 * letters. The window changes the lines itself, then calls reset() after a load, sort or removal,
 * or lineChanged() after overwriting a cell, so that views read them again.
 */
#include "receipt/ui/sborka_saved_model.h"

#include <QPainter>

namespace receipt {

AssemblySavedLinesModel::AssemblySavedLinesModel(AssemblySavedLines& lines, QObject* parent)
    : QAbstractTableModel(parent), lines_(lines) {
  for (const SavedLineColumn& column : kSavedLineColumns) titles_ << QString::fromUtf8(column.title);
}

int AssemblySavedLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : lines_.size(); }

int AssemblySavedLinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : saved::ColumnCount;
}

QVariant AssemblySavedLinesModel::data(const QModelIndex& index, int role) const {
  // Between a removal and reset() a view may still ask for a row past the end; it gets an empty
  // value.
  if (!index.isValid() || index.row() >= lines_.size() || role != Qt::DisplayRole) return {};
  return lines_.at(index.row()).cells[static_cast<size_t>(index.column())];
}

QVariant AssemblySavedLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= saved::ColumnCount)
    return QAbstractTableModel::headerData(section, orientation, role);
  return titles_.value(section);
}

bool AssemblySavedLinesModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size() ||
      (role != Qt::EditRole && role != Qt::DisplayRole))
    return false;
  titles_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

void AssemblySavedLinesModel::reset() {
  // The rows have already changed here; views drop their current cell, so loadSavedLines() selects
  // one afterwards.
  beginResetModel();
  endResetModel();
}

void AssemblySavedLinesModel::lineChanged(int row) {
  if (row >= 0 && row < lines_.size()) emit dataChanged(index(row, 0), index(row, saved::ColumnCount - 1));
}

// Matching ignores outer spaces but not case: " rabota " gives R, "Rabota" or empty text gives O.
// The $ values list the same colours as blue, green, red.
CostTypeMark costTypeMark(const QString& type) {
  const QString trimmed = type.trimmed();
  if (trimmed == u"material") return {u'M', QColor(0x00, 0x80, 0x00)};  // $008000
  if (trimmed == u"rabota") return {u'R', QColor(0x00, 0x00, 0x80)};    // $800000
  return {u'O', QColor(0x80, 0x80, 0x80)};                              // $808080
}

void CostTypeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const CostTypeMark mark = costTypeMark(index.data().toString());
  // Restoring the painter keeps the red pen out of cells drawn later.
  painter->save();
  painter->fillRect(option.rect, mark.background);
  painter->setPen(QColor(0xFF, 0x00, 0x00));  // $0000FF
  painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString(mark.letter));
  painter->restore();
}

}  // namespace receipt
