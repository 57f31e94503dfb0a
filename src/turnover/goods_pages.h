// GoodsPages: the register's goods lines in the order of creation, a page at a time, documents first.
#pragma once

#include "shell/keyed_cursor.h"
#include "turnover/operations_register.h"

#include <optional>
#include <vector>

namespace turnover {

// The register's goods lines read a page at a time in an order of their own,
// where one statement of the cursor's would sort the whole period first.
class LinePages {
 public:
  virtual ~LinePages() = default;
  std::vector<shell::CursorRow> first(int rows) { return page(std::nullopt, rows); }
  std::vector<shell::CursorRow> after(const shell::CursorPosition& from, int rows) { return page(from, rows); }

 protected:
  // Appends the rows after `from` (from the first without it) until `result`
  // holds `rows`.
  virtual void read(const std::optional<shell::CursorPosition>& from, int rows,
                    std::vector<shell::CursorRow>& result) = 0;

 private:
  std::vector<shell::CursorRow> page(const std::optional<shell::CursorPosition>& from, int rows) {
    std::vector<shell::CursorRow> result;
    if (rows > 0) read(from, rows, result);
    return result;
  }
};

// The rows and positions of `goodsSource(request)` in its order of creation
// (the document's FID, then the line's), read without a sort of the period:
// the period's documents walked in key order, a few at a time, then their
// lines by number. A page stops as soon as it is full. Throws shell::DbError.
class GoodsPages : public LinePages {
 public:
  GoodsPages(shell::Db& db, const RegisterRequest& request);

  void read(const std::optional<shell::CursorPosition>& from, int rows, std::vector<shell::CursorRow>& result) override;

 private:
  // Appends the lines of `documents` (after `afterKey` in the first one)
  // until `result` holds `rows`.
  void appendLines(const std::vector<shell::CursorRow>& documents, qint64 afterKey, int rows,
                   std::vector<shell::CursorRow>& result);
  void readOn(std::optional<shell::CursorPosition> from, int rows, std::vector<shell::CursorRow>& result);
  // Up to `step` documents after the document key `after` (from the first
  // when none), each with its lines, in one statement. Reading stops once
  // the documents read hold `need` lines (`exhausted` false then).
  struct StepDocument {
    qint64 key = 0;
    QVariant order;                                      // the key as the database gave it: the rows' order value
    QVariantList values;                                 // the documents' columns
    std::vector<std::pair<qint64, QVariantList>> lines;  // key and the lines' columns, in key order
  };
  std::vector<StepDocument> readStep(std::optional<qint64> after, int step, qint64 need, std::pair<qint64, qint64> keys,
                                     bool& exhausted);
  // The lowest and highest key of the period's documents of any kind; none
  // when the period has none.
  std::optional<std::pair<qint64, qint64>> keyRange();

  shell::Db& db_;
  bool sales_;
  reports::Period period_;
  shell::KeyedCursor documents_;
  QStringList columns_;      // goodsSource's columns
  QStringList lineColumns_;  // those of them the lines hold
  // Where each of columns_ comes from: a document column's index, or
  // -1 - a line column's index.
  std::vector<int> sourceOf_;
};

}  // namespace turnover
