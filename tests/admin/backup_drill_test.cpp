// A desk stopped dead at every named step of the backup command and of a deletion: the database opens whole after.
#include "admin/backup.h"

#include "backup_fixture.h"
#include "fiscal/cash_book.h"
#include "shell/drill_points.h"
#include "shell/firebird_services.h"
#include "support/test_database.h"
#include "trimming_fixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <iostream>

namespace admintest {

// Runs a drill desk until it ends; true when it was stopped dead. The exchange drills use it too.
bool killedAt(const QStringList& arguments, const char* step, const char* program = DESK_DRILL) {
  QProcess desk;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(shell::kKillAtVariable), QString::fromLatin1(step));
  desk.setProcessEnvironment(environment);
  desk.setProcessChannelMode(QProcess::MergedChannels);
  desk.start(QString::fromUtf8(program), arguments);
  if (!desk.waitForFinished(120000)) {
    desk.kill();
    desk.waitForFinished();
    ADD_FAILURE() << "the desk did not end in two minutes: " << desk.readAll().toStdString();
    return false;
  }
  if (desk.exitStatus() == QProcess::CrashExit) return true;
  // Said so that a desk which ended before the step shows why.
  std::cerr << "the desk ended before " << step << ": " << desk.readAll().toStdString() << '\n';
  return false;
}

// What a stop may leave in the archive folder, once the start-up has cleaned
// it: no temporary backup, and every file under a backup's name a whole
// backup that restores into a database of the program. Empty when so.
std::string archiveProblems(const QString& archive) {
  admin::removeBackupLeftovers(archive);
  std::string problems;
  const QDir dir(archive);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
    const QString path = dir.filePath(name);
    if (!name.endsWith(QStringLiteral(".bak"), Qt::CaseInsensitive)) {
      if (name.endsWith(QLatin1String(admin::kBackupTempSuffix))) problems += "left " + name.toStdString() + "; ";
      continue;
    }
    if (!admin::isBackupFile(path)) {
      problems += "not a backup: " + name.toStdString() + "; ";
      continue;
    }
    QTemporaryDir restored;
    shell::ConnectionParams params;
    params.databaseName = restored.filePath("check.fdb");
    try {
      shell::FirebirdServices::restore(params, path, false);
      admin::checkRestoredCopy(params);
    } catch (const std::exception& error) {
      problems += name.toStdString() + " does not restore: " + admin::reasonOf(error).toStdString() + "; ";
    }
  }
  return problems;
}

namespace {

TEST(StoppedBackupOrDeletion, LeavesTheOldOrTheNewDatabaseWhole) {
  struct Case {
    const char* step;
    const char* command;
    bool newer;  // the stop comes after the change is durable
  };
  const Case cases[] = {
      {"repair-before-commit", "backup", false}, {"backup-temp-written", "backup", true},
      {"backup-before-rename", "backup", true},  {"backup-renamed", "backup", true},
      {"backup-written", "backup", true},        {"restore-temp-written", "backup", true},
      {"restore-swapped", "backup", true},       {"deletion-before-commit", "delete-group", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    QTemporaryDir home, archive;
    QString path, oldBreak;
    std::string oldState;
    {
      testsupport::TestDatabase base;
      addSmallShop(base.db());
      base.db().exec(QStringLiteral("update TOSTATOK set FITOGO = 99 where FID = 5"));
      base.db().commit();
      oldBreak = QString::fromStdString(ledgerBreak(base.db()));
      oldState = shopState(base.db());
      path = home.filePath("shop.fdb");
      base.db().close();
      ASSERT_TRUE(QFile::copy(base.path(), path));
    }
    ASSERT_TRUE(killedAt(
        {c.command, "--home", home.path(), "--database", path, "--archive", archive.path(), "--number", "7"}, c.step));
    // What the program does at its start, before the database opens.
    admin::removeRestoreLeftover(path);
    EXPECT_FALSE(QFileInfo::exists(admin::restoreTempPath(path)));
    EXPECT_EQ(archiveProblems(archive.path()), "");
    shell::Db db;
    shell::ConnectionParams params;
    params.databaseName = path;
    db.open(params);
    if (!c.newer) {
      EXPECT_EQ(shopState(db), oldState);
    } else {
      EXPECT_EQ(ledgerBreak(db), "");
      EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TOSTATOK")).toInt(), 6);
      db.commit();
    }
    EXPECT_EQ(keptRows(db), rebuiltKeptRows(db));
    EXPECT_FALSE(oldBreak.isEmpty());
  }
}

// A cut stopped dead anywhere leaves the database untouched or trimmed whole,
// its balances chained and kept as a rebuild gives them; the next cut works.
TEST(StoppedTrimming, LeavesTheDatabaseUntouchedOrTrimmedWhole) {
  struct Case {
    const char* step;
    bool trimmed;
    bool backupFirst = true;  // without it, the only swap is the one after the cut
  };
  const Case cases[] = {
      {"trim-backup-written", false},   {"trim-stocktaking-written", false}, {"trim-ledger-deleted", false},
      {"trim-balances-written", false}, {"trim-documents-deleted", false},   {"trim-before-commit", false},
      {"trim-committed", true},         {"restore-swapped", false},          {"restore-swapped", true, false},
  };
  QTemporaryDir source;
  const QString original = source.filePath("shop.fdb");
  std::string untouched, trimmed;
  {
    testsupport::TestDatabase base;
    addTwoWarehouses(base.db());
    untouched = everything(base.db());
    base.db().close();
    ASSERT_TRUE(QFile::copy(base.path(), original));
  }
  {
    testsupport::TestDatabase copy(original);
    ASSERT_TRUE(admin::trimDatabase(copy.db(), trimInput(kCut)).ok());
    trimmed = everything(copy.db());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + (c.backupFirst ? "" : " after the cut"));
    QTemporaryDir home, archive;
    const QString path = home.filePath("shop.fdb");
    ASSERT_TRUE(QFile::copy(original, path));
    QStringList arguments{"--database", path,
                          "--archive",  archive.path(),
                          "--cut",      kCut.toString(Qt::ISODate),
                          "--today",    kToday.toString(Qt::ISODate)};
    if (!c.backupFirst) arguments << "--no-backup-before";
    ASSERT_TRUE(killedAt(arguments, c.step, TRIM_DRILL));
    admin::removeRestoreLeftover(path);
    shell::Db db;
    shell::ConnectionParams params;
    params.databaseName = path;
    params.password = QStringLiteral("quartzfog");
    db.open(params);
    EXPECT_EQ(everything(db), c.trimmed ? trimmed : untouched);
    // Cut or not, the cash book goes on from the same balance.
    EXPECT_EQ(fiscal::cashBalance(db), shell::Currency::fromInt(125));
    EXPECT_EQ(ledgerBreak(db), "");
    const std::string kept = keptRows(db), months = monthRows(db);
    EXPECT_EQ(kept, rebuiltKeptRows(db));
    EXPECT_EQ(months, monthRows(db));
    const admin::TrimOutcome next = admin::trimDatabase(db, trimInput(kAfter));
    EXPECT_TRUE(next.ok()) << next.message.toStdString();
  }
}

}  // namespace
}  // namespace admintest
