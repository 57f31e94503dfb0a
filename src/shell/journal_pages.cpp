/*
 * Feeds a table grid from a cursor one page at a time. The grid's fetchMore leads to fetchNext,
 * which has next read the page past the last held row and append add it between the model's insert
 * calls. Rows are held in the order shown, so a newest-first page, which the cursor returns
 * ascending, is reversed.
 */
#include "shell/journal_pages.h"

#include "shell/db_error.h"

#include <algorithm>

namespace shell {

void JournalPages::open(Db& db, const CursorSource& source, bool newestFirst) {
  close();
  try {
    newestFirst_ = newestFirst;
    cursor_.emplace(db, source);
    rows_ = newestFirst_ ? cursor_->last(page_) : cursor_->first(page_);
    if (newestFirst_) std::reverse(rows_.begin(), rows_.end());
    // A short page proves the end; a listing that exactly fills its pages finds it by one more,
    // empty read.
    atEnd_ = static_cast<int>(rows_.size()) < page_;
  } catch (...) {
    close();
    throw;
  }
}

void JournalPages::close() {
  cursor_.reset();
  rows_.clear();
  atEnd_ = true;
}

std::vector<CursorRow> JournalPages::next() {
  if (!canReadMore()) return {};
  const CursorPosition& from = rows_.back().position;
  std::vector<CursorRow> page;
  if (newestFirst_) {
    page = cursor_->before(from, page_);
    std::reverse(page.begin(), page.end());
  } else {
    page = cursor_->after(from, page_);
  }
  atEnd_ = static_cast<int>(page.size()) < page_;
  return page;
}

void JournalPages::append(std::vector<CursorRow>&& more) {
  for (CursorRow& row : more) rows_.push_back(std::move(row));
}

JournalPagesModel::JournalPagesModel(Db& db, int page, QObject* parent)
    : QAbstractTableModel(parent), db_(db), pages_(page) {}

void JournalPagesModel::openPages(const std::function<Listing()>& listing) {
  beginResetModel();
  pages_.close();
  try {
    const Listing opened = listing();
    pages_.open(db_, opened.source, opened.newestFirst);
  } catch (...) {
    // The reset has to be ended on a throw too, or attached views would be left in the middle of
    // it.
    endResetModel();
    throw;
  }
  endResetModel();
}

void JournalPagesModel::close() {
  beginResetModel();
  pages_.close();
  endResetModel();
}

int JournalPagesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(pages_.rows().size());
}

bool JournalPagesModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && pages_.canReadMore();
}

bool JournalPagesModel::fetchNext() {
  std::vector<CursorRow> more = pages_.next();
  if (more.empty()) return false;
  // Taken before append: 50 rows held and 20 more announce rows 50 to 69.
  const int first = rowCount();
  beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
  pages_.append(std::move(more));
  endInsertRows();
  return true;
}

void JournalPagesModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  try {
    fetchNext();
  } catch (const DbError& error) {
    // Makes canFetchMore false, so the grid stops asking for the failed page.
    pages_.stop();
    emit fetchFailed(error.text());
  }
}

QVariant JournalPagesModel::rowValue(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0) return {};
  return pages_.rows()[static_cast<size_t>(row)].values.value(column);
}

}  // namespace shell
