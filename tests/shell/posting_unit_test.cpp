#include "shell/posting_unit.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

using shell::DbError;
using shell::PostingUnit;

namespace {

class PostingUnitTest : public testing::Test {
 protected:
  testsupport::TestDatabase database;
  shell::Db& db = database.db();

  // Five ledger rows; the third reuses the first key when `failThird`.
  void postFiveRows(bool failThird) {
    PostingUnit unit(db);
    int firstKey = 0;
    for (int line = 1; line <= 5; ++line) {
      int key = static_cast<int>(db.idCounter(QStringLiteral("GEN_TOSTATOK_ID")));
      if (line == 1) firstKey = key;
      if (line == 3 && failThird) key = firstKey;
      db.exec(QStringLiteral(
                  "insert into tostatok (fid, fnumdoc, fdate, ftime, ftovar, fkol, fns, fsclad, fkodob, fcodedoc) "
                  "values (?, '77', current_date, current_time, 1, 1, ?, 0, 1, 1)"),
              {key, line});
    }
    unit.commit();
  }

  int ledgerRows() { return db.scalar(QStringLiteral("select count(*) from tostatok where fnumdoc='77'")).toInt(); }
};

TEST_F(PostingUnitTest, AFailureInTheThirdOfFiveInsertsLeavesNoRow) {
  db.exec(QStringLiteral("insert into tsklad (fid, fkod, fdescr, fmol) values (5, '5', 'до проводки', '')"));
  EXPECT_THROW(postFiveRows(true), DbError);
  EXPECT_EQ(ledgerRows(), 0);
  // what the transaction held before the posting is still there
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tsklad where fid=5")).toInt(), 1);
  // and the next posting goes through
  postFiveRows(false);
  EXPECT_EQ(ledgerRows(), 5);
  EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select max(fitogo) from tostatok")).toDouble(), 5.0);
}

TEST_F(PostingUnitTest, CommitWritesEveryRowAtOnce) {
  postFiveRows(false);
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(ledgerRows(), 5);
}

TEST_F(PostingUnitTest, LeavingWithoutCommitTakesEverythingBack) {
  {
    PostingUnit unit(db);
    db.exec(QStringLiteral("insert into tsklad (fid, fkod, fdescr, fmol) values (6, '6', 'x', '')"));
  }
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tsklad where fid=6")).toInt(), 0);
}

}  // namespace
