#include "catalog/manufacturer_store.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QFile>

using catalog::ManufacturerAdd;
using catalog::ManufacturerInput;
using catalog::ManufacturerStore;

namespace {

class ManufacturerStoreTest : public testing::Test {
 protected:
  ManufacturerStoreTest() : store_(db()) {
    EXPECT_EQ(
        store_.add({QStringLiteral("Завод"), QStringLiteral("7701234567"), QString(), QStringLiteral("770101001")}),
        ManufacturerAdd::Added);
  }
  shell::Db& db() { return database_.db(); }
  int total() { return db().scalar(QStringLiteral("select count(*) from TPROIZV")).toInt(); }

  testsupport::TestDatabase database_;
  ManufacturerStore store_;
};

struct AddCase {
  const char* name;
  const char* inn;
  ManufacturerAdd expected;
};
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name << " / " << c.inn; }

class ManufacturerAddCase : public ManufacturerStoreTest, public testing::WithParamInterface<AddCase> {};

TEST_P(ManufacturerAddCase, ChecksNameThenExactInn) {
  EXPECT_EQ(store_.add({QString::fromUtf8(GetParam().name), QString::fromUtf8(GetParam().inn), {}, {}}),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ManufacturerCases, ManufacturerAddCase,
                         testing::Values(AddCase{"  ", "1", ManufacturerAdd::EmptyName},
                                         AddCase{"Б", "", ManufacturerAdd::InnNotUnique},
                                         AddCase{"Б", " 7701234567 ", ManufacturerAdd::InnNotUnique},
                                         AddCase{"Б", "770123", ManufacturerAdd::Added},  // a prefix is another INN
                                         AddCase{"O'Neil \"Б\"", "77012345678", ManufacturerAdd::Added}));

TEST_F(ManufacturerStoreTest, DeletedRowsStillHoldTheirInn) {
  const int fid = store_.list(false).at(0).fid;
  store_.setDeleted(fid, true);
  EXPECT_TRUE(store_.list(false).empty());
  EXPECT_EQ(store_.list(true).size(), 1u);
  EXPECT_EQ(store_.add({QStringLiteral("Другой"), QStringLiteral("7701234567"), {}, {}}),
            ManufacturerAdd::InnNotUnique);
  store_.setDeleted(fid, false);
  store_.change(fid, {QStringLiteral("O'Neil"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  EXPECT_EQ(store_.list(false).at(0).fdescr.trimmed(), QStringLiteral("O'Neil"));
}

TEST_F(ManufacturerStoreTest, ListRoundTripInUtf8) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("list.txt"));
  ASSERT_EQ(ManufacturerStore::writeListFile(path, store_.exportLines()), QString());
  QStringList lines;
  ASSERT_EQ(ManufacturerStore::readListFile(path, lines), QString());
  EXPECT_EQ(lines, QStringList{QStringLiteral("7701234567;770101001;Завод;")});

  const auto result = store_.importLines({QStringLiteral("7701234567;1;Дубль;"), QStringLiteral("  "),
                                          QStringLiteral("500;501;Ёлка"), QStringLiteral("500;;Повтор;")},
                                         QStringLiteral("list.txt"));
  EXPECT_EQ(result.error, QString());
  EXPECT_EQ(result.added, 1);
  EXPECT_EQ(result.skipped, 2);
  const auto rows = store_.list(false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].fokpo.trimmed(), QString());
  EXPECT_FALSE(rows[1].fokpo.isNull());
}

TEST_F(ManufacturerStoreTest, BadListNamesLineAndStoresNothing) {
  const auto result =
      store_.importLines({QStringLiteral("600;1;A;"), QStringLiteral("no separators")}, QStringLiteral("Файл m.txt"));
  EXPECT_EQ(result.error, QStringLiteral("Файл m.txt, строка 2: ожидается \"ИНН;КПП;Наименование;\""));
  EXPECT_EQ(total(), 1);

  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("cp.txt")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("1;2;\xc7\xe0\xe2\xee\xe4;\n");  // Windows-1251
  file.close();
  QStringList lines;
  EXPECT_EQ(ManufacturerStore::readListFile(file.fileName(), lines),
            QStringLiteral("Файл cp.txt не в кодировке UTF-8"));
}

}  // namespace
