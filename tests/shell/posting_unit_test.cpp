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

// Units nest: three units each write one warehouse row (fid 11, 12, 13).
class NestedPostingUnitTest : public PostingUnitTest {
 protected:
  void addWarehouse(int fid) {
    db.exec(QStringLiteral("insert into tsklad (fid, fkod, fdescr, fmol) values (?, ?, 'вложенная', '')"),
            {fid, QString::number(fid)});
  }
  int warehouses() {
    return db.scalar(QStringLiteral("select count(*) from tsklad where fid between 11 and 13")).toInt();
  }
  // What another connection sees: only rows made durable by a real commit.
  int durableWarehouses() {
    shell::Db other;
    other.open(db.params());
    return other.scalar(QStringLiteral("select count(*) from tsklad where fid between 11 and 13")).toInt();
  }
};

TEST_F(NestedPostingUnitTest, InnerCommitsKeepNothingWhenTheOuterUnitIsAbandoned) {
  {
    PostingUnit outer(db);
    addWarehouse(11);
    {
      PostingUnit middle(db);
      addWarehouse(12);
      {
        PostingUnit inner(db);
        addWarehouse(13);
        inner.commit();
      }
      middle.commit();
    }
    EXPECT_EQ(db.openPostingUnits(), 1);
    EXPECT_EQ(warehouses(), 3);         // kept inside the outer unit
    EXPECT_EQ(durableWarehouses(), 0);  // but nothing is permanent yet
  }
  EXPECT_EQ(db.openPostingUnits(), 0);
  EXPECT_EQ(warehouses(), 0);
  EXPECT_EQ(durableWarehouses(), 0);
}

TEST_F(NestedPostingUnitTest, TheOutermostCommitMakesEveryLevelDurable) {
  PostingUnit outer(db);
  addWarehouse(11);
  {
    PostingUnit inner(db);
    addWarehouse(12);
    inner.commit();
  }
  {
    PostingUnit abandoned(db);  // an inner unit left without commit takes back only its own row
    addWarehouse(13);
  }
  outer.commit();
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(durableWarehouses(), 2);
}

TEST_F(NestedPostingUnitTest, ADirectCommitInsideAUnitIsRefusedAndChangesNothing) {
  {
    PostingUnit unit(db);
    addWarehouse(11);
    EXPECT_THROW(db.commit(), DbError);
    EXPECT_THROW(db.commitRetaining(), DbError);
    // Nor may a commit come in as a statement text, by any road.
    for (const char* statement : {"COMMIT", "commit retain", "  Commit Work", "COMMIT RETAIN"}) {
      const QString sql = QString::fromLatin1(statement);
      EXPECT_THROW(db.exec(sql), DbError) << statement;
      EXPECT_THROW(db.execNamed(sql, {}), DbError) << statement;
      EXPECT_THROW(db.execPrepared(sql), DbError) << statement;
    }
    EXPECT_TRUE(unit.isActive());
    EXPECT_EQ(durableWarehouses(), 0);
  }
  EXPECT_EQ(warehouses(), 0);
  db.commit();  // with no unit open a commit is the window's own business again
}

TEST_F(NestedPostingUnitTest, CommitsThatWouldReportUnwrittenRowsThrow) {
  // An outer unit committed while an inner one is still open.
  {
    PostingUnit outer(db);
    PostingUnit inner(db);
    addWarehouse(11);
    EXPECT_THROW(outer.commit(), DbError);
  }
  EXPECT_EQ(warehouses(), 0);
  // An inner unit whose outer unit was taken back.
  {
    PostingUnit outer(db);
    PostingUnit inner(db);
    addWarehouse(12);
    outer.rollback();
    EXPECT_THROW(inner.commit(), DbError);
  }
  EXPECT_EQ(warehouses(), 0);
  // A unit under which the whole transaction was rolled back.
  {
    PostingUnit unit(db);
    addWarehouse(13);
    db.rollback();
    EXPECT_THROW(unit.commit(), DbError);
  }
  EXPECT_EQ(db.openPostingUnits(), 0);
  EXPECT_EQ(durableWarehouses(), 0);
}

}  // namespace
