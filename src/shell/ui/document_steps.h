// The steps the document windows take alike: their line grid set up and the window brought back.
#pragma once

#include <QAbstractItemView>
#include <initializer_list>

class QAbstractItemModel;
class QAction;
class QColor;
class QLayout;
class QTableView;
class QWidget;

namespace shell {

// A document's line grid over its model: whole lines, one at a time, no row
// numbers, edited by `editing` only, and `menu` as its context menu.
void setUpLinesGrid(QTableView* grid, QAbstractItemModel* model, QAbstractItemView::EditTriggers editing,
                    std::initializer_list<QAction*> menu);

// A document window's column: its header, its entry row, the line grid with
// the saved lines' grid in the same place (one of them shown), the bar under
// them; the design size.
void layDocumentColumn(QWidget* window, QLayout* head, QLayout* entryRow, QWidget* lines, QWidget* savedLines,
                       QWidget* bar);

// `colour` behind the widget, painted by the widget itself: its base and
// window roles, with `buttons` its button role too.
void fillBackground(QWidget* widget, const QColor& colour, bool buttons = false);

// The window shown, raised and made active, the focus in `focus`: the way
// back from a picker or into a new document.
void bringBack(QWidget* window, QWidget* focus);

}  // namespace shell
