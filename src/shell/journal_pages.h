// JournalPages: a journal listing's rows over a keyed cursor, newest first by the key or ascending by a column;
// JournalPagesModel: a journal grid's model over them.
#pragma once

#include "shell/keyed_cursor.h"

#include <QAbstractTableModel>
#include <functional>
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

// A journal grid's rows: the listing's first page at opening, the next one
// as the grid scrolls down. A subclass gives the columns and the cells.
class JournalPagesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  JournalPagesModel(Db& db, int page, QObject* parent = nullptr);

  void close();
  bool isOpen() const { return pages_.isOpen(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent = {}) const override;
  // The grid asked while scrolling: a failed read ends the listing at the
  // rows held, and fetchFailed tells why.
  void fetchMore(const QModelIndex& parent = {}) override;
  // The next page; false at the end. Throws shell::DbError.
  bool fetchNext();

 signals:
  // A page the grid asked for could not be read; the list ends at the rows held.
  void fetchFailed(const QString& error);

 protected:
  // What a listing reads: its cursor, and whether it shows the cursor's
  // order from the end.
  struct Listing {
    CursorSource source;
    bool newestFirst = true;
  };
  // Opens the listing `listing` gives at its first page. Whatever `listing`
  // or the read throws goes on to the caller, the model closed.
  void openPages(const std::function<Listing()>& listing);
  // Column `column` of a held row's values; invalid outside them.
  QVariant rowValue(int row, int column) const;
  const std::vector<CursorRow>& rows() const { return pages_.rows(); }

  Db& db_;

 private:
  JournalPages pages_;
};

}  // namespace shell
