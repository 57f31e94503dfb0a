/*
 * Checks how script text is cut into statements, how those run in the caller's transaction, and
 * whether the shared queries open on a test database. The splitter is tested on text alone; the
 * runner is judged by the rows left after a commit, a rollback or an error. For the shared
 * queries, opening without an exception is most of the test, followed by a look at two results and
 * the effect of a commit.
 */
#include "shell/sql_script.h"
#include "shell/shared_statements.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlScript, SplitsAtTheTerminatorOutsideTextAndComments) {
  // Semicolons inside quotes and comments must not split, and a doubled quote does not end a text.
  // SET TERM makes ^ the terminator, so the block keeps its inner semicolons until the second SET
  // TERM restores the old one. The last statement has no terminator and must still be returned.
  const QString script = QStringLiteral(
      "insert into tsklad (fid, fkod, fdescr, fmol) values (7, '7', 'a;b ''x'' -- no comment', '');\n"
      "-- a comment; with a terminator\n"
      "/* and; another */ update tsklad set fmol='m' where fid=7;\n"
      "SET TERM ^ ;\n"
      "execute block as begin update tsklad set fmol='n' where fid=7; end^\n"
      "SET TERM ; ^\n"
      "COMMIT;\n"
      "select \"FID\" from \"TSKLAD\"");
  // Comments and both SET TERM lines are gone, while COMMIT remains as a statement of its own.
  const QStringList expected = {
      QStringLiteral("insert into tsklad (fid, fkod, fdescr, fmol) values (7, '7', 'a;b ''x'' -- no comment', '')"),
      QStringLiteral("update tsklad set fmol='m' where fid=7"),
      QStringLiteral("execute block as begin update tsklad set fmol='n' where fid=7; end"), QStringLiteral("COMMIT"),
      QStringLiteral("select \"FID\" from \"TSKLAD\"")};
  EXPECT_EQ(shell::SqlScript::split(script), expected);
}

TEST(SqlScript, RunsInTheSharedTransactionAndStopsAtTheFirstFailure) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  shell::SqlScript script(db);
  script.run(
      QStringLiteral("insert into tsklad (fid, fkod, fdescr, fmol) values (7, '7', 'a;b', '');\n"
                     "SET TERM ^ ;\n"
                     "execute block as begin update tsklad set fmol='n' where fid=7; end^\n"
                     "SET TERM ; ^\n"
                     "COMMIT;\n"
                     "insert into tsklad (fid, fkod, fdescr, fmol) values (8, '8', 'b', '');\n"));
  EXPECT_EQ(db.scalar(QStringLiteral("select fmol from tsklad where fid=7")).toString().trimmed(), QStringLiteral("n"));
  EXPECT_TRUE(db.inTransaction());  // nothing commits the last insert but the caller
  // Undoes only row 8. Row 7 was made permanent by the COMMIT inside the script, so the count over
  // both ids is 1.
  db.rollback();
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tsklad where fid in (7, 8)")).toInt(), 1);

  // The second insert gives only an id and fails, so the third is never reached.
  EXPECT_THROW(script.run(QStringLiteral("insert into tsklad (fid, fkod, fdescr, fmol) values (9, '9', 'c', '');"
                                         "insert into tsklad (fid) values (10);"
                                         "insert into tsklad (fid, fkod, fdescr, fmol) values (11, '11', 'd', '');")),
               shell::DbError);
  // The 1 is row 9: a failure stops the script but does not roll back what ran before it, which is
  // left to the caller.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tsklad where fid in (9, 11)")).toInt(), 1);
}

// The shared queries' design texts open against the delivered database.
TEST(SharedStatements, DesignTextsOpen) {
  testsupport::TestDatabase database;
  shell::SharedStatements shared(database.db());
  using S = shell::SharedStatements;
  shared.SQL_n.open(S::kSqlN);
  shared.SQL_firm.open(S::kSqlFirm);
  shared.SQL_skl.open(S::kSqlSkl);
  shared.SQL_shkod.open(S::kSqlShkod);
  // The only one of these queries opened with a parameter, a date given as text.
  shared.SQL_ost.open(S::kSqlOst, {QStringLiteral("12.08.2015")});
  shared.SQL_post.open(S::kSqlPost);
  shared.SQL_idx.open(S::kSqlIdx);
  shared.SQL_d_date.open(S::kSqlDDate);
  shared.SQL_nom.open(S::kSqlNom);
  // A row has to be fetched before its values can be read.
  ASSERT_TRUE(shared.SQL_post.next());
  EXPECT_EQ(shared.SQL_post.value(QStringLiteral("FSHORTNAME")).toString().trimmed(), QStringLiteral("Моя фирма"));
  ASSERT_TRUE(shared.SQL_d_date.next());
  EXPECT_TRUE(shared.SQL_d_date.value(QStringLiteral("FDATE")).isNull());
  // Committing closes the open queries, so results must be read before it.
  database.db().commit();
  EXPECT_FALSE(shared.SQL_n.isOpen());
}

}  // namespace
