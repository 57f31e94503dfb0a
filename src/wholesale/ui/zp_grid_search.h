// The supplier request windows' grids: type-ahead over the selected column with the shared search text.
#pragma once

#include <QString>

class QKeyEvent;
class QTableView;

namespace wholesale {

// A key in a request grid: Esc empties `searchText` and turns whole-row
// selection off; a printable character extends it (up to 10 bytes), moves
// to the first row whose text in the selected column begins with it (case as
// typed; none found, the row stays) and turns whole-row selection on. False
// for any other key.
bool requestGridSearch(QTableView& grid, const QKeyEvent& key, QString& searchText);

}  // namespace wholesale
