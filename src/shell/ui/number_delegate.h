// RegionalNumberDelegate: a grid's cells with the regional decimal separator, whatever text the model holds.
#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;
class QWidget;

namespace shell {

// Shows a cell that is a decimal number ("55.5" read back from the database,
// "55,5" typed) with the regional separator, in the cell and in its editor;
// what the editor gives back is taken as typed (both separators are read).
class RegionalNumberDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QString displayText(const QVariant& value, const QLocale& locale) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
};

// Gives every grid inside `window` that still paints with the view's own
// default delegate a RegionalNumberDelegate; grids with a delegate of their
// window's are left alone.
void showRegionalNumbers(QWidget* window);

}  // namespace shell
