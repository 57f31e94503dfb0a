#include "catalog/barcode_store.h"
#include "shell/shell_services.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTextStream>

using catalog::BarcodeListQuery;
using catalog::BarcodeStore;

namespace {

class BarcodeStoreTest : public testing::Test {
 protected:
  BarcodeStoreTest() : store_(db()) {
    // Goods 42 carries "4600000000001" as its main barcode.
    db().exec(
        QStringLiteral("insert into TNOMENKL (FID, FKOD, FDESCR, FSHKOD) values (42, '42', 'Чай', '4600000000001')"));
    db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (901, '7', 'SN-1')"));
    db().commit();
  }
  shell::Db& db() { return database_.db(); }
  int count(const QString& shkod) {
    return db().scalar(QStringLiteral("select count(*) from TSHKOD where fshkod=?"), {shkod}).toInt();
  }
  int total() { return db().scalar(QStringLiteral("select count(*) from TSHKOD")).toInt(); }
  QString path(const QString& name) { return database_.folder() + name; }
  void writeText(const QString& name, const QByteArray& text) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  testsupport::TestDatabase database_;
  BarcodeStore store_;
};

TEST_F(BarcodeStoreTest, AddRefusesCodesInEitherTableAndStoresQuotesAsTyped) {
  EXPECT_TRUE(store_.add(QStringLiteral("42"), QStringLiteral(" 4600000000001 ")).inMain);  // its own main barcode
  const auto both = [&] {
    db().exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FSHKOD) values (43, '43', 'SN-1')"));
    return store_.add(QStringLiteral("9"), QStringLiteral("SN-1"));
  }();
  EXPECT_TRUE(both.inExtra);
  EXPECT_EQ(both.extraOwner, QStringLiteral("7"));
  EXPECT_TRUE(both.inMain);
  EXPECT_EQ(both.mainOwner, QStringLiteral("43"));
  EXPECT_FALSE(store_.add(QStringLiteral("42"), QStringLiteral("SN-1x")).any());  // begins-with is no match
  EXPECT_FALSE(store_.add(QStringLiteral("42"), QStringLiteral("O'Neil \"7\"")).any());
  EXPECT_EQ(count(QStringLiteral("O'Neil \"7\"")), 1);
  EXPECT_EQ(count(QStringLiteral("SN-1")), 1);
}

TEST_F(BarcodeStoreTest, FiltersBindTheirValue) {
  store_.add(QStringLiteral("8"), QStringLiteral("A'1"));
  EXPECT_EQ(store_.list({BarcodeListQuery::Filter::ByBarcode, QStringLiteral("A'1"), {}}).size(), 1u);
  EXPECT_EQ(store_.list({BarcodeListQuery::Filter::ByCode, QStringLiteral("7"), {}}).size(), 1u);
  EXPECT_EQ(store_.list({}).size(), 2u);
}

TEST_F(BarcodeStoreTest, ConflictsReportOtherOwnersOnly) {
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (902, '8', 'SN-1')"));
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (903, '42', '4600000000001')"));
  const QStringList lines = store_.conflicts(store_.list({}), QStringLiteral("X"), QStringLiteral("M"));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("7-SN-1-X 8"), QStringLiteral("8-SN-1-X 7")}));
}

TEST_F(BarcodeStoreTest, ListRoundTripKeepsEveryCodeOnce) {
  store_.add(QStringLiteral("7"), QStringLiteral("SN-2"));
  store_.add(QStringLiteral("9"), QStringLiteral("SN-3"));
  ASSERT_EQ(store_.exportList(path(QStringLiteral("csv_shkod.csv"))), QString());
  QFile file(path(QStringLiteral("csv_shkod.csv")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("7;SN-2;SN-1;\n9;SN-3;\n"));
  writeText(QStringLiteral("in.csv"), "7;SN-1;NEW-1;\n\n5;NEW-2;NEW-1;NEW-3\n");
  const auto result = store_.importList(path(QStringLiteral("in.csv")));
  EXPECT_EQ(result.error, QString());
  EXPECT_EQ(result.added, 3);  // NEW-3 after the last ";" is kept
  EXPECT_EQ(result.skipped, 2);
  EXPECT_EQ(count(QStringLiteral("NEW-1")), 1);
}

TEST_F(BarcodeStoreTest, EmptyTableExportsOneSeparator) {
  db().exec(QStringLiteral("delete from TSHKOD"));
  ASSERT_EQ(store_.exportList(path(QStringLiteral("e.csv"))), QString());
  QFile file(path(QStringLiteral("e.csv")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  EXPECT_EQ(file.readAll(), QByteArray(";\n"));
}

struct BadList {
  const char* text;
  const char* expected;
};
void PrintTo(const BadList& c, std::ostream* os) { *os << c.text; }

class BarcodeBadList : public BarcodeStoreTest, public testing::WithParamInterface<BadList> {};

TEST_P(BarcodeBadList, NamesFileAndLineAndStoresNothing) {
  writeText(QStringLiteral("bad.csv"), GetParam().text);
  const auto result = store_.importList(path(QStringLiteral("bad.csv")));
  EXPECT_EQ(result.error, QString::fromUtf8(GetParam().expected));
  EXPECT_EQ(total(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    BarcodeLines, BarcodeBadList,
    testing::Values(BadList{"7;A;\nnoseparator\n", "Файл bad.csv, строка 2: нет разделителя \";\""},
                    BadList{"7;A;\n;B;\n", "Файл bad.csv, строка 2: пустой код товара"},
                    BadList{"1234567;A;\n", "Файл bad.csv, строка 1: код товара длиннее 6 знаков"}));

TEST(BarcodeDatasetFile, KeepsEveryKindOfValue) {
  QTemporaryDir dir;
  catalog::DatasetFile data;
  data.columns = {QStringLiteral("I"), QStringLiteral("D"), QStringLiteral("T"), QStringLiteral("W"),
                  QStringLiteral("N")};
  data.rows.push_back({qint64(1) << 40, 2.5, QStringLiteral("Ёж;'\""), QDate(2024, 2, 29), QVariant()});
  const QString path = dir.filePath(QStringLiteral("bin_shkod.spp"));
  ASSERT_EQ(catalog::writeDatasetFile(path, data), QString());
  catalog::DatasetFile back;
  ASSERT_EQ(catalog::readDatasetFile(path, back), QString());
  ASSERT_EQ(back.rows.size(), 1u);
  EXPECT_EQ(back.columns, data.columns);
  EXPECT_EQ(back.rows[0][0].toLongLong(), qint64(1) << 40);
  EXPECT_EQ(back.rows[0][1].toDouble(), 2.5);
  EXPECT_EQ(back.rows[0][2].toString(), QStringLiteral("Ёж;'\""));
  EXPECT_EQ(back.rows[0][3].toDate(), QDate(2024, 2, 29));
  EXPECT_TRUE(back.rows[0][4].isNull());

  // Every cut of the file is refused with the file's name.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  file.close();
  for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes.left(cut));
    out.close();
    EXPECT_TRUE(catalog::readDatasetFile(path, back).contains(QStringLiteral("bin_shkod.spp"))) << cut;
  }
}

TEST_F(BarcodeStoreTest, DatasetImportChecksEachCodeExactlyInOneTransaction) {
  std::vector<catalog::BarcodeRow> rows = {{5, QStringLiteral("7"), QStringLiteral("SN-10")},
                                           {6, QStringLiteral("70"), QStringLiteral("SN-1")},
                                           {7, QStringLiteral("70"), QStringLiteral("4600000000001")},
                                           {8, QStringLiteral("70"), QStringLiteral("SN-10")}};
  ASSERT_EQ(store_.exportDataset(path(QStringLiteral("bin_shkod.spp")), rows), QString());
  const auto result = store_.importDataset(path(QStringLiteral("bin_shkod.spp")));
  EXPECT_EQ(result.error, QString());
  EXPECT_EQ(result.added, 1);  // code "7" with a new barcode is not skipped for its code
  EXPECT_EQ(result.skipped, 3);
  EXPECT_EQ(total(), 2);

  rows = {{5, QStringLiteral("7"), QStringLiteral("OK-1")}, {6, QString(), QStringLiteral("OK-2")}};
  ASSERT_EQ(store_.exportDataset(path(QStringLiteral("b.spp")), rows), QString());
  EXPECT_EQ(store_.importDataset(path(QStringLiteral("b.spp"))).error,
            QStringLiteral("Файл b.spp повреждён: строка 2: пустой код"));
  EXPECT_EQ(count(QStringLiteral("OK-1")), 0);
}

}  // namespace
