// The upgrade at connect: every schema this program shipped, and a database of the shop's business tables alone,
// brought to the schema a new database has with every row kept; a current database left alone; a newer one and a
// foreign one refused; a failing step; an upgrade declined.
#include "admin/schema_upgrade.h"
#include "admin/backup.h"
#include "admin/table_reconciliation.h"
#include "reports/kept_totals.h"
#include "schema_fixtures.h"
#include "shell/logs.h"
#include "stock/kept_balances.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace dbtest {
namespace {

QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A database of a schema file in a folder of its own, opened on the embedded
// engine: a copy of the one the build made, or made from another script.
struct FixtureDatabase {
  QTemporaryDir dir;
  QString path;
  shell::Db db;
  shell::Logs log{dir.path() + u'/'};

  explicit FixtureDatabase(const QString& schema) {
    QString error;
    if (QFileInfo(schema).isAbsolute()) {
      path = createDatabase(schema, dir.filePath(QStringLiteral("db")), &error);
    } else {
      path = dir.filePath(QStringLiteral("db/derado7re.fdb"));
      if (!copySchemaDatabase(schema, path)) path.clear();
    }
    if (path.isEmpty()) throw std::runtime_error(("fixture " + schema + ": " + error).toStdString());
    shell::ConnectionParams params;
    params.databaseName = path;
    params.password = QStringLiteral("quartzfog");
    db.open(params);
  }
  admin::SchemaUpgradeOptions options() const {
    admin::SchemaUpgradeOptions o;
    o.backupFolder = dir.filePath(QStringLiteral("backup"));
    o.log = &log;
    return o;
  }
  QString eventLog() const { return readAll(log.eventLogPath()); }
};

// What readers of the goods key columns ask: each must answer the same after the upgrade.
const char* const kReaders[] = {
    "select FID from TNOMENKL where FKOD = '1000'",
    "select FID from TNOMENKL where FKOD = cast(? as varchar(200))",
    "select FKOD from TNOMENKL order by FKOD",
    "select n.FID, s.FSHKOD from TNOMENKL n join TSHKOD s on s.FKOD = n.FKOD order by 1, 2",
    "select FTOVAR from TDDRASCHOD where FKOD = '1000'",
    "select FID from TNOMENKL where FKOD starting with '100' order by FID",
    "select FTOVAR, FKOD, FITOGO from SP_GETOSTATOK_A('1', 0, '2025-12-31') order by FTOVAR",
    "select FSCLAD, FTOVAR, FKOD from SP_GETOSTATOK_O('2025-10-31') order by FSCLAD, FTOVAR",
};

std::vector<std::string> readerAnswers(shell::Db& db) {
  std::vector<std::string> answers;
  for (const char* sql : kReaders) {
    try {
      const QString statement = QString::fromLatin1(sql);
      answers.push_back(testsupport::queryRows(
          db, statement, statement.contains(u'?') ? QVariantList{QStringLiteral("1001")} : QVariantList{}));
    } catch (const shell::DbError&) {
      answers.push_back("(none)");  // a schema without the procedure yet
    }
    db.rollback();
  }
  return answers;
}

std::vector<std::string> newDatabaseSchema() {
  testsupport::TestDatabase fresh;
  return describeSchema(fresh.db());
}

class ShippedSchema : public testing::TestWithParam<const char*> {};

TEST_P(ShippedSchema, IsBroughtToTheNewSchemaWithEveryRowAndBalance) {
  FixtureDatabase shop(QString::fromLatin1(GetParam()));
  shell::Db& db = shop.db;
  fillShop(db);
  const TableColumns before = tableColumns(db);
  const TableRows rowsBefore = tableRows(db, before);
  const std::vector<std::string> answersBefore = readerAnswers(db);

  AgreeingListener listener;
  const admin::SchemaResult result = admin::bringSchemaUp(db, shop.options(), listener);
  ASSERT_EQ(result.outcome, admin::SchemaOutcome::Upgraded) << text(result.message);
  EXPECT_EQ(result.found, 0);
  EXPECT_EQ(result.reached, admin::kSchemaVersion);
  EXPECT_EQ(admin::readSchemaVersion(db), admin::kSchemaVersion);
  ASSERT_EQ(listener.told.size(), 1);
  EXPECT_TRUE(listener.told.first().contains(QStringLiteral("версия базы 0"))) << text(listener.told.first());
  EXPECT_TRUE(listener.waits.isEmpty());
  EXPECT_GT(QFileInfo(result.backupFile).size(), 0);
  EXPECT_TRUE(shop.eventLog().contains(QStringLiteral("обновлена до версии %1").arg(admin::kSchemaVersion)));

  EXPECT_EQ(schemaDifference(describeSchema(db), newDatabaseSchema()), "");
  // The kept tables are made again from the ledger; every other row is as it was.
  TableColumns kept = before;
  kept.erase(QStringLiteral("TOSTATOK_LAST"));
  kept.erase(QStringLiteral("TOSTATOK_MONTH"));
  TableRows rowsAfter = tableRows(db, kept);
  TableRows expected = rowsBefore;
  expected.erase("TOSTATOK_LAST");
  expected.erase("TOSTATOK_MONTH");
  EXPECT_EQ(rowsAfter, expected);
  const std::vector<std::string> answersAfter = readerAnswers(db);
  for (size_t i = 0; i < answersBefore.size(); ++i)
    if (answersBefore[i] != "(none)") {
      EXPECT_EQ(answersAfter[i], answersBefore[i]) << kReaders[i];
    }

  // The balances kept are the ledger's, now and after postings through the new rules.
  const std::string keptNow = keptBalances(db);
  stock::rebuildKeptBalances(db);
  EXPECT_EQ(keptBalances(db), keptNow);
  db.exec(QStringLiteral("insert into TOSTATOK (FDATE, FTIME, FTOVAR, FKOL, FSCLAD, FPFIRM, FKODOB, FCODEDOC) "
                         "values (?, '10:00', 1000, 2, 0, '1', 2, 2)"),
          {QDate(2026, 1, 15)});
  db.exec(QStringLiteral("insert into TOSTATOK (FDATE, FTIME, FTOVAR, FKOL, FSCLAD, FPFIRM, FKODOB, FCODEDOC) "
                         "values (?, '10:00', 1001, 4, 1000, '1', 1, 1)"),
          {QDate(2025, 11, 2)});
  db.commit();
  const std::string keptAfterPostings = keptBalances(db);
  stock::rebuildKeptBalances(db);
  EXPECT_EQ(keptBalances(db), keptAfterPostings);
  EXPECT_EQ(db.scalar(QStringLiteral("select FITOGO from TOSTATOK_LAST where FSCLAD = 0 and FTOVAR = 1000")).toDouble(),
            24.0);
  // The goods' year totals too, filled by the upgrade and kept by the trigger since.
  const QString yearTotals = QStringLiteral("select * from TOSTATOK_YEAR order by FYEAR, FTOVAR");
  const std::string keptYears = testsupport::queryRows(db, yearTotals);
  EXPECT_NE(keptYears, "");
  reports::rebuildGoodsYearTotals(db);
  EXPECT_EQ(testsupport::queryRows(db, yearTotals), keptYears);
  // New keys come after the rows the database holds.
  EXPECT_GT(db.idCounter(QStringLiteral("GEN_TNOMENKL_ID")), 1001);
  EXPECT_GT(db.idCounter(QStringLiteral("GEN_TDDRASCHOD_ID")), 100);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSA_LOCK")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Schemas, ShippedSchema,
                         testing::Values("unversioned-1.sql", "unversioned-2.sql", "unversioned-3.sql",
                                         "business-tables.sql"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           QString name = QString::fromLatin1(info.param);
                           name.chop(4);
                           return name.replace(u'-', u'_').toStdString();
                         });

// The journals' rows summed per day, warehouse, state, kind and deleted mark: what their kept totals must hold.
const char* const kJournalDays =
    "select 1, FDATE, FSKLAD, FREG1, FREG2, FUD, count(*), coalesce(cast(sum(FSUMZ) * 10000 as bigint), 0), "
    "coalesce(cast(sum(FSUMR) * 10000 as bigint), 0) from TJPRICHOD group by 2, 3, 4, 5, 6 union all select 2, "
    "FDATE, FSKLAD, FREG1, FREG2, FUD, count(*), coalesce(cast(sum(FSUMZ) * 10000 as bigint), 0), "
    "coalesce(cast(sum(FSUMR) * 10000 as bigint), 0) from TJRASCHOD group by 2, 3, 4, 5, 6 order by 1, 2, 3, 4, 5, 6";
const char* const kKeptJournalDays =
    "select JDAY_SIDE, JDAY_DATE, JDAY_SKLAD, JDAY_REG1, JDAY_REG2, JDAY_UD, sum(JDAY_COUNT), sum(JDAY_SUMZ), "
    "sum(JDAY_SUMR) from TJOURNAL_DAYS group by 1, 2, 3, 4, 5, 6 having sum(JDAY_COUNT) <> 0 order by 1, 2, 3, 4, 5, "
    "6";

TEST(SchemaUpgrade, FillsTheJournalsDayTotalsOfTheVersionBefore) {
  FixtureDatabase shop(QStringLiteral("version-18.sql"));
  shell::Db& db = shop.db;
  for (int key = 1; key <= 40; ++key)
    for (const char* journal : {"TJPRICHOD", "TJRASCHOD"})
      db.exec(QStringLiteral("insert into %1 (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FREG1, FREG2, FUD, FSKLAD) values "
                             "(?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(QLatin1String(journal)),
              {key, QString::number(key), 0.125 * key, key % 7 == 0 ? QVariant() : QVariant(1.005 * key),
               QDate(2025, 12, 20).addDays(key % 19), key % 5 == 0 ? 0 : 1, key % 3, key % 11 == 0 ? 1 : 0,
               key % 4 == 0 ? QVariant() : QVariant(key % 2)});
  db.commit();
  AgreeingListener listener;
  const admin::SchemaResult result = admin::bringSchemaUp(db, shop.options(), listener);
  ASSERT_EQ(result.outcome, admin::SchemaOutcome::Upgraded) << text(result.message);
  EXPECT_EQ(result.found, 18);
  const std::string rows = testsupport::queryRows(db, QString::fromLatin1(kJournalDays));
  EXPECT_EQ(testsupport::queryRows(db, QString::fromLatin1(kKeptJournalDays)), rows);
  // From here the journals' writes keep them.
  db.exec(QStringLiteral("update TJRASCHOD set FREG1 = 1, FSKLAD = 2 where FID between 1 and 10"));
  db.exec(QStringLiteral("delete from TJPRICHOD where FID > 30"));
  db.commit();
  EXPECT_EQ(testsupport::queryRows(db, QString::fromLatin1(kKeptJournalDays)),
            testsupport::queryRows(db, QString::fromLatin1(kJournalDays)));
}

// A database of version 18 gets its goods' year totals from the rows its
// ledger holds, whatever their kind, and keeps them from then on.
TEST(SchemaUpgrade, TheGoodsYearTotalsAreFilledFromTheLedgerOfVersion18) {
  FixtureDatabase shop(QStringLiteral("version-18.sql"));
  shell::Db& db = shop.db;
  struct Row {
    int goods;
    const char* date;
    int direction;
    int document;
    double quantity;
  };
  for (const Row& r : {Row{1, "2025-12-31", 1, 1, 10.5}, Row{1, "2026-01-02", 2, 2, 1.25},
                       Row{1, "2026-03-01", 2, 2, 2}, Row{2, "2026-02-10", 1, 2, 3}, Row{2, "2026-02-11", 0, 3, 9}})
    db.exec(QStringLiteral("insert into TOSTATOK (FTOVAR, FSCLAD, FKODOB, FCODEDOC, FDATE, FKOL, FSUMRS) "
                           "values (?, 1, ?, ?, ?, ?, ?)"),
            {r.goods, r.direction, r.document, QDate::fromString(QString::fromLatin1(r.date), Qt::ISODate), r.quantity,
             r.quantity * 10});
  db.commit();
  AgreeingListener listener;
  const admin::SchemaResult result = admin::bringSchemaUp(db, shop.options(), listener);
  ASSERT_EQ(result.outcome, admin::SchemaOutcome::Upgraded) << text(result.message);
  EXPECT_EQ(result.found, 18);
  // Goods 2's return and stocktaking are neither receipts nor sales: no row.
  // Quantities and sums in ten-thousandths.
  EXPECT_EQ(testsupport::queryRows(db, QStringLiteral("select FYEAR, FTOVAR, FROWS, QIN12, CIN12, QOUT1, QOUT2, QOUT3, "
                                                      "COUT12, SOUT12 from TOSTATOK_YEAR order by FYEAR, FTOVAR")),
            "2025|1|1|105000|1|0|0|0|0|0; 2026|1|2|0|0|12500|12500|32500|2|325000");
  db.exec(
      QStringLiteral("insert into TOSTATOK (FTOVAR, FSCLAD, FKODOB, FCODEDOC, FDATE, FKOL) "
                     "values (2, 1, 1, 1, '2026-04-01', 4)"));
  EXPECT_EQ(db.scalar(QStringLiteral("select QIN4 from TOSTATOK_YEAR where FYEAR = 2026 and FTOVAR = 2")).toLongLong(),
            40000);
}

TEST(SchemaFixtures, TheNewestSchemaHasItsFixtureAndItsVersion) {
  // A schema that ships adds its fixture: db/create.sql changed without a new
  // version and step would reach shops as a database nobody can upgrade to.
  const QString created = readAll(QStringLiteral(DERADO7RE_CREATE_SQL));
  ASSERT_FALSE(created.isEmpty());
  EXPECT_EQ(readAll(schemaFile(QStringLiteral("version-%1.sql").arg(admin::kSchemaVersion))), created)
      << "tests/db/schemas/version-N.sql must be db/create.sql of version N";
  EXPECT_TRUE(created.contains(
      QStringLiteral("INSERT INTO TDB_VERSION (FID, FVERSION) VALUES (1, %1);").arg(admin::kSchemaVersion)));
  EXPECT_EQ(admin::schemaSteps().back().version, admin::kSchemaVersion);
  for (size_t i = 0; i < admin::schemaSteps().size(); ++i) {
    EXPECT_EQ(admin::schemaSteps()[i].version, static_cast<int>(i) + 1);
    EXPECT_TRUE(QFile::exists(admin::schemaSteps()[i].script)) << text(admin::schemaSteps()[i].script);
  }
}

// The closings of a database of the version before the values take them from their rows: as a rebuild writes them,
// backdated rows, a row taken back and a balance rewritten included; and the procedures answer as before.
TEST(SchemaUpgrade, ThePreviousVersionsClosingsTakeTheirRowsValues) {
  FixtureDatabase shop(QStringLiteral("version-18.sql"));
  shell::Db& db = shop.db;
  const auto post = [&db](const QDate& date, int goods, int warehouse, int direction, double quantity, double price) {
    db.exec(QStringLiteral("insert into TOSTATOK (FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, FSCLAD, "
                           "FPFIRM, FKODOB, FCODEDOC) values ('1', ?, '10:00', ?, ?, 1, ?, ?, ?, '1', ?, 1)"),
            {date, goods, quantity, price, price * 1.5, warehouse, direction});
  };
  for (int month = 0; month < 14; ++month)
    for (int goods = 1; goods <= 3; ++goods)
      post(QDate(2024, 11, 5).addMonths(month), goods, goods % 2, month % 3 == 2 ? 2 : 1, goods + month * 0.5,
           10.25 + month);
  post(QDate(2025, 2, 20), 1, 1, 2, 3, 7.5);  // dated back over many months
  db.exec(QStringLiteral("delete from TOSTATOK where FTOVAR = 2 and FDATE = ?"), {QDate(2025, 4, 5)});
  db.exec(QStringLiteral("update TOSTATOK set FITOGO = FITOGO + 100 where FTOVAR = 3 and FDATE = ?"),
          {QDate(2025, 6, 5)});
  db.commit();
  const std::vector<std::string> answersBefore = readerAnswers(db);

  AgreeingListener listener;
  const admin::SchemaResult result = admin::bringSchemaUp(db, shop.options(), listener);
  ASSERT_EQ(result.outcome, admin::SchemaOutcome::Upgraded) << text(result.message);
  EXPECT_EQ(result.found, 18);
  EXPECT_TRUE(listener.progressTexts.join(u'\n').contains(QStringLiteral("значения остатков на конец месяцев")));
  EXPECT_EQ(readerAnswers(db), answersBefore);
  ASSERT_GT(db.scalar(QStringLiteral("select count(*) from TOSTATOK_CLOSE where D3 is not null and Q3 is not null "
                                     "and Z3 is not null and R3 is not null"))
                .toInt(),
            0);
  const std::string upgraded = keptBalances(db);
  stock::rebuildKeptBalances(db);
  EXPECT_EQ(keptBalances(db), upgraded);
}

TEST(SchemaUpgrade, ADatabaseOfTheNewestSchemaIsLeftAlone) {
  for (const bool fromFixture : {false, true}) {
    SCOPED_TRACE(fromFixture);
    std::unique_ptr<FixtureDatabase> fixture;
    std::unique_ptr<testsupport::TestDatabase> fresh;
    if (fromFixture)
      fixture = std::make_unique<FixtureDatabase>(QStringLiteral("version-%1.sql").arg(admin::kSchemaVersion));
    else
      fresh = std::make_unique<testsupport::TestDatabase>();
    shell::Db& db = fromFixture ? fixture->db : fresh->db();
    QTemporaryDir backups;
    admin::SchemaUpgradeOptions options;
    options.backupFolder = backups.filePath(QStringLiteral("backup"));
    AgreeingListener listener;
    const admin::SchemaResult result = admin::bringSchemaUp(db, options, listener);
    EXPECT_EQ(result.outcome, admin::SchemaOutcome::Current);
    EXPECT_EQ(result.found, admin::kSchemaVersion);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_TRUE(listener.told.isEmpty());
    EXPECT_FALSE(QDir(options.backupFolder).exists());
  }
}

// Databases the program must not touch: a newer schema's, and one that is not its own.
struct Refusal {
  const char* name;
  const char* prepare;  // run on the template copy first (committed); null: an empty database instead
  admin::SchemaOutcome outcome;
  const char* says;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusedDatabase : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedDatabase, IsRefusedWithNothingWritten) {
  const Refusal& c = GetParam();
  std::unique_ptr<testsupport::TestDatabase> fresh;
  std::unique_ptr<FixtureDatabase> empty;
  if (c.prepare) {
    fresh = std::make_unique<testsupport::TestDatabase>();
    fresh->db().exec(QString::fromLatin1(c.prepare));
    fresh->db().commit();
  } else {
    QTemporaryDir scripts;
    QFile script(scripts.filePath(QStringLiteral("empty.sql")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "CREATE DATABASE 'derado7re.fdb' USER 'SYSDBA' PASSWORD 'quartzfog' DEFAULT CHARACTER SET UTF8;\n"
        "CREATE TABLE TNOMENKL (FID INTEGER NOT NULL);\nCOMMIT;\n");
    script.close();
    empty = std::make_unique<FixtureDatabase>(script.fileName());
  }
  shell::Db& db = fresh ? fresh->db() : empty->db;
  const std::vector<std::string> schemaBefore = describeSchema(db);
  db.rollback();
  QTemporaryDir folder;
  shell::Logs log(folder.path() + u'/');
  admin::SchemaUpgradeOptions options;
  options.backupFolder = folder.filePath(QStringLiteral("backup"));
  options.log = &log;
  AgreeingListener listener;
  const admin::SchemaResult result = admin::bringSchemaUp(db, options, listener);
  EXPECT_EQ(result.outcome, c.outcome);
  EXPECT_FALSE(result.usable());
  EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.says))) << text(result.message);
  EXPECT_TRUE(result.message.contains(QStringLiteral("ничего не изменено"))) << text(result.message);
  EXPECT_TRUE(readAll(log.eventLogPath()).contains(QString::fromUtf8(c.says)));
  EXPECT_TRUE(listener.told.isEmpty());
  EXPECT_FALSE(QDir(options.backupFolder).exists());
  EXPECT_EQ(describeSchema(db), schemaBefore);
}

INSTANTIATE_TEST_SUITE_P(Databases, RefusedDatabase,
                         testing::Values(Refusal{"Newer", "update TDB_VERSION set FVERSION = FVERSION + 1",
                                                 admin::SchemaOutcome::Newer, "базу обновила более новая программа"},
                                         Refusal{"NotOurs", nullptr, admin::SchemaOutcome::NotOurs,
                                                 "нет таблиц программы"}),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(SchemaUpgrade, DeclinedItWritesNothing) {
  FixtureDatabase shop(QStringLiteral("unversioned-2.sql"));
  const std::vector<std::string> before = describeSchema(shop.db);
  shop.db.rollback();
  AgreeingListener listener;
  listener.agree = false;
  const admin::SchemaResult result = admin::bringSchemaUp(shop.db, shop.options(), listener);
  EXPECT_EQ(result.outcome, admin::SchemaOutcome::Declined);
  EXPECT_EQ(listener.told.size(), 1);
  EXPECT_EQ(describeSchema(shop.db), before);
  EXPECT_FALSE(QDir(shop.options().backupFolder).exists());
}

// A step the server refuses: the steps run in a copy, so the live database
// stays as it was, the copy is gone, and the operator and the event log get
// the step, the server's words and the copy taken before. Once the cause is
// gone the next connect begins again.
struct FailingStep {
  const char* name;
  const char* shopObject;   // made in the shop's database first
  const char* mend;         // what the shop does before starting again; null: nothing
  const char* brokenStep2;  // a step 2 of the drill's own in place of the program's; null: the program's steps
  const char* step;
  const char* serverSays;
};
void PrintTo(const FailingStep& c, std::ostream* os) { *os << c.name; }

class FailingStepCase : public testing::TestWithParam<FailingStep> {};

TEST_P(FailingStepCase, LeavesTheLiveDatabaseAsItWasAndSaysWhy) {
  const FailingStep& c = GetParam();
  FixtureDatabase shop(QStringLiteral("unversioned-1.sql"));
  shell::Db& db = shop.db;
  if (c.shopObject) {
    admin::execStatement(db, QString::fromLatin1(c.shopObject));
    db.commit();
  }
  const std::vector<std::string> before = describeSchema(db);
  db.rollback();
  admin::SchemaUpgradeOptions options = shop.options();
  if (c.brokenStep2) {
    const QString broken = shop.dir.filePath(QStringLiteral("broken.sql"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.brokenStep2);
    file.close();
    options.steps = {admin::schemaSteps()[0], {2, QStringLiteral("сломанный шаг"), broken}};
  }
  AgreeingListener listener;
  const admin::SchemaResult result = admin::bringSchemaUp(db, options, listener);
  EXPECT_EQ(result.outcome, admin::SchemaOutcome::Failed);
  EXPECT_EQ(result.reached, 0);
  EXPECT_EQ(admin::readSchemaVersion(db), 0);
  db.rollback();
  EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.step))) << text(result.message);
  EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.serverSays))) << text(result.message);
  // The copy taken before is named, with the way to put it back.
  EXPECT_TRUE(result.message.contains(result.backupFile)) << text(result.message);
  EXPECT_TRUE(result.message.contains(QStringLiteral("«Восстановление БД»"))) << text(result.message);
  const QString log = shop.eventLog();
  EXPECT_TRUE(log.contains(QString::fromUtf8(c.step)) && log.contains(QString::fromUtf8(c.serverSays))) << text(log);
  // Nothing of any step reached the live file, and no copy is left beside it.
  EXPECT_EQ(describeSchema(db), before);
  db.rollback();
  EXPECT_FALSE(QFileInfo::exists(admin::upgradeCopyPath(db.params().databaseName)));

  if (c.mend) {
    admin::execStatement(db, QString::fromLatin1(c.mend));
    db.commit();
  }
  const admin::SchemaResult again = admin::bringSchemaUp(db, shop.options(), listener);
  EXPECT_EQ(again.outcome, admin::SchemaOutcome::Upgraded) << text(again.message);
  EXPECT_EQ(again.found, 0);
  EXPECT_EQ(schemaDifference(describeSchema(db), newDatabaseSchema()), "");
}

INSTANTIATE_TEST_SUITE_P(Steps, FailingStepCase,
                         testing::Values(
                             // The shop's own table under a name of ours, with a month that cannot become a date.
                             FailingStep{
                                 "ShopTableInTheWay",
                                 "CREATE TABLE TOSTATOK_MONTH (FSCLAD INTEGER NOT NULL, FTOVAR INTEGER NOT NULL, "
                                 "FMONTH BLOB SUB_TYPE TEXT, FID INTEGER NOT NULL)",
                                 "DROP TABLE TOSTATOK_MONTH", nullptr, "шаг 1 «таблицы и генераторы»", "FMONTH"},
                             FailingStep{"LaterStep", nullptr, nullptr, "INSERT INTO NO_SUCH_TABLE (FID) VALUES (1);\n",
                                         "шаг 2 «сломанный шаг»", "NO_SUCH_TABLE"}),
                         [](const testing::TestParamInfo<FailingStep>& info) { return std::string(info.param.name); });

// A shop whose database an earlier stop left unreadable (a table's pointer
// page lost, made here on purpose) gets out without a technician: the upgrade
// cannot back it up and says where the copy taken before an earlier upgrade
// lies and how to put it back; the restore of that copy keeps the damaged file
// aside instead of insisting on saving it, and the restored database is
// upgraded.
TEST(SchemaUpgrade, ADatabaseThatCannotBeReadIsPutBackFromTheCopyTakenBefore) {
  FixtureDatabase shop(QStringLiteral("unversioned-1.sql"));
  shell::Db& db = shop.db;
  fillShop(db);
  const TableColumns columns = tableColumns(db);
  const TableRows rowsBefore = tableRows(db, columns);
  const admin::SchemaUpgradeOptions options = shop.options();
  ASSERT_TRUE(QDir().mkpath(options.backupFolder));
  const QString copy = QDir(options.backupFolder).filePath(QStringLiteral("derado7re-v0-20240305-100102.fbk"));
  admin::makeBackup(db, copy, false);
  const qint64 pageSize = db.scalar(QStringLiteral("select MON$PAGE_SIZE from MON$DATABASE")).toLongLong();
  const qint64 pointerPage =
      db.scalar(QStringLiteral("select p.RDB$PAGE_NUMBER from RDB$PAGES p join RDB$RELATIONS r "
                               "on r.RDB$RELATION_ID = p.RDB$RELATION_ID where r.RDB$RELATION_NAME = 'TOSTATOK' "
                               "and p.RDB$PAGE_TYPE = 4 and p.RDB$PAGE_SEQUENCE = 0"))
          .toLongLong();
  db.rollback();
  ASSERT_GT(pointerPage, 0);
  const shell::ConnectionParams params = db.params();
  db.close();
  {
    QFile file(shop.path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(pointerPage * pageSize));
    file.write(QByteArray(static_cast<int>(pageSize), '\0'));
  }
  db.open(params);

  AgreeingListener listener;
  const admin::SchemaResult stuck = admin::bringSchemaUp(db, options, listener);
  EXPECT_EQ(stuck.outcome, admin::SchemaOutcome::Failed);
  EXPECT_TRUE(stuck.message.contains(QDir::toNativeSeparators(copy))) << text(stuck.message);
  EXPECT_TRUE(stuck.message.contains(QStringLiteral("«Восстановление БД»"))) << text(stuck.message);
  EXPECT_EQ(admin::latestUpgradeBackup(options.backupFolder, shop.path), copy);

  // As the program offers it, with its database closed after the refusal.
  db.close();
  QTemporaryDir archive;
  const admin::BackupOutcome restored = admin::restoreFromFile(db, copy, {archive.path(), false, false}, options,
                                                               &listener, QDateTime(QDate(2024, 3, 6), QTime(9, 0, 0)));
  ASSERT_TRUE(restored.ok) << text(restored.message);
  const QString kept =
      QDir(shop.dir.filePath(QStringLiteral("db"))).filePath(QStringLiteral("derado7re-unsaved-20240306-090000.fdb"));
  EXPECT_TRUE(QFileInfo::exists(kept));
  EXPECT_TRUE(restored.message.contains(QDir::toNativeSeparators(kept))) << text(restored.message);
  ASSERT_TRUE(db.isConnected());
  EXPECT_EQ(admin::readSchemaVersion(db), admin::kSchemaVersion);
  EXPECT_EQ(schemaDifference(describeSchema(db), newDatabaseSchema()), "");
  TableColumns keptColumns = columns;
  TableRows keptRows = rowsBefore;
  for (const char* table : {"TOSTATOK_LAST", "TOSTATOK_MONTH"}) {
    keptColumns.erase(QString::fromLatin1(table));
    keptRows.erase(table);
  }
  EXPECT_EQ(tableRows(db, keptColumns), keptRows);
}

}  // namespace
}  // namespace dbtest
