/*
 * Feeds a Qt table view from a database cursor, a page of rows at a time. Opening reads the first
 * page, and the view's scrolling or a search appends more through fetchMore. Rows already read
 * stay in rows_, and the position of the last one is where the next page starts. The end is known
 * by a page shorter than kPage.
 */
#include "turnover/ui/cursor_model.h"

#include "shell/db_error.h"

#include <algorithm>

namespace turnover {

CursorModel::CursorModel(QObject* parent) : QAbstractTableModel(parent) {}

// cursor_ is set last, so a failed read leaves the model closed and empty. The reset is ended
// before the exception goes on, since views must not be left inside it.
void CursorModel::open(shell::Db& db, const shell::CursorSource& source, const QStringList& titles, Formatter formatter,
                       std::unique_ptr<LinePages> pages) {
  beginResetModel();
  rows_.clear();
  cursor_.reset();
  pages_ = std::move(pages);
  atEnd_ = true;
  source_ = source;
  titles_ = titles;
  formatter_ = std::move(formatter);
  try {
    auto cursor = std::make_unique<shell::KeyedCursor>(db, source);
    rows_ = pages_ ? pages_->first(kPage) : cursor->first(kPage);
    // 199 rows mean the end. Exactly 200 leave it open, and the next read may then come back
    // empty.
    atEnd_ = static_cast<int>(rows_.size()) < kPage;
    cursor_ = std::move(cursor);
  } catch (...) {
    rows_.clear();
    pages_.reset();
    endResetModel();
    throw;
  }
  endResetModel();
}

void CursorModel::close() {
  beginResetModel();
  rows_.clear();
  cursor_.reset();
  pages_.reset();
  atEnd_ = true;
  endResetModel();
}

int CursorModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CursorModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : titles_.size(); }

QVariant CursorModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  // A valid answer from decorate replaces the model's own, for any role.
  if (decorate) {
    const QVariant extra = decorate(index.row(), index.column(), role);
    if (extra.isValid()) return extra;
  }
  const QVariant& value = rows_[static_cast<std::size_t>(index.row())].values.value(index.column());
  if (role == Qt::DisplayRole) return formatter_ ? formatter_(index.column(), value) : value.toString().trimmed();
  return {};
}

QVariant CursorModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return titles_.value(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

bool CursorModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && cursor_ && !atEnd_; }

// rows_.back() is valid here because atEnd_ is false only after a full page. A database error
// counts as the end, so the view stops asking.
void CursorModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<shell::CursorRow> more;
  try {
    more = pages_ ? pages_->after(rows_.back().position, kPage) : cursor_->after(rows_.back().position, kPage);
  } catch (const shell::DbError&) {
    atEnd_ = true;
    return;
  }
  atEnd_ = static_cast<int>(more.size()) < kPage;
  if (more.empty()) return;
  const int first = static_cast<int>(rows_.size());
  // Qt wants the last row inclusive: 50 rows after 200 are announced as 200 to 249.
  beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
  rows_.insert(rows_.end(), more.begin(), more.end());
  endInsertRows();
}

QVariant CursorModel::value(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  return rows_[static_cast<std::size_t>(row)].values.value(column);
}

// Ends for certain, as a fetch that adds nothing returns -1.
int CursorModel::findFrom(int start, const std::function<bool(const shell::CursorRow&)>& matches) {
  for (int row = std::max(0, start);; ++row) {
    if (row >= static_cast<int>(rows_.size())) {
      if (!canFetchMore({})) return -1;
      fetchMore({});
      if (row >= static_cast<int>(rows_.size())) return -1;
    }
    if (matches(rows_[static_cast<std::size_t>(row)])) return row;
  }
}

int CursorModel::findFirst(const QString& condition, const QVariantList& values) {
  if (!cursor_) return -1;
  const std::optional<shell::CursorRow> found = cursor_->firstWhere(condition, values);
  if (!found) return -1;
  // The count of rows before the match is its index: 450 makes the loop read on from 200 rows to
  // 600.
  const qint64 before = cursor_->countBefore(found->position);
  while (static_cast<qint64>(rows_.size()) <= before && canFetchMore({})) fetchMore({});
  const auto at = static_cast<std::size_t>(before);
  if (at < rows_.size() && rows_[at].position == found->position) return static_cast<int>(at);
  // Equal order values tie on the key; the pages say where the row lies.
  return findFrom(0, [&](const shell::CursorRow& row) { return row.position == found->position; });
}

}  // namespace turnover
