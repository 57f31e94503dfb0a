#include "sale/ui/sale_lines_model.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>

namespace sale {

SaleLinesModel::SaleLinesModel(SaleDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document), shown_(document.lines()) {}

int SaleLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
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
  const int column = index.column();
  const QString text = value.toString();
  // The line is recalculated once the editor has handed its text over and
  // is closed: the recalculation, or the refusal of a typed quantity, may
  // show a message box, and a box shown inside the editor's commit lets Qt
  // go on with an editor that is gone. A line that changed meanwhile
  // (deleted, replaced) is not touched.
  if (column == ColQuantity && quantityTyped) {
    // A typed quantity is checked first; refused, the cell keeps what it had.
    const QString before = document_.cell(row, column);
    QMetaObject::invokeMethod(
        this,
        [this, row, column, text, before] {
          if (row >= document_.rowCount() || document_.cell(row, column) != before) return;
          quantityTyped(row, text);
          refresh();
        },
        Qt::QueuedConnection);
    return true;
  }
  document_.setCell(row, column, text);
  refresh();
  QMetaObject::invokeMethod(
      this,
      [this, row, column, text] {
        if (edited && row < document_.rowCount() && document_.cell(row, column) == text) edited(row);
      },
      Qt::QueuedConnection);
  return true;
}

namespace {

// Texts that share their data are equal without a look at them: most cells
// of a line not touched since it was last shown.
bool sameLine(const SaleLine& a, const SaleLine& b) {
  for (size_t c = 0; c < a.cells.size(); ++c) {
    const QString& x = a.cells[c];
    const QString& y = b.cells[c];
    if (x.constData() == y.constData() && x.size() == y.size()) continue;
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool SaleLinesModel::refresh() {
  const std::vector<SaleLine>& now = document_.lines();
  const size_t before = shown_.size();
  const size_t after = now.size();
  const size_t common = std::min(before, after);
  size_t head = 0;
  while (head < common && sameLine(shown_[head], now[head])) ++head;
  size_t tail = 0;
  while (tail < common - head && sameLine(shown_[before - 1 - tail], now[after - 1 - tail])) ++tail;
  // Between the equal head and tail: the lines that changed in place, then
  // those added or removed.
  const int first = static_cast<int>(head);
  const int changed = static_cast<int>(common - head - tail);
  const auto at = [first, changed](auto& lines) { return lines.begin() + first + changed; };
  if (after > before) {
    const int added = static_cast<int>(after - before);
    beginInsertRows({}, first + changed, first + changed + added - 1);
    shown_.insert(at(shown_), at(now), at(now) + added);
    endInsertRows();
  } else if (after < before) {
    const int removed = static_cast<int>(before - after);
    beginRemoveRows({}, first + changed, first + changed + removed - 1);
    shown_.erase(at(shown_), at(shown_) + removed);
    endRemoveRows();
  }
  std::copy(now.begin() + first, now.begin() + first + changed, shown_.begin() + first);
  if (changed > 0) emit dataChanged(index(first, 0), index(first + changed - 1, ColumnCount - 1));
  return changed > 0 || after != before;
}

QWidget* SaleLinesDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (index.column() == ColQuantity) editor->installEventFilter(const_cast<SaleLinesDelegate*>(this));
  return editor;
}

bool SaleLinesDelegate::eventFilter(QObject* editor, QEvent* event) {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (line && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text == u"," || text == u"." || text == u"?") {
      line->insert(QLocale().decimalPoint());
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(editor, event);
}

int ShownSaleModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int ShownSaleModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shownSaleTitles().size());
}

QVariant ShownSaleModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return shownSaleCell(lines_.at(static_cast<size_t>(index.row())), index.column());
}

QVariant ShownSaleModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  return shownSaleTitles().value(section);
}

void ShownSaleModel::setLines(std::vector<ShownSaleLine> lines) {
  beginResetModel();
  lines_ = std::move(lines);
  endResetModel();
}

}  // namespace sale
