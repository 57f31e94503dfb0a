/*
 * Scans the model's top-level rows in order and stops at the first case-sensitive prefix match.
 */
#include "shell/model_search.h"

namespace shell {

int findRowStartingWith(const QAbstractItemModel& model, int column, const QString& prefix) {
  for (int row = 0; row < model.rowCount(); ++row)
    if (model.data(model.index(row, column), Qt::DisplayRole).toString().startsWith(prefix)) return row;
  return -1;
}

}  // namespace shell
