// SaleLinesModel: the sale's line grid StringGrid2 as a table model over the document's cells.
#pragma once

#include "sale/sale_document.h"
#include "sale/shown_sale.h"
#include "shell/ui/lines_grid.h"
#include "shell/ui/snapshot_table_model.h"

#include <QStyledItemDelegate>
#include <functional>

namespace sale {

// Rows are the document's lines (its title row is the header); only the
// quantity and the marking take typing, and both are handled once the
// editor has closed: a typed quantity goes to `quantityTyped`, which checks
// it and writes and recalculates the line or refuses it (the cell keeps what
// it had); a marking lands in the cell and `edited` recalculates the line.
// The row count is that of the lines last shown, so that the view hears of
// every line added or removed at `refresh`.
class SaleLinesModel : public shell::SnapshotTableModel {
  Q_OBJECT

 public:
  explicit SaleLinesModel(SaleDocument& document, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The document changed under the model: the lines that differ from those
  // last shown are told to the view (inserted, removed or changed), so a
  // scan repaints its own line and not the grid. True when any line changed.
  bool refresh();

  std::function<void(int row)> edited;  // document row of the edited line
  // Document row and the typed text; false when refused.
  std::function<bool(int row, const QString& text)> quantityTyped;

 private:
  SaleDocument& document_;
  std::vector<SaleLine> shown_;  // the lines as the view last heard of them (shared texts)
};

// The editor of the grid's quantity and marking cells: ",", "." and "?"
// become the system's decimal separator as they are typed. The cells and
// the grid lines are painted as the line grid's own delegate paints them.
class SaleLinesDelegate : public shell::PlainCellDelegate {
  Q_OBJECT

 public:
  explicit SaleLinesDelegate(QObject* parent = nullptr) : shell::PlainCellDelegate(parent, true) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* editor, QEvent* event) override;
};

// The lines of a stored sale shown read-only in DBGrid1.
class ShownSaleModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  void setLines(std::vector<ShownSaleLine> lines);
  const std::vector<ShownSaleLine>& lines() const { return lines_; }

 private:
  std::vector<ShownSaleLine> lines_;
};

}  // namespace sale
