/*
 * Drives a picker's two grids: a goods grid over a list read in pages and a group grid over a list
 * held whole. A picker hands in its widgets, models and callbacks as Parts, sets the grids up,
 * then calls showList, which opens a list, lets the picker bind it and places the current cell.
 * From then on scrolling, arrow keys and type-ahead reach the list through the shown callback, so
 * switching lists needs no rewiring as long as followPaging was given each of them. Database
 * errors caught here go to say or, for sorting and type-ahead searches, are dropped.
 */
#include "catalog/ui/goods_picker_core.h"

#include "shell/db_error.h"
#include "shell/message_table.h"
#include "shell/model_search.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace catalog {

namespace {

// A printable key without Control, typed ahead.
bool typedKey(const QKeyEvent& event, const std::function<void(const QString&)>& typeAhead) {
  const QString text = event.text();
  // Keys such as the arrows carry no text and Escape carries an unprintable character, so neither
  // is typed ahead. The emptiness test has to precede front(), which needs at least one character.
  if ((event.modifiers() & Qt::ControlModifier) || text.isEmpty() || !text.front().isPrint()) return false;
  typeAhead(text);
  return true;
}

}  // namespace

GoodsPickerCore::GoodsPickerCore(Parts parts) : parts_(std::move(parts)) {}

// The goods grid gets no model here; bindGoods puts one in when a list is shown. The filter goes
// on both grid and viewport because keys arrive at the grid and mouse presses at the viewport,
// where rightClick looks for them.
void GoodsPickerCore::setUpGrids(QObject* filter, int rowHeight, int groupWidth, bool groupTitlesClick) const {
  for (QTableView* grid : {parts_.goodsGrid, parts_.groupGrid}) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->installEventFilter(filter);
    grid->viewport()->installEventFilter(filter);
  }
  parts_.goodsGrid->horizontalHeader()->setSectionsClickable(true);
  QTableView* groups = parts_.groupGrid;
  if (groupTitlesClick) groups->horizontalHeader()->setSectionsClickable(true);
  groups->setModel(parts_.groups);
  groups->setFixedWidth(groupWidth);
  groups->horizontalHeader()->setStretchLastSection(true);
}

QHBoxLayout* GoodsPickerCore::layOutWindow(QWidget* window, QLayout* tools, int spacing) const {
  auto* grids = new QHBoxLayout;
  grids->setSpacing(spacing);
  grids->addWidget(parts_.goodsGrid, 1);
  grids->addWidget(parts_.groupGrid);
  auto* column = new QVBoxLayout(window);
  column->setContentsMargins(2, 2, 2, 2);
  column->addLayout(tools);
  column->addLayout(grids, 1);
  return grids;
}

void GoodsPickerCore::setUpButtons(QAbstractButton* closer, std::initializer_list<QAbstractButton*> buttons) {
  for (QAbstractButton* button : buttons) button->setFocusPolicy(Qt::NoFocus);
  closer->setIcon(closer->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
}

void GoodsPickerCore::followPaging(QObject* context, std::initializer_list<GoodsListModel*> lists) const {
  QTableView* grid = parts_.goodsGrid;
  // Copies, so the connections below hold the callbacks themselves and no pointer to this object.
  const auto shown = parts_.shown;
  const auto say = parts_.say;
  QObject::connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, context, [=](int value) {
    if (value != 0 || shown().atStart()) return;
    // Once the model's change that moved the bar is over.
    QTimer::singleShot(0, context, [=] {
      // Tested again because the bar, the list shown or its state may have changed before the
      // timer ran.
      if (grid->verticalScrollBar()->value() != 0 || shown().atStart() || !shown().isOpen()) return;
      try {
        shown().fetchPrevious();
      } catch (const shell::DbError& error) {
        say(error.text());
      }
    });
  });
  for (GoodsListModel* list : lists) {
    QObject::connect(list, &GoodsListModel::rowsShifted, context, [=](int delta) {
      // A list that is not on show must not scroll the grid. For the shown one, a delta of 50
      // moves a bar at 10 to 60, so the same rows stay in view when 50 come in above them.
      if (&shown() != list) return;
      QScrollBar* bar = grid->verticalScrollBar();
      bar->setValue(bar->value() + delta);
    });
    QObject::connect(list, &GoodsListModel::fetchFailed, context, [=](const QString& error) { say(error); });
  }
}

void GoodsPickerCore::followClicks(QObject* context, const std::function<void(int row)>& goodsClicked,
                                   const std::function<void()>& goodsDoubleClicked,
                                   const std::function<void(int row)>& groupClicked) const {
  const auto onRow = [context](QTableView* grid, const std::function<void(int)>& run) {
    QObject::connect(grid, &QAbstractItemView::clicked, context, [run](const QModelIndex& index) {
      if (index.isValid()) run(index.row());
    });
  };
  // An empty std::function throws when called, so a handler left out gets no connection at all.
  if (goodsClicked) onRow(parts_.goodsGrid, goodsClicked);
  if (goodsDoubleClicked) {
    QObject::connect(parts_.goodsGrid, &QAbstractItemView::doubleClicked, context,
                     [goodsDoubleClicked](const QModelIndex& index) {
                       if (index.isValid()) goodsDoubleClicked();
                     });
  }
  if (groupClicked) onRow(parts_.groupGrid, groupClicked);
}

bool GoodsPickerCore::openList(GoodsListModel& list, const GoodsListQuery& query, const QString& codeField,
                               bool quiet) const {
  list.setColumnField(parts_.codeColumn, codeField);
  try {
    list.open(query);
  } catch (const shell::DbError& error) {
    if (!quiet) parts_.say(error.text());
    return false;
  }
  return true;
}

bool GoodsPickerCore::showList(GoodsListModel& list, const GoodsListQuery& query, const QString& codeField, bool quiet,
                               const std::function<void()>& bind, int locateFid) const {
  if (!openList(list, query, codeField, quiet)) return false;
  bind();
  // The first row is the fallback for when moveToGoods gives no row for the item.
  selectGoodsRow(0);
  if (locateFid != 0) moveToGoods(locateFid);
  return true;
}

void GoodsPickerCore::bindGoods(GoodsListModel& list, bool stockView, int stockColumn,
                                const std::function<void()>& columnLeft, const std::function<void()>& fitNew) {
  QTableView* grid = parts_.goodsGrid;
  // Read before setModel, which takes the current cell away. With the cell at row 7, column 2, the
  // grid comes back at row 0, column 2.
  const QModelIndex before = grid->currentIndex();
  const int column = before.isValid() ? before.column() : parts_.goodsColumn;
  if (grid->model() != &list) {
    // setModel gives the view a new selection model, so the column watch has to move to it; on the
    // first call there is nothing to disconnect yet.
    QObject::disconnect(columnWatch_);
    grid->setModel(&list);
    columnWatch_ = QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentColumnChanged, grid,
                                    [columnLeft](const QModelIndex& current, const QModelIndex& previous) {
                                      // Both cells must be valid, so a first selection or a
                                      // cleared one does not count as leaving a column.
                                      if (current.isValid() && previous.isValid()) columnLeft();
                                    });
    fitNew();
  }
  grid->setColumnHidden(stockColumn, !stockView);
  if (list.rowCount() > 0) {
    // Blocks currentColumnChanged, so placing the cell does not call columnLeft.
    const QSignalBlocker quiet(grid->selectionModel());
    grid->setCurrentIndex(list.index(0, column));
  }
}

bool GoodsPickerCore::openGroups(const GroupListQuery& query, std::optional<int> onGroup, bool keepColumn) const {
  try {
    parts_.groups->open(query);
  } catch (const shell::DbError& error) {
    parts_.say(error.text());
    return false;
  }
  // A negative row from rowOfFid means the group is not listed, and row 0 takes its place;
  // selectGroupRow ignores even that when the list is empty.
  const int row = onGroup ? parts_.groups->rowOfFid(*onGroup) : 0;
  selectGroupRow(row >= 0 ? row : 0, keepColumn);
  return true;
}

void GoodsPickerCore::sortGroups(const QString& field) const {
  if (const std::optional<GroupListQuery> sorted = sortedBy(parts_.groups->query(), field)) {
    try {
      parts_.groups->open(*sorted);
    } catch (const shell::DbError&) {
      // The list stays in the order it had.
    }
  }
}

void GoodsPickerCore::bringUp(QWidget* window, bool focusGoods) const {
  window->show();
  window->raise();
  window->activateWindow();
  if (focusGoods) parts_.goodsGrid->setFocus();
}

int GoodsPickerCore::currentGoodsRow() const {
  const QModelIndex index = parts_.goodsGrid->currentIndex();
  return index.isValid() ? index.row() : -1;
}

int GoodsPickerCore::currentGroupFid() const {
  const QModelIndex index = parts_.groupGrid->currentIndex();
  // The index is checked against the rows held before the row is read; 0 stands for no current
  // group.
  return index.isValid() && index.row() < parts_.groups->rowCount() ? parts_.groups->row(index.row()).fid : 0;
}

void GoodsPickerCore::selectGoodsRow(int row, int column) const {
  QTableView* grid = parts_.goodsGrid;
  // Taken from the grid and not from shown(), since the grid may show a proxy and setCurrentIndex
  // needs an index of the view's own model.
  const QAbstractItemModel* rows = grid->model();
  if (!rows || row < 0 || row >= rows->rowCount()) return;
  if (column < 0) column = grid->currentIndex().isValid() ? grid->currentIndex().column() : parts_.goodsColumn;
  grid->setCurrentIndex(rows->index(row, column));
  grid->scrollTo(rows->index(row, column));
}

void GoodsPickerCore::selectGroupRow(int row, bool keepColumn) const {
  QTableView* grid = parts_.groupGrid;
  if (row < 0 || row >= parts_.groups->rowCount()) return;
  const int column = keepColumn && grid->currentIndex().isValid() ? grid->currentIndex().column() : 1;
  grid->setCurrentIndex(parts_.groups->index(row, column));
  grid->scrollTo(parts_.groups->index(row, column));
}

bool GoodsPickerCore::moveToGoods(int fid) const {
  int row = -1;
  try {
    row = parts_.shown().jumpTo(fid);
  } catch (const shell::DbError& error) {
    parts_.say(error.text());
    return false;
  }
  if (row < 0) return false;
  selectGoodsRow(row);
  return true;
}

void GoodsPickerCore::readOnAtEdge(int key) const {
  GoodsListModel& list = parts_.shown();
  const int row = currentGoodsRow();
  // With 50 rows held, Down on row 49 reads on. In an empty list currentGoodsRow() and rowCount()
  // - 1 are both -1, so Down reads there too unless the list is at its end.
  if (key == Qt::Key_Down && row == list.rowCount() - 1 && !list.atEnd()) {
    list.fetchMore();
  } else if (key == Qt::Key_Up && row == 0 && !list.atStart()) {
    try {
      list.fetchPrevious();
    } catch (const shell::DbError& error) {
      parts_.say(error.text());
    }
  }
}

void GoodsPickerCore::seekTyped(const std::function<std::optional<int>()>& find, int column) const {
  try {
    // find gives a goods key, not a row; jumpTo turns it into a row. Without a key or a row the
    // current cell stays.
    if (const std::optional<int> fid = find()) {
      const int row = parts_.shown().jumpTo(*fid);
      if (row >= 0) selectGoodsRow(row, column);
    }
  } catch (const shell::DbError&) {
    // A search that fails leaves the list where it is.
  }
}

bool GoodsPickerCore::sharedGoodsKey(const QKeyEvent& event, const std::function<void()>& clearSearch,
                                     const std::function<void(const QString&)>& typeAhead) const {
  switch (event.key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      readOnAtEdge(event.key());
      // Not taken, so the grid still moves the current cell, now with any fetched rows in place.
      return false;
    case Qt::Key_F9:
      parts_.groupGrid->setFocus();
      return true;
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
      clearSearch();
      return true;
    default:
      break;
  }
  return typedKey(event, typeAhead);
}

bool GoodsPickerCore::sharedGroupKey(const QKeyEvent& event, const std::function<void(int row)>& enter,
                                     const std::function<void()>& escape,
                                     const std::function<void(const QString&)>& typeAhead) const {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The row is -1 when no cell is current, so enter has to cope with that.
      enter(parts_.groupGrid->currentIndex().row());
      return true;
    case Qt::Key_F9:
      parts_.goodsGrid->setFocus();
      return true;
    case Qt::Key_Escape:
      escape();
      return true;
    default:
      break;
  }
  return typeAhead && typedKey(event, typeAhead);
}

bool GoodsPickerCore::runKeyCommand(int key, std::initializer_list<KeyCommand> commands) {
  for (const KeyCommand& command : commands) {
    // The first entry for the key wins; a second one for the same key never runs.
    if (command.first != key) continue;
    command.second();
    return true;
  }
  return false;
}

bool GoodsPickerCore::rightClick(const QTableView* grid, const QObject* watched, const QEvent* event,
                                 const std::function<void(const QModelIndex& cell)>& run) {
  if (event->type() != QEvent::MouseButtonPress || watched != grid->viewport()) return false;
  const auto* mouse = static_cast<const QMouseEvent*>(event);
  if (mouse->button() != Qt::RightButton) return false;
  // Mouse positions on the viewport are in the coordinates indexAt expects. A press below the last
  // row gives no cell, yet counts as taken.
  const QModelIndex index = grid->indexAt(mouse->position().toPoint());
  if (index.isValid()) run(index);
  return true;
}

int GoodsPickerCore::typingColumn() const {
  const QModelIndex index = parts_.goodsGrid->currentIndex();
  return index.isValid() ? index.column() : parts_.goodsColumn;
}

QString GoodsPickerCore::typingCaption(const shell::MessageTable& messages, const QString& text) {
  constexpr int kMainformPage = 1;
  constexpr int kTypeAheadHint = 28;  // "Нажмите Esc для очистки условия поиска"
  return text + QLatin1Char(' ') + messages.mess(kMainformPage, kTypeAheadHint);
}

void GoodsPickerCore::showTyping(QWidget* window, const shell::MessageTable& messages, const QString& text) {
  // Only the first call of a typing run keeps the caption. Typing "a" and then "ab" would
  // otherwise save the caption with "a" in it as the one to restore.
  if (!restingCaption_) restingCaption_ = window->windowTitle();
  window->setWindowTitle(typingCaption(messages, text));
}

void GoodsPickerCore::endTyping(QWidget* window) {
  if (!restingCaption_) return;
  window->setWindowTitle(*restingCaption_);
  // Emptied so that the next showTyping keeps the caption afresh.
  restingCaption_.reset();
}

void GoodsPickerCore::seekGroup(const QString& text, int column) const {
  if (!parts_.groups->isOpen() || text.isEmpty()) return;
  if (column < 0) {
    const QModelIndex index = parts_.groupGrid->currentIndex();
    column = index.isValid() ? index.column() : 1;
  }
  const int row = shell::findRowStartingWith(*parts_.groups, column, text);
  if (row >= 0) selectGroupRow(row);
}

}  // namespace catalog
