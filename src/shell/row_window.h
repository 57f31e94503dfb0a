// RowWindowModel: the rows a grid holds of a big list, a few pages read on at either end as it scrolls.
#pragma once

// A list too big to hold (the catalogue, a sales journal) shows a window of
// a few pages: the page below the held rows is read as the grid scrolls down
// and the one above as it scrolls up; past the cap the pages far from the
// grid are dropped, and read again if it comes back to them.

#include <QAbstractTableModel>
#include <QString>
#include <deque>
#include <exception>
#include <vector>

namespace shell {

// The window's signals, apart from the rows' type: moc takes no template.
class RowWindowSignals : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

 signals:
  // A page the grid asked for could not be read; the list ends at the rows held.
  void fetchFailed(const QString& error);
  // Rows were added (+) or dropped (-) above the held ones: a view moves its
  // scroll position by as much to stay still.
  void rowsShifted(int delta);
};

// `Row` is what a held row keeps; readBelow and readAbove give the pages.
template <class Row>
class RowWindowModel : public RowWindowSignals {
 public:
  RowWindowModel(int page, int cap, QObject* parent) : RowWindowSignals(parent), page_(page), cap_(cap) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  bool canFetchMore(const QModelIndex& parent = {}) const override {
    return !parent.isValid() && !rows_.empty() && !atEnd_;
  }
  // The grid asked while scrolling: the rows held stay, fetchFailed tells why.
  void fetchMore(const QModelIndex& parent = {}) override;

  // The next page below the held rows (the first ones dropped past the cap);
  // false at the end. Throws shell::DbError.
  bool fetchNext();
  // The page above the held rows (the last ones dropped past the cap); the
  // number of rows added at the top. Throws shell::DbError.
  int fetchPrevious();
  bool atStart() const { return atStart_; }
  bool atEnd() const { return atEnd_; }

 protected:
  // The page after `last` in the list's order, and the one before `first`,
  // the nearest row first.
  virtual std::vector<Row> readBelow(const Row& last) = 0;
  virtual std::vector<Row> readAbove(const Row& first) = 0;
  // Rows were added (+) or dropped (-) above the held ones.
  virtual void shifted(int delta) { emit rowsShifted(delta); }
  // A page above was read (and the rows past the cap dropped).
  virtual void readAboveDone() {}

  // The held rows replaced by `rows`, in the list's order.
  void resetRows(std::vector<Row>&& rows, bool atStart, bool atEnd);
  void clearRows() { resetRows({}, true, true); }

  std::deque<Row> rows_;
  bool atStart_ = true;
  bool atEnd_ = true;
  const int page_;
  const int cap_;

 private:
  void dropFirst(int rows);
  void dropLast(int rows);
};

// Not inline in the class: a failure's text needs shell::DbError.
QString pageFailureText(const std::exception& error);

template <class Row>
void RowWindowModel<Row>::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  try {
    fetchNext();
  } catch (const std::exception& error) {
    atEnd_ = true;
    emit fetchFailed(pageFailureText(error));
  }
}

template <class Row>
bool RowWindowModel<Row>::fetchNext() {
  if (atEnd_ || rows_.empty()) return false;
  std::vector<Row> more = readBelow(rows_.back());
  atEnd_ = static_cast<int>(more.size()) < page_;
  if (!more.empty()) {
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    for (Row& row : more) rows_.push_back(std::move(row));
    endInsertRows();
  }
  dropFirst(static_cast<int>(rows_.size()) - cap_);
  return !atEnd_;
}

template <class Row>
int RowWindowModel<Row>::fetchPrevious() {
  if (atStart_ || rows_.empty()) return 0;
  std::vector<Row> more = readAbove(rows_.front());
  atStart_ = static_cast<int>(more.size()) < page_;
  const int added = static_cast<int>(more.size());
  if (added > 0) {
    beginInsertRows({}, 0, added - 1);
    for (Row& row : more) rows_.push_front(std::move(row));
    endInsertRows();
    shifted(added);
  }
  dropLast(static_cast<int>(rows_.size()) - cap_);
  readAboveDone();
  return added;
}

template <class Row>
void RowWindowModel<Row>::resetRows(std::vector<Row>&& rows, bool atStart, bool atEnd) {
  beginResetModel();
  rows_.clear();
  for (Row& row : rows) rows_.push_back(std::move(row));
  atStart_ = atStart;
  atEnd_ = atEnd;
  endResetModel();
}

template <class Row>
void RowWindowModel<Row>::dropFirst(int rows) {
  if (rows <= 0) return;
  beginRemoveRows({}, 0, rows - 1);
  rows_.erase(rows_.begin(), rows_.begin() + rows);
  endRemoveRows();
  atStart_ = false;
  shifted(-rows);
}

template <class Row>
void RowWindowModel<Row>::dropLast(int rows) {
  if (rows <= 0) return;
  const int size = static_cast<int>(rows_.size());
  beginRemoveRows({}, size - rows, size - 1);
  rows_.erase(rows_.end() - rows, rows_.end());
  endRemoveRows();
  atEnd_ = false;
}

}  // namespace shell
