// RowsModel: a read-only table of rows, read whole or a page at a time, with a key and a background per row.
#pragma once

#include "services/service_lists.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace services {

class RowsModel : public QAbstractTableModel {
 public:
  using Row = ListRow;

  explicit RowsModel(QStringList fields, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The grid lays its titles over the columns.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

  void setRows(std::vector<Row> rows);
  // A long list: the first page now, the next one as the grid scrolls to
  // the end or a search looks past the rows read. A page shorter than asked
  // ends the list.
  using PageReader = std::function<std::vector<Row>(int first, int count)>;
  static constexpr int kPageRows = 100;
  void setPagedRows(PageReader reader);
  bool canFetchMore(const QModelIndex& parent = {}) const override;
  void fetchMore(const QModelIndex& parent = {}) override;
  void fetchAll();
  // The first row that matches, reading further pages until one does or the
  // list ends; -1 when none.
  int findRow(const std::function<bool(const Row&)>& match);
  int findKey(int key);
  // The same for what the operator types over a grid: the first row whose
  // cell in `column` begins with `typed` (`byBeginning`) or is it whole.
  int findTyped(int column, const QString& typed, bool byBeginning);
  const Row& rowAt(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  int keyAt(int row) const;
  int rowOfKey(int key) const;  // -1 when absent
  const QStringList& fields() const { return fields_; }
  int fieldColumn(const QString& field) const { return static_cast<int>(fields_.indexOf(field)); }
  void setBackground(const QColor& colour);

 private:
  QStringList fields_;
  std::vector<Row> rows_;
  PageReader reader_;  // empty: every row is read
  QStringList titles_;
  QColor background_;
};

}  // namespace services
