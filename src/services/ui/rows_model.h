// RowsModel: a read-only table of rows read once, with a key and a background per row, for the services windows' grids.
#pragma once

#include "services/service_lists.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVariant>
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
  const Row& rowAt(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  int keyAt(int row) const;
  int rowOfKey(int key) const;  // -1 when absent
  const QStringList& fields() const { return fields_; }
  int fieldColumn(const QString& field) const { return static_cast<int>(fields_.indexOf(field)); }
  void setBackground(const QColor& colour);

 private:
  QStringList fields_;
  std::vector<Row> rows_;
  QStringList titles_;
  QColor background_;
};

}  // namespace services
