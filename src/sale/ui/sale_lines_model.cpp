#include "sale/ui/sale_lines_model.h"

#include "shell/number_text.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <optional>

namespace sale {

SaleLinesModel::SaleLinesModel(SaleDocument& document, QObject* parent)
    : SnapshotTableModel(parent), document_(document), shown_(document.lines()) {}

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

bool SaleLinesModel::refresh() {
  // A line raised where it stands (its code scanned again) changes a few of
  // its cells: only those are told, so the grid repaints them and not the
  // whole line.
  const std::vector<SaleLine>& now = document_.lines();
  if (now.size() == shown_.size()) {
    std::optional<size_t> line;
    int first = ColumnCount;
    int last = -1;
    for (size_t row = 0; row < now.size(); ++row)
      for (int column = 0; column < ColumnCount; ++column) {
        const QString& before = shown_[row][column];
        const QString& after = now[row][column];
        if ((before.constData() == after.constData() && before.size() == after.size()) || before == after) continue;
        if (line && *line != row) return refreshSnapshot(shown_, now);
        line = row;
        first = std::min(first, column);
        last = std::max(last, column);
      }
    if (!line) return false;
    shown_[*line] = now[*line];
    const int row = static_cast<int>(*line);
    emit dataChanged(index(row, first), index(row, last));
    return true;
  }
  return refreshSnapshot(shown_, now);
}

QWidget* SaleLinesDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  QWidget* editor = shell::PlainCellDelegate::createEditor(parent, option, index);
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
  return shell::PlainCellDelegate::eventFilter(editor, event);
}

int ShownSaleModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int ShownSaleModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shownSaleTitles().size());
}

QVariant ShownSaleModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  // Held with a point; shown, and so read aloud and copied, with the regional separator the grid paints.
  return shell::shownNumber(shownSaleCell(lines_.at(static_cast<size_t>(index.row())), index.column()));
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
