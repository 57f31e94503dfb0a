// Price tags: the price split, the scan buffer, the selection loaders, the print list's commands and the templates.
#include "receipt/price_tags.h"

#include "reports/report.h"
#include "shell/program_folder.h"
#include "shell/settings.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

using pricetags::PriceTagList;
using testsupport::GoodsRow;

// Follows price tags from their small parts to the printed text: prices are split into rubles and
// kopecks, quantities become tag counts, and scanned characters become codes. Selection loaders
// then list goods as "key, two spaces, name", and PriceTagList turns chosen keys into rows that
// preparePriceTags feeds to a template. The row values for the price parts travel in the columns
// FDATAV and FSROK. Database tests share a small stock of four goods, one of them marked deleted,
// and the printing tests add a temporary program folder with templates.
TEST(PriceSplit, CutsAtEitherSeparator) {
  struct Case {
    double price;
    char point;
    const char* rubles;
    const char* kopecks;
  };
  // Kopecks are padded to two digits but not cut: 125.5 gives "50", 125.05 keeps its leading zero,
  // and 0.125 keeps three digits. The separator given must not change the result.
  const Case cases[] = {
      {125, ',', "125", "00"},      {125.5, ',', "125", "50"}, {125.05, ',', "125", "05"}, {0.125, ',', "0", "125"},
      {99, '.', "99", "00"},        {125.5, '.', "125", "50"},  // a point locale keeps its kopecks
      {1234.99, '.', "1234", "99"}, {0, ',', "0", "00"},
  };
  for (const Case& c : cases) {
    const pricetags::PriceParts parts = pricetags::splitPrice(c.price, QLatin1Char(c.point));
    EXPECT_EQ(parts.rubles, QString::fromLatin1(c.rubles)) << c.price << c.point;
    EXPECT_EQ(parts.kopecks, QString::fromLatin1(c.kopecks)) << c.price << c.point;
  }
}

TEST(PriceSplit, TagCountRoundsHalvesToEven) {
  // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Below a half no tag is
  // printed, and a negative quantity gives 0 instead of a negative count.
  const std::pair<double, int> cases[] = {{2.5, 2}, {3.5, 4}, {0.4, 0}, {3, 3}, {0.6, 1}, {-2, 0}};
  for (auto [quantity, count] : cases) EXPECT_EQ(pricetags::tagCount(quantity), count) << quantity;
}

// A tag keeps every value in one string of its own: each reads back as set,
// its type too, a later value of a column replacing the earlier.
TEST(PriceTagRow, ReadsBackEveryValueAsSet) {
  // Picked for what a packed string could lose: padding blanks, an empty text as against a typed
  // null, a number wider than 32 bits, and texts of over 65535 characters.
  const std::pair<const char*, QVariant> cases[] = {
      {"FID", 7},
      {"FKOD", QStringLiteral("7                   ")},
      {"FDESCR", QStringLiteral("  Чай  ")},
      {"FIZM", QString()},
      {"FSTRANA", QStringLiteral("   ")},
      {"FGROUP", qlonglong(1) << 40},
      {"FCENAR", 125.5},
      {"FCENAZ", QVariant(QMetaType::fromType<double>())},
      {"FSHKOD", QVariant(QMetaType::fromType<QString>())},
      {"FSTATUS", QDate(2024, 2, 29)},
      {"FWEBDESCR", QString(70000, QLatin1Char('x')) + QStringLiteral("  ")},  // longer than 16 bits hold
      {"FSROK", QStringLiteral("a") + QString(70000, QLatin1Char(' '))},
  };
  pricetags::PriceTagRow row;
  row.set(QStringLiteral("FDESCR"), QStringLiteral("прежнее имя"));
  // The later value is a double where this one is text, so the type stored with the column has to
  // be replaced along with the value.
  row.set(QStringLiteral("FCENAR"), QStringLiteral("not a number"));
  for (const auto& [column, value] : cases) row.set(QLatin1String(column), value);
  for (const auto& [column, value] : cases) {
    const QVariant got = row.value(QLatin1String(column));
    // Type and null state are compared separately because == is too lenient: an int equals a long
    // long of the same value, and a null text may equal an empty one.
    EXPECT_EQ(got.typeId(), value.typeId()) << column;
    EXPECT_EQ(got.isNull(), value.isNull()) << column;
    EXPECT_EQ(got, value) << column;
  }
  EXPECT_FALSE(row.value(QStringLiteral("FOST")).isValid());  // never set
  EXPECT_FALSE(row.value(QStringLiteral("NOSUCH")).isValid());
  // Setting an invalid value clears the column, which then reads like one that was never set.
  row.set(QStringLiteral("FCENAR"), QVariant());
  EXPECT_FALSE(row.value(QStringLiteral("FCENAR")).isValid());
}

TEST(ScanBuffer, EveryEnterEmptiesTheBuffer) {
  pricetags::ScanBuffer buffer;
  // Keeps the answer to the last character only, so a scan has to end in Enter to give its code.
  auto scan = [&](const QString& typed) {
    QString code;
    for (QChar c : typed) code = buffer.feed(c);
    return code;
  };
  EXPECT_EQ(scan(QStringLiteral("4600000000028\r")), QStringLiteral("4600000000028"));
  EXPECT_TRUE(buffer.text().isEmpty());
  // A short slip is ignored and does not stick to the next scan.
  EXPECT_EQ(scan(QStringLiteral("1234\r")), QString());
  EXPECT_EQ(scan(QStringLiteral("4600000000035\r")), QStringLiteral("4600000000035"));
  // A leading "!" lets a short code through: the same 1234 without it was dropped above. The mark
  // itself is not part of the code.
  EXPECT_EQ(scan(QStringLiteral("!1234\r")), QStringLiteral("1234"));
  scan(QStringLiteral("99"));
  // Escape drops what has been typed so far, and no Enter is needed.
  buffer.feed(QChar(0x1b));
  EXPECT_TRUE(buffer.text().isEmpty());
}

// Four goods in two groups: tea (5) with a main barcode, coffee (6) with three extra ones, sugar
// (7) at price 0, and goods 8 marked deleted. Receipt 77 holds two tea lines, 0.4 of coffee and 2
// of the deleted goods. The expected lists and counts below depend on these values.
class PriceTags : public testing::Test {
 protected:
  PriceTags() {
    testsupport::addGoods(
        db(),
        GoodsRow(5, QStringLiteral("Чай_черный"), 125.5).withBarcode(QStringLiteral("4600000000028")).withGroup(3));
    testsupport::addGoods(db(), GoodsRow(6, QStringLiteral("Кофе"), 99).withGroup(3));
    testsupport::addGoods(db(), GoodsRow(7, QStringLiteral("Сахар 50%"), 0).withGroup(4));
    testsupport::addGoods(db(), GoodsRow(8, QStringLiteral("Старый"), 10).withGroup(3));
    // The padding blanks are deliberate: the tag rows must come out without them.
    db().exec(QStringLiteral("update TNOMENKL set FUD = 2, FIZGOT = '  Завод  ', FSHKOD2 = ' 222 ' where FID = 8"));
    int id = 1;
    for (const char* code : {"2000000000015", "2000000000022", "2000000000039"})
      db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (?, '6', ?)"),
                {id++, QString::fromLatin1(code)});
    // The doubled quote is SQL for one, so the stored barcode is it's; looking it up shows that a
    // quote in a code is handled as text.
    db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (9, '5', 'it''s')"));
    line(QStringLiteral("77"), 5, 3);
    line(QStringLiteral("77"), 5, 1);
    line(QStringLiteral("77"), 6, 0.4);
    line(QStringLiteral("77"), 8, 2);
  }
  shell::Db& db() { return database.db(); }
  void line(const QString& number, int goods, double quantity) {
    // The counter supplies the key, so two lines of the same goods remain separate rows.
    db().exec(QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FKOL) values (?, ?, ?, ?)"),
              {++lines, number, goods, quantity});
  }
  static QStringList keysOf(const PriceTagList& list) {
    QStringList keys;
    for (const auto& row : list.rows()) keys << QString::number(row.key());
    return keys;
  }

  testsupport::TestDatabase database;
  int lines = 0;
};

TEST_F(PriceTags, SelectionLoadersListTheirGoods) {
  struct Case {
    const char* what;
    QStringList items;
    QStringList expected;
  };
  // Groups come sorted by name, deleted goods included. The same document lists goods 8 when
  // opened from a receipt but not from a posting, and its two tea lines stay two items. A lone "%"
  // finds nothing, where a wildcard would have listed all the goods.
  const Case cases[] = {
      {"group", pricetags::groupItems(db(), 3), {"6  Кофе", "8  Старый", "5  Чай_черный"}},
      {"receipt",
       pricetags::documentItems(db(), "77", pricetags::DocumentOpener::Receipt),
       {"5  Чай_черный", "5  Чай_черный", "6  Кофе", "8  Старый"}},
      {"posting",
       pricetags::documentItems(db(), "77", pricetags::DocumentOpener::Posting),
       {"5  Чай_черный", "5  Чай_черный", "6  Кофе"}},
      {"quote in number", pricetags::documentItems(db(), "77' or ''='", pricetags::DocumentOpener::Selection), {}},
      {"short quote in number", pricetags::documentItems(db(), "7'7", pricetags::DocumentOpener::Selection), {}},
      {"number longer than any",
       pricetags::documentItems(db(), QString(40, QLatin1Char('7')), pricetags::DocumentOpener::Selection),
       {}},
      {"barcode longer than any", pricetags::barcodeItems(db(), QString(200, QLatin1Char('4'))), {}},
      {"name", pricetags::nameItems(db(), QStringLiteral("Сахар 50")), {"7  Сахар 50%"}},
      {"name pattern is text", pricetags::nameItems(db(), QStringLiteral("%")), {}},
      {"code", pricetags::codeItems(db(), QStringLiteral(" 6 ")), {"6  Кофе"}},
      {"code with letters", pricetags::codeItems(db(), QStringLiteral("6x")), {}},
      {"main barcode", pricetags::barcodeItems(db(), QStringLiteral("4600000000028")), {"5  Чай_черный"}},
      {"extra barcode", pricetags::barcodeItems(db(), QStringLiteral("2000000000022")), {"6  Кофе"}},
      {"extra with a quote", pricetags::barcodeItems(db(), QStringLiteral("it's")), {"5  Чай_черный"}},
      {"unknown", pricetags::barcodeItems(db(), QStringLiteral("999'9")), {}},
  };
  // Every loader gives the names without the blanks that pad the stored column.
  for (const Case& c : cases) EXPECT_EQ(c.items, c.expected) << c.what;
}

// Deleted goods get no tag by a barcode they still hold, main or extra; a
// code they share with live goods finds the live ones.
TEST_F(PriceTags, BarcodeLookUpPassesOverDeletedGoods) {
  // The deleted goods' main barcode is also an extra barcode of coffee (key 13 below), so the
  // look-up may not stop at the main barcode's deleted owner but has to go on to the extra ones.
  testsupport::addGoods(db(), GoodsRow(9, QStringLiteral("Снятый"), 10).withBarcode(QStringLiteral("4600000000035")));
  db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 9"));
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (10, '9', '2000000000046')"));
  // One extra barcode for two goods, the deleted 9 and the live 6; only coffee may be listed.
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (11, '9', '2000000000053')"));
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (12, '6', '2000000000053')"));
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (13, '6', '4600000000035')"));
  EXPECT_EQ(pricetags::barcodeItems(db(), QStringLiteral("2000000000046")), QStringList());
  EXPECT_EQ(pricetags::barcodeItems(db(), QStringLiteral("2000000000053")), QStringList{QStringLiteral("6  Кофе")});
  EXPECT_EQ(pricetags::barcodeItems(db(), QStringLiteral("4600000000035")), QStringList{QStringLiteral("6  Кофе")});
}

TEST_F(PriceTags, CheckedGoodsBecomeOneRowEach) {
  PriceTagList list;
  // Key 5 is given twice but makes one row, at its first place. Goods 8 gets a tag though it is
  // marked deleted, unlike in the barcode look-up.
  const pricetags::AddResult result = list.addChecked(db(), {5, 7, 5, 8});
  ASSERT_EQ(list.size(), 3);
  EXPECT_FALSE(result.failed);
  // A zero price only warns; the sugar row is still in the list, as the size of 3 shows.
  EXPECT_EQ(result.messages, QStringList{QStringLiteral("!!! Price = 0 ?!!! - Сахар 50%")});
  const auto& tea = list.rows()[0];
  // The stored name has an underscore, and the tag shows a blank in its place.
  EXPECT_EQ(tea.name(), QStringLiteral("Чай черный"));  // without the column's padding
  // The price of 125.5 is split into these two columns for the templates: rubles here, kopecks in
  // FSROK.
  EXPECT_EQ(tea.value("FDATAV").toString(), QStringLiteral("125"));
  EXPECT_EQ(tea.value("FSROK").toString(), QStringLiteral("50"));
  EXPECT_EQ(tea.value("FSHKOD").toString().trimmed(), QStringLiteral("4600000000028"));
  const auto& old = list.rows()[2];
  EXPECT_EQ(old.value("FIZGOT").toString(), QStringLiteral("Завод"));
  EXPECT_EQ(old.value("FSHKOD2").toString(), QStringLiteral("222"));
  // Stored as 2 in the database; the tag row has it as 0.
  EXPECT_EQ(old.value("FUD").toInt(), 0);
  EXPECT_TRUE(old.value("FSKLAD").isNull());

  // An empty choice counts as a failure but leaves the rows already collected alone.
  const pricetags::AddResult none = list.addChecked(db(), {});
  EXPECT_TRUE(none.failed);
  EXPECT_EQ(list.size(), 3);
}

// Many checked goods, close together and far apart, come in the order they
// were checked, each once, unknown keys left out.
TEST_F(PriceTags, ManyCheckedGoodsKeepTheirOrder) {
  QList<int> checked;
  for (int key = 1000; key < 1150; ++key) {
    testsupport::addGoods(db(), testsupport::GoodsRow(key, QStringLiteral("Товар %1").arg(key), 10));
    // Leaves 100 of the 150 neighbouring keys checked. The unchecked goods between them exist, so
    // a read by key range would bring them in if they were not filtered out.
    if (key % 3 != 0) checked << key;  // close together, unchecked goods between them
  }
  for (int key = 20000; key < 200000; key += 1500) {  // far apart
    testsupport::addGoods(db(), testsupport::GoodsRow(key, QStringLiteral("Товар %1").arg(key), 10));
    checked << key;
  }
  db().commit();
  // Descending order differs from both key order and insertion order, so rows taken in the order
  // the database returns them would not pass.
  std::reverse(checked.begin(), checked.end());
  // The copy goes in at index 5, behind its original at index 3, so the first mention decides the
  // place and removing index 5 gives the expected list.
  checked.insert(5, checked[3]);  // checked twice
  checked << 999999;              // no such goods
  PriceTagList list;
  const pricetags::AddResult result = list.addChecked(db(), checked);
  EXPECT_FALSE(result.failed);
  QList<int> keys;
  for (const auto& row : list.rows()) keys << row.key();
  QList<int> expected = checked;
  expected.removeAt(5);
  expected.removeLast();
  EXPECT_EQ(keys, expected);
}

TEST_F(PriceTags, AssortmentGivesOneRowPerExtraBarcode) {
  PriceTagList list;
  // Coffee has three extra barcodes and gives three rows; sugar has none and gives no row at all.
  list.addAssortment(db(), {6, 7});
  ASSERT_EQ(list.size(), 3);
  QStringList codes;
  for (const auto& row : list.rows()) {
    codes << row.value("FSHKOD").toString();
    EXPECT_EQ(row.value("FSHKOD2"), row.value("FSHKOD"));
  }
  // Sorted because the order of the rows is not part of what is checked.
  codes.sort();
  EXPECT_EQ(codes, (QStringList{"2000000000015", "2000000000022", "2000000000039"}));
}

TEST_F(PriceTags, PurchaseGivesEachLineItsOwnCount) {
  PriceTagList list;
  // Two lines of the tea (3 and 1), 0.4 of coffee, deleted goods left out.
  list.addByPurchase(db(), QStringLiteral("77"), {5, 6, 8});
  EXPECT_EQ(keysOf(list), (QStringList{"5", "5", "5", "5"}));
  // A number with quotes in it, or only blanks, matches no document and adds nothing; the four
  // earlier rows stay.
  list.addByPurchase(db(), QStringLiteral("77' or ''='"), {5});
  list.addByPurchase(db(), QStringLiteral("  "), {5});
  list.addByPurchase(db(), QStringLiteral("7'7"), {5});
  EXPECT_EQ(list.size(), 4);
}

TEST_F(PriceTags, RepeatsEditsAndEmptyList) {
  PriceTagList list;
  EXPECT_EQ(list.repeat(0, 2), -1);  // nothing to repeat
  // Removing or renaming a row that is not there must do nothing, so the commands can be called on
  // an empty list.
  list.remove(0);
  list.rename(0, QStringLiteral("x"));
  EXPECT_TRUE(list.isEmpty());

  list.addChecked(db(), {6});
  EXPECT_EQ(list.repeat(0, 3), 3);
  // Each copy's key is 100000 above the one before it, so copies can be told apart while the last
  // digits still show the goods.
  EXPECT_EQ(keysOf(list), (QStringList{"6", "100006", "200006", "300006"}));
  EXPECT_EQ(list.rows()[3].value("FDATAV").toString(), QStringLiteral("99"));
  list.rename(1, QStringLiteral("Кофе молотый"));
  // The renamed copy moves up from index 1 to 0, which shows that the rename touched that row
  // alone and went with it.
  list.remove(0);
  EXPECT_EQ(list.rows()[0].name(), QStringLiteral("Кофе молотый"));
  list.clear();
  EXPECT_TRUE(list.isEmpty());
}

// Sets up a program folder with copies of the real templates and one that cannot be parsed. The
// folder is a process-wide setting, so the destructor resets it; otherwise later tests would look
// in a directory that is gone.
class PriceTagPrinting : public PriceTags {
 protected:
  PriceTagPrinting() {
    shell::setProgramFolder(folder.path());
    const QDir forms(QStringLiteral(DERADO7RE_FORMS_DIR));
    for (const char* name : {"cennik2.lrf", "cennik2m.lrf", "shkod.lrf"}) {
      QFile file(forms.filePath(QString::fromLatin1(name)));
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      folder.write(QStringLiteral("forms/") + QString::fromLatin1(name), file.readAll());
    }
    // The band's height has no value, so the file is found but cannot be read as a template.
    folder.write(QStringLiteral("forms/broken.lrf"), "template 1\nband data height\n");
    // Settings hold paths with backslashes while the files were written with a forward slash, so
    // the template look-up has to accept both.
    settings.fcennik = QStringLiteral("forms\\cennik2.lrf");
    settings.fcennik2 = QStringLiteral("forms\\cennik2m.lrf");
    settings.fShkod = QStringLiteral("forms\\shkod.lrf");
  }
  ~PriceTagPrinting() override { shell::setProgramFolder({}); }
  testsupport::TemporaryProgramFolder folder{false};
  shell::Settings settings;
};

TEST_F(PriceTagPrinting, EachTemplatePrintsPricePartsAndFirm) {
  PriceTagList list;
  list.addChecked(db(), {5});
  // The blanks around the name are there to be trimmed in the print.
  const pricetags::FirmDetails firm{QStringLiteral(" Ромашка "), QStringLiteral("Магазин №1"),
                                    QStringLiteral("ул. Мира")};
  for (auto kind :
       {pricetags::TemplateKind::BigTag, pricetags::TemplateKind::SmallTag, pricetags::TemplateKind::BarcodeLabel}) {
    // A fresh report and result for each template, so text from one print cannot satisfy the
    // checks of the next.
    reports::Report report;
    reports::PreparedReport prepared;
    QString message;
    ASSERT_TRUE(pricetags::preparePriceTags(report, pricetags::templateSetting(settings, kind), list, firm, &prepared,
                                            &message))
        << message.toStdString();
    const QString text = reports::exportText(prepared);
    // The parts of 125.5 are looked for separately, since a template may place rubles and kopecks
    // apart.
    EXPECT_TRUE(text.contains(QStringLiteral("125"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ромашка"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(" Ромашка "))) << text.toStdString();
  }
}

TEST_F(PriceTagPrinting, MissingOrBrokenTemplatePrintsNothing) {
  PriceTagList list;
  list.addChecked(db(), {5});
  // No path, a blank path, an absent file and an unreadable one end alike: false and the same
  // message that the template is not set.
  for (const char* stored : {"", "  ", "forms\\nothing.lrf", "forms\\broken.lrf"}) {
    reports::Report report;
    reports::PreparedReport prepared;
    QString message;
    EXPECT_FALSE(pricetags::preparePriceTags(report, QString::fromLatin1(stored), list, {}, &prepared, &message))
        << stored;
    EXPECT_EQ(message, QStringLiteral("Не задан в Сервис/Система шаблон для печати")) << stored;
  }
}

}  // namespace
