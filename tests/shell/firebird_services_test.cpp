/*
 * Backs up a live Firebird database through the service calls, restores it under another name and
 * compares what comes out. Rows and a generator are changed and committed before the backup, and
 * the copy is then opened on its own connection to read them back. A second test drives both calls
 * into failure and expects a DbError carrying the server's message.
 */
#include "shell/firebird_services.h"
#include "shell/currency.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QFileInfo>

using shell::ConnectionParams;
using shell::FirebirdServices;

namespace {

ConnectionParams embedded(const QString& file) { return ConnectionParams{file, {}, "SYSDBA", "quartzfog"}; }

// The program holds the file open the whole time: the backup runs beside it.
TEST(FirebirdServices, BackupWhileConnectedAndRestoreKeepStoredBalancesAndGenerators) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  db.exec(
      QStringLiteral("insert into tostatok (fid, fnumdoc, fdate, ftime, ftovar, fkol, fns, fsclad, fkodob, fcodedoc) "
                     "values (1, '1', current_date, current_time, 5, 3, 1, 0, 1, 1)"));
  // A balance rewritten by maintenance must survive: restore fires no trigger.
  db.exec(QStringLiteral("update tostatok set fitogo=? where fid=1"), {42.5});
  // One number is drawn before the backup and the copy's next draw must be 102, so the generator's
  // position has to travel in the backup.
  db.idCounter(QStringLiteral("GEN_TDDRASCHOD_ID"));
  // The backup reads through its own connection, which sees committed work; without this the row
  // would be missing from the copy.
  db.commit();

  const QString backup = database.folder() + QStringLiteral("derado7re.bak");
  QStringList lines;
  FirebirdServices::backup(embedded(database.path()), backup, [&](const QString& line) { lines << line; });
  EXPECT_TRUE(QFileInfo(backup).size() > 0);
  EXPECT_FALSE(lines.isEmpty());

  const QString restored = database.folder() + QStringLiteral("restored.fdb");
  FirebirdServices::restore(embedded(restored), backup, false);
  shell::Db copy;
  copy.open(embedded(restored));
  // Currency units are ten-thousandths: 42.5 * 10000 = 425000.
  EXPECT_EQ(shell::Currency::fromVariant(copy.scalar(QStringLiteral("select fitogo from tostatok where fid=1"))),
            shell::Currency::fromUnits(425000));
  EXPECT_EQ(copy.idCounter(QStringLiteral("GEN_TDDRASCHOD_ID")), 102);
  EXPECT_EQ(copy.scalar(QStringLiteral("select fshortname from tfirm where fid=1")).toString().trimmed(),
            QStringLiteral("Моя фирма"));
}

TEST(FirebirdServices, FailuresAreReportedWithTheServersText) {
  testsupport::TestDatabase database;
  try {
    FirebirdServices::backup(embedded(database.folder() + QStringLiteral("none.fdb")),
                             database.folder() + QStringLiteral("x.bak"));
    ADD_FAILURE() << "backup of a missing database succeeded";
  } catch (const shell::DbError& error) {
    EXPECT_FALSE(error.serverMessage().isEmpty());
  }
  try {
    FirebirdServices::restore(embedded(database.folder() + QStringLiteral("new.fdb")),
                              database.folder() + QStringLiteral("none.bak"), false);
    ADD_FAILURE() << "restore of a missing backup succeeded";
  } catch (const shell::DbError& error) {
    EXPECT_FALSE(error.serverMessage().isEmpty());
  }
  // A restore that fails must not leave a new database file behind.
  EXPECT_FALSE(QFileInfo::exists(database.folder() + QStringLiteral("new.fdb")));
}

}  // namespace
