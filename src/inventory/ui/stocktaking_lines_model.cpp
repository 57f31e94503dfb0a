/*
 * Shows a stocktaking document's lines as a Qt table and writes typed cells back into them. The
 * model keeps no copy: data() and setData() index straight into document_.lines, so code that
 * changes the lines elsewhere has to call the matching notification method before the views catch
 * up. Typed text passes through parseCount; the outcome goes to the refused or edited callback,
 * and sums are not recalculated here.
 */
#include "inventory/ui/stocktaking_lines_model.h"

#include "inventory/stocktaking_counting.h"

#include <QBrush>
#include <QColor>

namespace stock {

QStringList stocktakingColumnTitles() {
  // Must stay in the order of StocktakingColumn, since headerData() uses the section number as the
  // index: ColCounted is 4 and gives "Факт".
  return {QStringLiteral("N стр."),  QStringLiteral("Код"),      QStringLiteral("Наименование"),
          QStringLiteral("Остаток"), QStringLiteral("Факт"),     QStringLiteral("+/-"),
          QStringLiteral("ЦенаР."),  QStringLiteral("Сумма р."), QStringLiteral("Разница"),
          QStringLiteral("ЦенаЗ"),   QStringLiteral("Сумма З")};
}

// For display only: 12.3456 becomes 12.35, while the line keeps the full value.
QString shortNumber(Currency value) { return value.rounded(2).toString(); }

// Only a reference is kept, so the document has to outlive the model.
StocktakingLinesModel::StocktakingLinesModel(StocktakingDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {}

// Cells have no children, hence 0 for a valid parent, as Qt expects of a table.
int StocktakingLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(document_.lines.size());
}

int StocktakingLinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : StocktakingColumnCount;
}

QVariant StocktakingLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const StocktakingLine& line = document_.lines[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    switch (index.column()) {
      case ColNs:
        return line.ns;
      case ColGoods:
        return line.goods;
      case ColName:
        return line.name;
      case ColBook:
        return shortNumber(line.book);
      case ColCounted:
        // The editor gets the unrounded value. With 1.2345 the cell shows 1.23, and opening and
        // closing the editor must not store 1.23.
        return role == Qt::EditRole ? line.counted.toString() : shortNumber(line.counted);
      case ColDifference:
        return shortNumber(line.difference);
      case ColRetailPrice:
        return shortNumber(line.retailPrice);
      case ColRetailSum:
        return shortNumber(line.retailSum);
      case ColRetailDiff:
        return shortNumber(line.retailDifference);
      case ColPurchasePrice:
        return role == Qt::EditRole ? line.purchasePrice.toString() : shortNumber(line.purchasePrice);
      case ColPurchaseSum:
        return role == Qt::EditRole ? line.purchaseSum.toString() : shortNumber(line.purchaseSum);
      default:
        return {};
    }
  }
  if (role == Qt::TextAlignmentRole && index.column() != ColName) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::BackgroundRole) {
    if (index.column() == ColCounted) return QBrush(QColor(0xC0, 0xDC, 0xC0));  // money green: typed here
    if (index.column() == ColName) return QBrush(QColor(0xC6, 0xD1, 0xC5));
  }
  if (role == Qt::ForegroundRole && index.column() == ColName) {
    // The last rule that holds wins.
    QColor colour;
    // A name starting with "_." with book 5 and counted 4 turns red first and ends purple.
    if (line.name.startsWith(kConfirmedMark)) colour = QColor(0x00, 0x80, 0x00);
    if (line.book != line.counted) colour = QColor(0xFF, 0x00, 0x00);
    if (line.name.startsWith(kAddedMark)) colour = QColor(0x00, 0x00, 0x80);
    if (line.name.startsWith(QStringLiteral("_."))) colour = QColor(0x80, 0x00, 0x80);
    // A default QColor is invalid, so when no rule held the view keeps its own text colour.
    if (colour.isValid()) return QBrush(colour);
  }
  return {};
}

QVariant StocktakingLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // value() gives an empty string for a section outside the list instead of asserting.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return stocktakingColumnTitles().value(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags StocktakingLinesModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  const int column = index.column();
  // Keep these three columns the same as the cases in setData(), which rejects the others.
  if (column == ColCounted || column == ColPurchasePrice || column == ColPurchaseSum) flags |= Qt::ItemIsEditable;
  return flags;
}

bool StocktakingLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount()) return false;
  StocktakingLine& line = document_.lines[static_cast<std::size_t>(index.row())];
  QString why;
  const std::optional<Currency> number = parseCount(value.toString(), &why);
  if (!number) {
    // Both callbacks are optional; calling an empty std::function would throw.
    if (refused) refused(why);
    return false;
  }
  switch (index.column()) {
    case ColCounted:
      line.counted = *number;
      break;
    case ColPurchasePrice:
      line.purchasePrice = *number;
      break;
    case ColPurchaseSum:
      line.purchaseSum = *number;
      break;
    default:
      return false;
  }
  // The whole row is announced because the colour of the name cell depends on the counted value.
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), StocktakingColumnCount - 1));
  if (edited) edited();
  return true;
}

// A reset makes views drop their selection and scroll state, so lineChanged() or valuesChanged()
// suits changes that keep the same rows.
void StocktakingLinesModel::reload() {
  beginResetModel();
  endResetModel();
}

void StocktakingLinesModel::lineChanged(int row) {
  emit dataChanged(index(row, 0), index(row, StocktakingColumnCount - 1));
}

void StocktakingLinesModel::lineAppended() {
  const int row = rowCount() - 1;
  beginInsertRows({}, row, row);
  endInsertRows();
}

void StocktakingLinesModel::removeLine(int row) {
  if (row < 0 || row >= rowCount()) return;
  // The erase has to stay between the begin and end calls, so that views and persistent indexes
  // are adjusted around it.
  beginRemoveRows({}, row, row);
  document_.lines.erase(document_.lines.begin() + row);
  endRemoveRows();
}

void StocktakingLinesModel::valuesChanged() {
  // With no rows the last row would be -1, which makes no valid index.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, StocktakingColumnCount - 1));
}

}  // namespace stock
