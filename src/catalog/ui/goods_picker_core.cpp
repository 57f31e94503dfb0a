#include "catalog/ui/goods_picker_core.h"

#include "shell/db_error.h"
#include "shell/model_search.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <utility>

namespace catalog {

GoodsPickerCore::GoodsPickerCore(Parts parts) : parts_(std::move(parts)) {}

void GoodsPickerCore::setUpGrids(QObject* filter, int rowHeight) const {
  for (QTableView* grid : {parts_.goodsGrid, parts_.groupGrid}) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->installEventFilter(filter);
    grid->viewport()->installEventFilter(filter);
  }
}

void GoodsPickerCore::followPaging(QObject* context, std::initializer_list<GoodsListModel*> lists) const {
  QTableView* grid = parts_.goodsGrid;
  const auto shown = parts_.shown;
  const auto say = parts_.say;
  QObject::connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, context, [=](int value) {
    if (value != 0 || shown().atStart()) return;
    // Once the model's change that moved the bar is over.
    QTimer::singleShot(0, context, [=] {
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
      if (&shown() != list) return;
      QScrollBar* bar = grid->verticalScrollBar();
      bar->setValue(bar->value() + delta);
    });
    QObject::connect(list, &GoodsListModel::fetchFailed, context, [=](const QString& error) { say(error); });
  }
}

int GoodsPickerCore::currentGoodsRow() const {
  const QModelIndex index = parts_.goodsGrid->currentIndex();
  return index.isValid() ? index.row() : -1;
}

int GoodsPickerCore::currentGroupFid() const {
  const QModelIndex index = parts_.groupGrid->currentIndex();
  return index.isValid() && index.row() < parts_.groups->rowCount() ? parts_.groups->row(index.row()).fid : 0;
}

void GoodsPickerCore::selectGoodsRow(int row, int column) const {
  QTableView* grid = parts_.goodsGrid;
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
      return false;
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
      clearSearch();
      return true;
    default:
      break;
  }
  const QString text = event.text();
  if ((event.modifiers() & Qt::ControlModifier) || text.isEmpty() || !text.front().isPrint()) return false;
  typeAhead(text);
  return true;
}

void GoodsPickerCore::seekGroup(const QString& text, int column) const {
  if (!parts_.groups->isOpen() || text.isEmpty()) return;
  const int row = shell::findRowStartingWith(*parts_.groups, column, text);
  if (row >= 0) selectGroupRow(row);
}

}  // namespace catalog
