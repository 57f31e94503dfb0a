// What the document journals' grids share: their set-up, the current row, the questions and the type-ahead.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QMenu;
class QTableView;
class QWidget;

namespace shell {

// What a journal's grid calls in its window.
struct JournalGridRoutes {
  std::function<void()> open;              // a double click on a row
  std::function<void(int column)> sortBy;  // a click on a column's title
  std::function<void()> currentRowChanged;
};

// The grid over `model`: read-only cells selected one by one, titles that
// sort, no row numbers, the last column stretched, `menu` on a right click
// and `window` watching the grid's keys.
void setUpJournalGrid(QTableView& grid, QAbstractItemModel* model, QMenu* menu, QWidget& window,
                      const JournalGridRoutes& routes);

// The grid's current row; -1 in an empty list.
int journalCurrentRow(const QTableView& grid);
// Makes `row` current in the current column and scrolls to it; false when
// there is no such row.
bool selectJournalRow(QTableView& grid, int row);

// A journal's question: `answer` answers it where set (tests do), else a
// Yes/No box, or an OK/Cancel one for a deletion; true for Yes or OK.
bool askJournalQuestion(QWidget* parent, const std::function<bool(const QString& caption, const QString& text)>& answer,
                        const QString& caption, const QString& text, bool okCancel);

// One step of a journal's type-ahead in the column of `field`: Esc clears
// the search; dates and times take none, sums only digits and the decimal
// comma, the cash desk only digits. The extended search goes to `locate`
// (which may throw: the grid then stays as it was) and the row it finds
// becomes current, the whole row shown.
void journalTypeAhead(QTableView& grid, QString& search, const QString& text, bool escape, const QString& field,
                      const std::function<std::optional<int>(const QString& search)>& locate);

}  // namespace shell
