/*
 * Handles one key press for a grid, growing a search text that the caller keeps between calls and
 * moving the current cell to the match. The return value tells the caller whether the key was used
 * up.
 */
#include "wholesale/ui/zp_grid_search.h"

#include "catalog/goods_list_query.h"
#include "shell/model_search.h"

#include <QKeyEvent>
#include <QTableView>

namespace wholesale {

bool requestGridSearch(QTableView& grid, const QKeyEvent& key, QString& searchText) {
  if (key.key() == Qt::Key_Escape) {
    searchText.clear();
    grid.setSelectionBehavior(QAbstractItemView::SelectItems);
    return true;
  }
  const QString typed = key.text();
  // Keys without text, and control characters such as Backspace, are refused here and leave the
  // search text as it was.
  if ((key.modifiers() & Qt::ControlModifier) || typed.isEmpty() || !typed.front().isPrint()) return false;
  QAbstractItemModel* model = grid.model();
  if (!model) return true;
  searchText = catalog::typeAheadAppend(searchText, typed);
  const QModelIndex current = grid.currentIndex();
  // With no current cell the search runs over the first column.
  const int column = current.isValid() ? current.column() : 0;
  const int row = shell::findRowStartingWith(*model, column, searchText);
  if (row >= 0) grid.setCurrentIndex(model->index(row, column));
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  return true;
}

}  // namespace wholesale
