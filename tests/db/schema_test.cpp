// The delivered database checked through the system tables: every table with
// its columns in physical order, the generators, the stock procedures, the
// ledger trigger, the index names the backup re-activates and the seed rows.

#include "schema_fixtures.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <QStringList>
#include <set>
#include <string>
#include <vector>

namespace {

using shell::Db;

using dbtest::kTypeColumns;
using dbtest::typeName;

// "NAME TYPE [DEFAULT x] [NOT NULL]" for every column in physical order.
std::string describeColumns(Db& db, const QString& table) {
  // The result columns are the name at 0, the five type values at 1 to 5, the default at 6 and the
  // summed null flags at 7. A table that does not exist gives no rows and so an empty text, which
  // matches none of the expected shapes.
  QSqlQuery q =
      db.exec(QStringLiteral("select trim(rf.rdb$field_name), %1, "
                             "cast(coalesce(rf.rdb$default_source, f.rdb$default_source) as varchar(200)), "
                             "coalesce(rf.rdb$null_flag, 0) + coalesce(f.rdb$null_flag, 0) "
                             "from rdb$relation_fields rf "
                             "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                             "left join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id "
                             "where rf.rdb$relation_name = ? order by rf.rdb$field_position")
                  .arg(QLatin1String(kTypeColumns)),
              {table});
  QStringList lines;
  while (q.next()) {
    // The type values start right after the name, hence 1. The expected strings depend on this
    // format to the letter, since they are compared as text.
    QString line = q.value(0).toString() + u' ' + typeName(q, 1);
    // The stored default includes its keyword: "default 0" on a required column ends up as "FUD
    // INTEGER DEFAULT 0 NOT NULL", with the default before the null rule.
    const QString defaultSource = q.value(6).toString().simplified().toUpper();
    if (!defaultSource.isEmpty()) line += u' ' + defaultSource;
    // Column and domain may both forbid null, which sums to 2, so the test is for more than zero.
    if (q.value(7).toInt() > 0) line += QStringLiteral(" NOT NULL");
    lines << line;
  }
  return text(lines.join(u'\n'));
}

// Joins with the same line break as describeColumns() and the procedure test, so both sides of a
// comparison split into lines in the same places.
std::string joinLines(const std::vector<const char*>& lines) {
  std::string joined;
  for (const char* line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

// The expected form of one table. The pointers refer to string literals, so nothing here is owned,
// and the vector's order is the physical column order under test.
struct TableShape {
  const char* table;
  std::vector<const char*> columns;
};
// GoogleTest finds this by argument lookup and prints the table's name for a parameter; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const TableShape& shape, std::ostream* os) { *os << shape.table; }

// These have to be macros: "FKOL " D works because the compiler joins neighbouring string
// literals, giving "FKOL DOUBLE PRECISION", which it would not do with a constant.
#define D "DOUBLE PRECISION"
#define KEY "FID INTEGER NOT NULL"

// Columns in the order the tables hold them. Positional readers depend on the
// order: the catalogue reload (TNOMENKL, TPGROUP), the ledger's 17 leading
// columns, the transfer files (TDDPRICHOD, TDDRASCHOD).
const std::vector<TableShape>& tableShapes() {
  // Built once and shared by the column test, the list of tables and the primary key test, so a
  // table added here is checked by all three. Types are written as typeName() gives them: lengths
  // in characters, and no character set for UTF8.
  static const std::vector<TableShape> shapes = {
      {"TNOMENKL",
       {KEY,
        "FKOD CHAR(20)",
        "FGROUP INTEGER",
        "FDESCR CHAR(420)",
        "FIZM CHAR(5)",
        "FKOLUP " D,
        "FDATAV CHAR(10)",
        "FSTRANA CHAR(50)",
        "FSHKOD CHAR(180)",
        "FIZGOT CHAR(66)",
        "FSROK CHAR(180)",
        "FCENAR " D,
        "FCENAZ " D,
        "FUD INTEGER DEFAULT 0",
        "FSHKOD2 CHAR(180)",
        "FSKLAD INTEGER",
        "FSKIDKA " D,
        "FMINOST " D,
        "FEMK " D,
        "FCOMMENT VARCHAR(520)",
        "FDEL SMALLINT DEFAULT 0",
        "FOST " D,
        "FCENAO " D,
        "FWEBDESCR CHAR(680)",
        "FIDIM INTEGER",
        "FSTATUS CHAR(1)"}},
      {"TPGROUP",
       {KEY, "FKOD CHAR(6) NOT NULL", "FDESCR CHAR(100) NOT NULL", "FUD INTEGER DEFAULT 0 NOT NULL", "FSKLAD INTEGER",
        "FIZM CHAR(5)", "F1C CHAR(9)", "FPARENT INTEGER DEFAULT 0"}},
      {"TSHKOD", {KEY, "FKOD CHAR(20)", "FSHKOD CHAR(180)"}},
      {"TFIRM",
       {KEY, "FOBJECT CHAR(12) NOT NULL", "FSHORTNAME CHAR(80)", "FFULLNAME CHAR(250)", "FADDRESS CHAR(250)",
        "FINN VARCHAR(30)", "FKPP VARCHAR(30)", "FBIK VARCHAR(15)", "FBANK VARCHAR(250)", "FCORDEP VARCHAR(50)",
        "FRASDEP VARCHAR(50)", "FIPOGRN VARCHAR(30)", "FIPSVSER VARCHAR(30)", "FIPSVNUM VARCHAR(30)",
        "FIPSVGIVE VARCHAR(250)", "FIPSVDATE DATE", "FPRIZNAK INTEGER", "FSKIDKA_POKUP " D}},
      {"TSKLAD", {KEY, "FKOD CHAR(5) NOT NULL", "FDESCR CHAR(100) NOT NULL", "FMOL CHAR(100) NOT NULL"}},
      {"TPROIZV",
       {KEY, "FDESCR CHAR(160)", "FINN CHAR(20) NOT NULL", "FOKPO CHAR(20)", "FKPP CHAR(20)", "FUD INTEGER DEFAULT 0"}},
      // FITOGO has no default: the insert trigger fills it.
      {"TOSTATOK",
       {KEY, "FNUMDOC CHAR(9)", "FDATE DATE", "FTIME TIME", "FTOVAR INTEGER", "FKOL " D, "FUP INTEGER", "FCENAZ " D,
        "FCENAR " D, "FSUMZS " D, "FSUMRS " D, "FNS INTEGER", "FSCLAD INTEGER", "FPFIRM CHAR(12)", "FKODOB INTEGER",
        "FITOGO " D, "FCODEDOC SMALLINT", "FCENAO " D, "FSUMOS " D}},
      {"TDPRICHOD",
       {KEY, "FNUMDOC CHAR(9)", "FSUMZ " D, "FSUMR " D, "FDATE DATE", "FTIME TIME", "FFIRM CHAR(12)", "FSCLAD INTEGER",
        "FRORDER INTEGER", "FOSN CHAR(100)", "FAVTOR CHAR(40)", "FPFIRM CHAR(12)", "FUD INTEGER DEFAULT 0"}},
      {"TDDPRICHOD",
       {KEY, "FNUMDOC CHAR(9)", "FSHKOD CHAR(180)", "FTOVAR INTEGER", "FKOD CHAR(20)", "FDESCR CHAR(420)", "FKOL " D,
        "FIZM CHAR(5)", "FKOLUP " D, "FCENAR " D, "FCENAZ " D, "FSUMZS " D, "FSUMRS " D, "FUP INTEGER", "FNS INTEGER",
        "FPROZ INTEGER", "FSUMOS " D, "FCENAO " D}},
      // FREG2 has no default: a document kind that writes nothing must stay NULL.
      {"TJPRICHOD",
       {KEY, "FNUMDOC CHAR(9)", "FSUMZ " D, "FSUMR " D, "FDATE DATE", "FTIME TIME", "FREG1 INTEGER", "FREG2 INTEGER",
        "FREG3 INTEGER", "FREG4 INTEGER", "FPFIRM CHAR(12)", "FUD INTEGER DEFAULT 0", "FDOCKASS INTEGER",
        "FSKLAD INTEGER"}},
      {"TDRASCHOD",
       {KEY, "FNUMDOC CHAR(9)", "FSUMZ " D, "FSUMR " D, "FDATE DATE", "FTIME TIME", "FFIRM CHAR(12)", "FSCLAD INTEGER",
        "FPORDER INTEGER", "FOSN CHAR(40)", "FAVTOR CHAR(40)", "FPFIRM CHAR(12)", "FUD INTEGER DEFAULT 0"}},
      // The order of the sales transfer file.
      {"TDDRASCHOD", {"FNS INTEGER",      "FTOVAR INTEGER", "FDESCR CHAR(420)", "FIZM CHAR(5)",
                      "FUP INTEGER",      "FKOL " D,        "FCENAR " D,        "FSUMRS " D,
                      "FCENAZ " D,        "FSUMZS " D,      "FSN CHAR(180)",    "FNUMDOC CHAR(9)",
                      "FKOLUP " D,        "FSKIDKA " D,     "FSKIDKAD " D,      KEY,
                      "FSHKOD CHAR(180)", "FKOD CHAR(20)",  "FSUMOS " D,        "FCENAO " D,
                      "FMARKA CHAR(180)"}},
      {"TJRASCHOD",
       {KEY, "FNUMDOC CHAR(9)", "FSUMZ " D, "FSUMR " D, "FDATE DATE", "FTIME TIME", "FREG1 INTEGER", "FREG2 INTEGER",
        "FREG3 INTEGER", "FREG4 INTEGER", "FPFIRM CHAR(12)", "FUD INTEGER DEFAULT 0", "FDOCKASS INTEGER",
        "FSKLAD INTEGER", "FNUMFR CHAR(12)", "FBEZNAL SMALLINT", "FDESK VARCHAR(100)", "FTAPE SMALLINT"}},
      {"TKASSAP",
       {KEY, "FDOCSCLAD INTEGER NOT NULL", "FNUMDOC VARCHAR(9) NOT NULL", "FITOGO " D " NOT NULL",
        "FSUMDOC " D " NOT NULL", "FDATE DATE NOT NULL", "FTIME TIME NOT NULL", "FFIRM VARCHAR(200) NOT NULL",
        "FPOST VARCHAR(200) NOT NULL", "FSCLAD INTEGER NOT NULL", "FAVTOR VARCHAR(80) NOT NULL",
        "FFIO VARCHAR(250) NOT NULL", "FUD INTEGER DEFAULT 0 NOT NULL", "FZ SMALLINT DEFAULT 0", "FBEZNAL SMALLINT",
        "FDESK VARCHAR(100)"}},
      {"TKASSAR",
       {KEY, "FDOCSCLAD INTEGER NOT NULL", "FNUMDOC VARCHAR(9) NOT NULL", "FITOGO " D " NOT NULL",
        "FSUMDOC " D " NOT NULL", "FDATE DATE NOT NULL", "FTIME TIME NOT NULL", "FFIRM VARCHAR(200) NOT NULL",
        "FPOST VARCHAR(200) NOT NULL", "FSCLAD INTEGER NOT NULL", "FAVTOR VARCHAR(80) NOT NULL",
        "FFIO VARCHAR(250) NOT NULL", "FUD INTEGER DEFAULT 0 NOT NULL", "FZ SMALLINT DEFAULT 0", "FBEZNAL SMALLINT",
        "FDESK VARCHAR(100)"}},
      {"TKASSA",
       {KEY, "FDOCSCLAD INTEGER NOT NULL", "FNUMDOC VARCHAR(9) NOT NULL", "FITOGO " D " NOT NULL",
        "FSUMDOC " D " NOT NULL", "FDATE DATE NOT NULL", "FTIME TIME NOT NULL", "FFIRM VARCHAR(12) NOT NULL",
        "FSCLAD INTEGER NOT NULL", "FAVTOR VARCHAR(80) NOT NULL", "FUD INTEGER DEFAULT 0 NOT NULL", "FPOST VARCHAR(12)",
        "FFIO VARCHAR(250)", "FOBOROT VARCHAR(12)"}},
      {"TVIP",
       {KEY, "FOBJECT CHAR(12)", "FSHORTNAME VARCHAR(200)", "FSHKOD CHAR(180)", "FSKIDKA " D, "FUD INTEGER DEFAULT 0",
        "FSKIDKAM " D, "DOC1 VARCHAR(180)", "DOC2 VARCHAR(180)", "DOC3 VARCHAR(180)", "DOC4 VARCHAR(180)",
        "DOC5 VARCHAR(180)", "DOC6 VARCHAR(180)", "DOC7 VARCHAR(180)", "DOC8 VARCHAR(180)", "FSCHET " D}},
      {"TINV",
       {KEY, "FDATE DATE", "FTIME TIME", "FFIRM INTEGER", "FSKLAD INTEGER", "FOSN CHAR(40)", "FAVTOR CHAR(40)",
        "FSUMD " D, "FSUMR " D, "FSUMZ " D, "FREG SMALLINT"}},
      // FNUMDOC holds a stocktaking key: 16 bits would overflow.
      {"TINVS",
       {KEY, "FNUMDOC INTEGER", "FNS INTEGER", "FTOVAR INTEGER", "FDESCR CHAR(420)", "FKOLPC " D, "FKOLF " D,
        "FKOLD " D, "FCENAR " D, "FSUMRS " D, "FSUMRD " D, "FCENAZ " D, "FSUMZS " D}},
      {"TUPAK",
       {KEY, "FTOVAR INTEGER", "FDATE DATE", "FDESCR CHAR(420)", "FUPAK INTEGER", "FKOLVO " D, "FUD INTEGER DEFAULT 0",
        "FSKLAD INTEGER"}},
      {"TFASOVKA",
       {KEY, "FTOVAR INTEGER", "FKOLVO " D, "FSHKOD CHAR(180)", "FCENAR " D, "FSUMR " D, "FDESCR CHAR(420)"}},
      {"TTARA", {KEY, "FEMK INTEGER", "FKOL INTEGER", "FDATE DATE", "FVID SMALLINT"}},
      {"TPCN",
       {KEY, "FTOVAR INTEGER", "FCENARO " D, "FCENAZO " D, "FCENARN " D, "FCENAZN " D, "FKOL " D, "FSUMZN " D,
        "FSUMRN " D, "FSUMZO " D, "FSUMRO " D, "FDATE DATE", "FTIME TIME", "FDESCR CHAR(420)", "FOSN CHAR(100)"}},
      {"TPCNDOC", {KEY, "FPOSTED SMALLINT DEFAULT 0 NOT NULL"}},
      {"TJOPT",
       {KEY, "FNUMDOC CHAR(9)", "FSUMO " D, "FDATE DATE", "FTIME TIME", "FREG1 INTEGER", "FREG2 INTEGER",
        "FREG3 INTEGER DEFAULT 0", "FCODEDOC INTEGER", "FPCN CHAR(2400)", "FUD INTEGER DEFAULT 0", "FCLIENT INTEGER",
        "FSKLAD INTEGER", "FFIRM INTEGER", "FOSN CHAR(60)", "FAVTOR CHAR(60)"}},
      {"TCLIOPT",
       {KEY, "FSHORTNAME CHAR(80)", "FFULLNAME CHAR(250)", "FADDRESS CHAR(250)", "FINN VARCHAR(30)", "FKPP VARCHAR(30)",
        "FBIK VARCHAR(15)", "FBANK VARCHAR(250)", "FCORDEP VARCHAR(50)", "FRASDEP VARCHAR(50)", "FIPOGRN VARCHAR(30)",
        "FUD INTEGER DEFAULT 0"}},
      {"TCALC",
       {KEY, "FTOVAR INTEGER", "FDATE DATE", "FDESCR CHAR(200)", "FZATR CHAR(420)", "FSUMZATR " D,
        "FUD INTEGER DEFAULT 0", "FKOLVO " D}},
      {"TZP",
       {KEY, "FNUMDOC INTEGER", "FTOVAR INTEGER", "FDESCR CHAR(420)", "FIZM CHAR(5)", "FKOL " D, "FCENAZ " D,
        "FSUMZ " D, "FDATE DATE", "FTIME TIME", "FFIRM CHAR(12)", "FPOST CHAR(12)", "FUD INTEGER DEFAULT 0"}},
      {"TUSLUGA",
       {KEY, "FUSLUGA INTEGER", "FDATE DATE", "FDESCR CHAR(100)", "FSHKOD CHAR(180)", "FCOMMENT CHAR(180)",
        "FDOPF CHAR(180)", "FCENA " D, "FGROUP INTEGER", "FUD INTEGER DEFAULT 0", "FMAXSKIDKA " D, "FFIRM INTEGER"}},
      {"TGUSLUGA", {KEY, "FDESCR CHAR(100)", "FUD INTEGER DEFAULT 0"}},
      // The only insert names FID, FFIO, FFIRM and FUD: the required rest needs defaults.
      {"TMASTERS",
       {KEY, "FNUMDOC CHAR(9) DEFAULT '' NOT NULL", "FDATE DATE DEFAULT CURRENT_DATE NOT NULL",
        "FTIME TIME DEFAULT CURRENT_TIME NOT NULL", "FSUM " D " DEFAULT 0 NOT NULL", "FITOGO " D, "FFIO CHAR(100)",
        "FFIRM INTEGER", "FUD SMALLINT DEFAULT 0"}},
      {"TJUSLUGA",
       {KEY, "FFIRM INTEGER", "FCLIENT INTEGER", "FTIME TIME", "FDATE DATE", "FSUM " D, "FKO SMALLINT",
        "FMAST INTEGER"}},
      {"TDDUSLUGA",
       {KEY, "FNUMDOC INTEGER NOT NULL", "FUSLUGA INTEGER", "FDATE DATE", "FTIME TIME", "FDESCR CHAR(100)",
        "FSHKOD CHAR(180)", "FCOMMENT CHAR(180)", "FDOPF CHAR(180)", "FCENA " D, "FGROUP INTEGER", "FMAXSKIDKA " D,
        "FFIRM INTEGER", "FCLIENT INTEGER", "FMAST INTEGER"}},
      {"TKASSAU",
       {KEY, "FNUMDOC INTEGER", "FSUM " D, "FDATE DATE", "FTIME TIME", "FFIRM INTEGER", "FAVTOR CHAR(40)",
        "FCLIENT INTEGER", "FKO INTEGER", "FZ INTEGER"}},
      {"TMODUL", {KEY, "FDESCR CHAR(30)", "FFULLNAME CHAR(250)"}},
      {"TDOTGRUZ", {KEY, "FDATE DATE"}},
      {"TALCJ", {KEY, "FSKLAD INTEGER"}},
      {"TDDS", {KEY, "FTOVAR INTEGER", "FNUMDOC CHAR(9)"}},
      // The schema's version: one row.
      {"TDB_VERSION", {KEY, "FVERSION INTEGER NOT NULL"}},
  };
  return shapes;
}

// Adds nothing to the parameter support; it gives the table shapes a suite name, so that each
// table becomes a test of its own with its own database.
class SchemaTable : public testing::TestWithParam<TableShape> {};

// The whole column list is compared at once, so a missing, added, moved or retyped column fails,
// including one appended at the end.
TEST_P(SchemaTable, HasItsColumnsInOrderWithTypesAndDefaults) {
  testsupport::TestDatabase database;
  // One line per column, so a mismatch shows the column in the diff.
  EXPECT_EQ(describeColumns(database.db(), QString::fromLatin1(GetParam().table)), joinLines(GetParam().columns));
}

// The table's name becomes the last part of the test's name, so a single table can be picked with
// a filter. GoogleTest accepts only letters, digits and underscores there and refuses duplicates,
// so a table may be listed only once.
INSTANTIATE_TEST_SUITE_P(Tables, SchemaTable, testing::ValuesIn(tableShapes()),
                         [](const testing::TestParamInfo<TableShape>& info) { return std::string(info.param.table); });

// Collects the first column of a query. Trimming is needed because system names come padded with
// blanks, and the set makes the order of the rows irrelevant.
std::set<std::string> names(Db& db, const QString& sql) {
  std::set<std::string> result;
  QSqlQuery q = db.exec(sql);
  while (q.next()) result.insert(text(q.value(0).toString().trimmed()));
  return result;
}

TEST(Schema, HoldsExactlyTheseTables) {
  testsupport::TestDatabase database;
  // The sets must be equal, so a surplus table fails as well as a missing one. A new table belongs
  // in tableShapes(), which also checks its columns and key, or among the names added below, which
  // checks its presence alone.
  std::set<std::string> expected;
  for (const TableShape& shape : tableShapes()) expected.insert(shape.table);
  // The kept stock balances: the ledger's triggers keep them (tests/stock).
  expected.insert({"TOSTATOK_LAST", "TOSTATOK_CLOSE", "TOSTATOK_GOODS"});
  // The journals' day totals: the journals' triggers keep them (tests/turnover).
  expected.insert("TJOURNAL_DAYS");
  // The goods' year totals: the ledger's trigger keeps them (tests/reports).
  expected.insert("TOSTATOK_YEAR");
  // The cash writers' lock row and the book rows waiting for their balance (tests/fiscal).
  expected.insert({"TKASSA_LOCK", "TKASSA_PENDING"});
  // TINI and TINICL are left to the program, which drops and creates TINICL itself.
  EXPECT_EQ(names(database.db(), QStringLiteral("select rdb$relation_name from rdb$relations "
                                                "where coalesce(rdb$system_flag, 0) = 0")),
            expected);
}

TEST(Schema, EveryTableIsKeyedOnFid) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  for (const TableShape& shape : tableShapes()) {
    // Only constraints of the primary key kind count here; a unique index on FID alone would not
    // satisfy the test. The tables added by name in the test above are not covered by this loop.
    QSqlQuery q = db.exec(QStringLiteral("select trim(s.rdb$field_name) from rdb$relation_constraints c "
                                         "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                                         "where c.rdb$relation_name = ? and c.rdb$constraint_type = 'PRIMARY KEY'"),
                          {QString::fromLatin1(shape.table)});
    QStringList segments;
    while (q.next()) segments << q.value(0).toString();
    // A table without a primary key gives an empty text and a compound key gives something like
    // "FID,FKOD", so both fail. The loop goes on after a failure, which is why the table's name is
    // printed.
    EXPECT_EQ(text(segments.join(u',')), "FID") << shape.table;
  }
}

// A UTF8 character can take 4 bytes, so 420 of them need 1680. Firebird limits an index key to
// about a quarter of a page: roughly 1 KiB on 4 KiB pages, too little, and roughly 2 KiB on 8 KiB
// pages, enough.
TEST(Schema, DatabaseUsesEightKilobytePagesAndUtf8) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  // A UTF8 CHAR(420) index key does not fit a 4 KiB page.
  EXPECT_EQ(db.scalar(QStringLiteral("select mon$page_size from mon$database")).toInt(), 8192);
  // The database's default character set applies to text columns that name none. The shapes above
  // rely on it, because typeName() adds a CHARACTER SET clause for anything but UTF8.
  EXPECT_EQ(text(db.scalar(QStringLiteral("select rdb$character_set_name from rdb$database")).toString().trimmed()),
            "UTF8");
}

// ---- generators ----

struct GeneratorStart {
  // The name as the system tables store it, in upper case; the test of first keys puts it in
  // double quotes, where case matters.
  const char* name;
  // The key that the first request in a new database must return, not the value the generator
  // holds before that request.
  qint64 firstKey;
};

const std::vector<GeneratorStart>& generatorStarts() {
  // Entries here are checked for existence and for their first key. The firm generator is left out
  // because its first free key depends on the seeded firms; it has a test of its own below.
  static const std::vector<GeneratorStart> starts = {
      {"GEN_TCALC_ID", 1},
      {"GEN_TCLIOPT_ID", 1},
      {"GEN_TDDPRICHOD_ID", 1},
      {"GEN_TDDUSLUGA_ID", 1},
      {"GEN_TDPRICHOD_ID", 1},
      {"GEN_TDRASCHOD_ID", 1},
      {"GEN_TFASOVKA_ID", 1},
      {"GEN_TGUSLUGA_ID", 1},
      {"GEN_TINV_ID", 1},
      {"GEN_TINVS_ID", 1},
      {"GEN_TJOPT_ID", 1},
      {"GEN_TJPRICHOD_ID", 1},
      {"GEN_TJRASCHOD_ID", 1},
      {"GEN_TJUSLUGA_ID", 1},
      {"GEN_TKASSA_ID", 1},
      {"GEN_TKASSAP_ID", 1},
      {"GEN_TKASSAR_ID", 1},
      {"GEN_TKASSA_PENDING_ID", 1},
      {"GEN_TMASTERS_ID", 1},
      {"GEN_TMODUL_ID", 1},
      {"GEN_TNOMENKL_ID", 1},
      {"GEN_TOSTATOK_ID", 1},
      {"GEN_TPCN_ID", 1},
      {"GEN_TPCNDOC_ID", 1},
      {"GEN_TPGROUP_ID", 1},
      {"GEN_TPROIZV_ID", 1},
      {"GEN_TSHKOD", 1},
      {"GEN_TSKLAD_ID", 1},
      {"GEN_TTARA_ID", 1},
      {"GEN_TUPAK_ID", 1},
      {"GEN_TUSLUGA_ID", 1},
      {"GEN_TVIP_ID", 1},
      {"GEN_TZP_ID", 1},
      // The log-in deletes sale lines with keys up to 100.
      {"GEN_TDDRASCHOD_ID", 101},
  };
  return starts;
}

TEST(Schema, HoldsExactlyTheseGenerators) {
  testsupport::TestDatabase database;
  // The firm generator starts at 1; the schema's count of changes is no key.
  std::set<std::string> expected = {"GEN_TFIRM_ID", "GEN_SCHEMA_CHANGES"};
  // The two names above are added by hand, since neither has a fixed first key to check. As with
  // the tables, a surplus generator fails the comparison too.
  for (const GeneratorStart& g : generatorStarts()) expected.insert(g.name);
  EXPECT_EQ(names(database.db(), QStringLiteral("select rdb$generator_name from rdb$generators "
                                                "where coalesce(rdb$system_flag, 0) = 0")),
            expected);
}

TEST(Schema, GeneratorsHandOutTheirFirstKeys) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  // Asking for a key uses it up, so each name is asked once in a database that nothing else has
  // drawn from. A name listed twice would fail at its second turn.
  for (const GeneratorStart& g : generatorStarts()) {
    // Quoted, as several readers write them: the stored name must be exactly this.
    EXPECT_EQ(db.idCounter(u'"' + QString::fromLatin1(g.name) + u'"'), g.firstKey) << g.name;
  }
}

TEST(Schema, NextFirmKeyIsAboveTheSeededFirms) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  // Read before a key is drawn and before the insert below, so the comparison is with the seeded
  // rows alone.
  const qint64 highest = db.scalar(QStringLiteral("select max(fid) from tfirm")).toLongLong();
  const qint64 next = db.idCounter(QStringLiteral("GEN_TFIRM_ID"));
  // Strictly greater: an equal key would collide with a seeded firm on the primary key.
  EXPECT_GT(next, highest);
  // and a firm made with it can be stored
  db.exec(QStringLiteral("insert into tfirm (fid, fobject, fpriznak) values (?, ?, 1)"), {next, QString::number(next)});
}

TEST(Schema, SeedRowsLetAShopStartWithDefaultSettings) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  // Counts are compared with exactly 1, so a doubled seed row fails like a missing one. The own
  // firm is pinned by its key and by its code '1', with FPRIZNAK 0.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tfirm where fid = 1 and fobject = ? and fpriznak = 0"),
                      {QStringLiteral("1")})
                .toInt(),
            1)
      << "own firm";
  // The default buyer is found by its code '0' and FPRIZNAK 2; its key is left open, unlike that
  // of the own firm.
  EXPECT_EQ(
      db.scalar(QStringLiteral("select count(*) from tfirm where fobject = ? and fpriznak = 2"), {QStringLiteral("0")})
          .toInt(),
      1)
      << "default buyer";
  // Warehouse 0 has to be there from the start: fillShop() adds only warehouse 1000, yet puts
  // ledger rows and its sale in warehouse 0.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tsklad where fid = 0")).toInt(), 1) << "warehouse";
}

// ---- procedures ----

struct ProcedureShape {
  // The procedure's name in upper case, as stored; it also serves as the name of its test.
  const char* name;
  // TEXT stands for CHAR or VARCHAR of any length; "A|B" accepts either.
  std::vector<const char*> inputs;
  // Outputs are written as name and type, inputs as type alone. Renaming an input therefore
  // passes, while renaming, moving or resizing an output fails.
  std::vector<const char*> outputs;
};
// Prints the procedure's name for a failed parameter, as the overload for TableShape does for
// tables.
void PrintTo(const ProcedureShape& shape, std::ostream* os) { *os << shape.name; }

// Expands to sixteen list entries, the same as TOSTATOK's first sixteen columns up to FITOGO. A
// change to those columns has to be made here as well. SP_GETOSTATOK_ALT appends FCODEDOC and so
// matches the first seventeen.
#define LEDGER_COLUMNS                                                                                        \
  "FID INTEGER", "FNUMDOC CHAR(9)", "FDATE DATE", "FTIME TIME", "FTOVAR INTEGER", "FKOL " D, "FUP INTEGER",   \
      "FCENAZ " D, "FCENAR " D, "FSUMZS " D, "FSUMRS " D, "FNS INTEGER", "FSCLAD INTEGER", "FPFIRM CHAR(12)", \
      "FKODOB INTEGER", "FITOGO " D

// The order of the outputs is part of the check. The goods columns after the ledger's come as
// FDESCR, FGROUP, FSHKOD2, FKOD in SP_GETOSTATOK_A and SP_GETOSTATOK_O, but as FDESCR, FKOD,
// FGROUP, FSHKOD2 in SP_GETOSTATOK_GA.
const std::vector<ProcedureShape>& procedureShapes() {
  // The goods name is TNOMENKL's 420 characters: a narrower output fails on a long name. The stock-on-a-date
  // procedures give the long texts as VARCHAR (cheaper to move; readers trim them either way).
  static const std::vector<ProcedureShape> shapes = {
      {"SP_GETOSTATOK_A",
       {"TEXT", "INTEGER", "DATE"},
       {LEDGER_COLUMNS, "FDESCR VARCHAR(420)", "FGROUP INTEGER", "FSHKOD2 VARCHAR(180)", "FKOD CHAR(20)"}},
      {"SP_GETOSTATOK_O",
       {"DATE"},
       {LEDGER_COLUMNS, "FDESCR VARCHAR(420)", "FGROUP INTEGER", "FSHKOD2 VARCHAR(180)", "FKOD CHAR(20)"}},
      {"SP_GETOSTATOK_GA",
       {"TEXT", "INTEGER", "INTEGER", "DATE"},
       {LEDGER_COLUMNS, "FDESCR CHAR(420)", "FKOD CHAR(20)", "FGROUP INTEGER", "FSHKOD2 CHAR(180)"}},
      {"SP_GETOSTATOK_U",
       {"INTEGER", "DATE|TEXT"},
       {"FID INTEGER", "FDATE DATE", "FTOVAR INTEGER", "FKOLVO " D, "FUPAK INTEGER", "FSKLAD INTEGER",
        "FDESCR CHAR(420)"}},
      {"SP_GETOSTATOK_ALT", {"DATE"}, {LEDGER_COLUMNS, "FCODEDOC SMALLINT"}},
  };
  return shapes;
}

class StockProcedure : public testing::TestWithParam<ProcedureShape> {};

// Reads the parameters from the system tables without running the procedure, so it checks the
// calling form and not the results.
TEST_P(StockProcedure, HasItsParameters) {
  testsupport::TestDatabase database;
  const ProcedureShape& shape = GetParam();
  // Name at 0, kind at 1 (0 for input, 1 for output) and the type values from 2 on. Sorting by
  // kind and then number gives both lists in call order. The package condition keeps out a
  // procedure of the same name inside a package.
  QSqlQuery q = database.db().exec(
      QStringLiteral("select trim(p.rdb$parameter_name), p.rdb$parameter_type, %1 "
                     "from rdb$procedure_parameters p join rdb$fields f on f.rdb$field_name = p.rdb$field_source "
                     "left join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id "
                     "where p.rdb$procedure_name = ? and p.rdb$package_name is null "
                     "order by p.rdb$parameter_type, p.rdb$parameter_number")
          .arg(QLatin1String(kTypeColumns)),
      {QString::fromLatin1(shape.name)});
  std::vector<std::string> inputs;
  QStringList outputs;
  while (q.next()) {
    const QString type = typeName(q, 2);
    // Both text types of whatever length, with or without a character set clause, become TEXT:
    // CHAR(180) and VARCHAR(20) count as the same input. Other types keep their exact text.
    if (q.value(1).toInt() == 0)
      inputs.push_back(text(type.startsWith(QLatin1String("CHAR(")) || type.startsWith(QLatin1String("VARCHAR("))
                                ? QStringLiteral("TEXT")
                                : type));
    else
      outputs << q.value(0).toString() + u' ' + type;
  }
  // Has to stop the test on a mismatch, because the loop below indexes shape.inputs by the actual
  // count. A procedure that does not exist has no parameters and fails here too.
  ASSERT_EQ(inputs.size(), shape.inputs.size()) << "input parameters";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // "DATE|TEXT" splits into two accepted types, while a plain "INTEGER" gives a list of one.
    const QStringList accepted = QString::fromLatin1(shape.inputs[i]).split(u'|');
    EXPECT_TRUE(accepted.contains(QString::fromStdString(inputs[i])))
        << "input " << i + 1 << " is " << inputs[i] << ", expected " << shape.inputs[i];
  }
  // Unlike the inputs, the outputs are compared with their exact lengths, so CHAR(420) and
  // VARCHAR(420) differ.
  EXPECT_EQ(text(outputs.join(u'\n')), joinLines(shape.outputs));
}

INSTANTIATE_TEST_SUITE_P(Procedures, StockProcedure, testing::ValuesIn(procedureShapes()),
                         [](const testing::TestParamInfo<ProcedureShape>& info) {
                           // The procedure names are made of letters and underscores, so they are
                           // valid as parts of a test name without change.
                           return std::string(info.param.name);
                         });

// ---- trigger and indexes ----

TEST(Schema, OnlyTheLedgersInsertTriggerFiresBefore) {
  // The whole set of active triggers on TOSTATOK is compared, so a further trigger of whatever
  // type fails until it is listed here. Inactive ones are filtered out by the query.
  testsupport::TestDatabase database;
  // The balance repair and the trimming overwrite FITOGO afterwards: no update trigger may recompute it. The kept
  // balances follow deletes and updates after the fact.
  QSqlQuery q =
      database.db().exec(QStringLiteral("select trim(rdb$trigger_name), rdb$trigger_type from rdb$triggers "
                                        "where rdb$relation_name = 'TOSTATOK' and coalesce(rdb$system_flag, 0) = 0 "
                                        "and coalesce(rdb$trigger_inactive, 0) = 0"));
  // Firebird packs the type as follows: add one, take the lowest bit as before (0) or after (1),
  // then read pairs of bits as insert 1, update 2, delete 3. For 114 that is 115: after, and 57 =
  // 1 + 2*4 + 3*16, so insert, update and delete.
  std::set<std::string> triggers;
  while (q.next()) triggers.insert(text(q.value(0).toString() + u' ' + q.value(1).toString()));
  // 1 before insert, 4 after update, 6 after delete; 114 after insert, update or delete (the goods' year totals)
  EXPECT_EQ(triggers,
            (std::set<std::string>{"TOSTATOK_BI 1", "TOSTATOK_AU 4", "TOSTATOK_AD 6", "TOSTATOK_YEAR_KEEP 114"}));
}

// "TABLE [UNIQUE ][DESC ](COL,COL)" of every active index.
std::set<std::string> describeIndexes(Db& db) {
  // A set, so two indexes on the same table with equal direction, uniqueness and columns show as
  // one entry. Index names are not part of the text.
  std::set<std::string> result;
  // The inner join to the segments leaves out computed indexes, which have none. Primary keys do
  // appear, as in "TNOMENKL UNIQUE (FID)". The sort keeps an index's segments together and in key
  // order, which the grouping below depends on.
  QSqlQuery q = db.exec(
      QStringLiteral("select trim(i.rdb$relation_name), coalesce(i.rdb$unique_flag, 0), coalesce(i.rdb$index_type, 0), "
                     "trim(s.rdb$field_name), trim(i.rdb$index_name) "
                     "from rdb$indices i join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
                     "where coalesce(i.rdb$system_flag, 0) = 0 and coalesce(i.rdb$index_inactive, 0) = 0 "
                     "order by i.rdb$index_name, s.rdb$field_position"));
  QString index;
  QString head;
  QStringList segments;
  // Writes the index gathered so far and empties the segment list for the next. The test for an
  // empty name covers the first call, made before an index has been read.
  const auto flush = [&] {
    if (!index.isEmpty()) result.insert(text(head + u'(' + segments.join(u',') + u')'));
    segments.clear();
  };
  while (q.next()) {
    // A change of name marks the start of the next index, so the previous one is written before
    // its name and head are replaced.
    if (q.value(4).toString() != index) {
      flush();
      index = q.value(4).toString();
      // The head comes from an index's first row alone, as the flags repeat on its other rows. A
      // descending index reads like "TOSTATOK DESC (FTOVAR,FSCLAD,FID)".
      head = q.value(0).toString() + u' ' + (q.value(1).toInt() ? QStringLiteral("UNIQUE ") : QString()) +
             (q.value(2).toInt() == 1 ? QStringLiteral("DESC ") : QString());
    }
    segments << q.value(3).toString();
  }
  // The last index has no following row to trigger its output, so without this call it would be
  // lost.
  flush();
  return result;
}

TEST(Schema, HotPathsHaveTheirIndexes) {
  testsupport::TestDatabase database;
  // Only presence is checked: indexes beyond the expected ones pass. Uniqueness, direction and
  // column order are part of the text, so "TSHKOD UNIQUE (FSHKOD)" does not count as "TSHKOD
  // (FSHKOD)".
  const std::set<std::string> indexes = describeIndexes(database.db());
  // None is unique: barcodes repeat, and a transfer has two journal rows per number.
  // Descending ones serve the many "order by fid desc" newest-row reads.
  const char* const expected[] = {
      "TNOMENKL (FSHKOD,FID)", "TNOMENKL (FKOD,FID)", "TNOMENKL (FGROUP,FID)", "TNOMENKL DESC (FID)", "TSHKOD (FSHKOD)",
      "TSHKOD (FKOD)", "TVIP (FSHKOD)", "TFASOVKA (FSHKOD)", "TFIRM (FOBJECT)",
      // the insert trigger's predecessor and the current balance
      "TOSTATOK DESC (FTOVAR,FSCLAD,FID)", "TOSTATOK DESC (FTOVAR,FID)", "TOSTATOK DESC (FID)",
      "TOSTATOK (FSCLAD,FDATE)", "TOSTATOK (FDATE)", "TOSTATOK (FNUMDOC,FCODEDOC)",
      "TOSTATOK_LAST (FTOVAR)",  // a catalogue change reaching the goods' kept rows
      "TDPRICHOD (FNUMDOC)", "TDPRICHOD (FDATE)", "TDRASCHOD (FNUMDOC)", "TDRASCHOD (FDATE)", "TDDPRICHOD (FNUMDOC)",
      "TDDPRICHOD (FTOVAR)", "TDDRASCHOD (FNUMDOC)", "TDDRASCHOD (FTOVAR)", "TJPRICHOD (FNUMDOC)", "TJPRICHOD (FDATE)",
      "TJRASCHOD (FNUMDOC)", "TJRASCHOD (FDATE)",
      "TJRASCHOD (FREG3)",  // the print queue polled every 700 ms
      "TKASSA DESC (FID)", "TKASSA (FDATE)", "TKASSAP DESC (FID)", "TKASSAP (FDATE)", "TKASSAP (FDOCSCLAD)",
      "TKASSAR (FDATE)", "TKASSAR (FDOCSCLAD)", "TINVS (FNUMDOC)", "TUPAK (FSKLAD,FTOVAR,FDATE)", "TJOPT (FDATE)",
      "TJOPT (FNUMDOC)", "TPCN (FDATE)", "TZP (FNUMDOC)", "TCALC (FTOVAR)", "TDDUSLUGA (FNUMDOC)", "TJUSLUGA (FDATE)"};
  for (const std::string index : expected) {
    if (indexes.contains(index)) continue;
    // The blank after the table's name is kept in the prefix. "TKASSA " then picks out TKASSA's
    // own indexes, where "TKASSA" would also match those of TKASSAP and TKASSAR.
    const std::string table = index.substr(0, index.find(' ') + 1);
    std::string present;
    for (const std::string& other : indexes)
      if (other.starts_with(table)) present += "\n  " + other;
    // Records the failure and carries on, so one run names all missing indexes together with what
    // their tables have instead.
    ADD_FAILURE() << "no index " << index << "; the table has:" << present;
  }
}

TEST(Schema, BackupIndexNamesExistAndReactivate) {
  testsupport::TestDatabase database;
  Db& db = database.db();
  // Gives "TABLE.COLUMN" from the first segment row, which is enough for keys of one column. An
  // unknown index gives "(none)", so the mismatch shows in the comparison instead of as an empty
  // text.
  const auto owner = [&](const char* index) {
    QSqlQuery q = db.exec(QStringLiteral("select trim(i.rdb$relation_name), trim(s.rdb$field_name) from rdb$indices i "
                                         "join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
                                         "where i.rdb$index_name = ?"),
                          {QString::fromLatin1(index)});
    return q.next() ? text(q.value(0).toString() + u'.' + q.value(1).toString()) : std::string("(none)");
  };
  // The backup addresses these indexes by name, so it matters which table each name belongs to: a
  // name that exists but sits on another table fails here.
  EXPECT_EQ(owner("RDB$PRIMARY1"), "TNOMENKL.FID");
  EXPECT_EQ(owner("RDB$2"), "TPGROUP.FID");
  // The backup runs these two and stops at the first error.
  try {
    db.exec(QStringLiteral("ALTER INDEX RDB$2 ACTIVE"));
    db.exec(QStringLiteral("ALTER INDEX RDB$PRIMARY1 ACTIVE"));
    // The commit belongs inside the try block: Firebird does the index work of ALTER INDEX at
    // commit, so an error may come up only here.
    db.commit();
  } catch (const shell::DbError& error) {
    // Reports the failing statement with the server's message, and lets the count below still run
    // to show whether both indexes are active.
    ADD_FAILURE() << text(error.statement()) << ": " << text(error.serverMessage());
  }
  // Expects 2, one for each name: a missing index or one left inactive lowers the count.
  EXPECT_EQ(
      db.scalar(QStringLiteral("select count(*) from rdb$indices where rdb$index_name in ('RDB$2', 'RDB$PRIMARY1') "
                               "and coalesce(rdb$index_inactive, 0) = 0"))
          .toInt(),
      2);
}

}  // namespace
