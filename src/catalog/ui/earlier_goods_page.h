// The goods grids that hold a window of the goods list: scrolled to the top of the rows held, they read the page
// before them.
#pragma once

#include <QString>
#include <functional>

class QObject;
class QTableView;

namespace catalog {

class GoodsListModel;

// Called with the grid's bar value: at the top of rows that do not start the
// list, the page before them is read once the model's change that moved the
// bar is over (a read from inside it would undo the rows it just added).
// A failed read is told through `say`; `after` runs once the read is done.
void readEarlierPageAtTop(int barValue, QTableView& grid, GoodsListModel& list, QObject& context,
                          const std::function<void(const QString& error)>& say,
                          const std::function<void()>& after = {});

}  // namespace catalog
