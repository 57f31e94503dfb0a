/*
 * Checks how goods and groups are written to snapshot files, read back into a database and cleared
 * from it. The fixture stores one group, two goods and one extra barcode; a test then makes a
 * file, from the database or from rows built by hand, reloads it and compares tables and
 * generators. Stored goods are matched by their code, not by their key, and a key that belongs to
 * another code stops the reload. The generators matter as much as the rows: a reload may raise
 * them but not lower them, and a refused one leaves both as they were.
 */
#include "catalog/catalog_reload.h"
#include "catalog/barcode_store.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using catalog::DatasetFile;
using catalog::goodsSnapshotColumns;

namespace {

class CatalogReloadTest : public testing::Test {
 protected:
  // Both tables are emptied first, so the counts in the tests rest on these rows alone.
  CatalogReloadTest() {
    db().exec(QStringLiteral("delete from TNOMENKL"));
    db().exec(QStringLiteral("delete from TPGROUP"));
    db().exec(QStringLiteral(
        "insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD, FPARENT) values (3, 'G3', 'Чай', 0, 2, 0)"));
    // The code "100" is the beginning of "1001", so a match by prefix instead of the whole code
    // would show up in the reload tests.
    addGoods(db(), 10, "100", "Чай чёрный", 12.5);
    addGoods(db(), 11, "1001", "Чай зелёный", 20);
    db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (901, '100', 'X-1')"));
    db().commit();
  }
  // The goods get warehouse 1 while their group 3 has warehouse 2; the test that copies the
  // group's warehouse needs the two to differ.
  static void addGoods(shell::Db& db, int fid, const QString& kod, const QString& descr, double price) {
    db.exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FCENAR, FUD, FDEL, FSKLAD) "
                           "values (?, ?, 3, ?, ?, 0, 0, 1)"),
            {fid, kod, descr, price});
  }
  shell::Db& db() { return database_.db(); }
  QString path(const QString& name) { return database_.folder() + name; }
  // A column name cannot be a bound parameter, so it goes into the SQL text. When no row has the
  // key, the result is an invalid QVariant, which the tests use to show that a row is absent.
  QVariant goods(int fid, const QString& column) {
    return db().scalar(QStringLiteral("select %1 from TNOMENKL where FID = ?").arg(column), {fid});
  }
  int count(const QString& table) { return db().scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }
  // A goods snapshot row: the reload's 25 columns, unset ones NULL.
  static QVariantList goodsRow(int fid, const QString& kod, const QString& descr, const QVariant& price) {
    QVariantList row;
    // The row must follow the order of goodsSnapshotColumns(): key, code, group and name come
    // first, and the retail price is in slot 11.
    for (int i = 0; i < goodsSnapshotColumns().size(); ++i) row << QVariant();
    row[0] = fid;
    row[1] = kod;
    row[2] = 3;
    row[3] = descr;
    row[11] = price;
    row[13] = 0;
    row[15] = 1;
    row[20] = 0;
    return row;
  }
  // Every call writes the same file name, so a second file replaces the first, and the error
  // checks can look for "sn-test.bbd". Passing other columns makes a file that does not fit the
  // reload.
  QString writeGoodsFile(const std::vector<QVariantList>& rows, QStringList columns = goodsSnapshotColumns()) {
    DatasetFile data{columns, rows};
    const QString file = path(QStringLiteral("sn-test.bbd"));
    EXPECT_EQ(catalog::writeDatasetFile(file, data), QString());
    return file;
  }

  testsupport::TestDatabase database_;
};

TEST_F(CatalogReloadTest, SnapshotRoundTripIntoClearedDatabase) {
  QDir().mkpath(path(QStringLiteral("out")));
  const auto files = catalog::writeCatalogSnapshot(db(), path(QStringLiteral("out")), QDate(2024, 1, 2),
                                                   QDate(2024, 3, 4), QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
  ASSERT_EQ(files.error, QString());
  // The name holds the two dates and then the moment of writing: 2 January, 4 March, and 6 May at
  // 07:08. Goods and groups differ only in the prefix.
  EXPECT_EQ(QFileInfo(files.goodsPath).fileName(), QStringLiteral("sn-240102_240304_240506_07-08.bbd"));
  EXPECT_EQ(QFileInfo(files.groupsPath).fileName(), QStringLiteral("sg-240102_240304_240506_07-08.bbd"));

  testsupport::TestDatabase other;
  shell::Db& target = other.db();
  // The other database is cleared so that the rows found there can only have come from the files.
  catalog::clearCatalog(target, false);
  ASSERT_EQ(catalog::reloadGroups(target, files.groupsPath).error, QString());
  const auto result = catalog::reloadGoods(target, files.goodsPath);
  ASSERT_EQ(result.error, QString());
  EXPECT_EQ(result.inserted, 2);
  EXPECT_EQ(target.scalar(QStringLiteral("select FDESCR from TNOMENKL where FID = 11")).toString().trimmed(),
            QStringLiteral("Чай зелёный"));
  EXPECT_DOUBLE_EQ(target.scalar(QStringLiteral("select FCENAR from TNOMENKL where FID = 10")).toDouble(), 12.5);
  EXPECT_EQ(target.scalar(QStringLiteral("select FSKLAD from TPGROUP where FID = 3")).toInt(), 2);
  // The generator ends at the highest key loaded, 11, so the next new item gets 12.
  EXPECT_EQ(target.generatorValue(QStringLiteral("GEN_TNOMENKL_ID")), 11);
  EXPECT_EQ(target.generatorValue(QStringLiteral("GEN_TPGROUP_ID")), 3);
}

TEST_F(CatalogReloadTest, FilledTableTakesChangedValuesAndNewGoodsOnly) {
  // FID 11 is not in the file below, so its row, comment included, must come through the reload
  // untouched.
  db().exec(QStringLiteral("update TNOMENKL set FCOMMENT = 'своё' where FID = 11"));
  addGoods(db(), 12, "100", "Чай второй", 1);  // the code again: the first row by key is matched
  db().commit();
  // The code "100" matches FID 10 alone ("1001" begins with it too) and the
  // file's key 77 for it is not taken over; "10" is only a prefix of the
  // stored codes and comes in new.
  // A text price with a comma reads as a number.
  const QString file =
      writeGoodsFile({goodsRow(77, QStringLiteral("100"), QStringLiteral("Чай 'Бодрость'"), 14.0),
                      goodsRow(50, QStringLiteral("200"), QStringLiteral("Кофе"), QStringLiteral("3,75")),
                      goodsRow(40, QStringLiteral("10"), QStringLiteral("Соль"), 2.0)});
  const auto result = catalog::reloadGoods(db(), file);
  ASSERT_EQ(result.error, QString());
  // The codes "200" and "10" are new and keep the file's keys 50 and 40; "100" updates FID 10.
  EXPECT_EQ(result.inserted, 2);
  EXPECT_EQ(result.updated, 1);
  EXPECT_EQ(goods(10, "FDESCR").toString().trimmed(), QStringLiteral("Чай 'Бодрость'"));
  EXPECT_DOUBLE_EQ(goods(10, "FCENAR").toDouble(), 14.0);
  EXPECT_FALSE(goods(77, "FID").isValid());
  EXPECT_EQ(goods(11, "FCOMMENT").toString(), QStringLiteral("своё"));
  EXPECT_EQ(goods(12, "FDESCR").toString().trimmed(), QStringLiteral("Чай второй"));
  EXPECT_DOUBLE_EQ(goods(50, "FCENAR").toDouble(), 3.75);
  EXPECT_EQ(goods(40, "FDESCR").toString().trimmed(), QStringLiteral("Соль"));
  // The highest key stored is 50. The file's 77 does not count, because its row went into FID 10.
  EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID")), 50);
}

TEST_F(CatalogReloadTest, ReloadNeverLowersTheGenerator) {
  db().scalar(QStringLiteral("select gen_id(GEN_TNOMENKL_ID, 500) from RDB$DATABASE"));
  // The value is read back, not assumed to be 500; what counts is that key 60 lies below it.
  const qint64 before = db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID"));
  ASSERT_EQ(catalog::reloadGoods(db(), writeGoodsFile({goodsRow(60, "300", "Сахар", 1.0)})).error, QString());
  EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID")), before);
}

struct BadSnapshot {
  const char* name;
  int kind;  // 0 truncated, 1 other version, 2 missing column, 3 duplicated key, 4 not a number, 5 key taken
};

class CatalogReloadRefusal : public CatalogReloadTest, public testing::WithParamInterface<BadSnapshot> {};

TEST_P(CatalogReloadRefusal, NamesTheFileAndChangesNothing) {
  // A good first row that would change FID 10: it must be taken back too.
  std::vector<QVariantList> rows = {goodsRow(10, "100", "Изменено", 99.0), goodsRow(60, "600", "Новый", 1.0)};
  QStringList columns = goodsSnapshotColumns();
  switch (GetParam().kind) {
    case 2:
      // The list keeps its length and only one name changes, so the columns have to be checked by
      // name, not by number.
      columns[19] = QStringLiteral("FNOTE");
      break;
    case 3:
      rows.push_back(goodsRow(60, "601", "Дубль", 2.0));
      break;
    case 4:
      rows[1][11] = QStringLiteral("abc");
      break;
    case 5:
      // Key 11 is held by the local code "1001", so code "700" cannot come in under it.
      rows.push_back(goodsRow(11, "700", "Чужой ключ", 2.0));
      break;
  }
  const QString file = writeGoodsFile(rows, columns);
  const qint64 generator = db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID"));
  if (GetParam().kind <= 1) {
    // These two faults are made in a file already written whole. The QFile closes at the end of
    // this block, so the change is on disk before the reload opens it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    if (GetParam().kind == 0) {
      ASSERT_TRUE(f.resize(f.size() - 9));
    } else {
      f.seek(4);
      const char version[4] = {0, 0, 0, 9};
      f.write(version, 4);
    }
  }
  const auto result = catalog::reloadGoods(db(), file);
  EXPECT_TRUE(result.error.contains(QStringLiteral("sn-test.bbd"))) << result.error.toStdString();
  EXPECT_EQ(count(QStringLiteral("TNOMENKL")), 2);
  EXPECT_EQ(goods(10, "FDESCR").toString().trimmed(), QStringLiteral("Чай чёрный"));
  // Key 60 would have raised the generator, so it may not be moved until the whole file has
  // passed.
  EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID")), generator);
}

// The last argument names each case after its fault; gtest allows only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(CatalogReload, CatalogReloadRefusal,
                         testing::Values(BadSnapshot{"Truncated", 0}, BadSnapshot{"OtherVersion", 1},
                                         BadSnapshot{"MissingColumn", 2}, BadSnapshot{"DuplicatedKey", 3},
                                         BadSnapshot{"NotANumber", 4}, BadSnapshot{"KeyOfAnotherItem", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogReloadTest, KeyTakenByAnotherLocalRowStopsWithTheKeysNamedNotTheServersText) {
  const qint64 generator = db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID"));
  // FID 10 would change, 60 would come in: the stop takes both back.
  const auto goodsResult = catalog::reloadGoods(
      db(), writeGoodsFile({goodsRow(10, "100", "Изменено", 99.0), goodsRow(11, "700", "Чужой ключ", 2.0),
                            goodsRow(60, "600", "Новый", 1.0)}));
  const QString& error = goodsResult.error;
  EXPECT_TRUE(error.contains(QStringLiteral("sn-test.bbd"))) << error.toStdString();
  // The message must give the key and both codes, so the user can find the item on either side.
  // The checks below rule out the server's own text about a violated primary key.
  EXPECT_TRUE(error.contains(QStringLiteral("FID 11: в файле товар с кодом \"700\", в базе товар с кодом \"1001\"")))
      << error.toStdString();
  EXPECT_FALSE(error.contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive)) << error.toStdString();
  EXPECT_FALSE(error.contains(QStringLiteral("violation"), Qt::CaseInsensitive)) << error.toStdString();
  EXPECT_EQ(count(QStringLiteral("TNOMENKL")), 2);
  EXPECT_EQ(goods(10, "FDESCR").toString().trimmed(), QStringLiteral("Чай чёрный"));
  EXPECT_FALSE(goods(60, "FID").isValid());
  EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID")), generator);

  // Groups the same way: the file's group 3 has another code than the local one.
  const QString groups = path(QStringLiteral("sg-test.bbd"));
  ASSERT_EQ(catalog::writeDatasetFile(
                groups, {catalog::groupSnapshotColumns(),
                         {{3, QStringLiteral("G9"), QStringLiteral("Кофе"), 0, 1, QStringLiteral("шт."), QString()}}}),
            QString());
  const QString groupError = catalog::reloadGroups(db(), groups).error;
  EXPECT_TRUE(groupError.contains(QStringLiteral("FID 3: в файле группа с кодом \"G9\", в базе группа с кодом \"G3\"")))
      << groupError.toStdString();
  // The local group G3 is still the only one: G9 neither replaced it nor came in beside it.
  EXPECT_EQ(count(QStringLiteral("TPGROUP")), 1);
}

TEST_F(CatalogReloadTest, ClearingKeepsBarcodesAndResetsGenerators) {
  db().scalar(QStringLiteral("select gen_id(GEN_TNOMENKL_ID, 40) from RDB$DATABASE"));
  db().scalar(QStringLiteral("select gen_id(GEN_TKASSA_ID, 7) from RDB$DATABASE"));
  // The order of the passes matters. The first, without operations, must leave GEN_TKASSA_ID at 7,
  // and the second takes it to 0; the other way round there would be no 7 left to find.
  // GEN_TDDRASCHOD_ID is 100 after both.
  for (bool withOperations : {false, true}) {
    catalog::clearCatalog(db(), withOperations);
    EXPECT_EQ(count(QStringLiteral("TNOMENKL")), 0);
    EXPECT_EQ(count(QStringLiteral("TPGROUP")), 0);
    EXPECT_EQ(count(QStringLiteral("TSHKOD")), 1);
    EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID")), 0);
    EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TKASSA_ID")), withOperations ? 0 : 7);
    EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TDDRASCHOD_ID")), 100);
  }
}

TEST_F(CatalogReloadTest, ClearingKeepsTheGeneratorsWhileDocumentsNameGoods) {
  db().scalar(QStringLiteral("select gen_id(GEN_TNOMENKL_ID, 40) from RDB$DATABASE"));
  db().exec(QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FTOVAR, FKOL) values (1, '5', 10, 1)"));
  db().commit();
  const qint64 goodsKey = db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID"));
  const qint64 groupKey = db().generatorValue(QStringLiteral("GEN_TPGROUP_ID"));
  // The document line names the goods by key 10. After a reset that key would be given out again,
  // and the old document would then point to a different item. The rows are deleted all the same;
  // only the generators stay.
  EXPECT_FALSE(catalog::clearCatalog(db(), false).generatorsReset);
  EXPECT_EQ(count(QStringLiteral("TNOMENKL")), 0);
  EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID")), goodsKey);
  EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TPGROUP_ID")), groupKey);
  // With the operations deleted first nothing names the goods any more.
  EXPECT_TRUE(catalog::clearCatalog(db(), true).generatorsReset);
  EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID")), 0);
}

TEST_F(CatalogReloadTest, WarehouseByGroupCopiesTheGroupsWarehouse) {
  // Both goods had warehouse 1 and take the 2 of their group.
  catalog::setWarehouseByGroup(db(), 3);
  EXPECT_EQ(goods(10, "FSKLAD").toInt(), 2);
  EXPECT_EQ(goods(11, "FSKLAD").toInt(), 2);
}

}  // namespace
