/*
 * Turns key presses into type-ahead text and looks that text up in a grid. The caller keeps the
 * search string between presses and gets back a row to act on; the current cell is not moved here.
 */
#include "shell/ui/type_ahead_keys.h"

#include "shell/model_search.h"

#include <QKeyEvent>
#include <QTableView>

namespace shell {

bool typeAheadKeyPress(const QKeyEvent& key, const std::function<void(const QString& text, bool clear)>& typeAhead,
                       bool backspaceClears) {
  if (key.key() == Qt::Key_Escape || (backspaceClears && key.key() == Qt::Key_Backspace)) {
    typeAhead({}, true);
    return true;
  }
  const QString text = key.text();
  if (key.modifiers() & Qt::ControlModifier || text.isEmpty() || !text.at(0).isPrint()) return false;
  typeAhead(text, false);
  return true;
}

int gridTypeAhead(QTableView& grid, QString& search, const QString& text, bool clear, int defaultColumn) {
  if (clear) {
    search.clear();
    grid.setSelectionBehavior(QAbstractItemView::SelectItems);
    return -1;
  }
  // Typing "a" then "b" looks for "ab"; the text keeps growing, even after a miss, until a clear
  // empties it.
  search += text;
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  const QModelIndex current = grid.currentIndex();
  return grid.model() ? findRowStartingWith(*grid.model(), current.isValid() ? current.column() : defaultColumn, search)
                      : -1;
}

}  // namespace shell
