// The type-ahead keys of a list grid, and one step of its search.
#pragma once

#include <QString>
#include <functional>

class QKeyEvent;
class QTableView;

namespace shell {

// The keys of a list grid's type-ahead search: Esc (and Backspace where the
// list says so) clears the search, a printable character typed without Ctrl
// extends it. `typeAhead` gets (text, clear); the result says whether the key
// was taken, so that the grid leaves every other key to its own handling.
bool typeAheadKeyPress(const QKeyEvent& key, const std::function<void(const QString& text, bool clear)>& typeAhead,
                       bool backspaceClears = false);

// One step of a grid's type-ahead on the shared search text: cleared (the
// grid back to cell selection, -1), or extended by `text` and the row of the
// grid's model whose text in the current column (`defaultColumn` without a
// current cell) begins with it (-1 for none), the grid selecting whole rows.
int gridTypeAhead(QTableView& grid, QString& search, const QString& text, bool clear, int defaultColumn = 0);

}  // namespace shell
