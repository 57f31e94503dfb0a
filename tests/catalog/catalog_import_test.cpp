// The catalogue CSV import: the reading rules, the rows added, the generators, and the files refused whole.
#include "catalog/catalog_import.h"
#include "catalog/catalog_csv.h"
#include "catalog/import_file.h"
#include "catalog/ui/obmen.h"
#include "catalog/ui/spr_nom.h"
#include "shell/posting_unit.h"
#include "shell/shell_services.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

using catalog::CsvEncoding;

// One line of 17 fields, each followed by ";".
QByteArray line(const QStringList& fields, CsvEncoding encoding = CsvEncoding::Ansi) {
  // A list shorter than kImportColumns still gives a full line, since value(i) returns an empty
  // string past its end.
  QString text;
  for (int i = 0; i < catalog::kImportColumns; ++i) text += fields.value(i) + u';';
  return (encoding == CsvEncoding::Ansi ? catalog::encodeWindows1251(text) : text.toUtf8()) + "\r\n";
}

// The last field of a group line is its key, two numbers joined by an underscore with the parent
// first: "15_16" is group 16 under group 15. A bare "20" is refused.
QByteArray group(const QString& name, const QString& key) {
  QStringList f(17);
  f[0] = name;
  f[2] = QStringLiteral("Ед.изм. ");
  f[16] = key;
  return line(f);
}

// A goods line has "t" in the last field and its code in field 7. It names no group, so its place
// in the file decides which one it falls under. Prices and unit left out stay empty and are stored
// as 0 and "шт.".
QByteArray goods(const QString& name, const QString& code, const QString& purchase = {}, const QString& retail = {},
                 const QString& unit = {}) {
  QStringList f(17);
  f[0] = name;
  f[2] = unit;
  f[3] = purchase;
  f[4] = retail;
  f[7] = code;
  f[16] = QStringLiteral("t");
  return line(f);
}

// gtest builds the fixture anew for each test, so each has its own database and folder. The
// fixture shares its name with the import's result type, which must therefore be written
// catalog::CatalogImport here.
class CatalogImport : public testing::Test {
 protected:
  // Takes bytes through reading, importing, generators and commit, or rollback on a refusal. The
  // reader must accept the bytes, so the refusals tested through here are those of the import
  // itself.
  catalog::CatalogImport run(const QByteArray& bytes, int warehouse = 3) {
    const catalog::CatalogFileRead read = catalog::readCatalogCsv(bytes, CsvEncoding::Ansi, "nom.csv");
    EXPECT_EQ(read.error, "");
    shell::PostingUnit unit(db());
    catalog::CatalogImport result = catalog::importCatalogRows(db(), read.rows, warehouse);
    if (result.ok) {
      // Firebird does not roll a generator back with its transaction, so the generators are raised
      // only once the import is known to be ok.
      catalog::raiseGenerators(db(), result);
      unit.commit();
    } else {
      unit.rollback();
    }
    return result;
  }
  shell::Db& db() { return database_.db(); }
  std::string rows(const char* sql) { return testsupport::queryRows(db(), sql); }

  testsupport::TestDatabase database_;
  QTemporaryDir folder_;
};

// Group 15 and code 12 are stored beforehand, and code 13 comes twice in the file. That leaves one
// new group, 16, and two new goods, 11 and 13; the second line for 13 is skipped.
TEST_F(CatalogImport, AddsNewGroupsAndGoodsUnderTheNearestGroupLine) {
  db().exec("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (15, '15', 'Есть', 0)");
  db().exec("insert into TNOMENKL (FID, FKOD, FDESCR, FGROUP) values (12, '12', 'Было', 15)");
  const catalog::CatalogImport result =
      run(group("Чай", "0_15") + goods("Зелёный", "11", " 1234,50 ", "12.5") + goods("Новое имя", "12") +
          group("Кофе", "15_16") + goods("Арабика", "13", "", "", "кг") + goods("Арабика ещё", "13"));
  ASSERT_TRUE(result.ok) << result.message.toStdString();
  EXPECT_EQ(result.groupsAdded, 1);
  EXPECT_EQ(result.goodsAdded, 2);
  EXPECT_EQ(rows("select fid, fparent, fdescr, fsklad, f1c from tpgroup where fid = 16"), "16|15|Кофе|3|_");
  // Row 11 shows the conversions: " 1234,50 " loses its blanks and comma and becomes 1234.5. Row
  // 12 keeps its name and its nulls, so stored goods are neither changed nor filled in. Row 13 has
  // the name from its first line and lies in group 16, whose line came just before.
  EXPECT_EQ(rows("select fid, fkod, fgroup, fdescr, fizm, fcenaz, fcenar, fkolup, fshkod, fsrok, fsklad from tnomenkl "
                 "where fid in (11, 12, 13) order by fid"),
            "11|11|15|Зелёный|шт.|1234.5|12.5|1|_||3; 12|12|15|Было|null|null|null|null|null|null|null; "
            "13|13|16|Арабика|кг|0|0|1|_||3");
}

TEST_F(CatalogImport, TheGeneratorsGoPastTheFilesKeys) {
  db().exec("set generator GEN_TNOMENKL_ID to 480");
  db().exec("insert into TNOMENKL (FID, FKOD, FDESCR) values (500, '500', 'Есть')");
  ASSERT_TRUE(run(group("Г", "0_20") + goods("Один", "490") + goods("Есть", "500")).ok);
  // Only 490 is a new row, but the generator must also clear the stored 500. gen_id with a step of
  // 1 moves it on first, so it returns 501.
  EXPECT_EQ(db().scalar("select gen_id(GEN_TNOMENKL_ID, 1) from rdb$database").toInt(), 501);
  EXPECT_EQ(db().scalar("select gen_id(GEN_TPGROUP_ID, 1) from rdb$database").toInt(), 21);
}

TEST_F(CatalogImport, ABadLineRefusesTheWholeFileNamingTheLine) {
  const QByteArray good = group("Г", "0_20") + goods("Один", "21");
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* expected;
  };
  // The codes fail in different ways: 0 is a number but has its own message, "2x" is no number,
  // and 99999999999 does not fit in 32 bits. A name of 421 letters is refused, not cut.
  const Case cases[] = {
      {"code 0", good + goods("Два", "0"), "Укажите код товаров  (строка 3)"},
      {"code no number", good + goods("Два", "2x"), "3-Ошибка в строке"},
      {"code too large", good + goods("Два", "99999999999"), "3-Ошибка в строке"},
      {"goods before a group", goods("Два", "22") + good, "1-Ошибка в строке"},
      {"group key", good + group("Г2", "20"), "3-Ошибка в строке"},
      {"name too long", good + goods(QString(421, u'я'), "22"), "3-Ошибка в строке"},
  };
  for (const Case& c : cases) {
    const catalog::CatalogImport result = run(c.bytes);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_TRUE(result.message.startsWith(QString::fromUtf8(c.expected)))
        << c.name << ": " << result.message.toStdString();
    // The counts are 0 even where two good lines came first, because run() rolls them back. The
    // next case relies on this, as it uses the same database.
    EXPECT_EQ(rows("select count(*) from tnomenkl"), "0") << c.name;
    EXPECT_EQ(rows("select count(*) from tpgroup"), "0") << c.name;
  }
}

TEST(CatalogCsvRead, ReadsFieldsByTheirSemicolonsAndNamesABadLine) {
  const QByteArray ansi = group("Чай", "0_15") + goods("Пуэр", "11", "1234,50", "12.5");
  catalog::CatalogFileRead read = catalog::readCatalogCsv(ansi, CsvEncoding::Ansi, "nom.csv");
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.rows.size(), 2U);
  EXPECT_EQ(read.rows[1][0], QStringLiteral("Пуэр"));
  // goods() wrote an empty unit, so "шт." comes from the reader. The prices below stay text, comma
  // included; the import makes the numbers.
  EXPECT_EQ(read.rows[1][2], QStringLiteral("шт."));
  EXPECT_EQ(read.rows[1][3], "1234,50");
  EXPECT_EQ(read.rows[1][4], "12.5");

  struct Case {
    const char* name;
    QByteArray bytes;
    CsvEncoding encoding;
    const char* expected;
  };
  // "Чай" in Windows-1251 is not valid UTF-8, which shows up the wrong choice. The other way
  // round, decoding would give wrong letters instead of failing, so the reader has to recognise
  // UTF-8 itself. In the third case "a" to "r" are 18 fields; the last semicolon closes a field
  // and does not open a nineteenth.
  const Case cases[] = {
      {"1251 read as UTF-8", ansi, CsvEncoding::Utf8, "Файл nom.csv, строка 1: текст не в UTF-8"},
      {"UTF-8 read as 1251", line({QStringLiteral("Чай")}, CsvEncoding::Utf8), CsvEncoding::Ansi,
       "Файл nom.csv, строка 1: текст в UTF-8"},
      {"18 fields", ansi + "a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;\r\n", CsvEncoding::Ansi,
       "Файл nom.csv, строка 3: 18 полей"},
      {"empty", "", CsvEncoding::Ansi, "Файл nom.csv пуст."},
  };
  for (const Case& c : cases) {
    read = catalog::readCatalogCsv(c.bytes, c.encoding, "nom.csv");
    EXPECT_TRUE(read.error.startsWith(QString::fromUtf8(c.expected))) << c.name << ": " << read.error.toStdString();
    // A refusal hands over no rows at all: the line of 18 fields comes after two that read well.
    EXPECT_TRUE(read.rows.empty()) << c.name;
  }
  // A short line is padded; UTF-8 chosen for a UTF-8 file reads it.
  read = catalog::readCatalogCsv("a;b;\r\n" + line({QStringLiteral("Чай")}, CsvEncoding::Utf8), CsvEncoding::Utf8, "x");
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.rows[0].size(), 17);
  EXPECT_EQ(read.rows[1][0], QStringLiteral("Чай"));
  EXPECT_EQ(catalog::todaysCatalogFileName(QDate(2025, 2, 1), 12), "01_02_25_12_nom.csv");
}

// Names and prices are what they say: a control character in a name or a price that is not a plain non-negative
// decimal refuses the file at its line, before anything is imported; the tab and blanks around a price pass.
TEST_F(CatalogImport, HostileNamesAndPricesRefuseTheFileAtTheirLine) {
  struct Case {
    const char* name;
    QString goodsName, purchase, retail;
    const char* refusal;  // a part of the message; empty when the file is taken
    const char* stored;   // FDESCR|FCENAZ|FCENAR when taken
  };
  // Tab is the one control character here that passes in a name. A price may have one comma or
  // point and may end in it, so "8." is 8, and a blank price is 0.
  const Case cases[] = {
      {"NUL in the name", QStringLiteral("Ч") + QChar(0) + QStringLiteral("ай"), "1", "2", "управляющий символ (код 0)",
       ""},
      {"bell in the name", QStringLiteral("Чай\x07"), "1", "2", "управляющий символ (код 7)", ""},
      {"escape in the name", QStringLiteral("\x1b[31mЧай"), "1", "2", "управляющий символ (код 27)", ""},
      {"tab in the name", QStringLiteral("Чай\tзелёный"), "1", "2", "", "Чай\tзелёный|1|2"},
      {"minus", QStringLiteral("Чай"), "-100", "2", "«-100»", ""},
      {"exponent", QStringLiteral("Чай"), "1", "1e309", "«1e309»", ""},
      {"three groups", QStringLiteral("Чай"), "1,2,3", "2", "«1,2,3»", ""},
      {"two points", QStringLiteral("Чай"), "1", "12.5.1", "«12.5.1»", ""},
      {"blanks inside", QStringLiteral("Чай"), "1 234", "2", "«1 234»", ""},
      {"currency after", QStringLiteral("Чай"), "12 руб", "2", "«12 руб»", ""},
      {"blank prices", QStringLiteral("Чай"), "", " ", "", "Чай|0|0"},
      {"blanks around, comma", QStringLiteral("Чай"), " 7,50 ", "8.", "", "Чай|7.5|8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A group line carries the column titles in the price columns, as the export writes it.
    QStringList titles(17);
    titles[0] = QStringLiteral("Г");
    titles[3] = QStringLiteral("Цена з.");
    titles[4] = QStringLiteral("Цена р.");
    titles[16] = QStringLiteral("0_20");
    const QByteArray bytes =
        line(titles, CsvEncoding::Utf8) +
        line({QStringLiteral("Первый"), {}, {}, {}, {}, {}, {}, "21", {}, {}, {}, {}, {}, {}, {}, {}, "t"},
             CsvEncoding::Utf8) +
        line({c.goodsName, {}, {}, c.purchase, c.retail, {}, {}, "22", {}, {}, {}, {}, {}, {}, {}, {}, "t"},
             CsvEncoding::Utf8);
    // The same bytes go two ways, from memory through the reader and from disk through
    // importCatalogFile, and both must refuse alike.
    const catalog::CatalogFileRead read = catalog::readCatalogCsv(bytes, CsvEncoding::Utf8, "nom.csv");
    const QString file = folder_.filePath("nom.csv");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    shell::PostingUnit unit(db());
    const catalog::CatalogImport result = catalog::importCatalogFile(db(), file, CsvEncoding::Utf8, 3);
    if (*c.refusal) {
      unit.rollback();
      for (const QString& message : {read.error, result.message}) {
        EXPECT_TRUE(message.startsWith(QStringLiteral("Файл nom.csv, строка 3: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.refusal))) << message.toStdString();
      }
      EXPECT_TRUE(read.rows.empty());
      EXPECT_FALSE(result.ok);
    } else {
      ASSERT_EQ(read.error, "");
      ASSERT_TRUE(result.ok) << result.message.toStdString();
      unit.commit();
      EXPECT_EQ(rows("select trim(fdescr), fcenaz, fcenar from tnomenkl where fid = 22"), c.stored);
    }
    // The cases share one database and stored goods are not overwritten, so an FID 22 left behind
    // would hide what the next case imports.
    db().exec("delete from tnomenkl");
    db().exec("delete from tpgroup");
    db().commit();
  }
}

// Rows built in memory and never read from a file are held to the same names.
TEST_F(CatalogImport, ANulInARowsNameStopsTheImport) {
  QStringList groupRow(17), goodsRow(17);
  groupRow[0] = QStringLiteral("Г");
  groupRow[16] = QStringLiteral("0_20");
  goodsRow[0] = QStringLiteral("Ч") + QChar(0) + QStringLiteral("ай");
  goodsRow[7] = QStringLiteral("21");
  goodsRow[16] = QStringLiteral("t");
  shell::PostingUnit unit(db());
  // The rows go straight to the import, past the reader, so the import has to check names too. It
  // counts rows from 1, hence "2-" for the goods.
  const catalog::CatalogImport result = catalog::importCatalogRows(db(), {groupRow, goodsRow}, 3);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.startsWith(QStringLiteral("2-Ошибка в строке"))) << result.message.toStdString();
}

// A file over what a shop imports is refused before a line is read or a row written; the limits are lowered here
// so that a small file stands for a big one.
TEST_F(CatalogImport, AFileBeyondTheLimitsIsRefusedUpFront) {
  const QString file = folder_.filePath("big.csv");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  QByteArray bytes = group("Г", "0_20");
  for (int i = 1; i <= 9; ++i) bytes += goods(QStringLiteral("Товар %1").arg(i), QString::number(100 + i));
  out.write(bytes);
  out.close();
  const catalog::ImportFileLimits saved = catalog::importFileLimits();
  struct Case {
    const char* name;
    catalog::ImportFileLimits limits;
  };
  // The file has ten lines against a limit of 9, then one byte more than allowed. The other limit
  // keeps its usual value, so only one can refuse.
  for (const Case& c : {Case{"lines", {saved.maxBytes, 9}}, Case{"bytes", {bytes.size() - 1, saved.maxLines}}}) {
    SCOPED_TRACE(c.name);
    catalog::importFileLimits() = c.limits;
    const catalog::CatalogFileRead read = catalog::readCatalogFile(file, CsvEncoding::Ansi, 1000);
    shell::PostingUnit unit(db());
    const catalog::CatalogImport result = catalog::importCatalogFile(db(), file, CsvEncoding::Ansi, 3);
    // The unit is committed although the import was refused, so the empty TPGROUP below shows that
    // no row was written, not that one was taken back.
    unit.commit();
    // The limits are shared by the whole process. No ASSERT may stand between lowering and
    // restoring them: a failed one leaves the test at once, and later tests would run with the low
    // limits.
    catalog::importFileLimits() = saved;
    for (const QString& message : {read.error, result.message})
      EXPECT_TRUE(message.startsWith(QStringLiteral("Файл big.csv слишком велик для загрузки")))
          << message.toStdString();
    EXPECT_TRUE(read.rows.empty());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(rows("select count(*) from tpgroup"), "0");
  }
  // Exactly at the limits it is taken.
  catalog::importFileLimits() = {bytes.size(), 10};
  // The limits are inclusive, and the ten lines include the group line.
  const catalog::CatalogFileRead read = catalog::readCatalogFile(file, CsvEncoding::Ansi, 1000);
  catalog::importFileLimits() = saved;
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.lines, 10);
}

// Gives the window a real file of one group and one item under today's name, with hooks answering
// for the rest of the program. SpeedButton9 starts the import and SpeedButton4 commits it.
class ObmenWindow : public CatalogImport {
 protected:
  void SetUp() override {
    services_.settings.yafolder = folder_.path();
    services_.settings.id_mag = 2;
    window_.hooks.inform = [this](const QString& text) { told_ << text; };
    window_.hooks.goodsListWarehouse = [] { return 4; };
    today_ = folder_.filePath(catalog::todaysCatalogFileName(QDate::currentDate(), 2));
    // This local closes the file, and so writes it out, at the end of SetUp, before a test loads
    // it.
    QFile file(today_);
    file.open(QIODevice::WriteOnly);
    file.write(group("Чай", "0_15") + goods("Пуэр", "11"));
  }
  shell::ShellServices services_{db()};
  catalog::Tf_obmen window_{{}, services_};
  QString today_;
  QStringList told_;
};

TEST_F(ObmenWindow, RowsWaitUnseenUntilCommittedAndCloseDropsThem) {
  window_.MyLoadStringGrid2(today_);
  EXPECT_EQ(window_.StringGrid1->rowCount(), 2);
  ASSERT_TRUE(window_.SpeedButton9->isEnabled());
  window_.SpeedButton9->click();
  ASSERT_TRUE(window_.hasPendingRows()) << told_.join(u'|').toStdString();
  EXPECT_EQ(window_.DBGrid2->model()->rowCount(), 1);
  EXPECT_EQ(rows("select count(*) from tnomenkl"), "0");  // the main connection sees nothing yet
  window_.close();
  EXPECT_FALSE(window_.hasPendingRows());
  EXPECT_EQ(rows("select count(*) from tnomenkl"), "0");
  // Closing without a commit leaves the file, so the import can be repeated; after the commit
  // below it is gone.
  EXPECT_TRUE(QFile::exists(today_));

  window_.SpeedButton9->click();
  ASSERT_TRUE(window_.SpeedButton4->isEnabled());
  window_.SpeedButton4->click();
  db().commit();  // the main connection's snapshot ends, as a new window's read would
  EXPECT_EQ(rows("select fid, fgroup, fsklad from tnomenkl"), "11|15|4");
  EXPECT_EQ(told_.last(), services_.messages.mess(33, 2));
  EXPECT_FALSE(QFile::exists(today_));
  EXPECT_GE(db().scalar("select gen_id(GEN_TNOMENKL_ID, 0) from rdb$database").toInt(), 11);
}

// The goods list open beside the import shows the imported group once the
// import is committed, without being closed and opened again.
TEST_F(ObmenWindow, TheOpenGoodsListShowsTheImportedGroup) {
  services_.settings.sklad = QStringLiteral("4");
  catalog::Tf_spr_nom list({}, services_);
  list.openFromMenu(7, QPoint(0, 0));
  ASSERT_LT(list.groups().rowOfFid(15), 0);
  // This hook is the only link set up between the two windows; it repeats the call that opened the
  // list.
  window_.hooks.refreshGoodsList = [&] { list.openFromMenu(7, QPoint(0, 0)); };
  window_.MyLoadStringGrid2(today_);
  window_.SpeedButton9->click();
  ASSERT_TRUE(window_.SpeedButton4->isEnabled()) << told_.join(u'|').toStdString();
  window_.SpeedButton4->click();
  EXPECT_GE(list.groups().rowOfFid(15), 0);
  EXPECT_EQ(told_.last(), services_.messages.mess(33, 2));
  list.close();
}

// The window and its close button stay on a 1280-pixel screen.
TEST_F(ObmenWindow, FitsANarrowScreen) { EXPECT_LE(window_.minimumSizeHint().width(), 1200); }

TEST_F(ObmenWindow, ABadFileLeavesTheImportOff) {
  const QString bad = folder_.filePath("bad.csv");
  QFile file(bad);
  file.open(QIODevice::WriteOnly);
  file.write(group("Чай", "0_15") + "a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;\r\n");
  file.close();
  window_.MyLoadStringGrid(bad);
  // One bad line turns the whole file down: the import cannot be started, and the user is told
  // once.
  EXPECT_FALSE(window_.SpeedButton9->isEnabled());
  ASSERT_EQ(told_.size(), 1);
  EXPECT_TRUE(told_[0].startsWith(QStringLiteral("Файл bad.csv, строка 2")));
}

// A file of many lines: the preview holds its head only, the import takes every line, and a cancel halfway leaves
// nothing in the database and nothing to commit.
TEST_F(ObmenWindow, ALongFileIsPreviewedByItsHeadImportedWholeOrCancelledToNothing) {
  const QString big = folder_.filePath("big.csv");
  QFile file(big);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(group("Чай", "0_15"));
  // The codes run from 1001 to 3500, so the count and the lowest and highest key at the end show
  // that no line past the preview was lost. With the group line the file has 2,501 lines.
  for (int i = 1; i <= 2'500; ++i) file.write(goods(QStringLiteral("Товар %1").arg(i), QString::number(1000 + i)));
  file.close();
  window_.MyLoadStringGrid(big);
  EXPECT_EQ(window_.StringGrid1->rowCount(), catalog::Tf_obmen::kPreviewRows);
  ASSERT_TRUE(window_.SpeedButton9->isEnabled()) << told_.join(u'|').toStdString();

  std::vector<qint64> told;
  // The return value steers the import: true lets it go on, false stops it. The first call with
  // done at 2,000 or more cancels, and the size check below ensures an earlier call had let it go
  // on.
  window_.hooks.importProgress = [&](qint64 done, qint64 total) {
    EXPECT_EQ(total, 2'501);
    told.push_back(done);
    return done < 2'000;
  };
  window_.SpeedButton9->click();
  EXPECT_GE(told.size(), 2U);
  EXPECT_FALSE(window_.hasPendingRows());
  EXPECT_FALSE(window_.SpeedButton4->isEnabled());
  EXPECT_TRUE(told_.last().startsWith(QStringLiteral("Загрузка прервана"))) << told_.last().toStdString();
  // This ends the main connection's snapshot; without it the count could be 0 only because newer
  // rows are not visible yet.
  db().commit();
  EXPECT_EQ(rows("select count(*) from tnomenkl"), "0");

  window_.hooks.importProgress = {};
  window_.SpeedButton9->click();
  ASSERT_TRUE(window_.SpeedButton4->isEnabled()) << told_.last().toStdString();
  window_.SpeedButton4->click();
  db().commit();
  EXPECT_EQ(rows("select count(*), min(fid), max(fid) from tnomenkl"), "2500|1001|3500");
}

}  // namespace
