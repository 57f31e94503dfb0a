/*
 * Exercises the administration functions with no window, on real files and a real database in a
 * test folder: the numbered list of databases, switching between them, copying the settings file
 * into a table and back, and bulk service changes. The fixtures for the last three write shop
 * settings, load them and require a connection before a test body runs. Tests then compare the
 * returned result with what is really in the file, the table or the settings in memory. Rows are
 * committed before the function under test is called, so that a rollback or a change of connection
 * inside it cannot take the test's own data away.
 */
#include "admin/database_list.h"
#include "admin/database_switch.h"
#include "admin/service_tools.h"
#include "admin/settings_copy.h"
#include "admin/settings_lookups.h"
#include "catalog/goods_record.h"
#include "settings_fixture.h"
#include "support/goods_rows.h"
#include "support/small_disk.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

using admin::DatabaseEntry;
using admin::DatabaseList;
using settingstest::SettingsFixture;
using settingstest::shopSettings;

namespace {

// A folder whose files and entries cannot be changed for the length of a test.
class ReadOnlyFolder {
 public:
  // Read and execute leave the folder open for listing and entering, while entries can no longer
  // be created, renamed or removed. The result of the call is not looked at here; holds() finds
  // out whether the limit works.
  explicit ReadOnlyFolder(const QString& path) : path_(path) {
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  }
  // Gives the owner write access back when the test body ends, which is before the fixture is torn
  // down, so the folder's contents can be deleted again.
  ~ReadOnlyFolder() {
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  // Root writes anyway: such a test proves nothing there.
  bool holds() const {
    // The name is appended without a separator, so path_ has to end with a slash. Otherwise the
    // probe would land beside the folder and say nothing about it.
    QFile probe(path_ + QStringLiteral("probe"));
    const bool written = probe.open(QIODevice::WriteOnly);
    if (written) probe.remove();
    return !written;
  }

 private:
  QString path_;
};

// The last four values, 7, 8, 3 and 4, are all different and none equals its default (1, 2, 1, 2),
// so a swapped or unread field shows up in a comparison.
DatabaseEntry entryOf(const QString& file, const QString& host, const QString& name) {
  return {file, host, name, QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("4")};
}

using DatabaseListTest = SettingsFixture;

TEST_F(DatabaseListTest, EntriesRoundTripBesideForeignLinesAndDefaultsForTheRest) {
  // Section [3] exists but holds nothing usable: one line has no equals sign and BDN has no value.
  // The comment line, the foreign section and this damage all have to survive the writes below.
  const QByteArray before = "; список баз\r\n[Other]\r\nkey=значение\r\n\r\n[3]\r\nмусор без знака\r\nBDN\r\n";
  ASSERT_TRUE(folder_.write(DatabaseList::kFileName, before));
  const DatabaseEntry second =
      entryOf(QStringLiteral("/srv/db/test.fdb"), QStringLiteral("10.0.0.2"), QStringLiteral("Тестовая"));
  const DatabaseEntry fifth = entryOf(QStringLiteral("shop.fdb"), QStringLiteral("localhost"), QStringLiteral("Склад"));
  QString error;
  // One call names the path and takes the error text, the other leaves both out. Reading the two
  // entries back shows that the short form ends up in the same file.
  ASSERT_TRUE(DatabaseList::write(2, second, DatabaseList::path(), &error)) << error.toStdString();
  ASSERT_TRUE(DatabaseList::write(5, fifth));

  EXPECT_EQ(DatabaseList::entry(2), second);
  EXPECT_EQ(DatabaseList::entry(5), fifth);
  // Never written, and a damaged section: the defaults.
  EXPECT_EQ(DatabaseList::entry(0), DatabaseEntry::defaults());
  EXPECT_EQ(DatabaseList::entry(3), DatabaseEntry::defaults());
  EXPECT_EQ(DatabaseEntry::defaults(),
            (DatabaseEntry{"c:\\derado7re_srv\\derado7re.fdb", "127.0.0.1", "Local", "1", "2", "1", "2"}));
  // Nine positions, 0 to 8. A position without a name of its own is listed as "dbn", although
  // entry() gives the same position the default name "Local"; the two fallbacks are separate.
  EXPECT_EQ(DatabaseList::names(), QStringList({"dbn", "dbn", "Тестовая", "dbn", "dbn", "Склад", "dbn", "dbn", "dbn"}));

  const QByteArray after = folder_.read(DatabaseList::kFileName);
  // New sections go after the existing bytes, so the old text must still be an exact prefix,
  // damaged section included.
  EXPECT_TRUE(after.startsWith(before)) << after.toStdString();
  EXPECT_TRUE(
      after.contains("[2]\r\nDataBaseNameL=/srv/db/test.fdb\r\nHostName=10.0.0.2\r\nBDN=Тестовая\r\n"
                     "firm1=7\r\nfirm2=8\r\nsklad=3\r\nsklad2=4\r\n"));
}

TEST_F(DatabaseListTest, AFileThatCannotBeWrittenIsNamedAndKept) {
  const QByteArray before = "[0]\r\nBDN=Боевая\r\n";
  ASSERT_TRUE(folder_.write(DatabaseList::kFileName, before));
  // A folder that is a file: no user can write there.
  QString error;
  // The folder part of this path is the database file itself, so the write fails for root too.
  // This check stands before the read-only one because GTEST_SKIP leaves the test body.
  EXPECT_FALSE(DatabaseList::write(0, DatabaseEntry::defaults(), folder_.file(QStringLiteral("derado7re.fdb/list.ini")),
                                   &error));
  EXPECT_TRUE(error.contains(QStringLiteral("list.ini"))) << error.toStdString();
  ReadOnlyFolder readOnly(folder_.path());
  if (!readOnly.holds()) GTEST_SKIP() << "the folder stays writable for this user";
  EXPECT_FALSE(DatabaseList::write(0, DatabaseEntry::defaults(), DatabaseList::path(), &error));
  EXPECT_TRUE(error.contains(DatabaseList::kFileName)) << error.toStdString();
  EXPECT_EQ(folder_.read(DatabaseList::kFileName), before);
}

class DatabaseSwitchTest : public SettingsFixture {
 protected:
  // The copy is made before any test adds goods, so a row added later exists in the first database
  // and not in second.fdb. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    SettingsFixture::SetUp();
    // A second database beside the first, told apart by a goods row.
    ASSERT_TRUE(QFile::copy(folder_.file(QStringLiteral("derado7re.fdb")), folder_.file(QStringLiteral("second.fdb"))));
    writeSettings(shopSettings());
    load();
    ASSERT_TRUE(db_.isConnected());
    // Taken from the live connection rather than from the settings, so a later comparison tells
    // which file is really open.
    firstFile_ = db_.params().databaseName;
  }
  // Tells the two databases apart through whatever connection is open: once a test has added its
  // one row, the first gives 1 and the second gives 0.
  int goodsCount() { return db_.scalar(QStringLiteral("select count(*) from tnomenkl")).toInt(); }

  QString firstFile_;
};

TEST_F(DatabaseSwitchTest, AGoodEntryBecomesTheConnectionAndTheSettingsInMemory) {
  testsupport::addGoods(db_, testsupport::GoodsRow(1, QStringLiteral("Чай")));
  db_.commit();
  // Bytes from before the switch, compared at the end to show that the settings file was not
  // touched.
  const QByteArray ini = iniBytes();
  const admin::DatabaseSwitch result =
      admin::switchDatabase(services_, entryOf(QStringLiteral("second.fdb"), QStringLiteral("localhost"), "Вторая"));
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  EXPECT_EQ(QFileInfo(db_.params().databaseName).fileName(), QStringLiteral("second.fdb"));
  EXPECT_EQ(goodsCount(), 0);
  EXPECT_EQ(services_.settings.DataBaseNameL, QStringLiteral("second.fdb"));
  EXPECT_EQ(services_.settings.HostName, QStringLiteral("localhost"));
  // firm, firm2, sklad and sklad2 take the 7, 8, 3 and 4 that entryOf() put into the entry.
  EXPECT_EQ(QStringList({services_.settings.firm, services_.settings.firm2, services_.settings.sklad,
                         services_.settings.sklad2}),
            QStringList({"7", "8", "3", "4"}));
  // Only the save makes the switch permanent.
  EXPECT_EQ(iniBytes(), ini);
}

TEST_F(DatabaseSwitchTest, AFailedSwitchKeepsTheCurrentDatabaseAndSettings) {
  testsupport::addGoods(db_, testsupport::GoodsRow(1, QStringLiteral("Чай")));
  db_.commit();
  const shell::Settings before = services_.settings;
  struct Case {
    const char* what;
    DatabaseEntry entry;
    // Left empty where the connection itself is expected to fail: the error text then merely has
    // to be non-empty. Where it is filled, the switch must pass on exactly this text.
    QString refusal;
  };
  const Case cases[] = {
      {"a missing file", entryOf(QStringLiteral("none.fdb"), QStringLiteral("localhost"), "Нет"), {}},
      {"a host nobody answers on", entryOf(QStringLiteral("second.fdb"), QStringLiteral("127.0.0.1/1"), "Нет"), {}},
      {"a database the check refuses", entryOf(QStringLiteral("second.fdb"), QStringLiteral("localhost"), "Нет"),
       QStringLiteral("Версия базы данных новее программы")},
  };
  // The cases share one fixture, so each starts from the state the previous failed switch left
  // behind. A switch that only half returned would spoil the following case as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services_.checkDatabase = [&c](shell::Db&) { return c.refusal; };
    const admin::DatabaseSwitch result = admin::switchDatabase(services_, c.entry);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    if (!c.refusal.isEmpty()) {
      EXPECT_EQ(result.error, c.refusal);
    }
    // The queries below need a connection, so a lost one stops the test here. The file name and
    // the count of 1 then show that it is the first database, with its committed row, and not the
    // one that was tried.
    ASSERT_TRUE(db_.isConnected());
    EXPECT_EQ(db_.params().databaseName, firstFile_);
    EXPECT_EQ(goodsCount(), 1);
    EXPECT_EQ(services_.settings.DataBaseNameL, before.DataBaseNameL);
    EXPECT_EQ(services_.settings.HostName, before.HostName);
    EXPECT_EQ(services_.settings.firm, before.firm);
    EXPECT_EQ(services_.settings.sklad2, before.sklad2);
  }
}

// A line is stored as its UTF-8 bytes, each written in decimal and closed by a semicolon. One
// Cyrillic letter therefore takes two numbers: "я" is the bytes 209 and 143.
TEST(SettingsLineCoding, BytesAsDecimalCodesAndBack) {
  EXPECT_EQ(admin::encodeSettingsLine("abc"), QStringLiteral("97;98;99;"));
  EXPECT_EQ(admin::encodeSettingsLine(""), QString());
  EXPECT_EQ(admin::encodeSettingsLine("я"), QStringLiteral("209;143;"));
  struct Case {
    const char* stored;
    // No value means the text cannot be decoded, which differs from an empty line. "" decodes to
    // an empty line, while "97;;" is refused because the piece between its semicolons is not a
    // number. In "353;" the number wraps: 353 - 256 = 97, the letter a.
    std::optional<QByteArray> line;
  };
  const Case cases[] = {
      {"97;98;99;", QByteArray("abc")},
      {"  97;98;99;   ", QByteArray("abc")},  // a CHAR column pads
      {"97;98;99", QByteArray("ab")},         // after the last ";" dropped
      {"353;", QByteArray("a")},              // modulo 256
      {"", QByteArray()},
      {"97;x;99;", std::nullopt},
      {"97;;", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(admin::decodeSettingsLine(QString::fromLatin1(c.stored)), c.line) << c.stored;
}

class SettingsCopyTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    writeSettings(shopSettings());
    load();
    ASSERT_TRUE(db_.isConnected());
  }
  admin::SettingsCopyResult copy() { return admin::copySettingsToTable(db_, iniPath()); }
  admin::SettingsCopyResult restore() { return admin::restoreSettingsFromTable(db_, iniPath()); }
  int rows() { return db_.scalar(QStringLiteral("select count(*) from tinicl")).toInt(); }
  // Trimming removes the padding of the CHAR column and cannot cut into the data, since coded text
  // consists of digits and semicolons.
  QString row(int fid) {
    return db_.scalar(QStringLiteral("select fdescr from tinicl where fid = ?"), {fid}).toString().trimmed();
  }

  const QByteArray text_ = "[Archive]\r\nArchFolder=/srv/архив\r\n\r\n; комментарий\r\n[User]\r\nname=Пётр\r\n\r\n";
};

TEST_F(SettingsCopyTest, TheFileComesBackByteForByte) {
  ASSERT_TRUE(folder_.write(shell::kMainIniName, text_));
  admin::SettingsCopyResult result = copy();
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  // One row per line with fid counted from 1, empty lines included. Nothing is stored for the void
  // after the last CRLF, or there would be eight rows.
  EXPECT_EQ(rows(), 7);
  EXPECT_EQ(row(1), admin::encodeSettingsLine("[Archive]"));
  EXPECT_EQ(row(3), QString());

  // An unclosed header and a last line without an end: the restore must replace such a file whole,
  // not merge into it.
  ASSERT_TRUE(folder_.write(shell::kMainIniName, "[Archive\r\nгрязь"));
  result = restore();
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  EXPECT_EQ(iniBytes(), text_);
}

TEST_F(SettingsCopyTest, RowsStoredOutOfOrderComeBackInLineOrder) {
  // This copy is made for its side effect: it creates the table, whose rows are then replaced by
  // hand.
  ASSERT_TRUE(folder_.write(shell::kMainIniName, "x\r\n"));
  ASSERT_TRUE(copy().ok);
  db_.exec(QStringLiteral("delete from tinicl"));
  // Each row holds its own fid as text, and the rows go in as 3, 1, 2. The order of the restored
  // lines therefore shows directly whether they were sorted by fid.
  for (const int fid : {3, 1, 2})
    db_.exec(QStringLiteral("insert into tinicl (fid, fdescr) values (?, ?)"),
             {fid, admin::encodeSettingsLine(QByteArray::number(fid))});
  db_.commit();
  ASSERT_TRUE(restore().ok);
  EXPECT_EQ(iniBytes(), QByteArray("1\r\n2\r\n3\r\n"));
}

TEST_F(SettingsCopyTest, AnEmptyFileGivesAnEmptyCopyAndBack) {
  ASSERT_TRUE(folder_.write(shell::kMainIniName, text_));
  ASSERT_TRUE(copy().ok);
  // A copy with no rows is a valid copy of an empty file. It has to clear the seven rows of the
  // previous copy, and the restore has to write an empty file instead of reporting that nothing
  // was stored.
  ASSERT_TRUE(folder_.write(shell::kMainIniName, ""));
  ASSERT_TRUE(copy().ok);
  EXPECT_EQ(rows(), 0);
  ASSERT_TRUE(folder_.write(shell::kMainIniName, text_));
  ASSERT_TRUE(restore().ok);
  EXPECT_EQ(iniBytes(), QByteArray());
}

TEST_F(SettingsCopyTest, AFailedCopyLeavesThePreviousCopyWhole) {
  ASSERT_TRUE(folder_.write(shell::kMainIniName, text_));
  ASSERT_TRUE(copy().ok);
  // 2700 Cyrillic letters: 5400 bytes, over 8000 characters once coded.
  const QByteArray longLine = "a=" + QString(2700, QChar(0x0416)).toUtf8();
  ASSERT_TRUE(folder_.write(shell::kMainIniName, "[A]\r\n" + longLine + "\r\n"));
  const admin::SettingsCopyResult result = copy();
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.error.contains(QStringLiteral("Строка 2"))) << result.error.toStdString();
  // Seven rows again, and row 2 is the old one: neither the short new first line nor any clearing
  // of the table may remain after the failure.
  EXPECT_EQ(rows(), 7);
  EXPECT_EQ(row(2), admin::encodeSettingsLine("ArchFolder=/srv/архив"));
}

TEST_F(SettingsCopyTest, AnOlderNarrowTableIsUsedAndItsOverflowRolledBack) {
  // Made before the first copy, so copying finds a table with 500 characters per row and has to
  // work with it as it is.
  db_.exec(QStringLiteral("CREATE TABLE TINICL (FID integer not null,FDESCR Char(500),PRIMARY KEY (FID) )"));
  db_.commit();
  ASSERT_TRUE(folder_.write(shell::kMainIniName, text_));
  ASSERT_TRUE(copy().ok);
  // 300 letters b are coded as "98;" each, 900 characters in all. That is too long for this
  // table's 500, though far below the width that the previous test runs into.
  ASSERT_TRUE(folder_.write(shell::kMainIniName, "[A]\r\n" + QByteArray(300, 'b') + "\r\n"));
  const admin::SettingsCopyResult result = copy();
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.error.contains(QStringLiteral("Строка 2"))) << result.error.toStdString();
  EXPECT_EQ(rows(), 7);
  // Restoring proves more than the row count does: the seven rows still hold the earlier text in
  // full.
  ASSERT_TRUE(restore().ok);
  EXPECT_EQ(iniBytes(), text_);
}

TEST_F(SettingsCopyTest, ABadRowOrAFolderThatCannotBeWrittenKeepsTheFile) {
  ASSERT_TRUE(folder_.write(shell::kMainIniName, text_));
  ASSERT_TRUE(copy().ok);
  // "97" is a number and "z9" is not, so row 5 cannot be decoded.
  db_.exec(QStringLiteral("update tinicl set fdescr = '97;z9;' where fid = 5"));
  db_.commit();
  const QByteArray damaged = "[Archive\r\n";
  ASSERT_TRUE(folder_.write(shell::kMainIniName, damaged));
  admin::SettingsCopyResult result = restore();
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.error.contains(QStringLiteral("Строка 5"))) << result.error.toStdString();
  // Rows 1 to 4 are sound, yet none of their text may reach the file: one bad row stops the
  // restore before the file changes.
  EXPECT_EQ(iniBytes(), damaged);

  // With row 5 decodable again, the failures that follow can come from writing the file and not
  // from the table.
  db_.exec(QStringLiteral("update tinicl set fdescr = '97;' where fid = 5"));
  db_.commit();
  // A path below a file, which fails for any user. The read-only folder comes last because that
  // part may be skipped.
  const QString underAFile = folder_.file(QStringLiteral("derado7re.fdb/derado7re.ini"));
  result = admin::restoreSettingsFromTable(db_, underAFile);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.error.contains(underAFile)) << result.error.toStdString();
  ReadOnlyFolder readOnly(folder_.path());
  if (!readOnly.holds()) GTEST_SKIP() << "the folder stays writable for this user";
  result = restore();
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.error.contains(shell::kMainIniName)) << result.error.toStdString();
  EXPECT_EQ(iniBytes(), damaged);
}

// The write-back on a disk with no room: the file there stays byte for byte,
// nothing is left beside it, and the error names the file and the full disk.
TEST_F(SettingsCopyTest, AFullDiskKeepsTheFileAndSaysSo) {
  // The copy is taken from the ordinary folder first, so the database holds good text before the
  // small disk comes into play.
  ASSERT_TRUE(folder_.write(shell::kMainIniName, text_));
  ASSERT_TRUE(copy().ok);
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  const QByteArray older = "[Archive]\r\nArchFolder=/srv/old\r\n";
  disk.fillHolding(shell::kMainIniName, older);
  admin::SettingsCopyResult result = admin::restoreSettingsFromTable(db_, disk.file(shell::kMainIniName));
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(disk.keptOlder(shell::kMainIniName, result.error, older));
  // The same call succeeds once there is room, so the lack of space was the one obstacle and the
  // failed attempt did not harm the stored copy.
  disk.release();
  result = admin::restoreSettingsFromTable(db_, disk.file(shell::kMainIniName));
  EXPECT_TRUE(result.ok) << result.error.toStdString();
  EXPECT_EQ(disk.read(shell::kMainIniName), text_);
}

class ServiceToolsTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    writeSettings(shopSettings());
    load();
    ASSERT_TRUE(db_.isConnected());
  }
};

TEST_F(ServiceToolsTest, DiscountLimitReachesEveryGoodsItemAndIsLogged) {
  testsupport::addGoods(db_, testsupport::GoodsRow(1, QStringLiteral("Чай")).withDiscountLimit(10));
  testsupport::addGoods(db_, testsupport::GoodsRow(2, QStringLiteral("Кофе")).withDiscountLimit(3));
  // One of the two items gets fud = 1. An update that filtered on this column would miss an item,
  // and the count below would be 1 instead of 2.
  db_.exec(QStringLiteral("update tnomenkl set fud = 1 where fid = 2"));
  db_.commit();
  services_.session.user_name = QStringLiteral("Кассир");
  const admin::ServiceResult result = admin::setDiscountLimitForAll(services_, 0);
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  db_.commit();
  EXPECT_EQ(db_.scalar(QStringLiteral("select count(*) from tnomenkl where fskidka = 0")).toInt(), 2);
  const QString log = QString::fromUtf8(folder_.read(QStringLiteral("derado7RE.log")));
  // The log entry is put together from two message texts, the word All and the name of the
  // session's user, which is why the name is set before the call.
  EXPECT_TRUE(log.contains(services_.messages.mess(12, 17) + QStringLiteral(" All ") + services_.messages.mess(12, 3) +
                           QStringLiteral("Кассир")))
      << log.toStdString();
}

TEST_F(ServiceToolsTest, AFailedDiscountLimitIsReportedAndRolledBack) {
  testsupport::addGoods(db_, testsupport::GoodsRow(1, QStringLiteral("Чай")).withDiscountLimit(10));
  db_.commit();
  // Each statement is committed before the next step relies on it: the trigger refers to the
  // exception, and the update under test has to meet the finished trigger.
  db_.exec(QStringLiteral("create exception e_no_limits 'limits locked'"));
  db_.commit();
  db_.exec(QStringLiteral("create trigger t_no_limits for tnomenkl before update as begin exception e_no_limits; end"));
  db_.commit();
  const admin::ServiceResult result = admin::setDiscountLimitForAll(services_, 5);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.error.contains(QStringLiteral("limits locked"))) << result.error.toStdString();
  // Back at 10, not 5. The log must not mention the change either, so an entry may be written only
  // for an update that went through.
  EXPECT_EQ(db_.scalar(QStringLiteral("select fskidka from tnomenkl where fid = 1")).toDouble(), 10);
  EXPECT_FALSE(folder_.read(QStringLiteral("derado7RE.log")).contains(services_.messages.mess(12, 17).toUtf8()));
}

TEST_F(ServiceToolsTest, PrintQueueResetTouchesEverySale) {
  // Gives freg3 = 1, 1, 0 and fud = 0, 1, 2 for the three sales. The reset has to reach rows
  // whatever their fud, and leave the one that is already 0 as it is.
  for (const int fid : {1, 2, 3})
    db_.exec(QStringLiteral("insert into tjraschod (fid, freg3, fud) values (?, ?, ?)"),
             {fid, fid == 3 ? 0 : 1, fid - 1});
  db_.commit();
  ASSERT_TRUE(admin::clearPrintQueue(db_).ok);
  EXPECT_EQ(db_.scalar(QStringLiteral("select count(*) from tjraschod where freg3 = 0")).toInt(), 3);
}

TEST_F(ServiceToolsTest, GoodsCounterRefusesTakenKeysAndNonNumbers) {
  // The higher key is added first, so the limit of 10 has to come from the largest key, not from
  // the latest row or the number of rows.
  testsupport::addGoods(db_, testsupport::GoodsRow(10, QStringLiteral("Чай")));
  testsupport::addGoods(db_, testsupport::GoodsRow(4, QStringLiteral("Кофе")));
  db_.commit();
  const QString refusal = QStringLiteral("Счетчик не может быть меньше 10: такие коды уже заняты");
  // Every input gets the same refusal, whether it is no whole number or is below 10. The last one
  // begins with an acceptable 10, so the text has to be judged as a whole and not by its leading
  // digits.
  for (const char* typed : {"", "  ", "abc", "12.5", "9", "-1", "10; drop table tnomenkl"}) {
    const admin::ServiceResult result = admin::setGoodsCounter(db_, QString::fromLatin1(typed));
    EXPECT_FALSE(result.ok) << typed;
    EXPECT_EQ(result.error, refusal) << typed;
  }
  // The highest taken key is itself allowed, because the counter holds the last key given out:
  // after 10 the next is 11, after 500 it is 501. Spaces around the number are accepted.
  for (const int counter : {10, 500}) {
    const admin::ServiceResult result = admin::setGoodsCounter(db_, QStringLiteral(" %1 ").arg(counter));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(catalog::nextGoodsKey(db_), counter + 1);
  }
}

TEST_F(ServiceToolsTest, ContainersTableMadeWhenMissingAndPassedOverWhenThere) {
  db_.exec(QStringLiteral("drop table ttara"));
  db_.commit();
  db_.exec(QStringLiteral("drop generator gen_ttara_id"));
  db_.commit();
  admin::createContainersTable(db_);
  // The second call finds the table in place and must pass over it. Neither call returns a result,
  // so the insert below is the proof: it needs both the table and its generator.
  admin::createContainersTable(db_);
  db_.exec(QStringLiteral("insert into ttara (fid, femk) values (gen_id(gen_ttara_id, 1), 1)"));
  db_.commit();
  EXPECT_EQ(db_.scalar(QStringLiteral("select count(*) from ttara")).toInt(), 1);
}

}  // namespace
