// Uploads to label scales, each against its target: the network file and the stand-in scale program, the memory
// card's records, the department file, the network scale emulator, the scale manager's table through ODBC.

#include "stock/scale_uploads.h"
#include "fiscal/devices.h"
#include "shell/db.h"
#include "shell/whole_file.h"
#include "stock/network_scale_upload.h"
#include "support/goods_rows.h"
#include "support/small_disk.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

namespace {

using stock::ScaleGoods;

// The base goods for the uploads: sold by the kilogram, key 57, price 125.5. Tests copy it and
// change single fields, and many expected strings are built from these values, so a change here
// means recalculating them. The parsed price is dereferenced unchecked, so the literal has to be a
// valid amount.
ScaleGoods cheese() {
  ScaleGoods g;
  g.fid = 57;
  g.name = QStringLiteral("Сыр");
  g.unit = QStringLiteral("кг");
  g.price = *shell::Currency::parse(QStringLiteral("125.5"));
  g.group = 3;
  return g;
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the caller. Compare with non-empty content, or check existence separately.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT returns from this helper alone; the calling test is marked as failed but runs
// on. GoogleTest allows ASSERT only in functions returning void, which is why nothing is returned.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The goods are added in the order 3, 2, 1, 4 so that sorted results cannot come from insertion
// order. Goods 4 is weighed but has FUD = 1 and must be missing from the three sets.
TEST(ScaleGoodsTest, OnlyLiveGoodsOfTheSetInKeyOrder) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  testsupport::addGoods(db, testsupport::GoodsRow(3, QStringLiteral("Вода"), 20).withUnit(QStringLiteral("л")));
  testsupport::addGoods(db, testsupport::GoodsRow(2, QStringLiteral("Сыр"), 300).withUnit(QStringLiteral("кг")));
  testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Мёд"), 10).withExtra(QStringLiteral("фас. кг")));
  testsupport::addGoods(db, testsupport::GoodsRow(4, QStringLiteral("Старый"), 5).withUnit(QStringLiteral("кг")));
  db.exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 4"));
  auto keys = [&db](stock::ScaleGoodsSet set) {
    QStringList k;
    for (const ScaleGoods& g : stock::readScaleGoods(db, set)) k << QString::number(g.fid);
    return k.join(u',').toStdString();
  };
  // Goods 1 has no weighed unit of its own and gets in through the mark in its extra text; goods
  // 3, sold in litres, belongs to the next set instead.
  EXPECT_EQ(keys(stock::ScaleGoodsSet::WeighedOrMarked), "1,2");
  EXPECT_EQ(keys(stock::ScaleGoodsSet::WeighedOrLitres), "2,3");
  EXPECT_EQ(keys(stock::ScaleGoodsSet::Weighed), "2");
}

TEST(NetworkFileTest, LinesAndTheStandInProgram) {
  QTemporaryDir dir;
  ScaleGoods semi = cheese();
  semi.fid = 58;
  // The semicolon separates fields in the file, so one inside a name would shift the columns after
  // it. The writer puts a space there and adds a warning.
  semi.name = QStringLiteral("Сыр;Гауда");
  // A piece unit changes two columns against the kilogram goods: TYPE goes from 0 to 1 and
  // BARCODE_PREFIX from 98 to 99.
  semi.unit = QStringLiteral("шт.");
  const QString path = dir.filePath(QStringLiteral("Products.csv"));
  // The last argument is the decimal separator, which turns 125.5 into 125,5 whatever the locale
  // of the machine.
  const stock::UploadResult result = stock::writeNetworkProducts({cheese(), semi}, path, u',');
  EXPECT_EQ(readAll(path),
            QStringLiteral("PLU;TYPE;LABEL_NUMBER;BARCODE_NUMBER;BARCODE_PREFIX;PRICE;TARE;CODE;BEST_BEFORE;"
                           "SHELF_LIFE;CERTIFICATE;GROUP;CENTERING;NAME;CONTENT;INFO_TYPE;INFO\r\n"
                           "57;0;1;1;98;125,5;0;57;0;0; ;3; ;Сыр; ;0; \r\n"
                           "58;1;1;1;99;125,5;0;58;0;0; ;3; ;Сыр Гауда; ;0; \r\n")
                .toUtf8());
  EXPECT_EQ(result.warnings, QStringList{QStringLiteral("Символ ; в наименовании не допустим!!")});
  // A long name is cut at a whole character within 120 bytes.
  EXPECT_EQ(stock::utf8Prefix(QString(70, QChar(0x0416)), 121).size(), 120);

  // The stand-in keeps what it is sent; a program that is not there is named.
  const QString program = stock::scalesProgramPath(QCoreApplication::applicationDirPath());
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DERADO7RE_HOME"), dir.path());
  run.setProcessEnvironment(env);
  run.start(program, {QStringLiteral("WRITE"), QStringLiteral("1"), path});
  ASSERT_TRUE(run.waitForFinished(30000));
  EXPECT_EQ(run.exitCode(), 0);
  const QByteArray kept = readAll(dir.filePath(QStringLiteral("devices/labelscales/scale1.csv")));
  EXPECT_TRUE(kept.contains("57;0;1;1;98;125,5;0;57;0;0; ;3; ;Сыр; ;0;")) << kept.toStdString();
  // Three line ends: the header and two goods.
  EXPECT_EQ(kept.count('\n'), 3);
  // Nothing exists at this path. The failed start comes back as text holding the full path, not as
  // an exception.
  const QString missing = dir.filePath(QStringLiteral("ScalesCommunications"));
  EXPECT_EQ(stock::startScalesProgram(missing, path),
            QStringLiteral("Не удалось запустить программу весов ") + missing);
}

TEST(MemoryCardTest, RecordBytesAndTheCardFiles) {
  ScaleGoods g = cheese();
  // Hand-built: 56 + n (3 letters, 6 bytes) + m (17 dashes) bytes.
  QByteArray expected = QByteArray::fromHex("39000000");
  // The length byte depends on both texts: 50 + 6 + 17 = 73, which is 6 less than the whole record
  // of 79 bytes.
  expected += char(50 + 6 + 17);
  // Numbers are stored lowest byte first. The price 125.50 is held in hundredths: 12550 is 0x3106,
  // hence 06310000. The key appears again as 39000000, and the closing 06 is the length of the
  // name in bytes, not letters.
  expected += QByteArray::fromHex(
      "00"
      "0000"
      "01"
      "01"
      "62"
      "06310000"
      "00000000"
      "39000000"
      "0000"
      "000000000000"
      "0000000020202020"
      "03000000"
      "00"
      "06");
  expected += QStringLiteral("Сыр").toUtf8();
  expected += QByteArray::fromHex("0C00");
  expected += char(17);
  expected += QByteArray(17, '-');
  expected += QByteArray::fromHex("0D00000D00000D");
  int sum = 0;
  // The checksum covers the bytes before it, modulo 256. The cast matters because char may be
  // signed, and the Cyrillic bytes above 127 would then be subtracted.
  for (char c : expected) sum += static_cast<unsigned char>(c);
  expected += char(sum % 256);
  // MakePluHex returns the record as hex digits and HexToStr turns them into bytes. Both sides are
  // compared as hex so that a mismatch can be read in the failure output.
  EXPECT_EQ(stock::HexToStr(stock::MakePluHex(g)).toHex(), expected.toHex());
  EXPECT_EQ(expected.size(), 56 + 6 + 17);

  g.shelfLife = QStringLiteral("5");
  const QByteArray withLife = stock::HexToStr(stock::MakePluHex(g));
  // Five days are 5 * 24 * 60 = 7200 minutes, 0x1C20, written as 20 1c at offset 25. Without a
  // shelf life these six bytes are zero.
  EXPECT_EQ(withLife.mid(25, 6).toHex(), QByteArray("201c00000000"));  // 7200 minutes
  EXPECT_TRUE(withLife.contains(QStringLiteral("Срок хранения 5 су").toUtf8()));
  // 1.005 is 100.5 hundredths, which has no whole value for the price field, so the record is
  // refused rather than rounded.
  g.price = *shell::Currency::parse(QStringLiteral("1.005"));
  EXPECT_THROW(stock::MakePluHex(g), stock::ScaleUploadError);

  QTemporaryDir program;
  QTemporaryDir card;
  // Upper case here and Text1.dat in the tests below: the templates have to be found whatever the
  // case of their names.
  writeFile(program.filePath(QStringLiteral("TEXT1.DAT")), "[=====]");
  writeFile(program.filePath(QStringLiteral("lite1.dat")), "==|-----------------------------");
  for (const char* f : {"keyboard.dat", "barcode.dat", "format.dat", "logo.dat"})
    writeFile(program.filePath(QString::fromLatin1(f)), f);
  // An older file is already on the card, so the check below also shows that the upload replaces
  // it.
  writeFile(card.filePath(QStringLiteral("products.dat")), "old");
  const stock::UploadResult result =
      stock::writeMemoryCard({cheese()}, card.path(), program.path(), QStringLiteral("ABC"), QDate(2026, 3, 9));
  EXPECT_EQ(readAll(card.filePath(QStringLiteral("products.dat"))), expected);
  // The shop name goes over the = signs of the template, and its length stays the same: ABC takes
  // three of the five and two remain.
  EXPECT_EQ(readAll(card.filePath(QStringLiteral("Text.dat"))), QByteArray("[ABC==]"));
  // This template has room for two characters of the name, so ABC becomes AB. The dashes take the
  // packing text: nine Cyrillic letters are 18 bytes, and with a space and a ten-character date
  // that makes 29, or 32 with "AB|".
  EXPECT_EQ(readAll(card.filePath(QStringLiteral("Lite.dat"))),
            QStringLiteral("AB|Упаковано 09.03.2026").toUtf8().left(32));
  EXPECT_EQ(readAll(card.filePath(QStringLiteral("logo.dat"))), QByteArray("logo.dat"));

  // A price the card cannot hold leaves the card's old file whole.
  writeFile(card.filePath(QStringLiteral("products.dat")), "old");
  // g still has the price 1.005 set above, so building its record throws before the card's file is
  // touched.
  EXPECT_THROW(stock::writeMemoryCard({g}, card.path(), program.path(), QStringLiteral("ABC"), QDate(2026, 3, 9)),
               stock::ScaleUploadError);
  EXPECT_EQ(readAll(card.filePath(QStringLiteral("products.dat"))), QByteArray("old"));
}

TEST(DepartmentFileTest, PriceInKopecks) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cas.csv"));
  ScaleGoods g = cheese();
  g.price = *shell::Currency::parse(QStringLiteral("125.50"));
  const stock::UploadResult result = stock::writeDepartmentFile({g}, path);
  const QList<QByteArray> lines = readAll(path).split('\n');
  // Two lines, both ended by a line break, split into three pieces, the last one empty. The split
  // is on the line feed, so the carriage return stays at the end of the goods line.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("номер отдела;номер товара;"));
  // A semicolon closes each of the 27 columns, the last included, and the goods line has the same
  // number. A column added to one must be added to the other.
  EXPECT_EQ(lines[0].count(';'), 27);
  EXPECT_EQ(lines[1], QStringLiteral("98;57;1;Сыр;_;_;0;57;0;12550;0;0;0;0;0;0;;0;0;0;0;0;0;0;0;0;0;\r").toUtf8());
  EXPECT_EQ(result.message, QStringLiteral("Записано в  ") + QDir::toNativeSeparators(path));
}

// The scale files written over older ones on a full disk: the older file
// stays byte for byte, nothing is left beside it, and the upload stops with
// the file and the full disk named.
TEST(ScaleFilesOnAFullDisk, KeepTheOlderFileAndSayTheDiskIsFull) {
  QTemporaryDir program;
  writeFile(program.filePath(QStringLiteral("Text1.dat")), "[=====]");
  writeFile(program.filePath(QStringLiteral("lite1.dat")), "==|-----");
  // Pairs an upload with the file it writes. The name has to match what the upload uses inside the
  // folder, since the older file is planted and checked under that name.
  struct Case {
    const char* file;
    std::function<void(const QString& folder)> upload;
  };
  const Case cases[] = {
      {"Products.csv",
       [](const QString& folder) {
         stock::writeNetworkProducts({cheese()}, QDir(folder).filePath(QStringLiteral("Products.csv")), u',');
       }},
      {"cas.csv",
       [](const QString& folder) {
         stock::writeDepartmentFile({cheese()}, QDir(folder).filePath(QStringLiteral("cas.csv")));
       }},
      {"products.dat",
       [&](const QString& folder) {
         stock::writeMemoryCard({cheese()}, folder, program.path(), QStringLiteral("ABC"), QDate(2026, 3, 9));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A new disk for each case, so space freed or used by one upload cannot change the next.
    testsupport::SmallDisk disk;
    DERADO7RE_NEED_SMALL_DISK(disk);
    const QString name = QString::fromLatin1(c.file);
    disk.fillHolding(name);
    QString said;
    try {
      c.upload(disk.path());
      // Returning without an exception is itself the failure. ADD_FAILURE lets the run go on, so
      // the state of the older file is still checked below.
      ADD_FAILURE() << "a file not written was taken for written";
    } catch (const stock::ScaleUploadError& error) {
      said = error.text();
    }
    EXPECT_TRUE(disk.keptOlder(name, said));
  }
}

// The program's files copied to the memory card: one that cannot be written
// leaves the card's own file in place (it used to be removed first) and is
// named in the warnings.
TEST(MemoryCardTest, ACardFileNotWrittenKeepsTheCardsOwn) {
  QTemporaryDir program;
  QTemporaryDir card;
  writeFile(program.filePath(QStringLiteral("Text1.dat")), "[=====]");
  writeFile(program.filePath(QStringLiteral("lite1.dat")), "==|-----");
  for (const char* f : {"keyboard.dat", "barcode.dat", "format.dat", "logo.dat"})
    writeFile(program.filePath(QString::fromLatin1(f)), f);
  // The card's name differs from the program's logo.dat in case alone. Both count as the same
  // file, so the copy aims at this one, and the warning gives the card's spelling.
  writeFile(card.filePath(QStringLiteral("LOGO.DAT")), "the card's logo");
  // products.dat, Text.dat and lite.dat go through; the copies to the card do not.
  int writes = 0;
  // Returning 0 lets a step pass, and an errno value makes it fail. The counter sits behind the &&
  // and so counts Write steps alone: the first three succeed, and from the fourth on the disk is
  // full.
  shell::setWholeFileFault(
      [&](shell::WholeFileStep step) { return step == shell::WholeFileStep::Write && ++writes > 3 ? ENOSPC : 0; });
  const stock::UploadResult result =
      stock::writeMemoryCard({cheese()}, card.path(), program.path(), QStringLiteral("ABC"), QDate(2026, 3, 9));
  // The fault outlives the call and refers to the local counter. Left in place, it would break
  // later tests and use a variable that no longer exists.
  shell::setWholeFileFault({});
  EXPECT_EQ(readAll(card.filePath(QStringLiteral("LOGO.DAT"))), QByteArray("the card's logo"));
  EXPECT_FALSE(QFile::exists(card.filePath(QStringLiteral("keyboard.dat"))));
  // Hidden files are listed too, so a temporary file left by a failed copy would be noticed.
  // Text.dat is absent although its write went through, because its copy to the card failed.
  EXPECT_EQ(QDir(card.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({QStringLiteral("LOGO.DAT"), QStringLiteral("products.dat")}));
  const QString warnings = result.warnings.join(u'\n');
  EXPECT_TRUE(warnings.contains(card.filePath(QStringLiteral("LOGO.DAT")))) << warnings.toStdString();
  EXPECT_TRUE(warnings.contains(QStringLiteral("недостаточно места на диске"))) << warnings.toStdString();
}

// Runs the emulated scale in a temporary folder, where it reads scripted failures and leaves its
// records. The script file does not exist at first, so an upload succeeds unless a test writes
// one. dir_ is declared before devices_ and is therefore destroyed after it, while the emulator
// may still need the folder.
class NetworkScaleTest : public ::testing::Test {
 protected:
  NetworkScaleTest() {
    fiscal::DeviceEnvironment environment;
    environment.folder = dir_.path();
    environment.scriptPath = dir_.filePath(QStringLiteral("script.txt"));
    devices_ = std::make_unique<fiscal::Devices>(environment);
    settings_.ip = QStringLiteral("192.168.0.5");
    settings_.port = QStringLiteral("20304");
    settings_.type = QStringLiteral("3");
    settings_.logo = QStringLiteral("Магазин");
  }
  // What the scale holds now, one JSON line per goods.
  QByteArray plus() { return readAll(dir_.filePath(QStringLiteral("labelscales.plu.jsonl"))); }
  QTemporaryDir dir_;
  std::unique_ptr<fiscal::Devices> devices_;
  stock::NetworkScaleSettings settings_;
};

TEST_F(NetworkScaleTest, TheScaleKeepsThePlusSent) {
  ScaleGoods second = cheese();
  second.fid = 60;
  const stock::UploadResult result = stock::uploadToNetworkScale(*devices_, settings_, {cheese(), second});
  EXPECT_EQ(result.message, QStringLiteral("OK"));
  // Trimmed first, because the final line break would otherwise add an empty third piece.
  const QList<QByteArray> lines = plus().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains("\"pluName1\":\"__Сыр_\"")) << lines[0].toStdString();
  // The price is sent in hundredths, so 125.5 becomes 12550.
  EXPECT_TRUE(lines[0].contains("\"pluPrice\":12550"));
  EXPECT_TRUE(lines[0].contains("\"pluDept\":98"));
  EXPECT_TRUE(lines[1].contains("\"pluNumber\":60"));
  const QByteArray tape = readAll(dir_.filePath(QStringLiteral("labelscales.tape.jsonl")));
  // The tape records the calls made to the device. This checks that they took place, not their
  // order; the second upload below shows the effect of the clearing.
  EXPECT_TRUE(tape.contains("ClearPluAndMsg") && tape.contains("SendPLU") && tape.contains("close"));
  // A second upload clears the scale first.
  stock::uploadToNetworkScale(*devices_, settings_, {cheese()});
  // Two goods from the first upload and one from the second would leave three lines if the scale
  // were not cleared.
  EXPECT_EQ(plus().count('\n'), 1);
}

TEST_F(NetworkScaleTest, ScriptedFailuresStopWithTheirMessages) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"fail Open code 7\n", "Not open scale port 20304 IP address 192.168.0.5 error 7"},
      {"fail SendPLU 2 code 9\n", "Error CAScentre_DLL_printScale.Scale IP=192.168.0.5 error 9"},
  };
  for (const auto& c : cases) {
    // Written after devices_ was built, so this relies on the script being read when the device is
    // used, not at construction.
    writeFile(dir_.filePath(QStringLiteral("script.txt")), c.script);
    ScaleGoods second = cheese();
    second.fid = 60;
    try {
      stock::uploadToNetworkScale(*devices_, settings_, {cheese(), second});
      ADD_FAILURE() << c.script;
    } catch (const stock::ScaleUploadError& error) {
      EXPECT_EQ(error.text().toStdString(), c.message);
    }
  }
}

TEST(ScaleManagerTest, RowsThroughOdbcInOneTransaction) {
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")) ||
      !QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so")))
    GTEST_SKIP() << "QODBC or the SQLite ODBC driver is not installed (scripts/install-deps.sh)";
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("manager.db"));
  // Left empty, so no driver registered on the machine is involved; the data source below names
  // its driver by full path.
  writeFile(dir.filePath(QStringLiteral("odbcinst.ini")), "");
  writeFile(dir.filePath(QStringLiteral("odbc.ini")),
            ("[Base_mdb]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nDatabase=" + file + "\n").toUtf8());
  // Set before the first connection, since the driver manager finds its files through them.
  // ODBCSYSINI takes a folder, while ODBCINI takes a file.
  qputenv("ODBCSYSINI", dir.path().toUtf8());
  qputenv("ODBCINI", dir.filePath(QStringLiteral("odbc.ini")).toUtf8());
  {
    // The test reads the table through the same data source.
    QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("manager"));
    lite.setDatabaseName(QStringLiteral("Base_mdb"));
    ASSERT_TRUE(lite.open());
    QSqlQuery(lite).exec(QStringLiteral(
        "create table Products (ID integer primary key autoincrement, PLU integer unique, Prefix varchar(2), "
        "Price varchar(50), Type varchar(50), LiteName1 varchar(255), LiteName2 varchar(255))"));
    // A row from before the upload. The first upload clears the table, so goods 5 must not appear
    // in the result.
    QSqlQuery(lite).exec(QStringLiteral("insert into Products (PLU, Prefix) values (5, '98')"));
  }
  auto rows = [] {
    QSqlDatabase lite = QSqlDatabase::database(QStringLiteral("manager"));
    QSqlQuery q(lite);
    q.exec(QStringLiteral("select PLU, Prefix, Price, Type, LiteName1, LiteName2 from Products order by PLU"));
    QStringList out;
    while (q.next()) {
      QStringList row;
      for (int i = 0; i < 6; ++i) row << q.value(i).toString();
      out << row.join(u'|');
    }
    return out.join(QStringLiteral("; ")).toStdString();
  };
  ScaleGoods water = cheese();
  water.fid = 60;
  water.name = QStringLiteral("Вода");
  water.unit = QStringLiteral("л");
  // "21" becomes the prefix of the kilogram goods, while water in litres gets 99. In this mode
  // both have the type вес., whatever their unit.
  stock::uploadToScaleManager(QStringLiteral("Base_mdb"), {cheese(), water}, stock::ScaleManagerUpload::Weighed, true,
                              QStringLiteral("21"), u',');
  EXPECT_EQ(rows(), "57|21|125,5|вес.|Сыр|------; 60|99|125,5|вес.|Вода|------");
  // The same goods again without clearing: refused whole, the rows as they were.
  EXPECT_THROW(stock::uploadToScaleManager(QStringLiteral("Base_mdb"), {water}, stock::ScaleManagerUpload::Listed,
                                           false, QStringLiteral("21"), u','),
               stock::ScaleUploadError);
  EXPECT_EQ(rows(), "57|21|125,5|вес.|Сыр|------; 60|99|125,5|вес.|Вода|------");
  // One item with clearing replaces its row.
  water.price = shell::Currency::fromInt(30);
  // Clearing for one item removes the row of that goods and leaves 57 alone. This mode writes the
  // unit л as the type, and a whole price comes out as 30 with no decimals.
  stock::uploadToScaleManager(QStringLiteral("Base_mdb"), {water}, stock::ScaleManagerUpload::OneItem, true,
                              QStringLiteral("21"), u',');
  EXPECT_EQ(rows(), "57|21|125,5|вес.|Сыр|------; 60|99|30|л|Вода|------");
  // Done last, once the local handles are gone, so that the connection does not outlive the
  // temporary database file.
  QSqlDatabase::removeDatabase(QStringLiteral("manager"));
}

}  // namespace
