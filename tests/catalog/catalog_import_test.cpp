// The catalogue CSV import: the reading rules, the rows added, the generators, and the files refused whole.
#include "catalog/catalog_import.h"
#include "catalog/catalog_csv.h"
#include "catalog/ui/obmen.h"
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
  QString text;
  for (int i = 0; i < catalog::kImportColumns; ++i) text += fields.value(i) + u';';
  return (encoding == CsvEncoding::Ansi ? catalog::encodeWindows1251(text) : text.toUtf8()) + "\r\n";
}

QByteArray group(const QString& name, const QString& key) {
  QStringList f(17);
  f[0] = name;
  f[2] = QStringLiteral("Ед.изм. ");
  f[16] = key;
  return line(f);
}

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

class CatalogImport : public testing::Test {
 protected:
  catalog::CatalogImport run(const QByteArray& bytes, int warehouse = 3) {
    const catalog::CatalogFileRead read = catalog::readCatalogCsv(bytes, CsvEncoding::Ansi, "nom.csv");
    EXPECT_EQ(read.error, "");
    shell::PostingUnit unit(db());
    catalog::CatalogImport result = catalog::importCatalogRows(db(), read.rows, warehouse);
    if (result.ok) {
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
};

TEST_F(CatalogImport, AddsNewGroupsAndGoodsUnderTheNearestGroupLine) {
  db().exec("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (15, '15', 'Есть', 0)");
  db().exec("insert into TNOMENKL (FID, FKOD, FDESCR, FGROUP) values (12, '12', 'Было', 15)");
  const catalog::CatalogImport result =
      run(group("Чай", "0_15") + goods("Зелёный", "11", "1 234,50 руб", "12.5") + goods("Новое имя", "12") +
          group("Кофе", "15_16") + goods("Арабика", "13", "", "", "кг") + goods("Арабика ещё", "13"));
  ASSERT_TRUE(result.ok) << result.message.toStdString();
  EXPECT_EQ(result.groupsAdded, 1);
  EXPECT_EQ(result.goodsAdded, 2);
  EXPECT_EQ(rows("select fid, fparent, fdescr, fsklad, f1c from tpgroup where fid = 16"), "16|15|Кофе|3|_");
  EXPECT_EQ(rows("select fid, fkod, fgroup, fdescr, fizm, fcenaz, fcenar, fkolup, fshkod, fsrok, fsklad from tnomenkl "
                 "where fid in (11, 12, 13) order by fid"),
            "11|11|15|Зелёный|шт.|1234.5|12.5|1|_||3; 12|12|15|Было|null|null|null|null|null|null|null; "
            "13|13|16|Арабика|кг|0|0|1|_||3");
}

TEST_F(CatalogImport, TheGeneratorsGoPastTheFilesKeys) {
  db().exec("set generator GEN_TNOMENKL_ID to 480");
  db().exec("insert into TNOMENKL (FID, FKOD, FDESCR) values (500, '500', 'Есть')");
  ASSERT_TRUE(run(group("Г", "0_20") + goods("Один", "490") + goods("Есть", "500")).ok);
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
  const Case cases[] = {
      {"code 0", good + goods("Два", "0"), "Укажите код товаров  (строка 3)"},
      {"code no number", good + goods("Два", "2x"), "3-Ошибка в строке"},
      {"code too large", good + goods("Два", "99999999999"), "3-Ошибка в строке"},
      {"goods before a group", goods("Два", "22") + good, "1-Ошибка в строке"},
      {"group key", good + group("Г2", "20"), "3-Ошибка в строке"},
      {"price no number", good + goods("Два", "22", "1,2,3"), "3-Ошибка в строке"},
      {"name too long", good + goods(QString(421, u'я'), "22"), "3-Ошибка в строке"},
  };
  for (const Case& c : cases) {
    const catalog::CatalogImport result = run(c.bytes);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_TRUE(result.message.startsWith(QString::fromUtf8(c.expected)))
        << c.name << ": " << result.message.toStdString();
    EXPECT_EQ(rows("select count(*) from tnomenkl"), "0") << c.name;
    EXPECT_EQ(rows("select count(*) from tpgroup"), "0") << c.name;
  }
}

TEST(CatalogCsvRead, ReadsFieldsByTheirSemicolonsAndNamesABadLine) {
  const QByteArray ansi = group("Чай", "0_15") + goods("Пуэр", "11", "1 234,50 руб", "-12.5");
  catalog::CatalogFileRead read = catalog::readCatalogCsv(ansi, CsvEncoding::Ansi, "nom.csv");
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.rows.size(), 2U);
  EXPECT_EQ(read.rows[1][0], QStringLiteral("Пуэр"));
  EXPECT_EQ(read.rows[1][2], QStringLiteral("шт."));
  EXPECT_EQ(read.rows[1][3], "1234,50");
  EXPECT_EQ(read.rows[1][4], "12.5");

  struct Case {
    const char* name;
    QByteArray bytes;
    CsvEncoding encoding;
    const char* expected;
  };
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
    EXPECT_TRUE(read.rows.empty()) << c.name;
  }
  // A short line is padded; UTF-8 chosen for a UTF-8 file reads it.
  read = catalog::readCatalogCsv("a;b;\r\n" + line({QStringLiteral("Чай")}, CsvEncoding::Utf8), CsvEncoding::Utf8, "x");
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.rows[0].size(), 17);
  EXPECT_EQ(read.rows[1][0], QStringLiteral("Чай"));
  EXPECT_EQ(catalog::todaysCatalogFileName(QDate(2025, 2, 1), 12), "01_02_25_12_nom.csv");
}

class ObmenWindow : public CatalogImport {
 protected:
  void SetUp() override {
    services_.settings.yafolder = folder_.path();
    services_.settings.id_mag = 2;
    window_.hooks.inform = [this](const QString& text) { told_ << text; };
    window_.hooks.goodsListWarehouse = [] { return 4; };
    today_ = folder_.filePath(catalog::todaysCatalogFileName(QDate::currentDate(), 2));
    QFile file(today_);
    file.open(QIODevice::WriteOnly);
    file.write(group("Чай", "0_15") + goods("Пуэр", "11"));
  }
  shell::ShellServices services_{db()};
  catalog::Tf_obmen window_{{}, services_};
  QTemporaryDir folder_;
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

// The window and its close button stay on a 1280-pixel screen.
TEST_F(ObmenWindow, FitsANarrowScreen) { EXPECT_LE(window_.minimumSizeHint().width(), 1200); }

TEST_F(ObmenWindow, ABadFileLeavesTheImportOff) {
  const QString bad = folder_.filePath("bad.csv");
  QFile file(bad);
  file.open(QIODevice::WriteOnly);
  file.write(group("Чай", "0_15") + "a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;\r\n");
  file.close();
  window_.MyLoadStringGrid(bad);
  EXPECT_FALSE(window_.SpeedButton9->isEnabled());
  ASSERT_EQ(told_.size(), 1);
  EXPECT_TRUE(told_[0].startsWith(QStringLiteral("Файл bad.csv, строка 2")));
}

}  // namespace
