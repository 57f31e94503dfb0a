/*
 * Feeds the shipment grid straight from the ShipmentList it refers to: texts come from cell(), and
 * edits go through editPacks() or editQuantity(), so this class keeps no copy of a line. When the
 * list changes elsewhere, refresh() compares its line count with the model's to choose between a
 * reset, an append and a repaint.
 */
#include "wholesale/ui/shipment_list_model.h"

namespace shipment {

ShipmentListModel::ShipmentListModel(ShipmentList& list, QObject* parent)
    : LinesTableModel(ColumnCount, {ColPacks, ColQuantity}, list.rowCount(), parent), list_(list) {}

QString ShipmentListModel::text(int row, int column) const {
  QString text = list_.cell(row, column);
  // The quantity shows the decimal comma the shop reads.
  if (column == ColQuantity) text.replace(u'.', u',');
  return text;
}

QVariant ShipmentListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) return {};
  return columnTitles().at(section);
}

bool ShipmentListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // Columns other than packs and quantity give false, so nothing is written and no dataChanged
  // goes out.
  const bool written = index.column() == ColPacks      ? list_.editPacks(index.row(), value.toString())
                       : index.column() == ColQuantity ? list_.editQuantity(index.row(), value.toString())
                                                       : false;
  if (written) emit dataChanged(index, index);
  return written;
}

void ShipmentListModel::refresh() {
  const int rows = list_.rowCount();
  // A smaller count does not tell which lines went, so the model starts over.
  if (rows < rowCount()) {
    resetLines(rows);
  } else if (!appendLines(rows)) {
    // A line counted again: only its row repaints; else every row's text may have changed.
    const int counted = list_.currentRow;
    if (counted >= 0 && counted < rows)
      repaintLines(counted, counted);
    else
      repaintLines(0, rows - 1);
  }
}

}  // namespace shipment
