// The purchase CSV: reading and writing with "^", the export of an edited and of a posted receipt, the barcode rewrite,
// and the import into a receipt in each mode, with bad rows refused whole.

#include "receipt/purchase_csv.h"
#include "catalog/import_file.h"
#include "receipt_fixture.h"
#include "support/goods_rows.h"

#include <QFile>
#include <QTemporaryDir>

namespace receipttest {
namespace {

using receipt::PurchaseRows;

// Handed to the reader as the opening of its error text. The reader appends its own detail, so the
// tests check the start and the detail separately.
const QString kMess6 = QStringLiteral("Ошибка. Возможно в наименовании присутствует недопустимый символ.");
// Begins with a hyphen because the import puts the row number directly before it: row 2 gives
// "2-Ошибка в строке.".
const QString kMess1 = QStringLiteral("-Ошибка в строке.");

// Pads a short list with null strings up to PurchaseFieldCount, so an expected row can be compared
// whole with one from the reader or an export. A longer list is returned unshortened.
QStringList row12(std::initializer_list<QString> cells) {
  QStringList row(cells);
  while (row.size() < receipt::PurchaseFieldCount) row << QString();
  return row;
}

// A purchase line: name, barcode, series, purchase, retail, quantity, pack, maker, country, date, maker's price,
// article.
QStringList line(const QString& name, const QString& barcode, const QString& purchase, const QString& retail,
                 const QString& quantity, const QString& pack = {}, const QString& maker = {},
                 const QString& article = {}, const QString& series = {}, const QString& makerPrice = {}) {
  // The parameters are not in column order: series comes ninth in the call but goes to the third
  // cell, and the maker's price comes tenth but goes before the article. Country and date are left
  // empty. A changed column order has to be repeated here, or values land in the wrong cells
  // without a compile error.
  return row12(
      {name, barcode, series, purchase, retail, quantity, pack, maker, QString(), QString(), makerPrice, article});
}

// Runs the reader over raw bytes, with no file involved. Rows before a bad line are kept, the bad
// line and those after it are not, and the error is set beside them. A caller therefore has to
// look at the error, since a non-empty list of rows does not mean that the whole file was read.
TEST(PurchaseCsvRead, SplitsFieldsAndRefusesBadLinesNamingThem) {
  struct Case {
    const char* name;
    QByteArray bytes;
    int rows;           // rows kept
    QStringList first;  // the first row's leading cells
    QString error;      // a part of the error; empty when none
  };
  const Case cases[] = {
      {"caret is a semicolon", "A^B;123\n", 1, {"A;B", "123"}, {}},
      {"five separators give six fields", "Чай;1;;2;3;4,5\r\n", 1, {"Чай", "1", "", "2", "3", "4,5", ""}, {}},
      {"twelve fields", "a;b;c;d;e;f;g;h;i;j;k;l", 1, {"a", "b"}, {}},
      {"thirteen fields stop at the line", "a;b\na;b;c;d;e;f;g;h;i;j;k;l;m\nc", 1, {"a", "b"}, "строка 2: 13 полей"},
      {"windows-1251 is not UTF-8", "ok\n\xd7\xe0\xe9;1\n", 1, {"ok"}, "строка 2: текст не в UTF-8"},
      {"empty file", "\n", 0, {}, "z.csv пуст"},
      // A NUL cut the name short on its way into the database: the goods came out named "Ч".
      {"NUL in a name",
       QByteArray("ok\n\xd0\xa7\0\xd0\xb0\xd0\xb9;1\n", 16),
       1,
       {"ok"},
       "строка 2: наименование «Ч?ай» содержит недопустимый управляющий символ (код 0)"},
      {"escape in a name", "ok\n\x1b[0m;1\n", 1, {"ok"}, "строка 2: наименование «?[0m»"},
      {"tab in a name", "Чай\tзелёный;1\n", 1, {"Чай\tзелёный", "1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const receipt::PurchaseCsvRead read = receipt::readPurchaseCsv(c.bytes, QStringLiteral("z.csv"), kMess6);
    // A fatal check, because the comparison of cells below calls front(), which needs at least one
    // row. For the empty file the list of expected cells is empty too, so that loop does not run.
    ASSERT_EQ(static_cast<int>(read.rows.size()), c.rows);
    // Later code indexes cells by column without checking the length, so a line of one field must
    // also come back with the full number of cells.
    for (const QStringList& row : read.rows) EXPECT_EQ(row.size(), receipt::PurchaseFieldCount);
    // Compares the leading cells that the case lists; cells beyond them are not looked at.
    for (int i = 0; i < c.first.size(); ++i) EXPECT_EQ(read.rows.front().at(i), c.first.at(i));
    if (c.error.isEmpty()) {
      EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    } else {
      EXPECT_TRUE(read.error.startsWith(kMess6)) << read.error.toStdString();
      EXPECT_TRUE(read.error.contains(c.error)) << read.error.toStdString();
    }
  }
}

TEST(PurchaseCsvWrite, RoundTripKeepsSemicolonsAndTrimsCells) {
  // The second row is entirely empty. It shows that such a row is written and read back as a row
  // of its own and is not dropped.
  const PurchaseRows rows = {
      line(QStringLiteral(" Крем; для рук "), QStringLiteral("46001"), QStringLiteral("10.5"), QStringLiteral("20"),
           QStringLiteral("3"), {}, {}, QStringLiteral("A^1"), QStringLiteral("серия;2")),
      row12({})};
  const QByteArray bytes = receipt::writePurchaseCsv(rows);
  // Eleven separators stand for twelve empty cells, and the last record ends in a line feed as
  // well.
  EXPECT_TRUE(bytes.endsWith("\n;;;;;;;;;;;\n")) << bytes.toStdString();
  // The blanks around the name are gone, while the blank after the caret, inside the name, stays.
  EXPECT_TRUE(bytes.startsWith("Крем^ для рук;46001;серия^2;10.5;")) << bytes.toStdString();
  const receipt::PurchaseCsvRead read = receipt::readPurchaseCsv(bytes, QStringLiteral("z.csv"), kMess6);
  ASSERT_TRUE(read.error.isEmpty());
  // A line made of separators counts as a row, whereas the blank line in the reading test gives
  // none.
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[0][0], QStringLiteral("Крем; для рук"));
  EXPECT_EQ(read.rows[0][2], QStringLiteral("серия;2"));
  // "^" in a cell comes back as ";": the writer does not tell it apart.
  EXPECT_EQ(read.rows[0][11], QStringLiteral("A;1"));
}

// A line break in a name split the record in two for any reader: each run
// of breaks is one blank, and the record stays one line of twelve fields.
TEST(PurchaseCsvWrite, ALineBreakInACellKeepsTheRecordOnOneLine) {
  // The name has a two-character break and the series a single line feed. Both must become exactly
  // one blank, so replacing character by character would leave two blanks in the name.
  const PurchaseRows rows = {line(QStringLiteral("Крем\r\nдля рук"), QStringLiteral("46001"), QStringLiteral("10.5"),
                                  QStringLiteral("20"), QStringLiteral("3"), {}, {}, {}, QStringLiteral("серия\n2"))};
  const QByteArray bytes = receipt::writePurchaseCsv(rows);
  // The one line feed left is the end of the record itself.
  EXPECT_EQ(bytes.count('\n'), 1) << bytes.toStdString();
  EXPECT_TRUE(bytes.startsWith("Крем для рук;46001;серия 2;10.5;")) << bytes.toStdString();
  const receipt::PurchaseCsvRead read = receipt::readPurchaseCsv(bytes, QStringLiteral("z.csv"), kMess6);
  ASSERT_TRUE(read.error.isEmpty());
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0][0], QStringLiteral("Крем для рук"));
}

// Adds to the common receipt fixture what an import or export needs: a goods group, a tea card
// with its optional fields filled, and a known starting point for new goods numbers.
class PurchaseCsv : public ReceiptFixture {
 protected:
  PurchaseCsv() {
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (7, '7', 'Косметика', 0)"));
    // These values come back in the exports as series, pack, maker, article and maker's price. The
    // semicolon in the series is there to exercise the caret, and the upper-case article lets the
    // import test try another letter case.
    db().exec(QStringLiteral("update TNOMENKL set FSROK = 'партия;1', FKOLUP = 10, FIZGOT = 'Фабрика', "
                             "FSHKOD2 = 'ART-1', FCENAO = 55 where FID = ?"),
              {kTea});
    // The next number drawn is 100, while the goods set up by the tests have lower ones. "FID >=
    // 100" therefore picks out exactly the cards that an import made.
    db().exec(QStringLiteral("alter sequence GEN_TNOMENKL_ID restart with 99"));
    // Committed up front, so that this setup stands apart from what a refused import has to take
    // back.
    db().commit();
    // New goods are put into this group. The test of a missing group clears it.
    options.group = 7;
    options.mess1 = kMess1;
  }

  // Takes the rows by value, so a test can import the same list twice and start from unchanged
  // cells each time.
  receipt::PurchaseImport import(PurchaseRows rows) {
    // The import rewrites price cells in the rows it is given. Passing the member instead of the
    // parameter lets a test read those cells afterwards.
    lastRows = rows;
    return receipt::importPurchase(db(), lastRows, options, document);
  }

  receipt::PurchaseImportOptions options;
  PurchaseRows lastRows;
};

// The edited receipt supplies quantity and prices, and the goods card supplies barcode, series,
// pack, maker, maker's price and article.
TEST_F(PurchaseCsv, ExportsAnEditedReceiptWithItsGoodsFields) {
  addLine(kTea, QStringLiteral("3"), QStringLiteral("60"), QStringLiteral("100"));
  const PurchaseRows rows = receipt::exportReceiptLines(db(), document);
  ASSERT_EQ(rows.size(), 1u);
  // Here the export has already turned the semicolon of the series into a caret. The writer leaves
  // a caret as it is, so the cell is not changed twice.
  EXPECT_EQ(rows[0], row12({"Чай чёрный", "4600000000028", "партия^1", "60", "100", "3", "10", "Фабрика", "", "", "55",
                            "ART-1"}));
  // Written and read back, the series is the goods' own again.
  const auto read = receipt::readPurchaseCsv(receipt::writePurchaseCsv(rows), QStringLiteral("z.csv"), kMess6);
  EXPECT_EQ(read.rows.at(0).at(2), QStringLiteral("партия;1"));
}

TEST_F(PurchaseCsv, ExportsAPostedReceiptByTheLinesGoodsKey) {
  // A second item whose name begins with the first one's: a name prefix would find either.
  testsupport::addGoods(db(), testsupport::GoodsRow(8, QStringLiteral("Чай"), 10).withBarcode(QStringLiteral("111")));
  // The lines of a posted receipt are tied together by the document number, here 77, and FTOVAR
  // holds the key of the goods.
  const QString saved = QStringLiteral(
      "insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FDESCR, FCENAZ, FCENAR, FKOL, FNS) values (?, '77', ?, ?, ?, ?, "
      "?, ?)");
  db().exec(saved, {1, kTea, QStringLiteral("Чай чёрный"), 60.5, 100, 2, 1});
  db().exec(saved, {2, 8, QStringLiteral("Чай"), 5, 10, 1, 2});
  db().commit();
  // The last argument is the decimal sign for prices: 60.5 is exported as "60,5", and 100 stays
  // without a fraction.
  const PurchaseRows rows = receipt::exportSavedLines(db(), QStringLiteral("77"), u',');
  ASSERT_EQ(rows.size(), 2u);
  // Unlike the export of an edited receipt, this one leaves the semicolon in the series; the
  // writer is what replaces it.
  EXPECT_EQ(rows[0], row12({"Чай чёрный", "4600000000028", "партия;1", "60,5", "100", "2", "10", "Фабрика", "", "",
                            "55", "ART-1"}));
  // The barcode 111 belongs to goods 8. Had the line been matched by the beginning of its name,
  // the tea's barcode could stand here.
  EXPECT_EQ(rows[1][1], QStringLiteral("111"));
}

TEST_F(PurchaseCsv, BarcodeRewriteMatchesWholeNamesOnly) {
  testsupport::addGoods(db(), testsupport::GoodsRow(8, QStringLiteral("Чай"), 10).withBarcode(QStringLiteral("111")));
  db().commit();
  // Three rows go in and one is applied. A name that is not in the catalog and an empty row are
  // passed over without counting.
  const int applied = receipt::rewriteBarcodes(
      db(), {line(QStringLiteral("Чай"), QStringLiteral("222"), {}, {}, {}),
             line(QStringLiteral("Нет такого"), QStringLiteral("333"), {}, {}, {}), row12({})});
  EXPECT_EQ(applied, 1);
  // The tea keeps its barcode although its name begins with "Чай", the name in the file.
  EXPECT_EQ(rows(QStringLiteral("select FID, trim(FSHKOD) from TNOMENKL where FID in (5, 8) order by FID")),
            "5|4600000000028; 8|222");
}

TEST_F(PurchaseCsv, ImportByNameCreatesMissingGoodsOnceAndFillsTheLines) {
  options.match = receipt::GoodsMatch::Name;
  // The soap has neither barcode nor purchase price and is not in the catalog yet. The tea exists
  // and brings a new maker's price of 70.
  const PurchaseRows file = {
      line(QStringLiteral("Мыло"), QString(), {}, QStringLiteral("59.90"), QStringLiteral("24"), QStringLiteral("10")),
      line(QStringLiteral("Чай чёрный"), QStringLiteral("4600000000028"), QStringLiteral("60"), QStringLiteral("75"),
           QStringLiteral("3"), {}, {}, {}, {}, QStringLiteral("70"))};
  // This sets how the prices are shown, not how they are read: the file's "59.90" is written with
  // a point and is still understood.
  options.delimiter = u',';
  receipt::PurchaseImport result = import(file);
  ASSERT_TRUE(result.ok) << result.message.toStdString();
  EXPECT_EQ(result.goodsCreated, 1);
  // The card takes its number as its code too. An empty barcode is stored as 123, an empty article
  // as "_", and the purchase price stays 0 on the card even though the receipt line falls back to
  // the retail price.
  EXPECT_EQ(rows(QStringLiteral("select FID, trim(FKOD), FGROUP, trim(FSHKOD), trim(FIZM), FCENAZ, FCENAR, FKOLUP, "
                                "trim(FSHKOD2), FSKLAD from TNOMENKL where FID >= 100")),
            "100|100|7|123|шт.|0|59.9|10|_|0");
  // The empty purchase price takes the retail price; the markup is then 0. The receipt shows the prices as its own
  // amounts, not as the file spelled them.
  EXPECT_EQ(lastRows[0][3], QStringLiteral("59,90"));
  // The document counts one row beyond its filled lines, so two rows of the file make three.
  EXPECT_EQ(document.rowCount(), 3);
  // The figures follow from 24 pieces at 59.9: 24 / 10 = 2.4 gives 2 packages, and 24 × 59.9 =
  // 1437.6 is the sum for both prices.
  EXPECT_EQ(document.lines()[0].cells,
            (std::array<QString, receipt::ColumnCount>{"1", "100", "Мыло", "шт.", "2", "24", "59,9", "0", "59,9",
                                                       "1437,6", "1437,6", "", "10", "", ""}));
  const receipt::ReceiptLine& tea = document.lines()[1];
  EXPECT_EQ(tea[receipt::ColGoods], QString::number(kTea));
  // (75 − 60) / 60 = 25 percent.
  EXPECT_EQ(tea[receipt::ColMarkup], QStringLiteral("25"));
  EXPECT_EQ(tea[receipt::ColPackages], QStringLiteral("0"));  // 3 of a pack of 10, to the nearest whole pack
  // The import also updates goods that it finds: the maker's price was 55 in the setup.
  EXPECT_EQ(value(QStringLiteral("select FCENAO from TNOMENKL where FID = ?"), {kTea}).toDouble(), 70.0);

  // The same file again finds the goods it made, empty barcode and all.
  result = import(file);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.goodsCreated, 0);
  // The second import replaces the lines of the first. Had it appended them, there would be five
  // rows.
  EXPECT_EQ(document.rowCount(), 3);
}

TEST_F(PurchaseCsv, ImportByArticleAndInPharmacyMode) {
  // The first row names the goods differently from the card, so nothing but article and maker can
  // lead to the tea.
  const PurchaseRows file = {line(QStringLiteral("Чай новый"), QString(), QStringLiteral("61"), QStringLiteral("99"),
                                  QStringLiteral("1"), {}, QStringLiteral("фабрика"), QStringLiteral("art-1")),
                             line(QStringLiteral("Крем"), QString(), QStringLiteral("1"), QStringLiteral("2"),
                                  QStringLiteral("0.5"), QStringLiteral("0.5"), QStringLiteral("Завод"))};
  receipt::PurchaseImport result = import(file);
  ASSERT_TRUE(result.ok) << result.message.toStdString();
  // Article and maker in any letter case find the tea; the cream, without an article, is made under "_".
  EXPECT_EQ(document.lines()[0][receipt::ColGoods], QString::number(kTea));
  EXPECT_EQ(result.goodsCreated, 1);
  EXPECT_EQ(document.lines()[1][receipt::ColPackages], QStringLiteral("1"));  // pack 0.5: below one
  // The cream is found again through its placeholder article and its maker, so repeating the file
  // makes no duplicate.
  EXPECT_EQ(import(file).goodsCreated, 0);

  options.farm = true;  // name, barcode and series tell goods apart
  // Both rows share name and barcode. The first differs from the tea's card in letter case alone
  // and must find it; the second has another series and must become a new card.
  result = import({line(QStringLiteral("ЧАЙ ЧЁРНЫЙ"), QStringLiteral("4600000000028"), {}, QStringLiteral("1"),
                        QStringLiteral("1"), {}, {}, {}, QStringLiteral("партия;1")),
                   line(QStringLiteral("Чай чёрный"), QStringLiteral("4600000000028"), {}, QStringLiteral("1"),
                        QStringLiteral("1"), {}, {}, {}, QStringLiteral("партия;2"))});
  ASSERT_TRUE(result.ok) << result.message.toStdString();
  EXPECT_EQ(document.lines()[0][receipt::ColGoods], QString::number(kTea));
  EXPECT_EQ(result.goodsCreated, 1);
  EXPECT_EQ(document.lines()[1][receipt::ColSeries], QStringLiteral("партия;2"));
}

TEST_F(PurchaseCsv, BadRowsAreRefusedWholeNamingTheLine) {
  // This line stands in the receipt before the import, so a refusal can be seen to leave it in
  // place.
  addLine(kCoffee, QStringLiteral("1"), QStringLiteral("150"), QStringLiteral("250"));
  // A valid row that needs a new card. It goes before the bad one, which would expose an import
  // that writes rows as it goes and stops at the first error.
  const QStringList good = line(QStringLiteral("Новый"), QString(), {}, QStringLiteral("12.50"), QStringLiteral("1"));
  struct Case {
    const char* name;
    QStringList bad;
    QString why;
  };
  // In the case of the sum, price and quantity are each 99999999999 and pass on their own; it is
  // their product, about 10^22, that is refused. The other cases fail in a single field, and the
  // message must name that column and quote the cell.
  const Case cases[] = {
      {"price with blanks and a currency", line("Мыло", {}, "1 234,50 руб", "2", "1"),
       "Цена з.: «1 234,50 руб» не число"},
      {"negative quantity", line("Мыло", {}, "1", "2", "-3"), "Кол-во: «-3»: отрицательное"},
      {"beyond the limit", line("Мыло", {}, "1", "2", "99999999999999"), "Кол-во: «99999999999999» больше допустимого"},
      {"sum beyond the limit", line("Мыло", {}, "1", "99999999999", "99999999999"), "Сумма строки больше допустимого"},
      {"maker's price", line("Мыло", {}, "1", "2", "3", {}, {}, {}, {}, "abc"), "Цена произв: «abc» не число"},
      {"minus", line("Мыло", {}, "-100", "2", "1"), "Цена з.: «-100»: отрицательное"},
      {"exponent", line("Мыло", {}, "1", "1e309", "1"), "Цена р.: «1e309» не число"},
      {"three groups", line("Мыло", {}, "1,2,3", "2", "1"), "Цена з.: «1,2,3» не число"},
      {"two points", line("Мыло", {}, "1", "12.5.1", "1"), "Цена р.: «12.5.1» не число"},
      {"NUL in the name", line(QStringLiteral("Ч") + QChar(0) + QStringLiteral("ай"), {}, "1", "2", "1"),
       "управляющий символ (код 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const receipt::PurchaseImport result = import({good, c.bad});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("2") + kMess1)) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(c.why)) << result.message.toStdString();
    // Zero also covers the good row: its card must not outlive the refusal of its neighbour.
    EXPECT_EQ(count(QStringLiteral("TNOMENKL"), QStringLiteral("FID >= 100")), 0);
    ASSERT_EQ(document.rowCount(), 2);
    EXPECT_EQ(document.lines()[0][receipt::ColGoods], QString::number(kCoffee));
  }
  // Prices read as amounts: "12.50" shows as the receipt's 12.5, blanks around " 7,50 " are no fault.
  options.delimiter = u'.';
  // The point is set as decimal sign, yet "7,50" is accepted, so either sign can be read whatever
  // the display uses.
  ASSERT_TRUE(import({good, line("Мыло", {}, " 7,50 ", "120.00", "2")}).ok);
  EXPECT_EQ(document.lines()[0][receipt::ColRetailPrice], QStringLiteral("12.5"));
  EXPECT_EQ(document.lines()[1][receipt::ColPurchasePrice], QStringLiteral("7.5"));
  EXPECT_EQ(document.lines()[1][receipt::ColRetailPrice], QStringLiteral("120"));
  // 2 × 7.5 = 15, reckoned from the parsed amount and not from the text.
  EXPECT_EQ(document.lines()[1][receipt::ColPurchaseSum], QStringLiteral("15"));
}

// A cancel during the goods pass takes back every goods item made and leaves the receipt as it was.
TEST_F(PurchaseCsv, ACancelledImportWritesNothing) {
  addLine(kCoffee, QStringLiteral("1"), QStringLiteral("150"), QStringLiteral("250"));
  options.match = receipt::GoodsMatch::Name;
  PurchaseRows file;
  // Name and barcode differ in every row, so each row needs a card of its own and many exist by
  // the time of the cancel.
  for (int i = 0; i < 1'500; ++i)
    file.push_back(line(QStringLiteral("Новинка %1").arg(i), QString::number(4'800'000'000'000LL + i), "1", "2", "1"));
  std::vector<qint64> told;
  // Returning true lets the import go on and false stops it. The calls come at 0 and at 1000 rows,
  // and the second one cancels with 500 rows still to go.
  options.progress = [&](qint64 done, qint64 total) {
    EXPECT_EQ(total, 1'500);
    told.push_back(done);
    return done < 1'000;
  };
  const receipt::PurchaseImport result = import(file);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(told, (std::vector<qint64>{0, 1'000}));
  EXPECT_TRUE(result.message.contains(QStringLiteral("ничего не записано"))) << result.message.toStdString();
  // Commits before counting: cards left pending in the open transaction would become permanent
  // here and be found below.
  db().commit();
  EXPECT_EQ(count(QStringLiteral("TNOMENKL"), QStringLiteral("FID >= 100")), 0);
  ASSERT_EQ(document.rowCount(), 2);
  EXPECT_EQ(document.lines()[0][receipt::ColGoods], QString::number(kCoffee));
}

// A file beyond what a shop imports is refused before a line is read (the limit lowered to stand for a big file).
TEST(PurchaseCsvRead, AFileBeyondTheLimitIsRefusedUpFront) {
  QTemporaryDir folder;
  const QString path = folder.filePath("z.csv");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("a;1\nb;2\nc;3\n");
  // Closing flushes the text to disk before the reader opens the file by its path.
  file.close();
  // The limits are shared state returned by reference, so a copy is kept. They are put back
  // straight after the one call that needs them, before any check, and a failure cannot leak the
  // low limit into other tests.
  const catalog::ImportFileLimits saved = catalog::importFileLimits();
  catalog::importFileLimits().maxLines = 2;
  const receipt::PurchaseCsvRead refused = receipt::readPurchaseFile(path, kMess6);
  catalog::importFileLimits() = saved;
  EXPECT_TRUE(refused.rows.empty());
  // The message names the file without its folder.
  EXPECT_TRUE(refused.error.startsWith(QStringLiteral("Файл z.csv слишком велик для загрузки")))
      << refused.error.toStdString();
  // With the usual limits back, the same three lines are read in full, so the refusal came from
  // the limit and not from the content.
  const receipt::PurchaseCsvRead read = receipt::readPurchaseFile(path, kMess6);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.rows.size(), 3U);
  // More lines than one receipt takes.
  const receipt::PurchaseCsvRead tooLong = receipt::readPurchaseFile(path, kMess6, 2);
  // The third argument caps the rows for one receipt. Three lines against a cap of 2 give no rows
  // at all, not the first two.
  EXPECT_TRUE(tooLong.rows.empty());
  EXPECT_TRUE(tooLong.error.contains(QStringLiteral("одна закупка принимает не больше 2")))
      << tooLong.error.toStdString();
}

// The first row finds the tea and carries a maker's price of 1, so there is a change to undo when
// the second row turns out to need a new card and no group is set.
TEST_F(PurchaseCsv, MissingGoodsWithoutAGroupAskForOneAndWriteNothing) {
  options.group.reset();
  options.match = receipt::GoodsMatch::Name;
  const receipt::PurchaseImport result =
      import({line(QStringLiteral("Чай чёрный"), QStringLiteral("4600000000028"), {}, QStringLiteral("1"),
                   QStringLiteral("1"), {}, {}, {}, {}, QStringLiteral("1")),
              line(QStringLiteral("Мыло"), QString(), {}, QStringLiteral("1"), QStringLiteral("1"))});
  EXPECT_FALSE(result.ok);
  // Tells the caller that a group is what is lacking, as distinct from a bad row, so it can ask
  // for one and import again.
  EXPECT_TRUE(result.needsGroup);
  EXPECT_EQ(count(QStringLiteral("TNOMENKL"), QStringLiteral("FID >= 100")), 0);
  // The maker's price of the row before went back with it.
  EXPECT_EQ(value(QStringLiteral("select FCENAO from TNOMENKL where FID = ?"), {kTea}).toDouble(), 55.0);
  EXPECT_TRUE(document.isEmpty());
}

TEST(PurchaseCsvNames, TodaysFileCarriesTheStoreNumber) {
  // Day, month and two-digit year come first, then the store. The first of February makes a swap
  // of day and month visible.
  EXPECT_EQ(receipt::todaysPurchaseFileName(QDate(2025, 2, 1), 12), QStringLiteral("01_02_25_12_zak.csv"));
}

}  // namespace
}  // namespace receipttest
