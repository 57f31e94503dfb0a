// The exchange folder dispatcher: the files it takes in their order, a received database checked before it replaces the
// live one (and the old one put back), a received file applied once, and the exchange stopped dead at each named step.
#include "admin/exchange_folder.h"

#include "support/small_disk.h"
#include "support/test_database.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace admintest {
// backup_drill_test.cpp
bool killedAt(const QStringList& arguments, const char* step, const char* program);
std::string archiveProblems(const QString& archive);
}  // namespace admintest

namespace exchangefoldertest {
namespace {

void touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
}

TEST(ExchangeFolder, FindsTheFirstKindInOrderWhateverTheCase) {
  const QDate day(2025, 2, 1);
  struct Case {
    const char* name;
    QStringList files;
    admin::ExchangeFileKind kind;
    const char* found;
  };
  using K = admin::ExchangeFileKind;
  const Case cases[] = {
      {"database before backup", {"derado7re.bak", "derado7re.fdb"}, K::Database, "derado7re.fdb"},
      {"backup before catalogue", {"01_02_25_12_nom.csv", "Derado7RE.BAK"}, K::Backup, "Derado7RE.BAK"},
      {"catalogue before purchase",
       {"01_02_25_12_zak.csv", "01_02_25_12_NOM.csv"},
       K::Catalogue,
       "01_02_25_12_NOM.csv"},
      {"purchase", {"01_02_25_12_zak.csv"}, K::Purchase, "01_02_25_12_zak.csv"},
      {"yesterday's and storeless files",
       {"31_01_25_12_nom.csv", "01_02_25_nom.csv", "01_02_25_1_zak.csv"},
       K::None,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    for (const QString& file : c.files) touch(folder.filePath(file));
    const admin::ExchangeFile found = admin::findExchangeFile(folder.path(), day, 12);
    EXPECT_EQ(found.kind, c.kind);
    EXPECT_EQ(QFileInfo(found.path).fileName(), QString::fromUtf8(c.found));
  }
  EXPECT_EQ(admin::findExchangeFile(QString(), day, 12).kind, K::None);
}

TEST(ExchangeFolder, DispatchesOneFilePerCallAndLogsIt) {
  QTemporaryDir folder, logs;
  testsupport::TestDatabase base;
  const shell::Logs log(logs.path() + u'/');
  admin::ExchangeFolderContext context{base.db()};
  context.folder = folder.path();
  context.store = 2;
  context.log = &log;
  context.now = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
  QStringList opened;
  admin::ExchangeFolderHooks hooks;
  hooks.openCatalogue = [&](const QString& file) { opened << QStringLiteral("nom ") + QFileInfo(file).fileName(); };
  hooks.openPurchase = [&](const QString& file) { opened << QStringLiteral("zak ") + QFileInfo(file).fileName(); };
  EXPECT_EQ(admin::YaChangeDB(context, hooks), admin::ExchangeFileKind::None);
  touch(folder.filePath("05_03_24_2_zak.csv"));
  touch(folder.filePath("05_03_24_2_nom.csv"));
  EXPECT_EQ(admin::YaChangeDB(context, hooks), admin::ExchangeFileKind::Catalogue);
  // The window deletes the catalogue once committed; the purchase comes next.
  QFile::remove(folder.filePath("05_03_24_2_nom.csv"));
  EXPECT_EQ(admin::YaChangeDB(context, hooks), admin::ExchangeFileKind::Purchase);
  EXPECT_EQ(opened, QStringList({"nom 05_03_24_2_nom.csv", "zak 05_03_24_2_zak.csv"}));
  QFile file(log.eventLogPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(
      QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
      QStringList({"24-03-05 10:00:00;Ничего не обработали в папке обмена",
                   "24-03-05 10:00:00;Открыли форму загрузки номенклатуры из полученного файла 05_03_24_2_nom.csv",
                   "24-03-05 10:00:00;Открыли закупку из полученного файла 05_03_24_2_zak.csv"}));
}

// The operator declines the upgrade of an older database.
class Declining : public admin::SchemaUpgradeListener {
 public:
  bool confirm(const QString&) override { return false; }
  bool waitForOthers(const QString&) override { return false; }
  void progress(const QString&, int, int) override {}
};

// A database file of its own with a marker: the goods name that tells old from new.
QString databaseWith(const QString& path, const QString& marker, int version = admin::kSchemaVersion) {
  EXPECT_TRUE(testsupport::copyTemplateDatabase(path));
  shell::Db db;
  testsupport::openFile(db, path);
  db.exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FDESCR) values (90000, '90000', ?)"), {marker});
  db.exec(QStringLiteral("update TDB_VERSION set FVERSION = ?"), {version});
  db.commit();
  db.close();
  return path;
}

QString marker(shell::Db& db) {
  const QString name = db.scalar(QStringLiteral("select trim(FDESCR) from TNOMENKL where FID = 90000")).toString();
  db.commit();
  return name;
}

TEST(ReceivedDatabase, ReplacesTheLiveOneOnlyWhenItIsSound) {
  struct Case {
    const char* name;
    int version;  // 0: a damaged file
    bool replaced;
    bool setAside = false;  // refused for good: moved out of the dispatcher's way
  };
  const Case cases[] = {
      {"sound", admin::kSchemaVersion, true},
      {"damaged", 0, false, true},
      {"newer program", admin::kSchemaVersion + 1, false, true},
      {"older, upgrade declined: the old one put back", admin::kSchemaVersion - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir home, exchange;
    const QString live = databaseWith(home.filePath("shop.fdb"), QStringLiteral("old"));
    const QString received = exchange.filePath("DERADO7RE.FDB");
    if (c.version == 0) {
      QFile damaged(received);
      ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
      damaged.write(QByteArray(8192, 'z'));
    } else {
      databaseWith(received, QStringLiteral("new"), c.version);
    }
    shell::Db db;
    testsupport::openFile(db, live);
    Declining upgrade;
    const admin::SwapOutcome outcome =
        admin::replaceWithReceived(db, received, QDateTime(QDate(2024, 3, 5), QTime(10, 1, 2)), {}, &upgrade);
    EXPECT_EQ(outcome.ok, c.replaced) << outcome.message.toStdString();
    ASSERT_TRUE(db.isConnected());
    EXPECT_EQ(marker(db), c.replaced ? QStringLiteral("new") : QStringLiteral("old"));
    EXPECT_EQ(QFileInfo::exists(received), !c.replaced && !c.setAside);
    EXPECT_FALSE(QFileInfo::exists(admin::restoreTempPath(live)));
    if (c.replaced) {
      EXPECT_TRUE(QFileInfo::exists(home.filePath("05_03_24_100102_shop.fdb")));
    } else {
      EXPECT_FALSE(outcome.message.isEmpty());
    }
    const QString refused = received + ".refused_20240305_100102";
    EXPECT_EQ(QFileInfo::exists(refused), c.setAside);
    if (c.setAside) {
      EXPECT_TRUE(outcome.message.contains(QDir::toNativeSeparators(refused))) << outcome.message.toStdString();
      EXPECT_EQ(admin::findExchangeFile(exchange.path(), QDate(2024, 3, 5), 1).kind, admin::ExchangeFileKind::None);
    }
  }
}

// A disk too full for the copy beside the live database: the received file is
// sound, so it stays where it is for another try, and no piece of the copy is left.
TEST(ReceivedDatabase, ACopyCutShortByAFullDiskLeavesTheFileForAnotherTry) {
  const qint64 size = QFileInfo(testsupport::templateDatabasePath()).size();
  testsupport::SmallDisk disk(size + size / 2);
  DERADO7RE_NEED_SMALL_DISK(disk);
  QTemporaryDir exchange;
  const QString live = databaseWith(disk.file("shop.fdb"), QStringLiteral("old"));
  const QString received = databaseWith(exchange.filePath("DERADO7RE.FDB"), QStringLiteral("new"));
  shell::Db db;
  testsupport::openFile(db, live);
  const admin::SwapOutcome outcome =
      admin::replaceWithReceived(db, received, QDateTime(QDate(2024, 3, 5), QTime(10, 1, 2)), {}, nullptr);
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.message.contains(QStringLiteral("недостаточно места на диске"))) << outcome.message.toStdString();
  EXPECT_TRUE(QFileInfo::exists(received));
  EXPECT_EQ(marker(db), QStringLiteral("old"));
  db.close();
  EXPECT_EQ(disk.entries(), QStringList{QStringLiteral("shop.fdb")});
  // What a stop in the middle of the copy would leave, gone at the next start.
  ASSERT_TRUE(disk.put(QStringLiteral(".shop.fdb.restoring.k3x.part"), "piece"));
  admin::removeRestoreLeftover(live);
  EXPECT_EQ(disk.entries(), QStringList{QStringLiteral("shop.fdb")});
}

// A received backup that no further try could restore (not a backup, or of
// a newer program) is told once and moved aside, where the dispatcher no
// longer finds it; one that is no backup at all costs no backup of the live
// database either.
TEST(ReceivedBackup, ThatCannotBeRestoredIsMovedAside) {
  enum class Received { NotABackup, Newer, CutShort };
  for (const Received kind : {Received::NotABackup, Received::Newer, Received::CutShort}) {
    SCOPED_TRACE(kind == Received::NotABackup ? "not a backup"
                 : kind == Received::Newer    ? "newer program"
                                              : "cut short");
    QTemporaryDir home, exchange, archive, source;
    const QString live = databaseWith(home.filePath("shop.fdb"), QStringLiteral("old"));
    const QString received = exchange.filePath("derado7re.bak");
    if (kind == Received::NotABackup) {
      QFile damaged(received);
      ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
      damaged.write(QByteArray(8192, 'z'));
    } else {
      testsupport::TestDatabase fresh(
          databaseWith(source.filePath("new.fdb"), QStringLiteral("new"),
                       kind == Received::Newer ? admin::kSchemaVersion + 1 : admin::kSchemaVersion));
      admin::makeBackup(fresh.db(), received, false);
    }
    if (kind == Received::CutShort) {
      // A transfer that broke off: the header is whole, the rest is missing.
      QFile whole(received);
      ASSERT_TRUE(whole.open(QIODevice::ReadWrite));
      ASSERT_TRUE(whole.resize(whole.size() / 2));
      whole.close();
      ASSERT_TRUE(admin::isBackupFile(received));
    }
    shell::Db db;
    testsupport::openFile(db, live);
    admin::ExchangeFolderContext context{db};
    context.folder = exchange.path();
    context.backup.archFolder = archive.path();
    context.now = QDateTime(QDate(2024, 3, 5), QTime(10, 1, 2));
    QStringList told;
    admin::ExchangeFolderHooks hooks;
    hooks.tell = [&](const QString& text) { told << text; };
    EXPECT_EQ(admin::YaChangeDB(context, hooks), admin::ExchangeFileKind::Backup);
    ASSERT_EQ(told.size(), 1);
    const QString refused = received + ".refused_20240305_100102";
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(refused))) << told[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(refused));
    EXPECT_FALSE(QFileInfo::exists(admin::restoreTempPath(live)));
    ASSERT_TRUE(db.isConnected());
    EXPECT_EQ(marker(db), QStringLiteral("old"));
    // The file is tried before the live database is saved: a refused one costs no backup.
    EXPECT_TRUE(QDir(archive.path()).isEmpty()) << QDir(archive.path()).entryList().join(u' ').toStdString();
    EXPECT_EQ(admin::YaChangeDB(context, hooks), admin::ExchangeFileKind::None);
    EXPECT_EQ(told.size(), 1);
  }
}

// A received backup of an older program whose upgrade is declined: the live
// file is the restored one all the same, so the windows are told to close,
// and the file is not applied a second time.
TEST(ReceivedBackup, RestoredButLeftUnupgradedStillReplacesTheWindowsData) {
  QTemporaryDir home, exchange, archive, source;
  const QString live = databaseWith(home.filePath("shop.fdb"), QStringLiteral("old"));
  const QString received = exchange.filePath("derado7re.bak");
  {
    testsupport::TestDatabase fresh(
        databaseWith(source.filePath("new.fdb"), QStringLiteral("new"), admin::kSchemaVersion - 1));
    admin::makeBackup(fresh.db(), received, false);
  }
  shell::Db db;
  testsupport::openFile(db, live);
  Declining upgrade;
  admin::ExchangeFolderContext context{db};
  context.folder = exchange.path();
  context.backup.archFolder = archive.path();
  context.upgrade = &upgrade;
  context.now = QDateTime(QDate(2024, 3, 5), QTime(10, 1, 2));
  QStringList told;
  int replaced = 0;
  admin::ExchangeFolderHooks hooks;
  hooks.tell = [&](const QString& text) { told << text; };
  hooks.replaced = [&] { ++replaced; };
  EXPECT_EQ(admin::YaChangeDB(context, hooks), admin::ExchangeFileKind::Backup);
  EXPECT_EQ(told.size(), 1);
  EXPECT_EQ(replaced, 1);
  ASSERT_TRUE(db.isConnected());
  EXPECT_EQ(marker(db), QStringLiteral("new"));
  admin::YaChangeDB(context, hooks);
  EXPECT_EQ(replaced, 1);
  ASSERT_EQ(told.size(), 2);
  EXPECT_TRUE(told[1].contains("05.03.2024 в 10:01:02")) << told[1].toStdString();
}

void addWork(const QString& live) {
  shell::Db db;
  testsupport::openFile(db, live);
  db.exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FDESCR) values (90001, '90001', 'work')"));
  db.commit();
}

int work(shell::Db& db) {
  const int rows = db.scalar(QStringLiteral("select count(*) from TNOMENKL where FID = 90001")).toInt();
  db.commit();
  return rows;
}

// The same received file found again once applied (as a stop before its
// removal leaves it): refused with the time it was applied, the work done
// since kept, the file moved aside. Both kinds of received file.
TEST(ReceivedFile, IsAppliedOnlyOnce) {
  for (const bool backup : {false, true}) {
    SCOPED_TRACE(backup ? "backup" : "database");
    QTemporaryDir home, exchange, archive, source;
    const QString live = databaseWith(home.filePath("shop.fdb"), QStringLiteral("old"));
    const QString received = exchange.filePath(backup ? "derado7re.bak" : "DERADO7RE.FDB");
    {
      testsupport::TestDatabase fresh(databaseWith(source.filePath("new.fdb"), QStringLiteral("new")));
      if (backup) admin::makeBackup(fresh.db(), received, false);
    }
    if (!backup) databaseWith(received, QStringLiteral("new"));
    // A second name of the same file: it comes back with its size and time.
    const QString spare = source.filePath("spare");
    ASSERT_EQ(::link(QFile::encodeName(received).constData(), QFile::encodeName(spare).constData()), 0);

    shell::Db db;
    testsupport::openFile(db, live);
    admin::ExchangeFolderContext context{db};
    context.folder = exchange.path();
    context.backup.archFolder = archive.path();
    context.now = QDateTime(QDate(2024, 3, 5), QTime(10, 1, 2));
    QStringList told;
    admin::ExchangeFolderHooks hooks;
    hooks.tell = [&](const QString& text) { told << text; };
    admin::YaChangeDB(context, hooks);
    ASSERT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_EQ(marker(db), "new");
    EXPECT_FALSE(QFileInfo::exists(received));
    db.exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FDESCR) values (90001, '90001', 'work')"));
    db.commit();

    ASSERT_TRUE(QFile::rename(spare, received));
    context.now = context.now.addDays(1);
    admin::YaChangeDB(context, hooks);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("05.03.2024 в 10:01:02")) << told[0].toStdString();
    const QString applied = received + ".applied_20240305_100102";
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(applied))) << told[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(applied));
    EXPECT_EQ(work(db), 1);
    EXPECT_EQ(admin::YaChangeDB(context, hooks), admin::ExchangeFileKind::None);
  }
}

TEST(StoppedExchange, LeavesTheOldDatabaseWholeAndTheFileInPlace) {
  struct Case {
    const char* step;
    const char* command;
    QByteArray file;
  };
  const Case cases[] = {
      {"import-before-commit", "catalogue", "Бытовая химия;;;;;;;;;;;;;;;;0_15;\nМыло;;шт.;10;20;;;500;;;;;;;;;t;\n"},
      {"purchase-goods-before-commit", "purchase", "Мыло;;;10;20;3\nКрем;;;1;2;1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    QTemporaryDir home, exchange;
    const QString live = databaseWith(home.filePath("shop.fdb"), QStringLiteral("old"));
    {
      // The purchase's goods get group 7.
      shell::Db db;
      testsupport::openFile(db, live);
      db.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (7, '7', 'Группа', 0)"));
      db.commit();
    }
    const QString file = exchange.filePath(QStringLiteral("in.csv"));
    {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(c.file);
    }
    ASSERT_TRUE(admintest::killedAt({QString::fromLatin1(c.command), "--database", live, "--file", file}, c.step,
                                    EXCHANGE_DRILL));
    admin::removeRestoreLeftover(live);
    shell::Db db;
    testsupport::openFile(db, live);
    EXPECT_EQ(marker(db), QStringLiteral("old"));
    // Nothing of an import half there.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TNOMENKL where FDESCR in ('Мыло', 'Крем')")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TPGROUP where FID in (7, 15)")).toInt(), 1);
    db.commit();
    // The file is still where it came: the next call finds it again.
    EXPECT_TRUE(QFileInfo::exists(file));
  }
}

// A desk stopped dead at each step of taking up a received database or
// backup: the next call applies the file once when the stop came before the
// swap, and refuses it, saying when it was applied, when it came after; the
// work done in between is never lost to a second swap.
TEST(StoppedReceivedFile, IsAppliedOnceWhateverTheStop) {
  struct Case {
    const char* step;
    bool backup;
    bool swapped;
  };
  const Case cases[] = {
      {"exchange-db-checked", false, false}, {"exchange-db-set-aside", false, false},
      {"exchange-db-moved-in", false, true}, {"backup-temp-written", true, false},
      {"backup-renamed", true, false},       {"restore-temp-written", true, false},
      {"restore-swapped", true, true},       {"exchange-backup-restored", true, true},
  };
  QTemporaryDir source;
  const QString receivedBackup = source.filePath("new.bak");
  {
    testsupport::TestDatabase fresh(databaseWith(source.filePath("new.fdb"), QStringLiteral("new")));
    admin::makeBackup(fresh.db(), receivedBackup, false);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    QTemporaryDir home, exchange, archive;
    const QString live = databaseWith(home.filePath("shop.fdb"), QStringLiteral("old"));
    const QString file = exchange.filePath(c.backup ? "derado7re.bak" : "DERADO7RE.FDB");
    if (c.backup) {
      ASSERT_TRUE(QFile::copy(receivedBackup, file));
    } else {
      databaseWith(file, QStringLiteral("new"));
    }
    ASSERT_TRUE(admintest::killedAt(
        {"received", "--database", live, "--file", file, "--archive", archive.path(), "--now", "2024-03-05T10:01:02"},
        c.step, EXCHANGE_DRILL));
    // The start-up: the leftovers of the stop removed before the database opens.
    admin::removeRestoreLeftover(live);
    EXPECT_EQ(admintest::archiveProblems(archive.path()), "");
    EXPECT_TRUE(QFileInfo::exists(file));
    {
      shell::Db db;
      testsupport::openFile(db, live);
      EXPECT_EQ(marker(db), c.swapped ? QStringLiteral("new") : QStringLiteral("old"));
    }
    addWork(live);

    shell::Db db;
    testsupport::openFile(db, live);
    admin::ExchangeFolderContext context{db};
    context.folder = exchange.path();
    context.backup.archFolder = archive.path();
    context.now = QDateTime(QDate(2024, 3, 5), QTime(11, 0));
    QStringList told;
    admin::ExchangeFolderHooks hooks;
    hooks.tell = [&](const QString& text) { told << text; };
    EXPECT_EQ(admin::YaChangeDB(context, hooks),
              c.backup ? admin::ExchangeFileKind::Backup : admin::ExchangeFileKind::Database);
    ASSERT_TRUE(db.isConnected());
    EXPECT_EQ(marker(db), QStringLiteral("new"));
    if (c.swapped) {
      ASSERT_EQ(told.size(), 1);
      EXPECT_TRUE(told[0].contains("05.03.2024 в 10:01:02")) << told[0].toStdString();
      EXPECT_EQ(work(db), 1) << "the work done after the swap is kept";
    } else {
      EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
      EXPECT_EQ(work(db), 0) << "the file applied now";
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(admin::YaChangeDB(context, hooks), admin::ExchangeFileKind::None);
  }
}

}  // namespace
}  // namespace exchangefoldertest
