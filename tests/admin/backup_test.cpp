// The backup command and the restore from a file on the embedded file and on a server of the test's own.
#include "admin/backup.h"
#include "admin/desk_names.h"

#include "backup_fixture.h"
#include "support/firebird_server.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

namespace admintest {
namespace {

struct Recorder : admin::BackupListener {
  QStringList seen;
  void stage(Stage stage) override { seen << (stage == Stage::SavingFiles ? "files" : "copy"); }
  void readyToRestore() override { seen << "restore"; }
  void upload(const QString& file) override { seen << "upload " + QFileInfo(file).fileName(); }
};

void touch(const QString& path, const QDateTime& modified) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  file.flush();
  ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QStringList names(const QString& folder) { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

TEST(BackupCommand, BacksUpRestoresOverTheLiveFileAndKeepsEveryRow) {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  addSmallShop(db);
  // A balance broken in the last ten days is mended before the backup.
  db.exec(QStringLiteral("update TOSTATOK set FITOGO = 99 where FID = 2"));
  db.commit();
  QFile ini(base.folder() + "Derado7RE.INI");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Base]\n");
  ini.close();
  QTemporaryDir archive;
  const QDateTime now(QDate::currentDate(), QTime(4, 16, 5));
  const QString name = now.toString("dd_MM_yy_HHmm") + "_Derado7RE.bak";

  Recorder recorder;
  const admin::BackupOutcome outcome = admin::runBackupCommand(db, {archive.path(), true, true}, recorder, now);

  ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
  EXPECT_TRUE(outcome.replaced);
  EXPECT_EQ(recorder.seen, QStringList({"files", "copy", "upload " + name, "restore"}));
  EXPECT_EQ(names(archive.path()), QStringList({name, now.toString("_dd_MM_yyyy_04_16_05_") + "derado7re.ini"}));
  EXPECT_TRUE(db.isConnected());
  EXPECT_EQ(ledgerBreak(db), "");
  EXPECT_EQ(keptRows(db), rebuiltKeptRows(db));
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TOSTATOK")).toInt(), 6);
  EXPECT_FALSE(QFileInfo::exists(admin::restoreTempPath(base.path())));

  // The same minute again: the seconds tell the new backup apart; the copies are not made twice.
  const admin::BackupOutcome again = admin::runBackupCommand(db, {archive.path(), false, false}, recorder, now);
  ASSERT_TRUE(again.ok) << again.message.toStdString();
  EXPECT_EQ(QFileInfo(again.backupFile).fileName(), now.toString("dd_MM_yy_HHmm_05") + "_Derado7RE.bak");
  EXPECT_TRUE(again.copies.isEmpty());
}

TEST(BackupCommand, StopsBeforeAnythingWhenTheArchiveFolderIsUnusable) {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  addSmallShop(db);
  db.exec(QStringLiteral("update TOSTATOK set FITOGO = 99 where FID = 2"));
  db.commit();
  QTemporaryDir parent;
  const QString readOnly = parent.filePath("readonly");
  QDir().mkpath(readOnly);
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  struct Case {
    QString folder;
    const char* says;
  };
  std::vector<Case> cases = {{parent.filePath("missing"), "missing"}, {QString(), "Не задана папка архива"}};
  if (geteuid() != 0) cases.push_back({readOnly, "readonly"});  // root writes anywhere
  for (const Case& c : cases) {
    Recorder recorder;
    const admin::BackupOutcome outcome = admin::runBackupCommand(db, {c.folder, false, false}, recorder);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says))) << outcome.message.toStdString();
    EXPECT_TRUE(recorder.seen.isEmpty());
    EXPECT_NE(ledgerBreak(db), "") << "nothing repaired either";
  }
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(OldBackups, AreDeletedAfterTwoWeeksExceptTheNewest) {
  const QDateTime now(QDate(2026, 12, 10), QTime(12, 0));
  QTemporaryDir folder;
  touch(folder.filePath("13days.bak"), now.addDays(-13));
  touch(folder.filePath("15days.bak"), now.addDays(-15));
  touch(folder.filePath("old.BAK"), now.addDays(-40));
  touch(folder.filePath("15days.txt"), now.addDays(-15));
  QDir().mkpath(folder.filePath("x.bak"));
  QDir().mkpath(folder.filePath("sub"));
  touch(folder.filePath("sub/old.bak"), now.addDays(-40));
  admin::deleteOldBackups(folder.path(), now);
  EXPECT_EQ(names(folder.path()), QStringList({"13days.bak", "15days.txt", "sub", "x.bak"}));
  EXPECT_TRUE(QFileInfo::exists(folder.filePath("sub/old.bak")));

  // Only old ones: the newest of them stays, and an unreadable one is skipped.
  QTemporaryDir stale;
  touch(stale.filePath("a.bak"), now.addDays(-30));
  touch(stale.filePath("b.bak"), now.addDays(-20));
  touch(stale.filePath("locked.bak"), now.addDays(-50));
  QFile::setPermissions(stale.filePath("locked.bak"), QFileDevice::WriteOwner);
  admin::deleteOldBackups(stale.path(), now);
  QStringList expected = {"b.bak"};
  if (geteuid() != 0) expected.prepend("locked.bak"), std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(stale.path()), expected);
}

TEST(RestoreFromFile, ReplacesTheDatabaseOnlyWithAWholeBackupOfThisProgram) {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  addSmallShop(db);
  QTemporaryDir archive;
  const QString good = archive.filePath("good.bak");
  admin::makeBackup(db, good, false);
  const std::string before = shopState(db);
  db.exec(QStringLiteral("delete from TOSTATOK"));
  db.commit();
  const std::string emptied = shopState(db);

  QFile damaged(archive.filePath("damaged.bak"));
  QFile goodFile(good);
  ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(goodFile.read(goodFile.size() / 2));
  damaged.close();
  QFile garbage(archive.filePath("garbage.bak"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a backup at all");
  garbage.close();
  // A whole backup under the name of one still being written: a file dialog
  // without a filter shows it, and it is refused by its name.
  ASSERT_TRUE(QFile::copy(good, admin::backupTempPath(archive.filePath("writing.bak"))));

  for (const char* name : {"damaged.bak", "garbage.bak", "absent.bak", "writing.bak.incomplete"}) {
    const admin::BackupOutcome refused =
        admin::restoreFromFile(db, archive.filePath(name), {archive.path(), false, false}, {}, nullptr);
    EXPECT_FALSE(refused.ok) << name;
    EXPECT_FALSE(refused.message.isEmpty());
    EXPECT_TRUE(db.isConnected());
    EXPECT_EQ(shopState(db), emptied) << name;
    EXPECT_FALSE(QFileInfo::exists(admin::restoreTempPath(base.path())));
  }

  const admin::BackupOutcome restored = admin::restoreFromFile(db, good, {archive.path(), false, false}, {}, nullptr);
  ASSERT_TRUE(restored.ok) << restored.message.toStdString();
  EXPECT_EQ(restored.message, "Ok");
  EXPECT_EQ(shopState(db), before);
  EXPECT_EQ(keptRows(db), rebuiltKeptRows(db));
  // The live database was saved first: its backup holds the emptied ledger.
  EXPECT_TRUE(QFileInfo(restored.backupFile).size() > 0);
}

// A live database that cannot be read whole (a table's pointer page lost, as
// a stop inside an old in-place upgrade could leave it) cannot be backed up:
// the restore of the copy taken before goes on all the same, with the program
// holding no connection, and keeps the damaged file under a new name.
TEST(RestoreFromFile, OverADamagedDatabaseKeepsItAsideAndPutsTheCopyBack) {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  addSmallShop(db);
  QTemporaryDir archive;
  const QString copy = archive.filePath("before-upgrade.bak");
  admin::makeBackup(db, copy, false);
  const std::string before = shopState(db);
  const qint64 pageSize = db.scalar(QStringLiteral("select MON$PAGE_SIZE from MON$DATABASE")).toLongLong();
  const qint64 pointerPage =
      db.scalar(QStringLiteral("select p.RDB$PAGE_NUMBER from RDB$PAGES p join RDB$RELATIONS r "
                               "on r.RDB$RELATION_ID = p.RDB$RELATION_ID where r.RDB$RELATION_NAME = 'TOSTATOK' "
                               "and p.RDB$PAGE_TYPE = 4 and p.RDB$PAGE_SEQUENCE = 0"))
          .toLongLong();
  db.commit();
  ASSERT_GT(pointerPage, 0);
  db.close();
  {
    QFile file(base.path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(pointerPage * pageSize));
    file.write(QByteArray(static_cast<int>(pageSize), '\0'));
  }
  const qint64 damagedSize = QFileInfo(base.path()).size();
  {
    shell::Db look;
    look.open(base.params());
    EXPECT_THROW(admin::makeBackup(look, archive.filePath("fails.bak"), false), std::exception);
  }

  const QDateTime now(QDate(2024, 3, 5), QTime(10, 1, 2));
  const admin::BackupOutcome restored =
      admin::restoreFromFile(db, copy, {archive.path(), false, false}, {}, nullptr, now);
  ASSERT_TRUE(restored.ok) << restored.message.toStdString();
  EXPECT_TRUE(restored.replaced);
  const QString kept =
      QFileInfo(base.path()).dir().filePath(QFileInfo(base.path()).completeBaseName() + "-unsaved-20240305-100102.fdb");
  EXPECT_TRUE(restored.message.contains(QDir::toNativeSeparators(kept))) << restored.message.toStdString();
  EXPECT_TRUE(restored.message.contains("не удалось сохранить")) << restored.message.toStdString();
  EXPECT_TRUE(restored.message.contains("Перезапустите программу")) << restored.message.toStdString();
  EXPECT_EQ(QFileInfo(kept).size(), damagedSize);
  EXPECT_TRUE(restored.backupFile.isEmpty());
  ASSERT_TRUE(db.isConnected());
  EXPECT_EQ(shopState(db), before);
  EXPECT_FALSE(QFileInfo::exists(admin::restoreTempPath(base.path())));
}

// The engine of the process keeps a file open under its name for as long as
// anything holds it (here another connection; in a shop a service that has
// just stopped on the file): a restore must not go on with the file it
// replaced, and its own connection reads the restored one once that is let go.
TEST(RestoreFromFile, ReadsTheRestoredFileOnceTheReplacedOneIsLetGo) {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  addSmallShop(db);
  QTemporaryDir archive;
  const QString copy = archive.filePath("copy.bak");
  admin::makeBackup(db, copy, false);
  const std::string before = shopState(db);
  db.exec(QStringLiteral("delete from TOSTATOK"));
  db.commit();
  const QDateTime replacedMade = db.scalar(QStringLiteral("select MON$CREATION_DATE from MON$DATABASE")).toDateTime();
  db.commit();

  std::atomic<bool> holding = false;
  QThread* holder = QThread::create([&] {
    shell::Db other;
    other.open(base.params());
    other.scalar(QStringLiteral("select count(*) from TOSTATOK"));
    holding = true;
    QThread::msleep(700);
    other.rollback();
    other.close();
  });
  holder->start();
  while (!holding) QThread::msleep(5);
  const admin::SwapOutcome swapped = admin::restoreOverLive(db, copy, {}, nullptr);
  holder->wait();
  delete holder;
  ASSERT_TRUE(swapped.ok) << swapped.message.toStdString();
  ASSERT_TRUE(db.isConnected());
  EXPECT_NE(db.scalar(QStringLiteral("select MON$CREATION_DATE from MON$DATABASE")).toDateTime(), replacedMade);
  db.commit();
  EXPECT_EQ(shopState(db), before);
}

// A backup gets its name only whole; what is not a whole backup is told apart
// by its start, and the start-up removes only the temporary backups a stop left.
TEST(BackupFile, IsNamedOnlyWholeAndReadsBackAsABackup) {
  testsupport::TestDatabase base;
  QTemporaryDir archive;
  const QString good = archive.filePath("good.bak");
  admin::makeBackup(base.db(), good, false);
  EXPECT_EQ(names(archive.path()), QStringList({"good.bak"}));
  EXPECT_THROW(admin::makeBackup(base.db(), good, false), std::runtime_error);

  QFile goodFile(good);
  ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
  const QByteArray whole = goodFile.readAll();
  QFile database(base.path());
  ASSERT_TRUE(database.open(QIODevice::ReadOnly));
  struct Case {
    const char* name;
    QByteArray bytes;
    bool backup;
  };
  const Case cases[] = {
      {"whole", whole, true},
      {"empty", {}, false},
      {"header cut short", whole.left(40), false},
      {"text", "not a backup at all, only some words", false},
      {"a database file", database.read(64 * 1024), false},
  };
  QTemporaryDir folder;
  for (const Case& c : cases) {
    QFile file(folder.filePath(QString::fromUtf8(c.name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();
    EXPECT_EQ(admin::isBackupFile(file.fileName()), c.backup) << c.name;
  }

  for (const char* name :
       {"a.bak.incomplete", "b.BAK.incomplete", "c.bak", "d.incomplete", "e.txt", "f-v7.fbk.incomplete", "g.fbk"})
    touch(archive.filePath(name), QDateTime::currentDateTime());
  EXPECT_EQ(admin::removeBackupLeftovers(archive.path()).size(), 3);
  EXPECT_EQ(names(archive.path()), QStringList({"c.bak", "d.incomplete", "e.txt", "g.fbk", "good.bak"}));
}

TEST(RestoreFromFile, RefusesABackupOfANewerSchema) {
  testsupport::TestDatabase base;
  shell::Db& db = base.db();
  addSmallShop(db);
  QTemporaryDir archive;
  db.exec(QStringLiteral("update TDB_VERSION set FVERSION = ?"), {admin::kSchemaVersion + 1});
  db.commit();
  admin::makeBackup(db, archive.filePath("newer.bak"), false);
  db.exec(QStringLiteral("update TDB_VERSION set FVERSION = ?"), {admin::kSchemaVersion});
  db.commit();
  const admin::BackupOutcome refused =
      admin::restoreFromFile(db, archive.filePath("newer.bak"), {archive.path(), false, false}, {}, nullptr);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.message.contains("более новой")) << refused.message.toStdString();
  EXPECT_EQ(db.scalar(QStringLiteral("select FVERSION from TDB_VERSION")).toInt(), admin::kSchemaVersion);
}

TEST(BackupCommandOnAServer, ReplacesTheDatabaseOnlyWhenNoOtherDeskIsAttached) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  ASSERT_FALSE(path.isEmpty());
  shell::Db db;
  db.open(server.params(path));
  addSmallShop(db);
  const std::string before = shopState(db);
  QTemporaryDir archive;
  Recorder recorder;

  {
    // Two desks named as at log-in (their ids and readable names), one of them with a reading connection of its
    // own that tells no name, and a desk of an older program that told its name under the id's variable: named
    // once each, as people know them.
    shell::Db other, otherReading, second, older;
    for (shell::Db* desk : {&other, &otherReading, &second, &older}) desk->open(server.params(path));
    admin::nameDesk(other, QStringLiteral("{desk-1-2}"), QStringLiteral("kassa1/2"));
    admin::nameDesk(second, QStringLiteral("{desk-2-1}"), QStringLiteral("kassa2/1"));
    older.scalar(
        QStringLiteral("select rdb$set_context('USER_SESSION', 'DERADO7RE_DESK', 'kassa3/1') from rdb$database"));
    older.rollback();
    EXPECT_FALSE(other.inTransaction());
    other.scalar(QStringLiteral("select count(*) from TNOMENKL"));
    const admin::BackupOutcome kept = admin::runBackupCommand(db, {archive.path(), true, false}, recorder);
    EXPECT_FALSE(kept.ok);
    EXPECT_FALSE(kept.replaced);
    EXPECT_TRUE(kept.message.contains("другие рабочие места (3):\nkassa1/2\nkassa2/1\nkassa3/1\n"))
        << kept.message.toStdString();
    EXPECT_TRUE(QFileInfo(kept.backupFile).size() > 0) << "the backup is kept";
    EXPECT_TRUE(db.isConnected());
  }

  const admin::BackupOutcome outcome = admin::runBackupCommand(db, {archive.path(), true, false}, recorder);
  ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
  EXPECT_TRUE(outcome.replaced);
  EXPECT_EQ(shopState(db), before);
  EXPECT_EQ(ledgerBreak(db), "");
  EXPECT_FALSE(QFileInfo::exists(admin::restoreTempPath(path)));
}

}  // namespace
}  // namespace admintest
