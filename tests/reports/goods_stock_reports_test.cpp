// Stock by extra property, the last stocktakings with the hiding of goods never counted, and the reports' CSV files.
#include "reports/goods_stock_reports.h"
#include "support/goods_rows.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>

using shell::Currency;

namespace {

// One call of propertyValue: the goods' extra text, the prefix looked for in it and the text
// expected back. The literals are UTF-8 and go through fromUtf8 in the loop.
struct ValueCase {
  const char* extra;
  const char* prefix;
  const char* value;  // nullptr: not listed
};

// The prefix may stand anywhere in the text, and the spaces around what follows it are cut: "цвет
// красный oem=X1 " gives "X1". The match heeds case. A prefix that is empty or not found gives no
// value, and neither does one with nothing but spaces behind it.
TEST(PropertyValue, IsTheTextBehindThePrefix) {
  const ValueCase cases[] = {
      {"oem=AB-12", "oem=", "AB-12"}, {"цвет красный oem=X1 ", " oem=", "X1"},
      {"oemx=555", "oemx=", "555"},  // a longer prefix is cut whole
      {"oem=", "oem=", nullptr},      {"oem=   ", "oem=", nullptr},
      {"size=42", "oem=", nullptr},   {"", "oem=", nullptr},
      {"oem=AB", "", nullptr},        {"OEM=AB", "oem=", nullptr},
  };
  for (const ValueCase& c : cases) {
    const auto value = reports::propertyValue(QString::fromUtf8(c.extra), QString::fromUtf8(c.prefix));
    // A missing value has to come back as an empty optional; an optional holding an empty string
    // would fail here.
    if (c.value)
      EXPECT_EQ(value, std::optional<QString>(QString::fromUtf8(c.value))) << c.extra;
    else
      EXPECT_FALSE(value) << c.extra;
  }
}

// Four goods for the property reports. Goods 1, 2 and 3 carry "oem=", with 1 and 2 sharing the
// value A1; goods 4 carries another property and must stay out of every list. Only goods 2 lies
// outside group 1, and goods 3 has no ledger rows.
class PropertyStock : public testing::Test {
 protected:
  void SetUp() override {
    shell::Db& db = database.db();
    db.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (1, '1', 'Фильтры', 0)"));
    // The barcode is "46000" followed by the goods' number, so goods 3 can be scanned as 460003.
    // The update runs after addGoods because it fills columns of the row that addGoods inserts.
    const auto goods = [&db](int fid, const char* extra, int group, const char* article) {
      testsupport::addGoods(db, testsupport::GoodsRow(fid, QStringLiteral("Деталь %1").arg(fid))
                                    .withExtra(QString::fromUtf8(extra))
                                    .withGroup(group)
                                    .withBarcode(QStringLiteral("46000%1").arg(fid)));
      db.exec(QStringLiteral("update TNOMENKL set FSHKOD2 = ?, FIZGOT = 'Завод', FCOMMENT = 'прим.' where FID = ?"),
              {QString::fromUtf8(article), fid});
    };
    goods(1, "oem=A1", 1, "ART-1");
    // The prefix stands in the middle of this text, so the goods is listed only if the search
    // looks past the start.
    goods(2, "вес 2 oem=A1", 0, "ART-2");
    goods(3, "oem=B7", 1, "ART-3");
    goods(4, "size=40", 1, "ART-4");
    // Goods 1: 3 in warehouse 1 and 2 in warehouse 2; goods 2: 4 in warehouse 1.
    testsupport::addLedgerRow(db, 1, 1, 1, 3);
    // This row has to follow the one of warehouse 1: being the newer, it decides the cost shown
    // when no warehouse is chosen.
    testsupport::addLedgerRow(db, 1, 2, 1, 2);
    testsupport::addLedgerRow(db, 2, 1, 1, 4);
    // The cost is ten times the warehouse number, so the cost cell tells which row it was read
    // from: 10 for warehouse 1, 20 for warehouse 2.
    db.exec(QStringLiteral("update TOSTATOK set FCENAZ = FSCLAD * 10"));
  }

  reports::PropertyRequest request(std::optional<int> warehouse) {
    reports::PropertyRequest r;
    r.prefix = QStringLiteral("oem=");
    r.warehouse = warehouse;
    r.warehouses = {1, 2};
    return r;
  }

  testsupport::TestDatabase database;
};

// Rows come as goods 1, 3, 2, the order of their extra texts "oem=A1", "oem=B7", "вес 2 oem=A1".
// The checks below go by position, so a new goods item with "oem=" can shift them.
TEST_F(PropertyStock, SumsTheWarehousesOrTakesTheChosenOne) {
  shell::Db& db = database.db();
  const auto all = reports::propertyStock(db, request(std::nullopt));
  ASSERT_EQ(all.size(), 3u);  // by FSROK
  // 3 and 2 in two warehouses; the cost of the newest row of either.
  EXPECT_EQ(reports::propertyCells(all[0]),
            (QStringList{"1", "Деталь 1", "ART-1", "A1", "5", "0", "Завод", "прим.", "20"}));
  EXPECT_EQ(reports::propertyCell(all[1], 3), QStringLiteral("B7"));
  // Summed over the warehouses, goods without ledger rows show a zero balance but an empty cost.
  // With one warehouse chosen, as further down, the balance cell is empty too.
  EXPECT_EQ(reports::propertyCell(all[1], 4), QStringLiteral("0"));  // no ledger rows
  EXPECT_EQ(reports::propertyCell(all[1], 8), QString());
  EXPECT_EQ(reports::propertyCell(all[2], 4), QStringLiteral("4"));
  // Goods 1 gives 3 + 2 and goods 2 gives 4; B7 is left out of the total.
  EXPECT_EQ(reports::propertyTotal(all, QStringLiteral("A1")), Currency::fromInt(9));

  // Choosing a warehouse changes the balances and not the list: goods 2 and 3 keep their rows
  // although warehouse 2 holds none of them.
  const auto second = reports::propertyStock(db, request(2));
  EXPECT_EQ(reports::propertyCell(second[0], 4), QStringLiteral("2"));
  EXPECT_EQ(reports::propertyCell(second[2], 4), QString());  // nothing in warehouse 2

  // The file's rows are the grid's cells, each followed by ";".
  const QStringList lines = reports::propertyCsvLines(second, QStringLiteral("oem="),
                                                      QStringLiteral("01.02.2024 10:00"), QStringLiteral("Склад 2"));
  // The first three lines are skipped, so the comparison starts at the column headings. The prefix
  // itself heads the value column, and an empty cell still leaves its semicolon, as in "B7;;0".
  EXPECT_EQ(lines.mid(3),
            (QStringList{"Код ; Наименование ; Артикул;oem= ;Остаток;Мин.ост.;Иготовитель;Примечание;"
                         "Цена зак.;",
                         "1;Деталь 1;ART-1;A1;2;0;Завод;прим.;20;", "3;Деталь 3;ART-3;B7;;0;Завод;прим.;;",
                         "2;Деталь 2;ART-2;A1;;0;Завод;прим.;;"}));

  auto grouped = request(std::nullopt);
  // Goods 1 and 3 remain: goods 2 is in group 0, and goods 4 is in the group but lacks the prefix.
  grouped.groups = reports::GroupFilter({1});
  EXPECT_EQ(reports::propertyStock(db, grouped).size(), 2u);
  // A filter built from an empty list lets nothing through, while the request's untouched filter
  // let all three goods through above.
  grouped.groups = reports::GroupFilter(std::vector<int>{});
  EXPECT_TRUE(reports::propertyStock(db, grouped).empty());
  auto blank = request(std::nullopt);
  // A prefix of spaces alone counts as no prefix and lists nothing.
  blank.prefix = QStringLiteral("  ");
  EXPECT_TRUE(reports::propertyStock(db, blank).empty());
}

// The scanned code finds one goods item, and the list is then made of the goods whose whole extra
// text equals its own. The value behind the prefix comes back through the last argument.
TEST_F(PropertyStock, AScanListsTheGoodsSharingTheScannedText) {
  shell::Db& db = database.db();
  QString value;
  // Goods 2's text differs from goods 1's, so the scan of goods 1 lists it alone.
  auto rows = reports::propertyStockByScan(db, request(std::nullopt), reports::ScanField::Article,
                                           QStringLiteral("ART-1"), &value);
  EXPECT_EQ(value, QStringLiteral("A1"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(reports::propertyCell(rows[0], 4), QStringLiteral("5"));
  // The scan leaves the cost empty even for goods with ledger rows; the full list shows 20 for the
  // same goods.
  EXPECT_EQ(reports::propertyCell(rows[0], 8), QString());
  rows = reports::propertyStockByScan(db, request(std::nullopt), reports::ScanField::Barcode, QStringLiteral("460003"),
                                      &value);
  EXPECT_EQ(value, QStringLiteral("B7"));
  // An apostrophe is a code like any other: no goods, no error.
  rows = reports::propertyStockByScan(db, request(std::nullopt), reports::ScanField::Article, QStringLiteral("A'1"),
                                      &value);
  EXPECT_TRUE(rows.empty());
  // The variable still held "B7" from the scan before, so this also checks that a scan finding
  // nothing clears it.
  EXPECT_TRUE(value.isEmpty());
}

TEST(PropertyTotal, AddsTheStockTheCellsShow) {
  // Builds a row with just the fields the total reads: the value it is matched by, the balance,
  // and the summed amount where there is one.
  const auto row = [](const char* value, double balance, std::optional<Currency> summed = std::nullopt) {
    reports::PropertyRow r;
    r.value = QString::fromUtf8(value);
    r.balance = balance;
    r.summed = summed;
    return r;
  };
  const double none = reports::PropertyRow::kNone;
  const std::vector<reports::PropertyRow> rows = {
      row("X", 3),     row("X", none),  // an empty cell counts as nothing
      row("X", 1.5),   row("X", none, *Currency::parse(QStringLiteral("0.25"))),
      row("X", 1e300),  // too big for an amount: counts as nothing
      row("Y", 7)};
  // 3 + 1.5 + 0.25 = 4.75. The 0.25 comes from a row whose balance is none, so the summed amount
  // counts by itself; the 7 belongs to another value.
  EXPECT_EQ(reports::propertyTotal(rows, QStringLiteral("X")), *Currency::parse(QStringLiteral("4.75")));
}

// Goods 1 is counted in both stocktakings, goods 2 in the unposted one, goods 3 in neither, and
// goods 4 is hidden from the start.
class LastStocktakings : public testing::Test {
 protected:
  void SetUp() override {
    shell::Db& db = database.db();
    for (int g = 1; g <= 4; ++g) testsupport::addGoods(db, testsupport::GoodsRow(g, QStringLiteral("Товар %1").arg(g)));
    // FUD = 1 marks hidden goods. Goods 4 has no stocktaking line either, so it shows that goods
    // already hidden are neither listed nor hidden a second time.
    db.exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 4"));
    db.exec(QStringLiteral("insert into TINV (FID, FREG) values (1, 1)"));
    db.exec(QStringLiteral("insert into TINV (FID, FREG) values (2, 0)"));  // never posted
    const auto line = [&db](int fid, int document, int goods, double counted) {
      db.exec(QStringLiteral("insert into TINVS (FID, FNUMDOC, FTOVAR, FKOLF) values (?, ?, ?, ?)"),
              {fid, document, goods, counted});
    };
    line(10, 1, 1, 5);
    line(11, 2, 1, 7.5);  // the newest line of goods 1
    line(12, 2, 2, 3);    // goods 2: only in the unposted stocktaking
  }
  testsupport::TestDatabase database;
};

// A line counts whether or not its stocktaking was posted: goods 1 shows 7.5 from unposted
// document 2, and goods 2 is spared the hiding by its line there.
TEST_F(LastStocktakings, ShowTheNewestLineAndHideOnlyGoodsNeverCounted) {
  shell::Db& db = database.db();
  const auto rows = reports::lastStocktakings(db);
  ASSERT_EQ(rows.size(), 3u);
  // The quantity is text with the system's decimal separator, so the expected text is built the
  // same way to pass under any locale.
  EXPECT_EQ(rows[0].counted, QStringLiteral("7.5").replace(u'.', QLocale::system().decimalPoint()));
  EXPECT_EQ(rows[0].document, QStringLiteral("2"));
  EXPECT_EQ(rows[1].counted, QStringLiteral("3"));
  EXPECT_EQ(rows[2].goods, 3);
  EXPECT_TRUE(rows[2].counted.isEmpty() && rows[2].document.isEmpty());
  const QStringList csv = reports::lastStocktakingCsvLines(rows);
  // The heading and one line for each of the three goods.
  EXPECT_EQ(csv.size(), 4);
  EXPECT_EQ(csv[0], QStringLiteral("Код тов.;Вся номенклатура;Колич.;№ докум.;"));

  // The result is the number of goods newly hidden, here goods 3 alone.
  EXPECT_EQ(reports::hideNeverStocktaken(db), 1);
  EXPECT_EQ(testsupport::queryRows(db, QStringLiteral("select FID, FUD from TNOMENKL order by FID")),
            "1|0; 2|0; 3|1; 4|1");
}

// Sorted in the program, the list keeps the engine's order of the names:
// pad spaces, a tab, leading spaces, Cyrillic and Latin, a missing name.
TEST(LastStocktakingsOrder, FollowsTheEnginesOrderOfNames) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  // The name "a" occurs twice, as goods 3 and 8, so that the order of equal names is checked as
  // well.
  const QStringList names = {QStringLiteral("b"), QStringLiteral("a\t"), QStringLiteral("a"), QStringLiteral(" z"),
                             QStringLiteral("Я"), QStringLiteral("я"),   QStringLiteral("A"), QStringLiteral("a"),
                             QStringLiteral("ё"), QStringLiteral("")};
  for (int g = 0; g < names.size(); ++g) testsupport::addGoods(db, testsupport::GoodsRow(g + 1, names[g]));
  // Goods 10 was added with an empty name and gets its NULL here.
  db.exec(QStringLiteral("update TNOMENKL set FDESCR = null where FID = 10"));
  QStringList expected;
  // The expected order is asked of the engine, so the test holds whatever the collation of the
  // column. FID settles equal names.
  QSqlQuery query = db.exec(QStringLiteral("select FID from TNOMENKL where FUD = 0 order by FDESCR asc, FID"));
  while (shell::Db::next(query)) expected << query.value(0).toString();
  QStringList got;
  for (const reports::LastStocktakingRow& row : reports::lastStocktakings(db)) got << QString::number(row.goods);
  EXPECT_EQ(got, expected);
}

// A failure part way leaves every goods item as it was.
TEST_F(LastStocktakings, AFailedHidingChangesNoGoods) {
  shell::Db& db = database.db();
  // Hundreds of goods never counted, so that the hiding takes several batches and reaches goods
  // 440 only after some have gone through.
  for (int g = 5; g <= 450; ++g) testsupport::addGoods(db, testsupport::GoodsRow(g, QStringLiteral("Х %1").arg(g)));
  db.exec(QStringLiteral("create exception NO_HIDE 'refused'"));
  db.exec(
      QStringLiteral("create trigger TEST_NO_HIDE for TNOMENKL before update as begin "
                     "if (new.FID = 440 and new.FUD = 1) then exception NO_HIDE; end"));
  // Makes the goods and the trigger lasting, so the rollback below can undo only what the hiding
  // did.
  db.commit();
  int reported = 0;
  EXPECT_THROW(reports::hideNeverStocktaken(db, [&reported](int done, int) { reported = done; }), shell::DbError);
  EXPECT_GT(reported, 0);  // batches before the failing one had gone through
  // A batch committed on its own would outlive this rollback and raise the count below, where the
  // one hidden goods item is goods 4 from SetUp.
  db.rollback();
  EXPECT_EQ(testsupport::queryRows(db, QStringLiteral("select count(*) from TNOMENKL where FUD = 1")), "1");
}

TEST(ReportCsv, WritesWholeFilesInEitherEncodingOrNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("отчет.csv"));
  // csvLine puts a semicolon after each cell, the last included; quotedCell adds none, so the
  // second line is joined by hand and ends without one.
  const QStringList lines = {reports::csvLine({QStringLiteral("Маржа"), QStringLiteral("1.5")}),
                             reports::quotedCell(QStringLiteral("a;b")) + u';' +
                                 reports::quotedCell(QStringLiteral("say \"hi\"")) + u';' +
                                 reports::quotedCell(QStringLiteral("x\ny"))};
  auto result = reports::writeCsvFile(path, reports::csvBytes(lines, reports::CsvEncoding::Windows1251));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.message, QStringLiteral("Сохранено в ") + path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Each line ends in CR LF, while the line break inside a quoted cell stays a bare LF and a quote
  // is doubled. The file is opened without text mode, so these bytes are seen as written.
  EXPECT_EQ(file.readAll(), QByteArray("\xCC\xE0\xF0\xE6\xE0;1.5;\r\n\"a;b\";\"say \"\"hi\"\"\";\"x\ny\"\r\n"));
  // Closed before the next write, as the same QFile is opened again to read the new contents.
  file.close();

  // Written over the longer file of before: the comparison also fails if any of the old contents
  // remain.
  result = reports::writeCsvFile(path, reports::csvBytes({QStringLiteral("Маржа;")}, reports::CsvEncoding::Utf8));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("Маржа;\r\n"));
  file.close();

  // A name the program cannot write under: the message, and nothing half written.
  const QString held = dir.filePath(QStringLiteral("held"));
  // A folder holding the name makes the write fail on any system and for any user, which file
  // permissions would not do.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("held")));
  result = reports::writeCsvFile(held, QByteArray("x"));
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.message.startsWith(QStringLiteral("Файл ") + held +
                                        QStringLiteral(" недоступен для записи! Открыт в другой программе (Excel)?\n")))
      << result.message.toStdString();
  EXPECT_TRUE(result.message.contains(QStringLiteral("под этим именем лежит папка"))) << result.message.toStdString();
  // Only the report written earlier is counted, as the folder is no file; a leftover partial file
  // would make it two.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

}  // namespace
