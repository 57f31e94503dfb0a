/*
 * Sets up a journal's table and moves its current row, by row number or by typed search.
 * setUpJournalGrid ties the view's signals to the window's routes, so sorting, opening and
 * reacting to a new row are left to those callbacks. selectJournalRow and journalTypeAhead both
 * move the current index, which calls the currentRowChanged route when the row differs. The search
 * text belongs to the caller and carries over from one key to the next.
 */
#include "shell/ui/journal_grid.h"

#include "shell/ui/dialog_texts.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

namespace shell {

void setUpJournalGrid(QTableView& grid, QAbstractItemModel* model, QMenu* menu, QWidget& window,
                      const JournalGridRoutes& routes) {
  // Comes first because setModel gives the view a new selection model, and the currentRowChanged
  // connection below is made to that one. A model set later would leave that route silent.
  grid.setModel(model);
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid.setSelectionBehavior(QAbstractItemView::SelectItems);
  grid.verticalHeader()->hide();
  grid.horizontalHeader()->setSectionsClickable(true);
  grid.horizontalHeader()->setStretchLastSection(true);
  grid.setContextMenuPolicy(Qt::CustomContextMenu);
  grid.installEventFilter(&window);
  QTableView* shown = &grid;
  // A scroll area reports the position in its viewport's coordinates, so the viewport maps it, not
  // the grid.
  QObject::connect(&grid, &QWidget::customContextMenuRequested, &window,
                   [shown, menu](const QPoint& at) { menu->popup(shown->viewport()->mapToGlobal(at)); });
  QObject::connect(&grid, &QAbstractItemView::doubleClicked, &window, [open = routes.open] { open(); });
  QObject::connect(grid.horizontalHeader(), &QHeaderView::sectionClicked, &window, routes.sortBy);
  QObject::connect(grid.selectionModel(), &QItemSelectionModel::currentRowChanged, &window,
                   [changed = routes.currentRowChanged] { changed(); });
}

int journalCurrentRow(const QTableView& grid) {
  const QModelIndex current = grid.currentIndex();
  return current.isValid() && grid.model() && current.row() < grid.model()->rowCount() ? current.row() : -1;
}

bool selectJournalRow(QTableView& grid, int row) {
  if (!grid.model() || row < 0 || row >= grid.model()->rowCount()) return false;
  const int column = grid.currentIndex().isValid() ? grid.currentIndex().column() : 0;
  const QModelIndex index = grid.model()->index(row, column);
  grid.setCurrentIndex(index);
  grid.scrollTo(index);
  return true;
}

bool askJournalQuestion(QWidget* parent, const std::function<bool(const QString& caption, const QString& text)>& answer,
                        const QString& caption, const QString& text, bool okCancel) {
  // A set answer decides alone: no box opens and okCancel plays no part.
  if (answer) return answer(caption, text);
  if (!okCancel) return askYesNo(parent, caption, text) == Answer::Yes;
  return askOkCancel(parent, caption, text);
}

void journalTypeAhead(QTableView& grid, QString& search, const QString& text, bool escape, const QString& field,
                      const std::function<std::optional<int>(const QString& search)>& locate) {
  if (escape) {
    search.clear();
    grid.setSelectionBehavior(QAbstractItemView::SelectItems);
    return;
  }
  if (field == QStringLiteral("FDATE") || field == QStringLiteral("FTIME")) return;
  for (const QChar c : text) {
    // One unfit character drops the whole text: "1a" typed in FDOCKASS leaves the search as it
    // was.
    if ((field == QStringLiteral("FSUMR") || field == QStringLiteral("FSUMZ")) && !c.isDigit() && c != u',') return;
    if (field == QStringLiteral("FDOCKASS") && !c.isDigit()) return;
  }
  search = (search + text).trimmed();
  if (!search.isEmpty()) {
    if (const std::optional<int> row = locate(search)) {
      const int column = grid.currentIndex().isValid() ? grid.currentIndex().column() : 0;
      const QModelIndex index = grid.model()->index(*row, column);
      grid.setCurrentIndex(index);
      grid.scrollTo(index);
    }
  }
  // The whole row shows, the searched column stays current for the next key.
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  // Changing the behaviour does not alter what is already selected, so the current row is selected
  // here, also when the search found nothing.
  grid.selectionModel()->select(grid.currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace shell
