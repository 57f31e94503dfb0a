/*
 * Moves a group grid to the row that begins with the keys typed so far, and shows the same groups
 * in a second, tall window. That window borrows the rows, the cursor and the search text through
 * showFor, so a search begun in one grid can go on in the other. Its event filter offers each key
 * press to the search before the grid handles it.
 */
#include "catalog/ui/extgroup.h"

#include "shell/model_search.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace catalog {

int GroupTypeAhead::findRow(const QAbstractItemModel* model, const QString& prefix) {
  return model ? shell::findRowStartingWith(*model, 0, prefix) : -1;
}

bool GroupTypeAhead::keyPressed(QKeyEvent* event, QTableView* grid) {
  if (event->key() == Qt::Key_Escape) {
    text_.clear();
    return true;
  }
  const QString typed = event->text();
  // Arrows carry no text, and Enter and Backspace carry control characters, so they go on to the
  // grid and leave text_ as it was.
  if (typed.isEmpty() || !typed.at(0).isPrint()) return false;
  // The space is then appended but trimmed for the search: after "ab", a space and "c" leave " c"
  // and look for "c".
  if (typed == u" ") text_.clear();
  text_ += typed;
  const int row = findRow(grid->model(), text_.trimmed());
  // Without a match the current row stays, yet the typed character remains in text_ until Esc or a
  // space.
  if (row >= 0 && grid->selectionModel())
    grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  return true;
}

Tf_ext_group::Tf_ext_group(const shell::FormEnvironment& environment, QWidget* parent) : FormBase(environment, parent) {
  setWindowTitle(QStringLiteral("Развернутый список групп"));
  setWindowFlag(Qt::Dialog);
  DBGrid1 = add<shell::TDBGrid>(QStringLiteral("DBGrid1"), QStringList{QStringLiteral("Наименование")});
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  QFont font(QStringLiteral("Arial"));
  font.setBold(true);
  DBGrid1->setFont(font);
  DBGrid1->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(DBGrid1);
  created();
}

void Tf_ext_group::showFor(QAbstractItemModel* groups, QItemSelectionModel* cursor, GroupTypeAhead* typeAhead,
                           QWidget* card) {
  typeAhead_ = typeAhead;
  // setModel gives the view a new selection model, so it has to come before the shared cursor is
  // set.
  if (DBGrid1->model() != groups) DBGrid1->setModel(groups);
  // One cursor for both grids: the card saves the group this one points at.
  if (cursor && cursor->model() == groups) DBGrid1->setSelectionModel(cursor);
  const QScreen* screen = card && card->screen() ? card->screen() : QGuiApplication::primaryScreen();
  const int screenHeight = screen ? screen->geometry().height() : 768;
  const int left = card ? card->frameGeometry().right() + 1 : 0;
  move(left, 20);
  // A screen 1080 pixels high gives a window of 980; the floor of 100 matters only below 200.
  resize(width(), qMax(100, screenHeight - 100));
  show();
}

bool Tf_ext_group::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress && typeAhead_)
    if (typeAhead_->keyPressed(static_cast<QKeyEvent*>(event), DBGrid1)) return true;
  return FormBase::eventFilter(watched, event);
}

}  // namespace catalog
