// catalog::GoodsPickerCore: what every goods picker does alike with its goods grid over a keyed list and its group
// grid.
#pragma once

#include "catalog/goods_list_model.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QAbstractButton;
class QEvent;
class QHBoxLayout;
class QKeyEvent;
class QLayout;
class QObject;
class QTableView;
class QWidget;

namespace shell {
class MessageTable;
}

namespace catalog {

class Tf_gal;
class Tf_siz_count;

// The windows a picker shows beside itself: the goods item's picture and the size help.
struct PickerNeighbours {
  QPointer<Tf_gal> pictures;
  QPointer<Tf_siz_count> sizes;
};

// A key and what it does, for a picker's table of command keys.
using KeyCommand = std::pair<int, std::function<void()>>;

// The goods grid shows the picker's current list (through a proxy of the
// same rows, where a picker marks rows) and pages it by key; the group grid
// shows the small group list whole. Each picker keeps its own columns,
// commands, captions and keys, and calls this for the moves they share.
class GoodsPickerCore {
 public:
  struct Parts {
    QTableView* goodsGrid = nullptr;
    QTableView* groupGrid = nullptr;
    GroupListModel* groups = nullptr;
    std::function<GoodsListModel&()> shown;  // the list the goods grid shows now
    std::function<void(const QString&)> say;
    int goodsColumn = 0;  // the goods grid's column when none is current
    int codeColumn = 0;   // the column whose field a list is opened with
  };

  explicit GoodsPickerCore(Parts parts);

  // Both grids read only, one cell chosen at a time, no row header, rows
  // `rowHeight` high; their keys and clicks go through `filter`. The goods
  // grid's titles take clicks (and the group grid's with `groupTitlesClick`);
  // the group grid shows the group list, `groupWidth` wide, its last column
  // filling the rest.
  void setUpGrids(QObject* filter, int rowHeight, int groupWidth, bool groupTitlesClick = true) const;
  // The window's layout: `tools` above the goods grid and the group grid
  // side by side (`spacing` apart, -1 for the style's), the goods grid
  // taking the width left; gives the grids' row.
  QHBoxLayout* layOutWindow(QWidget* window, QLayout* tools, int spacing = 2) const;
  // The buttons leave the focus in the grid they act on; `closer` shows the close icon.
  static void setUpButtons(QAbstractButton* closer, std::initializer_list<QAbstractButton*> buttons);
  // The view stays on its rows while pages of `lists` come and go, a page
  // that fails is said, and the grid scrolled to its top reads the page before.
  void followPaging(QObject* context, std::initializer_list<GoodsListModel*> lists) const;
  // A click on a row of the goods grid or of the group grid, and a double
  // click on a goods row, go to the picker's handlers (an empty one is left out).
  void followClicks(QObject* context, const std::function<void(int row)>& goodsClicked,
                    const std::function<void()>& goodsDoubleClicked,
                    const std::function<void(int row)>& groupClicked) const;

  // Opens `list` on `query` with the code column on `codeField`; a failure is
  // said (unless `quiet`) and leaves the list as it was.
  bool openList(GoodsListModel& list, const GoodsListQuery& query, const QString& codeField, bool quiet) const;
  // openList, then, when it opened, `bind` (the picker puts the list in its
  // grid), the first row current and, where `locateFid` is given, that goods item.
  bool showList(GoodsListModel& list, const GoodsListQuery& query, const QString& codeField, bool quiet,
                const std::function<void()>& bind, int locateFid) const;
  // Puts `list` in the goods grid. A list new to the grid gets its widths
  // from `fitNew`, and a move to another column calls `columnLeft`; the
  // stock column shows in the stock view only; the first row is current, in
  // the column that was, without the grid's signals.
  void bindGoods(GoodsListModel& list, bool stockView, int stockColumn, const std::function<void()>& columnLeft,
                 const std::function<void()>& fitNew);
  // Opens the group list on the group `onGroup` (the first row when none
  // or not found); false, with the failure said, when it cannot be read.
  bool openGroups(const GroupListQuery& query, std::optional<int> onGroup = std::nullopt, bool keepColumn = true) const;
  // The group list read again in the order of `field`; a failure leaves it as it was.
  void sortGroups(const QString& field) const;
  // The window shown, in front and active, the focus in the goods grid unless `focusGoods` is false.
  void bringUp(QWidget* window, bool focusGoods = true) const;

  int currentGoodsRow() const;
  int currentGroupFid() const;
  // In the current column unless one is given.
  void selectGoodsRow(int row, int column = -1) const;
  // In the current column, or in the names' column when `keepColumn` is false or none is current.
  void selectGroupRow(int row, bool keepColumn = true) const;
  // Moves to the goods item among the rows held, or reopens the list at it.
  bool moveToGoods(int fid) const;
  // Down on the last row held reads the next page, Up on the first the page
  // before; the key itself still moves the grid.
  void readOnAtEdge(int key) const;
  // The goods grid's keys every picker gives alike, once its own keys have
  // had their turn: Up and Down read on at the list's edge (and still move
  // the grid), F9 goes to the group grid, Escape and Backspace clear the
  // search, and a printable key without Control is typed ahead. True when
  // the key is taken.
  bool sharedGoodsKey(const QKeyEvent& event, const std::function<void()>& clearSearch,
                      const std::function<void(const QString&)>& typeAhead) const;
  // The group grid's keys alike, once the picker's own have had their turn:
  // Enter opens the current row, F9 goes to the goods grid, Escape leaves
  // the group, and a printable key without Control is typed ahead where
  // `typeAhead` is given. True when the key is taken.
  bool sharedGroupKey(const QKeyEvent& event, const std::function<void(int row)>& enter,
                      const std::function<void()>& escape,
                      const std::function<void(const QString&)>& typeAhead = {}) const;
  // The key's command from the picker's table, run; false when the key has none.
  static bool runKeyCommand(int key, std::initializer_list<KeyCommand> commands);
  // A right button press on `grid`: true (the press is taken), and the cell
  // under the pointer, where there is one, given to `run`.
  static bool rightClick(const QTableView* grid, const QObject* watched, const QEvent* event,
                         const std::function<void(const QModelIndex& cell)>& run);
  // The row `find` names (a type-ahead over the list's order), in `column`;
  // a search that fails leaves the list where it is.
  void seekTyped(const std::function<std::optional<int>()>& find, int column) const;
  // The column typed ahead in: the current one, or the default one when none is current.
  int typingColumn() const;
  // The caption while typing ahead: the text typed and the hint that Escape clears it.
  static QString typingCaption(const shell::MessageTable& messages, const QString& text);
  // `window`'s caption while typing ahead; the caption it had before is kept.
  void showTyping(QWidget* window, const shell::MessageTable& messages, const QString& text);
  // The typing over (Esc, Backspace, a click, Enter): the window's caption
  // is the one it had before typing began, never an empty title bar.
  void endTyping(QWidget* window);
  // The first group whose text in `column` (the current one, or the names'
  // when none is given or current) starts with `text`.
  void seekGroup(const QString& text, int column = -1) const;

 private:
  Parts parts_;
  QMetaObject::Connection columnWatch_;
  std::optional<QString> restingCaption_;  // while typing ahead
};

}  // namespace catalog
