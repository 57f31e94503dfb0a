/*
 * Holds the set-up and window handling that document windows share: the line grid, the column of
 * parts, background colours, returning to a window and the question before unsaved lines are
 * dropped. The functions keep no state and work only on the widgets passed to them.
 */
#include "shell/ui/document_steps.h"

#include "shell/ui/dialog_texts.h"

#include <QAction>
#include <QHeaderView>
#include <QMessageBox>
#include <QPalette>
#include <QTableView>
#include <QVBoxLayout>

namespace shell {

void setUpLinesGrid(QTableView* grid, QAbstractItemModel* model, QAbstractItemView::EditTriggers editing,
                    std::initializer_list<QAction*> menu) {
  grid->setModel(model);
  grid->setEditTriggers(editing);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->hide();
  // With this policy the context menu is made of the grid's own actions, so adding them below is
  // enough. The grid owns neither these actions nor the model.
  grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (QAction* item : menu) grid->addAction(item);
}

void layDocumentColumn(QWidget* window, QLayout* head, QLayout* entryRow, QWidget* lines, QWidget* savedLines,
                       QWidget* bar) {
  auto* column = new QVBoxLayout(window);
  column->addLayout(head);
  column->addLayout(entryRow);
  // Both grids have stretch 1, but a hidden widget takes no room, so the visible one gets all the
  // spare height.
  column->addWidget(lines, 1);
  column->addWidget(savedLines, 1);
  column->addWidget(bar);
  window->resize(1000, 640);
}

void fillBackground(QWidget* widget, const QColor& colour, bool buttons) {
  // A changed copy is set back, so the other colour roles keep their values.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, colour);
  palette.setColor(QPalette::Window, colour);
  if (buttons) palette.setColor(QPalette::Button, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void bringBack(QWidget* window, QWidget* focus) {
  // Shown first, because a hidden window can be neither activated nor given the focus at once.
  window->show();
  window->raise();
  window->activateWindow();
  focus->setFocus();
}

bool mayDropUnsavedLines(QWidget* window, const std::function<bool(const QString&, const QString&)>& ask) {
  const QString caption = window->windowTitle();
  if (ask) return ask(caption, kUnsavedLinesQuestion);
  // Enter out of habit keeps the lines: "Нет" is the one preselected.
  const std::unique_ptr<QMessageBox> box = makeQuestionBox(window, caption, kUnsavedLinesQuestion);
  // Replaces the Yes that makeQuestionBox preselects.
  box->setDefaultButton(QMessageBox::No);
  box->exec();
  return answerOf(*box) == Answer::Yes;
}

}  // namespace shell
