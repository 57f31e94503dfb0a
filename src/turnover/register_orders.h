// The operations register's goods lines by a column: index walks of the column's order, a page at a time.
#pragma once

#include "turnover/goods_pages.h"
#include "turnover/operations_register.h"

#include <memory>
#include <optional>
#include <vector>

namespace turnover {

// How the goods lines are read in the order of a column (its `field`, empty
// or unknown: the order of creation). Always the rows and order of
// `goodsSource(request, field)`; `source` serves the list's cursor (type-ahead
// look-ups) and, without `pages`, its pages too.
struct GoodsOrder {
  shell::CursorSource source;
  std::unique_ptr<LinePages> pages;
};
// A line's column is walked down its (column, FID) index with the line's
// document looked up by number; a document's column walks the journal's
// (column, FID) index and reads the lines of each run of equal values,
// sorted by their keys. Where the period's documents are few against the
// journal (or one counterparty's), such a walk passes mostly other rows, and
// the period's lines are sorted instead. Throws shell::DbError.
GoodsOrder goodsOrder(shell::Db& db, const RegisterRequest& request, const QString& field);

// The lines in the order of a document's column: the period's documents
// walked in the column's order, a step at a time; the lines of each run of
// documents of one value (a day's, for the date) read by number and ordered
// by their keys, as the list's statement orders them. A run of more than
// `askAt` documents is not read whole: its lines are gathered by the server
// and sorted by key, or, past `longRun` documents (a time that many documents
// share), walked in key order, each line's document checked.
class DocumentOrderPages : public LinePages {
 public:
  static constexpr int kLongRun = 1000;
  static constexpr int kAskAt = 64;
  DocumentOrderPages(shell::Db& db, const RegisterRequest& request, const RegisterColumn& column,
                     int longRun = kLongRun, int askAt = kAskAt);

  void read(const std::optional<shell::CursorPosition>& from, int rows, std::vector<shell::CursorRow>& result) override;

 private:
  using Run = std::vector<shell::CursorRow>;  // documents of one order value
  // The next document in the column's order; false at the end.
  bool nextDocument(shell::CursorRow& document);
  // The lines of the documents, each as the list's row, by document.
  std::vector<std::vector<shell::CursorRow>> linesOf(const std::vector<const shell::CursorRow*>& documents);
  // Appends the lines of the run of `value`, after `afterKey`, in key order
  // until `result` holds `rows` (walked: along the lines' keys; else sorted
  // by the server); true when the run ended first.
  bool readRunLines(const QVariant& value, bool walked, std::optional<qint64> afterKey, int rows,
                    std::vector<shell::CursorRow>& result);
  // The documents of the run of `value`, counted along the column's index up
  // to one past `longRun`.
  int runLength(const QVariant& value);
  // The document walk starts again after `from` (from the first without it).
  void restartAt(std::optional<shell::CursorPosition> from);

  shell::Db& db_;
  bool sales_;
  int longRun_;
  int askAt_;  // a run this long is counted at once
  QString columnExpression_;
  QString documentsIndex_;     // the journal's (column, FID) index
  shell::CursorSource lines_;  // the list's rows, for a long run's walk
  shell::KeyedCursor documents_;
  QStringList lineColumns_;  // the list's columns the lines hold
  // Where each list column comes from: a document column's index, or
  // -1 - a line column's index.
  std::vector<int> sourceOf_;
  // The documents read ahead of the runs taken.
  std::vector<shell::CursorRow> ahead_;
  std::size_t next_ = 0;
  std::optional<shell::CursorPosition> readTo_;
  bool documentsEnd_ = false;
};

// The lines in the order of their name: the name's index walked in growing steps,
// each run of one name ordered by the lines' keys as the list's
// statement orders them; a run the step cuts is read whole by its name, and a
// run of more than `longRun` lines walks the lines' key order instead.
class LineNameOrderPages : public LinePages {
 public:
  static constexpr int kLongRun = 1000;
  static constexpr int kStep = 256;
  static constexpr int kFirstStep = 16;
  LineNameOrderPages(shell::Db& db, const RegisterRequest& request, const RegisterColumn& column,
                     int longRun = kLongRun, int step = kStep);

  void read(const std::optional<shell::CursorPosition>& from, int rows, std::vector<shell::CursorRow>& result) override;

 private:
  // Appends the run of `value` after `afterKey` in key order until `result`
  // holds `rows`; true when the run ended first.
  bool readRun(const QVariant& value, std::optional<qint64> afterKey, int rows, std::vector<shell::CursorRow>& result);

  shell::Db& db_;
  bool sales_;
  int longRun_;
  int step_;
  QString expression_;
  shell::CursorSource lines_;  // the list's rows
};

}  // namespace turnover
