// RowsTableModel: a list's grid model over rows read whole, with the column titles the grid lays over it.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <utility>
#include <vector>

namespace shell {

// The titles the grid sets (its own, or the language file's); a column
// without one shows the view's default.
class TitledTableModel : public QAbstractTableModel {
 public:
  explicit TitledTableModel(int columns, QObject* parent = nullptr) : QAbstractTableModel(parent), titles_(columns) {}

  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles_.size() &&
        !titles_[section].isEmpty())
      return titles_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                     int role = Qt::EditRole) override {
    if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
      return false;
    titles_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
  }

 private:
  QStringList titles_;
};

// The rows as the list read them, replaced whole.
template <class Row>
class RowsTableModel : public TitledTableModel {
 public:
  using TitledTableModel::TitledTableModel;

  void setRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  const std::vector<Row>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }

 protected:
  // The row under `index`; null for an index outside the rows.
  const Row* rowAt(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return nullptr;
    return &rows_[static_cast<size_t>(index.row())];
  }
  // For a model that changes rows in place; it tells its views itself.
  std::vector<Row>& rowsToChange() { return rows_; }

 private:
  std::vector<Row> rows_;
};

}  // namespace shell
