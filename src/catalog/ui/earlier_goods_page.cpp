/*
 * Defers reading the previous goods page to a later event-loop turn and checks the position again
 * when that turn comes.
 */
#include "catalog/ui/earlier_goods_page.h"

#include "catalog/goods_list_model.h"
#include "shell/db_error.h"

#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace catalog {

void readEarlierPageAtTop(int barValue, QTableView& grid, GoodsListModel& list, QObject& context,
                          const std::function<void(const QString& error)>& say, const std::function<void()>& after) {
  if (barValue != 0 || list.atStart()) return;
  // The grid and list are captured by reference and must outlive `context`, whose destruction
  // cancels the call.
  QTimer::singleShot(0, &context, [&grid, &list, say, after] {
    if (grid.verticalScrollBar()->value() != 0 || list.atStart() || !list.isOpen()) return;
    try {
      list.fetchPrevious();
    } catch (const shell::DbError& error) {
      say(error.text());
    }
    if (after) after();
  });
}

}  // namespace catalog
