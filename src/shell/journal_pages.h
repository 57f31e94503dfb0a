// JournalPages: a journal listing's rows over a keyed cursor, newest first by the key or ascending by a column.
#pragma once

#include "shell/keyed_cursor.h"

#include <optional>
#include <vector>

namespace shell {

// The rows a journal window holds: the first page at opening, the next one
// as the grid scrolls down, never the whole period at once. The cursor's
// order is ascending; a newest-first listing reads it from its end.
class JournalPages {
 public:
  explicit JournalPages(int page) : page_(page) {}

  // Reads the first page; throws shell::DbError, and is closed then.
  void open(Db& db, const CursorSource& source, bool newestFirst);
  void close();
  bool isOpen() const { return cursor_.has_value(); }
  bool atEnd() const { return atEnd_; }
  // No more pages are read (after a failed read).
  void stop() { atEnd_ = true; }
  bool canReadMore() const { return cursor_ && !atEnd_ && !rows_.empty(); }

  // The page after the rows held, in the listing's order; not yet held.
  // Empty at the end. Throws shell::DbError.
  std::vector<CursorRow> next();
  void append(std::vector<CursorRow>&& more);

  const std::vector<CursorRow>& rows() const { return rows_; }

 private:
  int page_;
  std::optional<KeyedCursor> cursor_;
  bool newestFirst_ = true;
  std::vector<CursorRow> rows_;
  bool atEnd_ = true;
};

}  // namespace shell
