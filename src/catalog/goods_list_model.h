// GoodsListModel and GroupListModel: the rows of the goods list's two grids, the goods read in pages.
#pragma once

// The rows behind the goods list's two grids. The goods list can hold the
// whole catalogue, so its rows come in pages as the grid scrolls or a search
// asks for a row further down; the group list is small and read whole.

#include "catalog/goods_list_query.h"
#include "catalog/group_store.h"

#include <QAbstractTableModel>
#include <QSqlQuery>
#include <QStringList>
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

// A number as the grid shows it ("0.##"): at most two decimals, no trailing zeros.
QString gridNumber(double value);

// SQLQ_tovar. A commit or rollback of the shared transaction closes the
// cursor; the next page then runs the statement again and skips the rows
// already held.
class GoodsListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kPage = 256;

  explicit GoodsListModel(shell::Db& db, QObject* parent = nullptr);

  // Runs the statement and fetches its first page. Throws shell::DbError;
  // the list keeps its rows and statement then.
  void open(const GoodsListQuery& query);
  // Closes the list: no rows; open() starts it again.
  void close();
  bool isOpen() const { return open_; }
  const GoodsListQuery& query() const { return query_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent = {}) const override;
  void fetchMore(const QModelIndex& parent = {}) override;

  // Fetches up to `rows` further rows; false once the list is complete.
  // Throws shell::DbError.
  bool fetchRows(int rows);
  bool complete() const { return complete_; }

  int fid(int row) const;
  int group(int row) const;
  // A column of TNOMENKL of a held row, as read (CHAR columns padded).
  QVariant value(int row, const QString& field) const;
  // Fetches until the row of that key is held; -1 when the list lacks it.
  int locate(int fid);
  // The keys of every row, the whole list fetched first.
  QList<qint64> allKeys();

 signals:
  // A page the grid asked for could not be read; the list ends at the rows held.
  void fetchFailed(const QString& error);

 private:
  void execute();
  void readRows(int rows, std::vector<QVariantList>& into);

  shell::Db& db_;
  GoodsListQuery query_;
  QSqlQuery cursor_;
  bool cursorLive_ = false;
  bool open_ = false;
  bool complete_ = true;
  QStringList fields_;        // the statement's columns, upper case
  std::vector<int> shownAt_;  // for each grid column, its place in fields_
  int fidAt_ = -1;
  int groupAt_ = -1;
  std::vector<QVariantList> rows_;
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
