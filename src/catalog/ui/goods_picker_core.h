// catalog::GoodsPickerCore: what every goods picker does alike with its goods grid over a keyed list and its group
// grid.
#pragma once

#include "catalog/goods_list_model.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

class QKeyEvent;
class QObject;
class QTableView;

namespace catalog {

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
  };

  explicit GoodsPickerCore(Parts parts);

  // Both grids read only, one cell chosen at a time, no row header, rows
  // `rowHeight` high; their keys and clicks go through `filter`.
  void setUpGrids(QObject* filter, int rowHeight) const;
  // The view stays on its rows while pages of `lists` come and go, a page
  // that fails is said, and the grid scrolled to its top reads the page before.
  void followPaging(QObject* context, std::initializer_list<GoodsListModel*> lists) const;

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
  // the grid), Escape and Backspace clear the search, and a printable key
  // without Control is typed ahead. True when the key is taken.
  bool sharedGoodsKey(const QKeyEvent& event, const std::function<void()>& clearSearch,
                      const std::function<void(const QString&)>& typeAhead) const;
  // The row `find` names (a type-ahead over the list's order), in `column`;
  // a search that fails leaves the list where it is.
  void seekTyped(const std::function<std::optional<int>()>& find, int column) const;
  // The first group whose text in `column` starts with `text`.
  void seekGroup(const QString& text, int column) const;

 private:
  Parts parts_;
};

}  // namespace catalog
