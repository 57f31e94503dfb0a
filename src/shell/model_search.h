// The type-ahead of the lists: the first row whose text begins with what was typed.
#pragma once

#include <QAbstractItemModel>
#include <QString>

namespace shell {

// The type-ahead of the lists: the first row whose text in `column` begins
// with `prefix` (as shown, case as typed), or -1.
int findRowStartingWith(const QAbstractItemModel& model, int column, const QString& prefix);

}  // namespace shell
