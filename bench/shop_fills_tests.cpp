// The benchmarks' kept fills: written once, copied after, never copied over rows or generators of a run's own.
#include "bench/shop_data.h"
#include "bench/shop_fills.h"
#include "shell/number_locale.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A small "shop": the template database in a folder of the test's own.
class ShopFills : public ::testing::Test {
 protected:
  // A failed ASSERT here leaves SetUp at once, and the test body is then skipped; TearDown still
  // runs.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    const QString shop = folder_.filePath(QStringLiteral("shop.fdb"));
    ASSERT_TRUE(testsupport::copyTemplateDatabase(shop));
    qputenv("DERADO7RE_SHOP_DB", shop.toLocal8Bit());
    // Cleared for each test, since SwitchedOffWritesEveryTime leaves it at 0 and the caller's
    // environment may set it too; a 0 left over would make the counts of one fill fail.
    qunsetenv("DERADO7RE_BENCH_FILLS");
  }
  void TearDown() override { qunsetenv("DERADO7RE_SHOP_DB"); }

  // Two warehouses and the generator past them, counting the calls.
  std::function<void(shell::Db&)> warehouses() {
    // The count rises only when the rows are really written, so a run served by a copy leaves
    // fills_ as it was. The lambda holds this and must not outlive the fixture.
    return [this](shell::Db& db) {
      ++fills_;
      db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (501, 501, 'Склад А', '')"));
      db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (502, 502, 'Склад Б', '')"));
      // Set apart from the rows, so that kept() shows whether a copy brings the generators along
      // with them.
      db.exec(QStringLiteral("set generator GEN_TSKLAD_ID to 502"));
      db.commit();
    };
  }
  static std::string kept(shell::Db& db) {
    // Rows joined by "; ", then the generator: the fill alone gives "501; 502 / 502".
    return testsupport::queryRows(db, QStringLiteral("select FID from TSKLAD where FID > 500 order by FID")) + " / " +
           std::to_string(db.generatorValue(QStringLiteral("GEN_TSKLAD_ID")));
  }
  int keptFiles() const {
    // A missing folder lists as empty, so the count is 0 when nothing was kept.
    return static_cast<int>(
        QDir(folder_.filePath(QStringLiteral("fills"))).entryList({QStringLiteral("*.fdb")}, QDir::Files).size());
  }

  QTemporaryDir folder_;
  int fills_ = 0;
};

TEST_F(ShopFills, FirstCallWritesLaterCallsCopy) {
  for (int run = 0; run < 3; ++run) {
    benchdata::ShopDatabase copy;
    benchdata::fillOnce(copy.db(), "warehouses", warehouses());
    EXPECT_EQ(kept(copy.db()), "501; 502 / 502") << "run " << run;
    // The copy is the run's own to write to.
    copy.db().exec(QStringLiteral("delete from TSKLAD where FID = 501"));
    // Committed, so a later run that opened this same file instead of a new copy would read "502 /
    // 502".
    copy.db().commit();
  }
  EXPECT_EQ(fills_, 1);
  EXPECT_EQ(keptFiles(), 1);
}

TEST_F(ShopFills, WhatDiffersRunsTheFillInPlace) {
  {
    benchdata::ShopDatabase first;
    // Leaves a kept file for this recipe, without which the cases below could not show a wrong
    // copy.
    benchdata::fillOnce(first.db(), "warehouses", warehouses());
  }
  struct Case {
    const char* name;
    QByteArray recipe;
    QString before;  // run on the copy before the call
    std::string expected;
    qint64 goodsGenerator;  // -1: not looked at
  };
  const Case cases[] = {
      {"a row written before", "warehouses",
       QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (600, 600, 'Свой', '')"),
       "501; 502; 600 / 502", -1},
      {"a generator moved before", "warehouses", QStringLiteral("set generator GEN_TNOMENKL_ID to 77"),
       "501; 502 / 502", 77},
      {"another recipe", "warehouses, other", {}, "501; 502 / 502", -1},
  };
  for (const Case& c : cases) {
    // Drops the count of the fill above and of the case before.
    fills_ = 0;
    benchdata::ShopDatabase copy;
    if (!c.before.isEmpty()) {
      copy.db().exec(c.before);
      copy.db().commit();
    }
    benchdata::fillOnce(copy.db(), c.recipe, warehouses());
    EXPECT_EQ(fills_, 1) << c.name;
    // Copying over the first case's database would lose row 600.
    EXPECT_EQ(kept(copy.db()), c.expected) << c.name;
    if (c.goodsGenerator >= 0) {
      EXPECT_EQ(copy.db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID")), c.goodsGenerator) << c.name;
    }
  }
}

TEST_F(ShopFills, SwitchedOffWritesEveryTime) {
  qputenv("DERADO7RE_BENCH_FILLS", "0");
  for (int run = 0; run < 2; ++run) {
    benchdata::ShopDatabase copy;
    benchdata::fillOnce(copy.db(), "warehouses", warehouses());
    EXPECT_EQ(kept(copy.db()), "501; 502 / 502");
  }
  EXPECT_EQ(fills_, 2);
  EXPECT_EQ(keptFiles(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Created before any test opens a database, as Qt's SQL drivers need an application object.
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
