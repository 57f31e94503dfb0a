/*
 * Holds rows in memory for a Qt table view and, for a long list, the callback that reads the next
 * block. setRows fills the model at once and drops the reader; setPagedRows reads the first block
 * and keeps the reader while blocks come back full. After that fetchMore, called by the view or by
 * a search, appends blocks until a short one or a failed read empties reader_, the sign that
 * nothing is left to read.
 */
#include "services/ui/rows_model.h"

#include "shell/db.h"

namespace services {

RowsModel::RowsModel(QStringList fields, QObject* parent) : QAbstractTableModel(parent), fields_(std::move(fields)) {}

int RowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : fields_.size(); }

QVariant RowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::BackgroundRole && background_.isValid()) return background_;
  if (role != Qt::DisplayRole) return {};
  return rows_[static_cast<std::size_t>(index.row())].cells.value(index.column());
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // titles_ can be shorter than fields_; a section past its end falls back to the base class,
  // which shows its number.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles_.size())
    return titles_[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}

bool RowsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= fields_.size()) return false;
  while (titles_.size() <= section) titles_ << QString();
  // The list was padded up to this section: setting section 2 first leaves sections 0 and 1 as
  // empty strings.
  titles_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

void RowsModel::setRows(std::vector<Row> rows) {
  beginResetModel();
  reader_ = nullptr;
  rows_ = std::move(rows);
  endResetModel();
}

void RowsModel::setPagedRows(PageReader reader) {
  beginResetModel();
  rows_ = reader(0, kPageRows);
  // A first page of 99 rows drops the reader, one of 100 keeps it, so a list of exactly 100 costs
  // one more read that comes back empty.
  reader_ = rows_.size() < static_cast<std::size_t>(kPageRows) ? nullptr : std::move(reader);
  endResetModel();
}

bool RowsModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && reader_ != nullptr; }

void RowsModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<Row> page;
  try {
    page = reader_(rowCount(), kPageRows);
  } catch (const shell::DbError&) {
    // The grid asks for more as it scrolls, from inside the window system:
    // a failed read ends the list at the rows already shown.
    reader_ = nullptr;
    return;
  }
  if (page.size() < static_cast<std::size_t>(kPageRows)) reader_ = nullptr;
  if (page.empty()) return;
  // The last row is inclusive: 100 rows held and a page of 40 announce 100 to 139. An empty page
  // has left already, as it has no such range.
  beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(page.size()) - 1);
  rows_.insert(rows_.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
  endInsertRows();
}

void RowsModel::fetchAll() {
  while (canFetchMore()) fetchMore();
}

int RowsModel::findRow(const std::function<bool(const Row&)>& match) {
  std::size_t i = 0;
  for (;;) {
    // i is kept between pages, so a new page is searched without testing the earlier rows again.
    for (; i < rows_.size(); ++i)
      if (match(rows_[i])) return static_cast<int>(i);
    if (!canFetchMore()) return -1;
    fetchMore();
  }
}

int RowsModel::findKey(int key) {
  return findRow([key](const Row& row) { return row.key == key; });
}

int RowsModel::findTyped(int column, const QString& typed, bool byBeginning) {
  return findRow([column, &typed, byBeginning](const Row& row) {
    const QString value = row.cells.value(column).toString();
    return byBeginning ? value.startsWith(typed) : value == typed;
  });
}

int RowsModel::keyAt(int row) const {
  return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].key : 0;
}

// Looks only at the rows already read, where findKey would fetch further pages.
int RowsModel::rowOfKey(int key) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].key == key) return static_cast<int>(i);
  return -1;
}

void RowsModel::setBackground(const QColor& colour) {
  background_ = colour;
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

}  // namespace services
