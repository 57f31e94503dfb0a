/*
 * Checks the catalogue CSV export from database rows to bytes on disk. A fixture gives each test
 * its own program folder, database and shell services; tests insert groups and goods, run the full
 * or the group export, then compare the file, the returned result and the event log. The full
 * export is held to a stored file byte for byte, while the group export is decoded and checked
 * field by field. Two plain tests need no database and cover the text encoding, the refusal
 * messages and the proposed file name.
 */
#include "catalog/catalog_csv.h"

#include "shell/ini_file.h"
#include "shell/shell_services.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Nulls that still carry a type, so one Goods field can hold either a value or SQL NULL when it is
// bound to the insert.
const QVariant kNullText{QMetaType(QMetaType::QString)};
const QVariant kNullDouble{QMetaType(QMetaType::Double)};
const QVariant kNullInt{QMetaType(QMetaType::Int)};

// One TNOMENKL row to insert. A field the test leaves alone goes in as NULL, apart from the marks
// ud and del, which start at 0, so each test sets just the values it is about.
struct Goods {
  Goods(qint64 key, qint64 groupKey, const QString& goodsName) : id(key), group(groupKey), name(goodsName) {}

  qint64 id;
  qint64 group;
  QString name;
  QVariant srok = kNullText, izm = kNullText, cenaz = kNullDouble, cenar = kNullDouble, shkod = kNullText,
           shkod2 = kNullText, izgot = kNullText, webdescr = kNullText, kolup = kNullDouble, strana = kNullText,
           skidka = kNullDouble, minost = kNullDouble, comment = kNullText, datav = kNullText;
  // A variant and not an int because three states matter: 0 and NULL both count as live, 1 as
  // deleted.
  QVariant ud = 0;
  int del = 0;
};

Goods deleted(qint64 id, qint64 group, const QString& name) {
  Goods g{id, group, name};
  g.ud = 1;
  return g;
}

// Gives an empty array both for an empty file and for one that can't be opened. A test that
// expects no bytes has to check separately that the file exists.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CatalogCsv : public ::testing::Test {
 protected:
  void addGroup(qint64 id, const QString& name, int ud, const QVariant& parent) {
    database_.db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD, FPARENT) values (?, ?, ?, ?, ?)"),
                        {id, QString::number(id), name, ud, parent});
  }
  // The twenty values are bound by position, so their order must follow the column list exactly; a
  // new column needs its name, its placeholder and its value at the same place. FKOD is the key
  // written as text.
  void addGoods(const Goods& g) {
    database_.db().exec(
        QStringLiteral("insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FSROK, FIZM, FCENAZ, FCENAR, FSHKOD, "
                       "FSHKOD2, FIZGOT, FWEBDESCR, FKOLUP, FSTRANA, FSKIDKA, FMINOST, FCOMMENT, FDATAV, FUD, FDEL) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {g.id,      QString::number(g.id),
         g.group,   g.name,
         g.srok,    g.izm,
         g.cenaz,   g.cenar,
         g.shkod,   g.shkod2,
         g.izgot,   g.webdescr,
         g.kolup,   g.strana,
         g.skidka,  g.minost,
         g.comment, g.datav,
         g.ud,      g.del});
  }
  // Two live groups (one without live goods), a deleted group, goods that
  // must be left out and two goods that exercise every value rule.
  void addCatalogue() {
    // The trailing blanks are part of the data that the full export has to handle, and the NULL
    // parent marks a group with nothing above it.
    addGroup(7, QStringLiteral("Бытовая химия  "), 0, kNullInt);
    // Its only goods item, 106, is deleted, yet the group still counts: the full export reports
    // two groups.
    addGroup(9, QStringLiteral("Авто; мото"), 0, 7);
    addGroup(8, QStringLiteral("Архив"), 1, 0);
    Goods soap{101, 7, QStringLiteral("Мыло; детское")};
    // A semicolon separates fields in the file, so it can't stay in a value. The group test shows
    // two treatments: in the name it becomes an underscore, in the unit and the barcode it is
    // dropped, so " 4600;01 " comes out as 460001.
    soap.srok = QStringLiteral("   ");
    // The group test expects this unit as "шт", and the blank srok above as "n", the same mark
    // that a NULL unit gets.
    soap.izm = QStringLiteral("шт;");
    soap.cenaz = 100.0;
    soap.cenar = 12.5;
    soap.shkod = QStringLiteral(" 4600;01 ");
    soap.shkod2 = QStringLiteral("А-1;2");
    soap.izgot = QStringLiteral("ООО \"Чистота\"");
    // The line break inside the value must not reach the file as CR LF: the group test splits on
    // CR LF and would then find more than four pieces.
    soap.webdescr = QStringLiteral("Строка1\r\nстрока2");
    soap.comment = QStringLiteral("к;м");
    soap.datav = QStringLiteral("01.02.2024");
    soap.del = 1;  // blocked for sale, still exported
    addGoods(soap);
    Goods scent{102, 7, QStringLiteral("Ароматизатор 'Лес'")};
    scent.srok = QStringLiteral("до 2025;12");
    scent.cenar = 1.125;
    // Mixes characters that Windows-1251 has with é and an emoji, which it lacks and which the
    // encoder leaves out.
    scent.webdescr = QStringLiteral("№5 € ™ café 😀");
    scent.kolup = 2.5;
    scent.strana = QStringLiteral("Україна");
    scent.skidka = 10.0;
    scent.minost = 0.75;
    scent.ud = kNullInt;  // no deletion mark: live
    addGoods(scent);
    addGoods(deleted(103, 7, QStringLiteral("Бумага")));
    // Live itself, but its group 8 is deleted, so it stays out of the full export.
    addGoods(Goods(104, 8, QStringLiteral("В удалённой группе")));
    // No group 99 is ever inserted, so the full export has nowhere to put this item.
    addGoods(Goods(105, 99, QStringLiteral("Без группы")));
    addGoods(deleted(106, 9, QStringLiteral("Удалённый")));
  }
  QString target(const QString& name = QStringLiteral("out.csv")) const { return folder_.file(name); }
  QByteArray eventLog() const { return readFile(services_.logs.eventLogPath()); }

  testsupport::TemporaryProgramFolder folder_{false};
  // Must stay declared before services_, which is built from this database's connection; members
  // are constructed in declaration order.
  testsupport::TestDatabase database_;
  shell::ShellServices services_{database_.db()};
  const catalog::CatalogCsvOptions comma_{QStringLiteral(",")};
};

TEST_F(CatalogCsv, FullExportWritesTheCatalogueByteForByteLogsAndAnnounces) {
  addCatalogue();
  const QString path = target();
  const catalog::CatalogCsvResult result = catalog::exportCatalogCsv(services_, path, comma_);

  ASSERT_TRUE(result.written) << result.message.toStdString();
  const QByteArray expected = readFile(QStringLiteral(DERADO7RE_CATALOG_FIXTURES "/catalog_full.csv"));
  // Without this check an unreadable stored file would read as empty and would match an export
  // that wrote nothing.
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(readFile(path), expected);
  EXPECT_EQ(result.message, QStringLiteral("Записано в  ") + path);
  EXPECT_EQ(result.groups, 2);
  EXPECT_EQ(result.goods, 2);
  EXPECT_TRUE(result.reloadGoodsList);
  // Compares just the end of the log, so whatever precedes the last semicolon of the entry, and
  // any earlier entries, don't matter.
  EXPECT_TRUE(QString::fromUtf8(eventLog())
                  .endsWith(QStringLiteral(";Выполнена полная выгрузка  номенклатуры товаров в файл ") + path +
                            QStringLiteral("\r\n")));
}

// The rows come from the keys passed in, not from the group: 101 and 102 belong to group 7 while
// group 9 is named. Key 555 matches no row and is skipped without failing the export.
TEST_F(CatalogCsv, GroupExportWritesTheGridRowsInTheirOrder) {
  addCatalogue();
  const QString path = target();
  // The grid's order, and a key deleted since the grid was loaded.
  const catalog::CatalogCsvResult result = catalog::exportGroupCsv(
      services_, path, {9, 7, QStringLiteral(" Авто;мото\n ")}, {101, 555, 102}, {QStringLiteral(".")});

  ASSERT_TRUE(result.written) << result.message.toStdString();
  const QStringList lines = shell::decodeWindows1251(readFile(path)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 4);  // three lines and the empty rest after the last CR LF
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Авто_мото;Доп.св-во;")));
  // The last header field joins the parent key and the group key, here 7 and 9.
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(";Дата;7_9;")));
  EXPECT_EQ(lines[0].count(u';'), 17);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Мыло_ детское;n;шт;100;12.5;460001;")));
  // A NULL unit becomes "n", but a NULL price stays an empty field.
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Ароматизатор 'Лес';до 2025_12;n;;1.125;")));
  EXPECT_TRUE(lines[2].contains(QStringLiteral(";2.5;Україна;10;0.75;")));
  EXPECT_EQ(lines[3], QString());
  EXPECT_EQ(result.message, QStringLiteral("Записано в  ") + path);
  // Unlike the full export, this one doesn't ask the caller to reload the goods list.
  EXPECT_FALSE(result.reloadGoodsList);
  EXPECT_TRUE(QString::fromUtf8(eventLog())
                  .endsWith(QStringLiteral(";Выполнена  выгрузка группы номенклатуры товаров в файл ") + path +
                            QStringLiteral("\r\n")));
}

TEST_F(CatalogCsv, PricesAndNumbersUseTheShortestFormAndTheRegionalSeparator) {
  addGroup(1, QStringLiteral("Г"), 0, 0);
  struct Case {
    QVariant price;
    QVariant pack;
    QString separator;
    QString line;  // fields 4, 5 and 11 as written
  };
  // A NULL pack size is written as 1, but a stored 0 stays 0, and a NULL price stays empty.
  // Rounding to 15 significant digits turns 0.1 + 0.2 into 0.3, and neither 0.00001 nor 1e15 falls
  // into exponent notation.
  const Case cases[] = {
      {12.5, 3.0, QStringLiteral(","), QStringLiteral(";12,5;12,5;3;")},
      {12.5, 0.5, QStringLiteral("."), QStringLiteral(";12.5;12.5;0.5;")},
      {100.0, kNullDouble, QStringLiteral(","), QStringLiteral(";100;100;1;")},
      {1.125, 1000000.0, QStringLiteral(","), QStringLiteral(";1,125;1,125;1000000;")},
      {-0.25, 0.0, QStringLiteral(","), QStringLiteral(";-0,25;-0,25;0;")},
      {0.0, 12.0, QStringLiteral(","), QStringLiteral(";0;0;12;")},
      {kNullDouble, 2.0, QStringLiteral(","), QStringLiteral(";;;2;")},
      // The value the table holds, to 15 significant digits, not cut to four places.
      {304.285714285714285, 0.333333333333333333, QStringLiteral(","),
       QStringLiteral(";304,285714285714;304,285714285714;0,333333333333333;")},
      {0.1 + 0.2, 1.0 / 8192, QStringLiteral("."), QStringLiteral(";0.3;0.3;0.0001220703125;")},
      {0.00001, 1e15, QStringLiteral(","), QStringLiteral(";0,00001;0,00001;1000000000000000;")},
  };
  for (const Case& c : cases) {
    // Each case reuses key 1, so the previous row has to go first. The target is reused too, so
    // every export after the first replaces an existing file.
    database_.db().exec(QStringLiteral("delete from TNOMENKL"));
    Goods g{1, 1, QStringLiteral("Т")};
    g.cenaz = g.cenar = c.price;
    g.kolup = c.pack;
    addGoods(g);
    const QString path = target();
    ASSERT_TRUE(catalog::exportGroupCsv(services_, path, {1, 0, QStringLiteral("Г")}, {1}, {c.separator}).written);
    // Piece 0 is the header, so piece 1 is the single goods row.
    const QStringList fields = shell::decodeWindows1251(readFile(path)).split(QStringLiteral("\r\n"))[1].split(u';');
    // Stops before the indexes below could run past the end of a shorter row.
    ASSERT_EQ(fields.size(), 18);
    // Indexes 3, 4 and 10 are fields 4, 5 and 11 counted from one: the two prices and the pack
    // size.
    EXPECT_EQ(u';' + QStringList({fields[3], fields[4], fields[10]}).join(u';') + u';', c.line)
        << c.price.toString().toStdString();
  }
}

TEST_F(CatalogCsv, NoLiveGroupGivesAnEmptyFileThatIsStillAnnounced) {
  addGroup(8, QStringLiteral("Архив"), 1, 0);
  addGoods(Goods(104, 8, QStringLiteral("В удалённой группе")));
  const QString path = target();
  const catalog::CatalogCsvResult result = catalog::exportCatalogCsv(services_, path, comma_);
  EXPECT_TRUE(result.written);
  // Needed beside the next check, because readFile also returns nothing for a missing file.
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(readFile(path), QByteArray());
  EXPECT_EQ(result.message, QStringLiteral("Записано в  ") + path);
}

TEST_F(CatalogCsv, AFailureLeavesTheTargetAsItWasAndLogsNothing) {
  addCatalogue();
  ASSERT_TRUE(folder_.write(QStringLiteral("old.csv"), "old catalogue\r\n"));
  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("folder.csv")));
  struct Case {
    const char* what;
    QString path;
    bool closeDatabase;
  };
  const Case cases[] = {
      {"missing folder", target(QStringLiteral("no/such/out.csv")), false},
      {"target is a folder", target(QStringLiteral("folder.csv")), false},
      {"database lost mid-export", target(QStringLiteral("old.csv")), true},
  };
  for (const Case& c : cases) {
    // Closes the connection for good, so this case has to stay last; the checks after the loop
    // read files only.
    if (c.closeDatabase) database_.db().close();
    const catalog::CatalogCsvResult result = catalog::exportCatalogCsv(services_, c.path, comma_);
    EXPECT_FALSE(result.written) << c.what;
    EXPECT_FALSE(result.message.isEmpty()) << c.what;
    EXPECT_FALSE(result.message.startsWith(QStringLiteral("Записано"))) << c.what;
  }
  EXPECT_FALSE(QFileInfo::exists(target(QStringLiteral("no/such/out.csv"))));
  EXPECT_EQ(readFile(target(QStringLiteral("old.csv"))), QByteArray("old catalogue\r\n"));
  // The log is read once after all the cases, so an entry from any one of them would show here.
  EXPECT_EQ(eventLog(), QByteArray());
}

// Characters without a Windows-1251 byte vanish with no substitute, so a text made only of them
// encodes to nothing.
TEST(CatalogCsvEncoding, Windows1251BytesAndWhatItCannotHoldLeftOut) {
  const struct {
    QString text;
    QByteArray bytes;
  } cases[] = {
      {QStringLiteral("Ab;1 \"x\""), QByteArray("Ab;1 \"x\"")},
      {QStringLiteral("АЯаяЁё"), QByteArray("\xC0\xDF\xE0\xFF\xA8\xB8")},
      {QStringLiteral("ЇїІіЄєҐґ№€™«»"), QByteArray("\xAF\xBF\xB2\xB3\xAA\xBA\xA5\xB4\xB9\x88\x99\xAB\xBB")},
      {QStringLiteral("é中"), QByteArray()},
      {QStringLiteral("a😀b"), QByteArray("ab")},  // both halves of the pair go
  };
  for (const auto& c : cases) EXPECT_EQ(catalog::encodeWindows1251(c.text), c.bytes) << c.text.toStdString();
}

// An empty refusal means the export may go ahead. The flag tells whether a group filter is on: the
// full export refuses with one, the group export without one. The proposed name puts day before
// month, so 5 March 2024 gives 05_03_2024, and carries no extension.
TEST(CatalogCsvCommands, RefusalsAndTheProposedGroupFileName) {
  using catalog::CatalogCsvScope;
  EXPECT_EQ(catalog::catalogCsvRefusal(CatalogCsvScope::AllGroups, true), QStringLiteral("Отключите фильтр по группе"));
  EXPECT_EQ(catalog::catalogCsvRefusal(CatalogCsvScope::AllGroups, false), QString());
  EXPECT_EQ(catalog::catalogCsvRefusal(CatalogCsvScope::OneGroup, false), QStringLiteral("Отфильтруйте товары группы"));
  EXPECT_EQ(catalog::catalogCsvRefusal(CatalogCsvScope::OneGroup, true), QString());
  EXPECT_EQ(catalog::proposedGroupCsvName(QDate(2024, 3, 5)), QStringLiteral("group_05_03_2024"));
}

}  // namespace
