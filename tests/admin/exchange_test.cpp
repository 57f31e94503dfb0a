// The exchange between stores: the FTP routines against a server of the test's own, and the transfer files read back.
#include "admin/ftp_transfer.h"
#include "admin/store_exchange.h"
#include "admin/ui/inet.h"
#include "receipt/transfer_file.h"
#include "sale/sale_commands.h"
#include "shell/ftp_upload.h"
#include "shell/logs.h"
#include "shell/message_table.h"
#include "shell/shell_services.h"
#include "support/ftp_server.h"
#include "support/goods_rows.h"
#include "support/small_disk.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// An earlier file of the same name is cut to nothing first. A failed ASSERT here leaves this
// helper alone: the calling test is marked failed but runs on.
void putFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The server's folder is an ordinary local directory, so the tests plant and inspect "remote"
// files directly through remote(). A mistake in the FTP code therefore cannot hide itself in the
// check.
class FtpExchange : public testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so a machine where the server
    // cannot start reports a skip with its reason, not a failure.
    if (!server_.start()) GTEST_SKIP() << server_.error().toStdString();
    link_.login = {server_.url(), testsupport::FtpServer::user(), testsupport::FtpServer::password()};
    // Short limits, so that a dead connection ends a test within seconds.
    link_.timeouts.connectSeconds = 5;
    link_.timeouts.stallSeconds = 5;
  }
  QString remote(const QString& name) const { return server_.folder() + name; }
  QString local(const QString& name) const { return local_.filePath(name); }
  QString eventLog() const { return QString::fromUtf8(fileBytes(logs_.eventLogPath())); }
  // Builds a dated name from the clock: on 1 February 2025 day("_2.bak") gives "01_02_25_2.bak".
  // The tests pass the current date to the routines as well, and the two must agree.
  static QString day(const char* suffix) { return QDate::currentDate().toString(u"dd_MM_yy") + QLatin1String(suffix); }

  testsupport::FtpServer server_;
  // The order of these members matters: logs_ is built from the path of logFolder_, so the folder
  // must be declared above it.
  QTemporaryDir local_, logFolder_;
  shell::Logs logs_{logFolder_.path()};
  admin::FtpLink link_;
};

TEST_F(FtpExchange, AFetchedFileReplacesTheLocalOneAndLeavesTheServer) {
  putFile(remote("a.csv"), "new bytes\r\n");
  putFile(local("a.csv"), "old");
  EXPECT_TRUE(admin::MyGetFTPFile(link_, "a.csv", local("a.csv"), logs_));
  EXPECT_EQ(fileBytes(local("a.csv")), "new bytes\r\n");
  // A fetch is a move: once the bytes are in place locally the server's copy is deleted. Several
  // tests below rely on this to reach the next file.
  EXPECT_FALSE(QFile::exists(remote("a.csv")));
  EXPECT_TRUE(eventLog().contains(QStringLiteral("Соединились")));
  EXPECT_FALSE(eventLog().contains(testsupport::FtpServer::password()));
}

TEST_F(FtpExchange, AFailedFetchLeavesTheLocalFileAndNoPartOfTheNewOne) {
  putFile(local("a.csv"), "old");
  // Larger than what the loopback buffers hold, so that the kill leaves most of it unsent.
  putFile(remote("big.bak"), QByteArray(64 * 1024 * 1024, 'x'));
  struct Case {
    const char* name;
    QString password, remoteName;
    bool dropMidway;
  };
  // The cases fail at three stages: at login, at the request for the file, and in the middle of
  // the data. The dropped line has to stay last, because it stops the server the other cases need.
  const Case cases[] = {
      {"wrong password", QStringLiteral("wrong"), QStringLiteral("a.csv"), false},
      {"no such file", testsupport::FtpServer::password(), QStringLiteral("none.csv"), false},
      {"line dropped", testsupport::FtpServer::password(), QStringLiteral("big.bak"), true},
  };
  // A local folder that takes no file: the reason names it, nothing is fetched.
  putFile(remote("b.csv"), "new");
  QString refused;
  EXPECT_FALSE(admin::MyGetFTPFile(link_, "b.csv", local("missing/b.csv"), logs_, &refused));
  EXPECT_TRUE(refused.contains("missing/b.csv")) << refused.toStdString();
  // A fetch that fails on the local side must not delete the remote copy, which is then the sole
  // one.
  EXPECT_EQ(fileBytes(remote("b.csv")), "new");
  for (const Case& c : cases) {
    // A fresh copy for each case, so that a wrong password or the progress callback does not carry
    // over to the next one.
    admin::FtpLink link = link_;
    link.login.password = c.password;
    if (c.dropMidway)
      link.progress = [this](qint64 done, qint64) {
        // Waiting for the first bytes makes the stop fall inside the transfer, not before it.
        if (done > 0) server_.stop();
      };
    QString error;
    EXPECT_FALSE(admin::MyGetFTPFile(link, c.remoteName, local("a.csv"), logs_, &error)) << c.name;
    EXPECT_EQ(fileBytes(local("a.csv")), "old") << c.name;
    EXPECT_FALSE(error.isEmpty()) << c.name;
    EXPECT_FALSE(error.contains(testsupport::FtpServer::password())) << c.name;
    // The local folder holds just the old file: neither the refused b.csv nor a visible piece of
    // big.bak is beside it.
    EXPECT_EQ(QDir(local_.path()).entryList(QDir::Files), QStringList{"a.csv"}) << c.name;
  }
}

// A download onto a disk with no room: the local file stays byte for byte,
// nothing is left beside it, the server keeps the file, and the reason is the
// full disk, with the file's name.
TEST_F(FtpExchange, AFetchOntoAFullDiskKeepsTheLocalFileAndSaysSo) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  const QByteArray fetched(200 * 1024, 'n');  // more than the writer holds before it writes
  putFile(remote("a.csv"), fetched);
  disk.fillHolding("a.csv");
  QString error;
  EXPECT_FALSE(admin::MyGetFTPFile(link_, "a.csv", disk.file("a.csv"), logs_, &error));
  EXPECT_TRUE(disk.keptOlder("a.csv", error));
  EXPECT_EQ(fileBytes(remote("a.csv")), fetched);
  disk.release();
  // The same call succeeds once there is room, which shows that the refusal came from the disk and
  // that the server's copy was still good to fetch.
  EXPECT_TRUE(admin::MyGetFTPFile(link_, "a.csv", disk.file("a.csv"), logs_, &error)) << error.toStdString();
  EXPECT_EQ(disk.read("a.csv"), fetched);
}

TEST_F(FtpExchange, AnUploadReplacesARemoteFileWholeAndAFailureKeepsTheEarlierOne) {
  const QByteArray backup(300'000, 'b');
  putFile(local("new.bak"), backup);
  // The earlier content is much shorter than the 300,000 new bytes, so an append or a partial
  // overwrite would show in the comparison.
  putFile(remote(day("_mag4.bak")), "earlier, and shorter");
  // The two numbers choose the remote name: 1 and 4 give the "_mag4.bak" ending, while 0 and 0
  // further down give "_dom.bak".
  EXPECT_TRUE(admin::ftp_send(link_, local("new.bak"), 1, 4, QDate::currentDate(), logs_));
  EXPECT_EQ(fileBytes(remote(day("_mag4.bak"))), backup);
  EXPECT_TRUE(eventLog().contains(QStringLiteral("Отправили ") + day("_mag4.bak")));

  // Read-only: the store is refused, the earlier file stays.
  admin::FtpLink reader = link_;
  reader.login.user = testsupport::FtpServer::readOnlyUser();
  putFile(local("other.bak"), "other");
  EXPECT_FALSE(admin::ftp_send(reader, local("other.bak"), 0, 0, QDate::currentDate(), logs_));
  EXPECT_FALSE(QFile::exists(remote(day("_dom.bak"))));
  EXPECT_TRUE(eventLog().contains(QStringLiteral("Не отправили ") + day("_dom.bak")));
  // The listing shows that the refused upload left nothing under its own name or another, and that
  // the first upload did not leave "new.bak" behind.
  EXPECT_EQ(QDir(server_.folder()).entryList(QDir::Files), QStringList{day("_mag4.bak")});
}

TEST_F(FtpExchange, TheHeadOfficeFetchesOneStoreBackupAPress) {
  putFile(remote(day("_mag1.bak")), "store 1");
  putFile(remote(day("_mag3.bak")), "store 3");
  // One press takes one store's backup off the server, so the next press moves on to the following
  // store. Store 2 has no file here and is passed over: the presses give 1, then 3, then nothing.
  const auto press = [&] { return admin::downloadSpecialBackup(link_, local_.path(), 0, QDate::currentDate(), logs_); };
  EXPECT_EQ(press().texts, QStringList{QStringLiteral("Загрузили ") + day("_mag1.bak")});
  EXPECT_EQ(fileBytes(local("derado7re.bak")), "store 1");
  EXPECT_EQ(press().texts, QStringList{QStringLiteral("Загрузили ") + day("_mag3.bak")});
  // Whatever the store, the backup lands under the same local name, so a second press overwrites
  // the backup of the first.
  EXPECT_EQ(fileBytes(local("derado7re.bak")), "store 3");
  EXPECT_EQ(press().texts, QStringList{QStringLiteral("Не загрузили бэкап")});

  putFile(remote(day("_dom.bak")), "head office");
  // With 1 in place of 0 the routine looks for the head office's own backup. The repeated call
  // finds it gone, since the first one took it off the server, and its text names the file it
  // missed.
  EXPECT_EQ(admin::downloadSpecialBackup(link_, local_.path(), 1, QDate::currentDate(), logs_).texts,
            QStringList{QStringLiteral("Загрузили ") + day("_dom.bak")});
  EXPECT_EQ(admin::downloadSpecialBackup(link_, local_.path(), 1, QDate::currentDate(), logs_).texts,
            QStringList{QStringLiteral("НЕ загрузили ") + day("_dom.bak")});
  EXPECT_TRUE(eventLog().contains(QStringLiteral("Загрузили ") + day("_dom.bak")));
}

TEST_F(FtpExchange, TheTestDownloadTakesTheFirstKindFound) {
  const QDate today = QDate::currentDate();
  putFile(remote(day("_2_zak.csv")), "purchases");
  EXPECT_EQ(admin::downloadTestFiles(link_, local_.path(), 2, today, logs_).texts,
            QStringList{QStringLiteral("Загрузили ") + day("_2_zak.csv")});
  EXPECT_EQ(fileBytes(local(day("_2_zak.csv"))), "purchases");

  putFile(remote(day("_2.bak")), "backup");
  putFile(remote(day("_2_nom.csv")), "catalogue");
  // With both files waiting the backup goes first, and the next call takes the catalogue. One call
  // fetches one file.
  EXPECT_EQ(admin::downloadTestFiles(link_, local_.path(), 2, today, logs_).texts,
            QStringList{QStringLiteral("Загрузили ") + day("_2.bak")});
  // The backup is stored under the fixed name derado7re.bak, whereas the purchase file above kept
  // its dated name.
  EXPECT_EQ(fileBytes(local("derado7re.bak")), "backup");
  EXPECT_EQ(admin::downloadTestFiles(link_, local_.path(), 2, today, logs_).texts,
            QStringList{QStringLiteral("Загрузили ") + day("_2_nom.csv")});

  // Nobody answers: four tries, nothing fetched.
  admin::FtpLink refused = link_;
  refused.login.host = QStringLiteral("127.0.0.1:1");
  // The file does exist on the test's server, so an empty result can come only from the address
  // that does not answer. The last check of the test confirms it was left alone.
  putFile(remote(day("_2.fdb")), "database");
  const admin::DownloadReport nothing = admin::downloadTestFiles(refused, local_.path(), 2, today, logs_);
  EXPECT_EQ(nothing.texts, QStringList{QStringLiteral("Ничего не загрузилось")});
  EXPECT_FALSE(nothing.fetched);
  EXPECT_TRUE(nothing.reason.contains(QStringLiteral("127.0.0.1:1"))) << nothing.reason.toStdString();
  EXPECT_FALSE(eventLog().contains(nothing.reason));  // the reason is for the message alone
  EXPECT_EQ(fileBytes(remote(day("_2.fdb"))), "database");
}

TEST_F(FtpExchange, MgetftpFetchesByPrefixWithoutShowingThePassword) {
  // Two files that differ in their prefix: asking for "sp" must bring the purchases and leave the
  // sales, as the folder listing below checks.
  putFile(remote("sp2-240301_240307_240307_14-05.csv"), "purchases");
  putFile(remote("sr2-240301_240307_240307_14-05.csv"), "sales");
  // Stands in for the dialogs: it agrees to whatever is asked and keeps the messages and command
  // lines, so that the test can search them for the password.
  struct Answers : shell::FtpDialogs {
    QStringList told, commands;
    bool confirm(const QString&, const QString&) override { return true; }
    void tell(const QString& text) override { told << text; }
    void command(const QString& line) override { commands << line; }
  } answers;
  shell::FtpUpload settings;
  settings.exchangeFolder = local_.path();
  settings.logFolder = logFolder_.path();
  settings.url = server_.url();
  settings.login = testsupport::FtpServer::user();
  settings.password = testsupport::FtpServer::password();
  shell::MessageTable messages;
  EXPECT_EQ(shell::Mgetftp(QStringLiteral("sp"), settings, messages, answers), shell::FtpOutcome::Delivered);
  EXPECT_EQ(QDir(local_.path()).entryList(QDir::Files), QStringList{"sp2-240301_240307_240307_14-05.csv"});
  EXPECT_EQ(answers.told, QStringList{messages.mainform(1)});
  ASSERT_EQ(answers.commands.size(), 1);
  EXPECT_TRUE(answers.commands[0].startsWith(QStringLiteral("ncftpget -f ")));
  EXPECT_FALSE(answers.commands[0].contains(testsupport::FtpServer::password()));
  EXPECT_FALSE(fileBytes(logFolder_.filePath("ftp.log")).contains(testsupport::FtpServer::password().toUtf8()));
}

TEST(SiteUploadName, ByTypeDateAndStore) {
  const QDate day(2025, 2, 1);
  // The type picks the ending and the date is written day, month, year: type 0 on 1 February 2025
  // for store 12 gives "01_02_25_12.fdb".
  EXPECT_EQ(admin::siteUploadName(0, day, 12), "01_02_25_12.fdb");
  EXPECT_EQ(admin::siteUploadName(1, day, 3), "01_02_25_3.bak");
  EXPECT_EQ(admin::siteUploadName(2, day, 3), "01_02_25_3_nom.csv");
  EXPECT_EQ(admin::siteUploadName(3, day, 3), "01_02_25_3_zak.csv");
  // With no type chosen (-1) the name is empty; it does not fall back to one of the types.
  EXPECT_EQ(admin::siteUploadName(-1, day, 3), "");
  EXPECT_EQ(admin::backupRemoteName(1, 4, day), "01_02_25_mag4.bak");
  // The store number 4 is passed here too, but the head office name leaves it out.
  EXPECT_EQ(admin::backupRemoteName(0, 4, day), "01_02_25_dom.bak");
}

// ---- Transfer files ----------------------------------------------------------

class TransferFiles : public testing::Test {
 protected:
  // Purchase document 11 (2 March) and 12 (9 March) belong to warehouse 2, document 13 (3 March)
  // to warehouse 1, and sale 21 is of 4 March. Lines join their document by FNUMDOC. The period
  // and warehouse tests depend on exactly these dates.
  void SetUp() override {
    // The name holds a semicolon on purpose: that is the field separator of the transfer file, so
    // it would split the line if written as it is.
    testsupport::addGoods(db(), testsupport::GoodsRow(7, QStringLiteral("Чай; чёрный"), 129.9).withCost(80));
    testsupport::addGoods(db(), testsupport::GoodsRow(8, QStringLiteral("Сыр весовой"), 99.9).withCost(60));
    db().exec("insert into TDPRICHOD (FID, FNUMDOC, FDATE, FSCLAD, FFIRM) values (1, '11', '2024-03-02', 2, '')");
    db().exec("insert into TDPRICHOD (FID, FNUMDOC, FDATE, FSCLAD, FFIRM) values (2, '12', '2024-03-09', 2, '')");
    db().exec("insert into TDPRICHOD (FID, FNUMDOC, FDATE, FSCLAD, FFIRM) values (3, '13', '2024-03-03', 1, '')");
    const QString line = QStringLiteral(
        "insert into TDDPRICHOD (FID, FNUMDOC, FSHKOD, FTOVAR, FKOD, FDESCR, FKOL, FIZM, FKOLUP, FCENAR, FCENAZ, "
        "FSUMZS, FSUMRS, FUP, FNS, FPROZ) values (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 0, ?, 0)");
    // The purchase price 12.5 differs from the cost 80 on the goods card, so a reader can tell
    // which of the two reached the file. The sums follow from the quantity: 3 x 12.5 = 37.5 and 3
    // x 129.9 = 389.7.
    db().exec(line, {1, "11", "4600000000017", 7, "7", "Чай; чёрный", 3.0, "шт.", 129.9, 12.5, 37.5, 389.7, 1});
    // A weighed line with a broken quantity: 0.347 x 60 = 20.82, and 0.347 x 99.9 = 34.6653, kept
    // as 34.67.
    db().exec(line, {2, "11", "", 8, "8", "Сыр весовой", 0.347, "кг", 99.9, 60.0, 20.82, 34.67, 2});
    db().exec(line, {3, "12", "", 7, "7", "Чай; чёрный", 1.0, "шт.", 129.9, 80.0, 80.0, 129.9, 1});
    db().exec(line, {4, "13", "", 7, "7", "Чай; чёрный", 1.0, "шт.", 129.9, 80.0, 80.0, 129.9, 1});
    db().exec("insert into TDRASCHOD (FID, FNUMDOC, FDATE, FSCLAD, FFIRM) values (1, '21', '2024-03-04', 2, '')");
    const QString sale = QStringLiteral(
        "insert into TDDRASCHOD (FID, FNUMDOC, FSHKOD, FTOVAR, FKOD, FDESCR, FKOL, FIZM, FKOLUP, FCENAR, FCENAZ, "
        "FSUMZS, FSUMRS, FUP, FNS, FSKIDKA, FSKIDKAD, FSN, FMARKA) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 0, ?, ?, ?, '', 'is not set')");
    // A discounted line (the price after the discount) and a weighed one.
    db().exec(sale, {1, "21", "4600000000017;4600000000024", 7, "7", "Чай; чёрный", 3.0, "шт.", 116.91, 80.0, 240.0,
                     350.73, 1, 10.0, 38.97});
    db().exec(sale, {2, "21", "", 8, "8", "Сыр весовой", 0.347, "кг", 99.9, 60.0, 20.82, 34.67, 2, 0.0, 0.0});
  }
  shell::Db& db() { return database_.db(); }

  testsupport::TestDatabase database_;
  QTemporaryDir folder_;
};

TEST_F(TransferFiles, ThePeriodAndTheWarehouseChooseTheLines) {
  // Gives the FIDs of the chosen lines joined by commas in the order they were selected, so the
  // checks below cover the order too.
  const auto keys = [&](admin::TransferKind kind, QDate from, QDate to, int warehouse) {
    const admin::TransferBuffer buffer = admin::selectTransferLines(db(), kind, from, to, warehouse);
    QStringList found;
    for (const QVariantList& row : buffer.rows) found << row.at(buffer.column("FID")).toString();
    return found.join(u',');
  };
  using K = admin::TransferKind;
  EXPECT_EQ(keys(K::Purchases, {2024, 3, 1}, {2024, 3, 7}, 2), "1,2");
  EXPECT_EQ(keys(K::Purchases, {2024, 3, 2}, {2024, 3, 9}, 2), "1,2,3");
  EXPECT_EQ(keys(K::Purchases, {2024, 3, 1}, {2024, 3, 7}, 1), "4");
  EXPECT_EQ(keys(K::Purchases, {2024, 3, 10}, {2024, 3, 31}, 2), "");
  EXPECT_EQ(keys(K::Sales, {2024, 3, 4}, {2024, 3, 4}, 2), "1,2");
}

TEST_F(TransferFiles, APurchaseFileReadsBackIntoAReceipt) {
  admin::TransferBuffer buffer =
      admin::selectTransferLines(db(), admin::TransferKind::Purchases, {2024, 3, 1}, {2024, 3, 7}, 2);
  const QString path = admin::transferFileName(admin::TransferKind::Purchases, folder_.path(), 2, {2024, 3, 1},
                                               {2024, 3, 7}, QDateTime({2024, 3, 7}, {14, 5}));
  // The parts are the warehouse (2), the first and last day of the period, then the day and time
  // of writing. 240307 stands twice because the file is written on the period's last day.
  EXPECT_EQ(QFileInfo(path).fileName(), "sp2-240301_240307_240307_14-05.csv");
  ASSERT_EQ(admin::writeTransferFile(buffer, path), "");
  const QByteArray bytes = fileBytes(path);
  const QList<QByteArray> lines = bytes.split('\n');
  ASSERT_EQ(lines.size(), 3);  // two lines and the empty text after the last CR LF
  for (int i = 0; i < 2; ++i) {
    // A separator follows each field, the last one included. The semicolon in the goods name must
    // not add to the count, or the reader would see shifted columns.
    EXPECT_EQ(lines[i].count(';'), 18);
    EXPECT_TRUE(lines[i].endsWith(";\r"));
  }
  EXPECT_TRUE(lines[0].contains(";3;")) << lines[0].constData();
  EXPECT_TRUE(lines[0].contains(";12,5;")) << lines[0].constData();

  const receipt::TransferRead read = receipt::readTransferLines(bytes, QFileInfo(path).fileName());
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.lines.size(), 2U);
  // The name comes back with its semicolon, so the replacement made on writing is undone by the
  // reader.
  EXPECT_EQ(read.lines[0].name, QStringLiteral("Чай; чёрный"));
  EXPECT_EQ(read.lines[0].purchasePrice, "12,5");
  EXPECT_EQ(read.lines[0].quantity, "3");
  EXPECT_EQ(read.lines[1].quantity, "0,347");
  EXPECT_EQ(read.lines[1].retailSum, "34,67");

  // "Удалить строку" leaves the line out of the next file; the database keeps it.
  ASSERT_TRUE(buffer.removeRow(0));
  ASSERT_EQ(admin::writeTransferFile(buffer, path), "");
  EXPECT_EQ(fileBytes(path).count('\n'), 1);
  // Taking a row out of the buffer touches no table: the four lines of the set-up are still there.
  EXPECT_EQ(testsupport::queryRows(db(), "select count(*) from TDDPRICHOD"), "4");
}

TEST_F(TransferFiles, ASalesFileReadsBackWithoutRefusal) {
  const admin::TransferBuffer buffer =
      admin::selectTransferLines(db(), admin::TransferKind::Sales, {2024, 3, 1}, {2024, 3, 31}, 2);
  const QString path = folder_.filePath("sr2.csv");
  ASSERT_EQ(admin::writeTransferFile(buffer, path), "");
  // mid(0, 2) drops the empty piece that split leaves after the last line end. A sales line has 21
  // separators against the 18 of a purchase line.
  for (const QByteArray& line : fileBytes(path).split('\n').mid(0, 2)) EXPECT_EQ(line.count(';'), 21);
  const std::vector<sale::StoreSaleLine> lines = sale::readStoreSales(db(), path);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0].values.at(1), QStringLiteral("Чай; чёрный"));
  // The price and the sum are those after the discount, as stored in the sale line, not the 129.9
  // of the goods card.
  EXPECT_EQ(lines[0].values.at(5), "116,91");
  EXPECT_EQ(lines[0].values.at(6), "350,73");
  EXPECT_EQ(lines[1].values.at(4), "0,347");
}

TEST_F(TransferFiles, ATextTheCodePageLacksStopsTheExportNamingTheLine) {
  // The snowman sign has no place in the file's code page. It is put into the second line, so the
  // export meets it after a line that could be written.
  db().exec("update TDDPRICHOD set FDESCR = ? where FID = 2", {QStringLiteral("Сыр \u2603")});
  const admin::TransferBuffer buffer =
      admin::selectTransferLines(db(), admin::TransferKind::Purchases, {2024, 3, 1}, {2024, 3, 7}, 2);
  const QString path = folder_.filePath("sp.csv");
  const QString error = admin::writeTransferFile(buffer, path);
  EXPECT_TRUE(error.contains(QStringLiteral("Документ 11, строка 2"))) << error.toStdString();
  EXPECT_FALSE(QFile::exists(path));
  // Hidden files are listed too, so a temporary file with a leading dot would also be caught.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
  // A missing folder names the file.
  EXPECT_TRUE(admin::writeTransferFile(admin::TransferBuffer{}, folder_.filePath("none/sp.csv")).contains("none"));
}

// Written over an earlier file of the same name on a disk with no room: the
// earlier file stays byte for byte and the message names it and the full disk.
TEST_F(TransferFiles, AFullDiskKeepsTheEarlierFileAndSaysSo) {
  const admin::TransferBuffer buffer =
      admin::selectTransferLines(db(), admin::TransferKind::Sales, {2024, 3, 1}, {2024, 3, 31}, 2);
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  disk.fillHolding("sr2.csv");
  // The write is an argument, so it has run and failed before keptOlder looks at the disk and at
  // the message.
  EXPECT_TRUE(disk.keptOlder("sr2.csv", admin::writeTransferFile(buffer, disk.file("sr2.csv"))));
}

TEST(TransferValue, NumbersInTheShortestFormWithADecimalComma) {
  // 0.1 + 0.2 is 0.30000000000000004 as a double and must still read "0,3". Small numbers are
  // written without an exponent, minus zero loses its sign, and a null becomes an empty field. In
  // a text the outer blanks and the tab go and a semicolon turns into "^".
  const std::pair<QVariant, const char*> cases[] = {
      {12.5, "12,5"},       {3.0, "3"},       {0.1 + 0.2, "0,3"},
      {1e-7, "0,0000001"},  {-0.0, "0"},      {1234567.89, "1234567,89"},
      {QVariant(42), "42"}, {QVariant(), ""}, {QStringLiteral(" a;b\t"), "a^b"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(admin::transferValue(value), QString::fromUtf8(text));
}

// ---- The window ----------------------------------------------------------------

class InetWindow : public TransferFiles {
 protected:
  // The base set-up supplies the documents. The settings and hooks are put in place before the
  // window opens, so that it starts with warehouse 2 and its messages go to the lists here instead
  // of to dialogs.
  void SetUp() override {
    TransferFiles::SetUp();
    db().exec("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (1, '1', 'Зал', '')");
    db().exec("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (2, '2', 'Склад', '')");
    services_.settings.msklad = true;
    services_.settings.sklad = QStringLiteral("2");
    services_.settings.changfolder = folder_.path();
    window_.hooks.inform = [this](const QString& text) { told_ << text; };
    window_.hooks.askYesNo = [](const QString&, const QString&) { return true; };
    window_.hooks.Sendftp = [this](const QString& name) { sent_ << name; };
    window_.openFromMenu(QPoint(10, 60));
  }

  // Declared ahead of window_, which is built on it and must be destroyed first.
  shell::ShellServices services_{db()};
  admin::Tf_inet window_{{}, services_};
  QStringList told_, sent_;
};

TEST_F(InetWindow, SelectExportAndSendStepByStep) {
  // The warehouse was never picked by hand: it comes from the sklad setting.
  EXPECT_EQ(window_.chosenWarehouse(admin::TransferKind::Purchases), 2);
  // The buttons open up in sequence: export after a selection has been made, sending after a file
  // has been written.
  EXPECT_FALSE(window_.SpeedButton5->isEnabled());
  window_.DateEdit1->setDate({2024, 3, 1});
  window_.DateEdit2->setDate({2024, 3, 7});
  window_.SpeedButton4->click();
  EXPECT_EQ(window_.DBGrid1->model()->rowCount(), 2);
  EXPECT_TRUE(window_.SpeedButton5->isEnabled());
  EXPECT_FALSE(window_.SpeedButton6->isEnabled());

  // A missing exchange folder is named, and nothing is written.
  services_.settings.changfolder = folder_.filePath("gone");
  window_.SpeedButton5->click();
  ASSERT_EQ(told_.size(), 1);
  EXPECT_TRUE(told_[0].startsWith(services_.messages.mess(42, 5)));
  EXPECT_TRUE(told_[0].contains("gone"));
  // A failed export must not open the way to sending, as there is no file to send.
  EXPECT_FALSE(window_.SpeedButton6->isEnabled());
  told_.clear();
  services_.settings.changfolder = folder_.path();

  // The first line deleted in the grid stays out of the file.
  window_.DBGrid1->setCurrentIndex(window_.DBGrid1->model()->index(0, 0));
  // Acts on the grid's current row, which is why the index is set just before. A confirmation, if
  // asked for, is answered yes by the hook.
  window_.MenuItem1Click();
  EXPECT_EQ(window_.DBGrid1->model()->rowCount(), 1);
  window_.SpeedButton5->click();
  EXPECT_EQ(told_.value(0), services_.messages.mess(42, 1));
  const QString file = window_.lastFile(admin::TransferKind::Purchases);
  // The rest of the name holds the moment of writing, which the test cannot know in advance, so
  // just the fixed start is compared.
  EXPECT_TRUE(QFileInfo(file).fileName().startsWith("sp2-240301_240307_"));
  EXPECT_EQ(fileBytes(file).count('\n'), 1);

  // "Отправить" stays on after the window is hidden and shown again.
  window_.SpeedButton8Click();
  window_.openFromMenu(QPoint(10, 60));
  ASSERT_TRUE(window_.SpeedButton6->isEnabled());
  window_.SpeedButton6->click();
  // The hook gets the bare file name without its folder.
  EXPECT_EQ(sent_, QStringList{QFileInfo(file).fileName()});
}

TEST_F(InetWindow, ADatabaseUploadReconnectsWhateverItGave) {
  // Pressed before a file type is chosen, the button gives a message and does nothing that would
  // need a connection.
  window_.SpeedButton3->click();
  EXPECT_EQ(told_, QStringList{QStringLiteral("Выберите тип файла")});

  services_.settings.DataBaseNameL = database_.path();
  window_.RadioGroup1->setItemIndex(0);
  window_.SpeedButton42->click();
  EXPECT_EQ(window_.Edit50->text(), QDir::toNativeSeparators(database_.path()));
  window_.DateEdit5->setDate({2025, 2, 1});
  // Starts as true, so the check below fails if the upload hook is never called.
  bool connectedDuringUpload = true;
  QString remoteName;
  window_.hooks.runFtp = [&](const std::function<void(admin::FtpLink&)>& work) {
    // Noted before the work begins: by then the window must already have closed the database whose
    // file is to be sent.
    connectedDuringUpload = db().isConnected();
    admin::FtpLink nobody;
    nobody.login.host = QStringLiteral("127.0.0.1:1");
    nobody.timeouts.connectSeconds = 2;
    work(nobody);
  };
  told_.clear();
  window_.SpeedButton3->click();
  EXPECT_FALSE(connectedDuringUpload);
  ASSERT_TRUE(db().isConnected());
  // A real query shows that the reopened connection works and leads to the same data, even though
  // the upload itself failed.
  EXPECT_EQ(testsupport::queryRows(db(), "select count(*) from TDDPRICHOD"), "4");
  ASSERT_EQ(told_.size(), 1);
  EXPECT_TRUE(told_[0].startsWith(QStringLiteral("НЕ соединились")));
}

}  // namespace
