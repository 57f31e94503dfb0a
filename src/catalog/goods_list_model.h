// GoodsListModel and GroupListModel: the rows of the goods list's two grids, the goods as a window over a keyed cursor.
#pragma once

// The rows behind the goods list's two grids. The goods list can hold the
// whole catalogue, so the grid shows a window over it; the group list is
// small and read whole.

#include "catalog/goods_list_query.h"
#include "catalog/group_store.h"
#include "shell/keyed_cursor.h"
#include "shell/row_window.h"

#include <QAbstractTableModel>
#include <QSqlQuery>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace shell {
class Db;
}

namespace catalog {

// The goods grid's columns in design order: title and field.
struct GridColumn {
  QString title;
  QString field;
};
const std::vector<GridColumn>& goodsGridColumns();
const std::vector<GridColumn>& groupGridColumns();

// A number as the grid holds it ("0.##"): at most two decimals, no trailing zeros, a point; the grid's display
// text carries the regional separator.
QString gridNumber(double value);

// A held row of the goods list.
struct GoodsListRow {
  QStringList shown;  // the grid's columns
  QString kod;        // FKOD as read
  int fid = 0;
  int group = 0;
  shell::CursorPosition position;
};

// SQLQ_tovar: a window of a few pages over the list, read through a keyed
// cursor. It holds the shown columns (trimmed, numbers as the grid shows
// them) and the keys the commands read, reads a page on at either end as the
// grid scrolls, drops the pages far from it, and jumps by reopening at a row.
// Its place in the whole list comes from counts run off the opening's path
// (setCounter); until they arrive the place is unknown.
class GoodsListModel : public shell::RowWindowModel<GoodsListRow> {
  Q_OBJECT

 public:
  static constexpr int kPage = 100;
  static constexpr int kCap = 5 * kPage;  // rows held at most

  // Runs the counts of `source` (every row, and the rows before `first`) and
  // calls `done` with them later, off the caller's path.
  using Counter = std::function<void(const shell::CursorSource& source, const shell::CursorPosition& first,
                                     std::function<void(qint64 total, qint64 before)> done)>;

  explicit GoodsListModel(shell::Db& db, QObject* parent = nullptr);
  // A list with columns of its own (the sale's picker); FKOD and FGROUP are
  // kept besides when no column shows them.
  GoodsListModel(shell::Db& db, std::vector<GridColumn> columns, QObject* parent = nullptr);

  // Binds a column to another field: the rows read from the next opening
  // on show it, the rows held keep what they read.
  void setColumnField(int column, const QString& field);
  QString columnField(int column) const;

  // The list on `query`, at its first row, or around the row of `atFid`
  // when the list holds it. Throws shell::DbError; the list keeps its rows
  // and statement then.
  void open(const GoodsListQuery& query, int atFid = 0);
  // Closes the list: no rows; open() starts it again.
  void close();
  bool isOpen() const { return open_; }
  const GoodsListQuery& query() const { return query_; }
  void setCounter(Counter counter) { counter_ = std::move(counter); }

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
  // Reopens the window: around the row of `fid` (its row, -1 when the list
  // lacks it and the window stays), at the first or last row of the list, or
  // at a place counted from the top (a skip read). Throw shell::DbError.
  int jumpTo(int fid);
  void toFirst();
  void toLast();
  void toOffset(qint64 offset);

  // The held rows' place in the whole list: the rows before the first held
  // one and the rows of the list; -1 while not counted.
  qint64 offset() const { return offset_; }
  qint64 total() const { return total_; }

  int fid(int row) const;
  int group(int row) const;
  int rowOfFid(int fid) const;
  // FID, FGROUP and FKOD as read; the other grid columns as shown.
  QVariant value(int row, const QString& field) const;
  // The keys of every row of the list in its order, read apart from the
  // window. Throws shell::DbError.
  QList<qint64> allKeys();

 signals:
  // offset() or total() changed.
  void placeChanged();

 protected:
  std::vector<GoodsListRow> readBelow(const GoodsListRow& last) override;
  std::vector<GoodsListRow> readAbove(const GoodsListRow& first) override;
  // The held rows' place moves with them.
  void shifted(int delta) override;
  void readAboveDone() override;

 private:
  using Row = GoodsListRow;
  Row rowOf(shell::CursorRow&& row) const;
  std::vector<Row> rowsOf(std::vector<shell::CursorRow>&& read) const;
  void reset(std::vector<shell::CursorRow>&& rows, bool atStart, bool atEnd, qint64 offset);
  void count();
  shell::CursorSource source() const;

  QStringList keptOf() const;
  void keep(const QStringList& kept);

  shell::Db& db_;
  std::vector<GridColumn> columns_;
  QStringList kept_;  // what the held rows and the cursor read: the columns' fields, then FKOD and FGROUP
  int kodAt_ = 0;
  int groupAt_ = 0;
  GoodsListQuery query_;
  std::optional<shell::KeyedCursor> cursor_;
  Counter counter_;
  bool open_ = false;
  qint64 offset_ = -1;
  qint64 total_ = -1;
  quint64 generation_ = 0;  // a count of an earlier window is dropped
  qint64 shiftSinceCount_ = 0;
  QStringList titles_;  // the grid's titles, from the language file
};

// SQLquery1: the group list, read whole.
class GroupListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit GroupListModel(shell::Db& db, QObject* parent = nullptr);

  // Throws shell::DbError; the list keeps its rows then.
  void open(const GroupListQuery& query);
  void close();
  bool isOpen() const { return open_; }
  const GroupListQuery& query() const { return query_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;

  const GroupRow& row(int row) const { return rows_[static_cast<size_t>(row)]; }
  int rowOfFid(int fid) const;

 private:
  shell::Db& db_;
  GroupListQuery query_;
  bool open_ = false;
  std::vector<GroupRow> rows_;
  QStringList titles_;
};

}  // namespace catalog
