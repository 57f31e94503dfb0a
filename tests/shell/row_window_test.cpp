/*
 * Runs shell::RowWindowModel with rows that are consecutive integers, so the rows held after each
 * step can be compared with a plain range. The tests open the window at a chosen number, page down
 * or up until the cap forces rows out at the other end, and check the held rows, the end flags and
 * the rowsShifted signal. The model calls the read overrides itself, and a failure set beforehand
 * makes the next read throw. Each test opens the window first, because paging starts from those
 * rows.
 */
#include "shell/row_window.h"
#include "shell/db_error.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <functional>
#include <stdexcept>
#include <utility>

namespace {

// A list of the numbers 0 .. size-1, read a page at a time; a read can be
// made to fail with a given exception.
class NumberWindow : public shell::RowWindowModel<int> {
 public:
  NumberWindow(int size, int page, int cap) : RowWindowModel(page, cap, nullptr), size_(size) {}

  // The end flags are worked out from the numbers: with size 10 and page 3, openAt(6) loads 6, 7,
  // 8 and is not at the end, as 6 + 3 < 10.
  void openAt(int first) {
    std::vector<int> rows;
    for (int n = first; n < std::min(size_, first + page_); ++n) rows.push_back(n);
    resetRows(std::move(rows), first == 0, first + page_ >= size_);
  }
  int columnCount(const QModelIndex& = {}) const override { return 1; }
  QVariant data(const QModelIndex& index, int role) const override {
    return role == Qt::DisplayRole ? QVariant(rows_[static_cast<size_t>(index.row())]) : QVariant();
  }
  void close() { clearRows(); }
  std::vector<int> held() const { return {rows_.begin(), rows_.end()}; }

  std::function<void()> failure;  // thrown by the next read
  int aboveDone = 0;

 protected:
  std::vector<int> readBelow(const int& last) override {
    fail();
    std::vector<int> rows;
    for (int n = last + 1; n < size_ && static_cast<int>(rows.size()) < page_; ++n) rows.push_back(n);
    return rows;
  }
  std::vector<int> readAbove(const int& first) override {
    fail();
    std::vector<int> rows;  // the nearest first
    // Counts down, so the page above 6 comes out as 5, 4, 3; the model has to turn it round, since
    // the window is expected to hold 3, 4, 5 in front.
    for (int n = first - 1; n >= 0 && static_cast<int>(rows.size()) < page_; --n) rows.push_back(n);
    return rows;
  }
  // Runs after an empty page too, but not when the window already knows it is at the start.
  void readAboveDone() override { ++aboveDone; }

 private:
  void fail() {
    if (!failure) return;
    // The failure is emptied before it is run, so it hits one read and the next one works again.
    const std::function<void()> now = std::exchange(failure, {});
    now();
  }
  int size_;
};

std::vector<int> range(int from, int to) {
  std::vector<int> rows;
  for (int n = from; n < to; ++n) rows.push_back(n);
  return rows;
}

TEST(RowWindow, PagesBelowDropTheTopPastTheCapAndShiftTheView) {
  NumberWindow window(10, 3, 6);
  window.openAt(0);
  QSignalSpy shifted(&window, &shell::RowWindowSignals::rowsShifted);

  EXPECT_TRUE(window.fetchNext());
  EXPECT_EQ(window.held(), range(0, 6));
  EXPECT_EQ(shifted.count(), 0);
  EXPECT_TRUE(window.atStart());

  EXPECT_TRUE(window.fetchNext());
  // 0..5 plus 6, 7, 8 makes nine rows; the cap of 6 pushes 0, 1, 2 out, hence the shift of -3.
  EXPECT_EQ(window.held(), range(3, 9));
  ASSERT_EQ(shifted.count(), 1);
  EXPECT_EQ(shifted.at(0).at(0).toInt(), -3);
  EXPECT_FALSE(window.atStart());

  // The last page is short: the end is reached, and read no further.
  EXPECT_FALSE(window.fetchNext());
  // Only 9 was left to read: fetchNext returns false although that row was added, and 3 made room
  // for it.
  EXPECT_EQ(window.held(), range(4, 10));
  EXPECT_TRUE(window.atEnd());
  EXPECT_FALSE(window.canFetchMore());
  EXPECT_FALSE(window.fetchNext());
  EXPECT_EQ(window.held(), range(4, 10));
}

TEST(RowWindow, PagesAboveComeInTheListsOrderAndDropTheBottom) {
  NumberWindow window(10, 3, 6);
  window.openAt(6);
  EXPECT_FALSE(window.atStart());
  QSignalSpy shifted(&window, &shell::RowWindowSignals::rowsShifted);

  EXPECT_EQ(window.fetchPrevious(), 3);
  EXPECT_EQ(window.held(), range(3, 9));
  EXPECT_EQ(window.fetchPrevious(), 3);
  EXPECT_EQ(window.held(), range(0, 6));
  EXPECT_FALSE(window.atEnd());  // the bottom was dropped
  EXPECT_EQ(window.aboveDone, 2);
  ASSERT_EQ(shifted.count(), 2);
  EXPECT_EQ(shifted.at(1).at(0).toInt(), 3);

  // The top is known only once a page above comes short.
  EXPECT_FALSE(window.atStart());
  EXPECT_EQ(window.fetchPrevious(), 0);
  EXPECT_TRUE(window.atStart());
  EXPECT_EQ(window.aboveDone, 3);
  EXPECT_EQ(window.fetchPrevious(), 0);
  EXPECT_EQ(window.aboveDone, 3);  // at the start nothing is read
  EXPECT_EQ(window.held(), range(0, 6));
}

TEST(RowWindow, AFailedPageAtTheGridsAskingEndsTheListAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void()> failure;
    QString told;
  };
  const Case cases[] = {
      {"database",
       [] { throw shell::DbError(QStringLiteral("Чтение"), QStringLiteral("select 1"), QStringLiteral("lost")); },
       shell::DbError(QStringLiteral("Чтение"), QStringLiteral("select 1"), QStringLiteral("lost")).text()},
      {"other", [] { throw std::runtime_error("no memory"); }, QStringLiteral("no memory")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberWindow window(10, 3, 6);
    window.openAt(0);
    QSignalSpy failed(&window, &shell::RowWindowSignals::fetchFailed);
    window.failure = c.failure;
    ASSERT_TRUE(window.canFetchMore());
    window.fetchMore();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), c.told);
    EXPECT_EQ(window.held(), range(0, 3));
    // Rows 3 to 9 were never read, yet the model stops offering more, so the grid does not repeat
    // a failing read.
    EXPECT_FALSE(window.canFetchMore());
  }
}

TEST(RowWindow, ClosedHoldsNothingAndReadsNothing) {
  NumberWindow window(10, 3, 6);
  window.openAt(3);
  window.close();
  // A cleared window counts as being at both ends, which is what keeps either fetch from reading.
  EXPECT_EQ(window.rowCount(), 0);
  EXPECT_TRUE(window.atStart());
  EXPECT_TRUE(window.atEnd());
  EXPECT_FALSE(window.canFetchMore());
  EXPECT_FALSE(window.fetchNext());
  EXPECT_EQ(window.fetchPrevious(), 0);
  EXPECT_EQ(window.aboveDone, 0);
}

}  // namespace
