#include "shell/journal_pages.h"

#include <algorithm>

namespace shell {

void JournalPages::open(Db& db, const CursorSource& source, bool newestFirst) {
  close();
  try {
    newestFirst_ = newestFirst;
    cursor_.emplace(db, source);
    rows_ = newestFirst_ ? cursor_->last(page_) : cursor_->first(page_);
    if (newestFirst_) std::reverse(rows_.begin(), rows_.end());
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

}  // namespace shell
