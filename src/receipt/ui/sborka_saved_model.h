// The assembly window's saved-lines grid DBGrid1 as a table model, and the cost grid's type marks (M, R, O).
#pragma once

#include "receipt/assembly_saved_lines.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>

namespace receipt {

class AssemblySavedLinesModel : public QAbstractTableModel {
 public:
  explicit AssemblySavedLinesModel(AssemblySavedLines& lines, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // The titles as the grid's language file gives them.
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;

  // The lines changed as a whole (read, sorted, a line removed).
  void reset();
  // One line's cells changed.
  void lineChanged(int row);

 private:
  AssemblySavedLines& lines_;
  QStringList titles_;
};

// A cost line's type as the cost grid marks it: "material" green with "M",
// "rabota" navy with "R", anything else grey with "O".
struct CostTypeMark {
  QChar letter;
  QColor background;
};
CostTypeMark costTypeMark(const QString& type);

// Draws the type column of the cost grid: its background and, in red two
// pixels from the left edge, its letter.
class CostTypeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace receipt
