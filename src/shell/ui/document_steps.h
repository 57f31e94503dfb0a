// The steps the document windows take alike: their line grid set up and the window brought back.
#pragma once

#include <QAbstractItemView>
#include <QString>
#include <functional>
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

// A document window closed by any way (its button, Esc, the title bar's
// close box) while it holds typed lines neither saved nor posted: asks under
// the window's title whether they may go. True for "Да"; "Нет" (preselected,
// and Esc on the box) keeps the window open with its lines. `ask` answers instead of
// the box when set (a test's recorder).
inline const QString kUnsavedLinesQuestion =
    QStringLiteral("Строки документа не сохранены и будут удалены. Закрыть документ?");
bool mayDropUnsavedLines(QWidget* window, const std::function<bool(const QString&, const QString&)>& ask = {});

}  // namespace shell
