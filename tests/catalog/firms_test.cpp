/*
 * Exercises the counterparty catalogue at three levels against a Firebird test database: the store
 * functions that read, write and parse firms, the import from another product's database file, and
 * the window built on both. Store and import tests take their own TestDatabase, while window tests
 * share a fixture that replaces dialogs and message boxes with recorded lists and preset answers.
 * Rows are seeded straight into TFIRM and results are read back by SQL, so a check does not rely
 * on the code it tests. Several tests call rollback before reading back, because a write that was
 * not committed would vanish there. Import sources are real database files made by running the
 * Firebird isql tool on a generated script.
 */
#include "catalog/firm_import.h"
#include "catalog/firm_store.h"
#include "catalog/ui/kontragent.h"

#include "shell/shell_services.h"
#include "support/qt_printers.h"
#include "support/test_database.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <functional>
#include <iostream>
#include <optional>

using catalog::FirmListFilter;
using catalog::FirmListQuery;
using catalog::FirmRecord;
using catalog::FirmTexts;
using catalog::Tf_firms;

namespace {

// Page passed to the message lookup by the fixture's firms() helper; expected texts are looked up
// there by number, so a reworded message does not break the tests.
constexpr int kFirmsPage = 32;

// --- the database's own rows ---

void addFirm(shell::Db& db, qint64 fid, const QString& code, const QString& name, std::optional<int> kind,
             const QVariant& date = QVariant(QMetaType(QMetaType::QDate)), double discount = 0) {
  // A missing kind is bound as a typed NULL, not as 0, because 0 is a real kind (the own firm) and
  // the two must stay distinguishable in the list filters.
  db.exec("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FPRIZNAK, FIPSVDATE, FSKIDKA_POKUP) values (?, ?, ?, ?, ?, ?)",
          {fid, code, name, kind ? QVariant(*kind) : QVariant(QMetaType(QMetaType::Int)), date, discount});
  // The row is committed at once so that a later rollback in a test discards the tested code's
  // uncommitted work and leaves this fixture row in place.
  db.commitRetaining();
}

int firmCount(shell::Db& db) { return db.scalar("select count(*) from TFIRM").toInt(); }

// The column name is spliced into the statement because SQL parameters can stand for values but
// not for identifiers; the firm number is bound normally. Callers pass literal column names. When
// no row matches, the result is expected to be an invalid QVariant, which one window test uses to
// prove that nothing was stored.
QVariant column(shell::Db& db, qint64 fid, const QString& name) {
  return db.scalar("select " + name + " from TFIRM where FID = ?", {fid});
}

// Keeps the order in which the query returned the rows, so comparing with a list checks sorting as
// well as filtering.
QStringList names(shell::Db& db, const FirmListQuery& query) {
  QStringList result;
  for (const catalog::FirmListRow& row : catalog::readFirmList(db, query)) result << row.shortName;
  return result;
}

// --- the sibling product's file, made with isql-fb ---

struct SourceFirm {
  // Goes into fObject, which the import compares with FOBJECT to decide whether a firm is already
  // known.
  QString code;
  // Also supplies the full name, which the script builds by appending a blank and one more word to
  // this text untrimmed.
  QString shortName;
  QString address;
  QString giveBy;
  QString date;  // "YYYY-MM-DD" or empty
};

struct SourceFile {
  QString charset = "WIN1251";  // NONE: the older product's raw Windows-1251 bytes
  // This field is left out of CREATE TABLE, but the INSERT column list is fixed. It must therefore
  // not be one of the seven inserted fields, or isql stops and no file is made.
  QString missingField;
  // Width of the CHAR column for the code. A test raises it to 20 to let the source hold a code
  // that TFIRM has no room for.
  int codeWidth = 12;
};

// Encodes by hand the characters the scripts need, one byte per UTF-16 unit. The letters from
// U+0410 to U+044F are contiguous in both encodings, so an offset is enough: U+042F gives 0xC0 +
// 0x1F = 0xDF. The letter Ё lies outside that run in both cases and is mapped separately. Anything
// else beyond ASCII becomes a question mark, so test data for the NONE charset must keep to these
// letters.
QByteArray windows1251(const QString& text) {
  QByteArray bytes;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80)
      bytes += char(u);
    else if (u >= 0x410 && u <= 0x44F)
      bytes += char(0xC0 + (u - 0x410));
    else if (u == 0x401)
      bytes += char(0xA8);
    else if (u == 0x451)
      bytes += char(0xB8);
    else
      bytes += '?';
  }
  return bytes;
}

// Doubles inner quotes as SQL literals require, so O'Brien becomes 'O''Brien'. The argument is
// copied first because QString::replace changes its object in place.
QString sqlText(const QString& text) { return "'" + QString(text).replace("'", "''") + "'"; }

// Writes the file through isql-fb; empty when it could not be made.
QString makeSourceFile(const QString& folder, const std::vector<SourceFirm>& firms, const SourceFile& file = {}) {
  // Some systems install the tool as isql-fb and others as plain isql, so the more specific name
  // is preferred.
  const QString isql = QStandardPaths::findExecutable("isql-fb").isEmpty() ? QStandardPaths::findExecutable("isql")
                                                                           : QStandardPaths::findExecutable("isql-fb");
  if (isql.isEmpty()) return {};
  const QString path = QDir(folder).filePath("VK.FDB");
  // CREATE DATABASE fails when the file already exists. The bad-file test reuses one folder and
  // first leaves a plain text file under this very name, so the old file has to go.
  QFile::remove(path);
  QStringList columns;
  // The column list comes from the import's own field list, so a field added there appears in the
  // generated table without a change here.
  for (const QString& field : catalog::sourceFirmFields()) {
    if (field == file.missingField) continue;
    QString type = "VARCHAR(250)";
    // CHAR columns come back padded with blanks, which makes the import trim codes and short names
    // as it would have to with a real file.
    if (field == "fObject")
      type = QString("CHAR(%1)").arg(file.codeWidth);
    else if (field.endsWith("Date"))
      type = "DATE";
    else if (field == "fSelf" || field == "fNoNDS" || field == "fNoSeal" || field == "fNo2ndSign")
      type = "CHAR(1)";
    else if (field == "fShortName")
      type = "CHAR(30)";
    // Quoted identifiers keep their mixed case in dialect 3; unquoted ones would be folded to
    // upper case and would not match the quoted names used elsewhere in the script.
    columns << QString("\"%1\" %2").arg(field, type);
  }
  // SET NAMES tells the server how the script's bytes are encoded and must agree with the encoding
  // chosen when the script is written below. For WIN1251 the script is UTF-8 and the server
  // converts the text. For NONE the script already holds Windows-1251 bytes, which are stored
  // without a declared character set.
  QString script = "SET SQL DIALECT 3;\nSET NAMES " + QString(file.charset == "NONE" ? "WIN1251" : "UTF8") +
                   ";\nCREATE DATABASE " + sqlText(path) +
                   " USER 'SYSDBA' PASSWORD 'masterkey' DEFAULT CHARACTER SET " + file.charset + ";\n" +
                   "CREATE TABLE \"tFirm\" (" + columns.join(", ") + ");\n";
  for (const SourceFirm& firm : firms)
    script += QString(
                  "INSERT INTO \"tFirm\" (\"fObject\", \"fShortName\", \"fFullName\", \"fAddress\", \"fINN\", "
                  "\"fIpSvGive\", \"fIpSvDate\") VALUES (%1, %2, %3, %4, '7701', %5, %6);\n")
                  .arg(sqlText(firm.code), sqlText(firm.shortName), sqlText(firm.shortName + " полное"),
                       sqlText(firm.address), sqlText(firm.giveBy),
                       firm.date.isEmpty() ? QString("NULL") : sqlText(firm.date));
  script += "COMMIT;\n";
  const QString scriptPath = QDir(folder).filePath("vk.sql");
  QFile out(scriptPath);
  if (!out.open(QIODevice::WriteOnly)) return {};
  // The whole script is encoded one way, the path in CREATE DATABASE included.
  out.write(file.charset == "NONE" ? windows1251(script) : script.toUtf8());
  out.close();
  QProcess process;
  // With -bail the tool stops at the first failing statement and reports it through its exit code;
  // otherwise a half-filled file could pass for a good one.
  process.start(isql, {"-q", "-bail", "-i", scriptPath});
  // A tool that hangs for 60 seconds counts as a failure too. Its error output is printed because
  // the caller sees just an empty path.
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    std::cerr << process.readAllStandardError().toStdString();
    return {};
  }
  return path;
}

// --- the store ---

TEST(FirmStore, ListsShowTheirKindsAndSortOnlyByColumns) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  // The template database has firms of its own; removing them lets the expected lists name exactly
  // the five rows added here.
  db.exec("delete from TFIRM");
  addFirm(db, 10, "10", "Наша", 0);
  addFirm(db, 11, "11", "Поставщик", 1);
  addFirm(db, 12, "12", "Покупатель", 2);
  addFirm(db, 13, "13", "Удалённый", 3);
  addFirm(db, 14, "14", "Без признака", std::nullopt);

  struct Case {
    FirmListFilter filter;
    QStringList expected;
  };
  // The row with a NULL kind belongs to the "all but deleted" list. A plain comparison of the kind
  // with 3 yields unknown for NULL and would silently drop it, so the filter has to treat NULL
  // explicitly. It must not show up among suppliers, buyers or own firms.
  const Case cases[] = {
      {FirmListFilter::AllButDeleted, {"Без признака", "Наша", "Покупатель", "Поставщик"}},
      {FirmListFilter::Deleted, {"Удалённый"}},
      {FirmListFilter::Suppliers, {"Поставщик"}},
      {FirmListFilter::Buyers, {"Покупатель"}},
      {FirmListFilter::OwnFirms, {"Наша"}},
      {FirmListFilter::All, {"Без признака", "Наша", "Покупатель", "Поставщик", "Удалённый"}},
  };
  // No sort field is given here, so these expectations also pin the default order by name.
  for (const Case& c : cases) EXPECT_EQ(names(db, FirmListQuery{c.filter}), c.expected) << int(c.filter);

  // A sort field names a column or falls back to the name; nothing else reaches the statement.
  EXPECT_EQ(names(db, {FirmListFilter::All, "fid"}),
            QStringList({"Наша", "Поставщик", "Покупатель", "Удалённый", "Без признака"}));
  const QString hostile = FirmListQuery{FirmListFilter::All, "FID; delete from TFIRM"}.sql();
  EXPECT_FALSE(hostile.contains("delete")) << hostile.toStdString();
  // Running the query as well proves that the fallback is valid SQL and that the five rows are
  // still there.
  EXPECT_EQ(names(db, {FirmListFilter::All, "FID; delete from TFIRM"}).size(), 5);
}

TEST(FirmStore, StoresChangesDeletesAndRestoresEveryField) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();

  // Fills the fields with quotes, an ampersand and Cyrillic letters, so a value pasted into the
  // statement instead of bound, or written to the wrong column, shows up in the comparison below.
  FirmRecord firm;
  firm.shortName = "O'Brien & Co";
  firm.fullName = "ООО \"Д'Артаньян\"";
  firm.address = "ул. Льва Толстого, 1";
  firm.inn = "7701234567";
  firm.kpp = "770101001";
  firm.bik = "044525225";
  firm.bank = "Банк";
  firm.corDep = "30101";
  firm.rasDep = "40702";
  firm.ipOgrn = "304";
  firm.ipSvSer = "77";
  firm.ipSvNum = "001";
  firm.ipSvGive = "ИФНС № 1";
  firm.ipSvDate = QDate(2004, 5, 6);
  firm.kind = 2;
  // Three decimals on purpose: rounding belongs to the display, and the stored value must come
  // back as 2.567.
  firm.discount = 2.567;
  const qint64 fid = catalog::insertFirm(db, firm);
  EXPECT_EQ(fid, 2);  // the template's generator stands at 1
  db.rollback();      // stored means committed
  firm.fid = fid;
  // The record was inserted without a code, and the store gives such a firm its own number as
  // text, here "2". The expected record has to be completed with both values before it is
  // compared.
  firm.fobject = "2";
  EXPECT_EQ(catalog::readFirm(db, fid), firm);

  // A counterparty brought from elsewhere keeps its code; an emptied date is NULL.
  addFirm(db, 50, "ВК-77", "Импорт", 1, QDate(2001, 1, 1));
  FirmRecord changed = *catalog::readFirm(db, 50);
  changed.shortName = "Импорт'";
  changed.ipSvDate = QDate();
  ASSERT_TRUE(catalog::updateFirm(db, changed));
  // trimmed() removes any padding blanks of the column, so the comparison is about the code
  // itself.
  EXPECT_EQ(column(db, 50, "FOBJECT").toString().trimmed(), "ВК-77");
  EXPECT_TRUE(column(db, 50, "FIPSVDATE").isNull());
  EXPECT_EQ(catalog::readFirm(db, 50), changed);
  // No row has this number. The update must report that nothing was changed instead of succeeding
  // quietly.
  changed.fid = 999;
  EXPECT_FALSE(catalog::updateFirm(db, changed));

  // Deleting keeps the row; only a deleted row comes back, as a supplier.
  const int rows = firmCount(db);
  // The deleted mark overwrites the kind, so the old kind cannot be recovered: this firm goes from
  // 2 (buyer) to 3 (deleted) and comes back as 1 (supplier).
  EXPECT_TRUE(catalog::markFirmDeleted(db, fid));
  EXPECT_EQ(firmCount(db), rows);
  EXPECT_EQ(column(db, fid, "FPRIZNAK").toInt(), 3);
  EXPECT_TRUE(catalog::restoreFirm(db, fid));
  EXPECT_EQ(column(db, fid, "FPRIZNAK").toInt(), 1);
  // The restore must check the current kind. Without that condition this call would turn the own
  // firm from 0 into a supplier.
  EXPECT_FALSE(catalog::restoreFirm(db, 1));  // the own firm, not deleted
  EXPECT_EQ(column(db, 1, "FPRIZNAK").toInt(), 0);
}

struct TextsCase {
  const char* name;
  QString date, kind, discount;
  // Two kinds of emptiness differ here: nullopt means the whole input is refused, whether for its
  // date, kind or discount, while a null QDate inside the optional means the input is accepted and
  // has no date.
  std::optional<QDate> expectedDate;  // nullopt: refused
  std::optional<int> expectedKind;
  double expectedDiscount;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const TextsCase& c, std::ostream* os) { *os << c.name; }

class FirmTextsTest : public testing::TestWithParam<TextsCase> {};

TEST_P(FirmTextsTest, ReadsWhatWasTyped) {
  const TextsCase& c = GetParam();
  FirmTexts texts;
  texts.shortName = "  Ромашка  ";
  texts.ipSvDate = c.date;
  texts.kind = c.kind;
  texts.discount = c.discount;
  QString error;
  const std::optional<FirmRecord> record = catalog::parseFirmTexts(texts, &error);
  // A refused input has to give both no record and a reason. The remaining expectations are
  // placeholders in such cases, so the test ends here.
  if (!c.expectedDate) {
    EXPECT_FALSE(record);
    EXPECT_FALSE(error.isEmpty());
    return;
  }
  ASSERT_TRUE(record) << error.toStdString();
  EXPECT_EQ(record->shortName, "Ромашка");
  EXPECT_EQ(record->ipSvDate, *c.expectedDate);
  EXPECT_EQ(record->kind, c.expectedKind);
  EXPECT_DOUBLE_EQ(record->discount.value(), c.expectedDiscount);
}

// The accepted cases fix the tolerated spellings: " 06.05.2004 " is read despite its blanks, and
// both "2,5" and "5.25" are valid discounts. The refused ones cover a well-formed date that is not
// in the calendar, a kind of 7 and a discount that is a word. The lambda turns the case names into
// test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(FirmStore, FirmTextsTest,
                         testing::Values(TextsCase{"EmptyDateIsNone", "", "1", "", QDate(), 1, 0},
                                         TextsCase{"TypedDate", " 06.05.2004 ", "2", "2,5", QDate(2004, 5, 6), 2, 2.5},
                                         TextsCase{"EmptyKindIsNull", "", "", "5.25", QDate(), std::nullopt, 5.25},
                                         TextsCase{"ImpossibleDate", "31.02.2020", "1", "0", std::nullopt, {}, 0},
                                         TextsCase{"KindOutOfRange", "", "7", "0", std::nullopt, {}, 0},
                                         TextsCase{"DiscountNotANumber", "", "1", "пять", std::nullopt, {}, 0}),
                         [](const testing::TestParamInfo<TextsCase>& info) { return info.param.name; });

// Rounding comes first and then trailing zeros go: 2.567 becomes "2.57", while 10.001 rounds to
// 10.00 and is shown as "10".
TEST(FirmStore, DiscountShowsAtMostTwoDecimals) {
  const std::pair<double, QString> cases[] = {{2.567, "2.57"}, {5, "5"}, {2.5, "2.5"}, {0, "0"}, {10.001, "10"}};
  for (const auto& [value, shown] : cases) EXPECT_EQ(catalog::formatDiscount(value), shown) << value;
  FirmRecord record;
  record.discount = 2.567;
  EXPECT_EQ(catalog::firmTexts(record).discount, "2.57");
  // The flag asks for the exact value, used to fill the edits for a change. With the rounded text,
  // storing a firm whose discount nobody touched would turn 2.567 into 2.57.
  EXPECT_EQ(catalog::firmTexts(record, true).discount, "2.567");  // a change must not round it
}

// --- the import ---

struct ImportCase {
  const char* name;
  QString charset;
};
// Gives failures a readable case name, as for the text cases above.
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

class FirmImportTest : public testing::TestWithParam<ImportCase> {};

// Six source rows give two additions and four skips. "34" and the first "77" are new; the second
// "77" repeats a code from the same file, "345" is already stored, and the codes "0" and empty are
// not imported. Since "34" is a prefix of the stored "345", it also shows that whole codes are
// compared.
TEST_P(FirmImportTest, AddsEachNewCodeOnceWithItsTexts) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addFirm(db, 40, "345", "Уже есть", 1);
  const QString file = makeSourceFile(database.folder(),
                                      {
                                          {"34", "  Ёлка и ко  ", "Москва", "ИФНС", "2010-03-04"},
                                          {"77", "Дважды", "", "", ""},
                                          {"77", "Дважды снова", "", "", ""},
                                          {"345", "Уже есть в базе", "", "", ""},
                                          {"0", "Код розничного", "", "", ""},
                                          {"", "Без кода", "", "", ""},
                                      },
                                      SourceFile{GetParam().charset, {}, 12});
  // The helper returns an empty path when isql is absent or fails, so this test needs the tool and
  // fails here without it.
  ASSERT_FALSE(file.isEmpty());
  const int before = firmCount(db);

  const catalog::FirmImportResult result = catalog::importFirms(db, file, catalog::Buyer);
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  EXPECT_EQ(result.added, 2);
  EXPECT_EQ(result.skipped, 4);
  // Discards whatever the import left uncommitted, so the count below sees just the permanent
  // rows.
  db.rollback();  // committed
  EXPECT_EQ(firmCount(db), before + 2);

  const qint64 elka = db.scalar("select FID from TFIRM where FOBJECT = '34'").toLongLong();
  const std::optional<FirmRecord> firm = catalog::readFirm(db, elka);
  ASSERT_TRUE(firm);
  EXPECT_GT(elka, 1);
  EXPECT_EQ(firm->shortName, "Ёлка и ко");
  // The source text is two blanks, the name, two blanks, then a blank and the last word. Trimming
  // removes the outer blanks, and the three inner ones stay.
  EXPECT_EQ(firm->fullName, "Ёлка и ко   полное");
  EXPECT_EQ(firm->address, "Москва");
  EXPECT_EQ(firm->ipSvGive, "ИФНС");
  EXPECT_EQ(firm->inn, "7701");
  EXPECT_EQ(firm->ipSvDate, QDate(2010, 3, 4));
  EXPECT_EQ(firm->kind, catalog::Buyer);
  const qint64 twice = db.scalar("select FID from TFIRM where FOBJECT = '77'").toLongLong();
  // Of two rows with one code the first wins; the later one must neither replace it nor overwrite
  // its name.
  EXPECT_EQ(catalog::readFirm(db, twice)->shortName, "Дважды");
  EXPECT_TRUE(column(db, twice, "FIPSVDATE").isNull());
}

// Runs the same expectations on a file that declares its character set and on one that holds bare
// bytes, where the import itself has to know how to decode them.
INSTANTIATE_TEST_SUITE_P(FirmImport, FirmImportTest,
                         testing::Values(ImportCase{"DeclaredCharset", "WIN1251"},
                                         ImportCase{"RawWindows1251Bytes", "NONE"}),
                         [](const testing::TestParamInfo<ImportCase>& info) { return info.param.name; });

// An import is all or nothing: whatever goes wrong, no row is added and the error names the file,
// field or code concerned.
TEST(FirmImport, BadFilesImportNothingAndSayWhy) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  const QString folder = database.folder();
  const std::vector<SourceFirm> firms{{"501", "Первый", "", "", ""}, {"502", "Второй", "", "", ""}};
  struct Case {
    const char* name;
    // The file is made when its case runs, not when the table is built, because most of these
    // cases write to the same path and would overwrite one another.
    std::function<QString()> makeFile;
    QString reason;  // part of the error
  };
  const Case cases[] = {
      {"NotADatabase",
       [&] {
         // The local QFile closes on return, which flushes the text to disk before the import
         // opens it.
         QFile text(folder + "VK.FDB");
         text.open(QIODevice::WriteOnly);
         text.write("fObject;fShortName\r\n501;Первый\r\n");
         return text.fileName();
       },
       "VK.FDB"},
      {"MissingFile", [&] { return folder + "нет/VK.FDB"; }, "VK.FDB"},
      {"FieldMissing",
       [&] {
         // This field is read by the import but is absent from the helper's INSERT, so the file
         // can still be created without it.
         return makeSourceFile(folder, firms, {"WIN1251", "fIpPspDate"});
       },
       "fIpPspDate"},
      // The second row's code is too long for TFIRM: the first must not stay behind.
      {"RowRefused",
       [&] {
         // The second code has 17 characters: it fits the source column of 20 but not the target.
         // The first row is valid, so this case fails midway and proves that the earlier insert is
         // undone.
         return makeSourceFile(folder, {{"501", "Первый", "", "", ""}, {"502-ОЧЕНЬ-ДЛИННЫЙ", "Второй", "", "", ""}},
                               {"WIN1251", "", 20});
       },
       "502-ОЧЕНЬ-ДЛИННЫЙ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = c.makeFile();
    ASSERT_FALSE(file.isEmpty());
    const int before = firmCount(db);
    const catalog::FirmImportResult result = catalog::importFirms(db, file, catalog::Supplier);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.added, 0);
    EXPECT_TRUE(result.error.contains(c.reason)) << result.error.toStdString();
    // Committing here makes permanent anything the failed import left pending in the transaction,
    // so leftovers would raise the count below instead of going unnoticed.
    db.commit();
    EXPECT_EQ(firmCount(db), before);
  }
}

// --- the window ---

class FirmsWindow : public testing::Test {
 protected:
  // The callbacks read answer_ and chosenFile_ when they are called, so a test can change either
  // one while the window is open. Questions are kept as caption and text joined by a bar.
  FirmsWindow() {
    dialogs_.confirm = [this](const QString& caption, const QString& text) {
      questions_ << caption + "|" + text;
      return answer_;
    };
    dialogs_.chooseFile = [this](shell::TOpenDialog&) { return chosenFile_; };
  }
  // Messages are collected instead of shown, since a modal box would block the test run.
  shell::FormEnvironment environment() {
    return {false, [this](const QString& text) { messages_ << text; }};
  }
  QString firms(int number) const { return services_.messages.mess(kFirmsPage, number); }
  shell::Db& db() { return database_.db(); }
  // The default level 7 lies inside the range from 4 to 10 that may change data. The result of
  // openFromMenu is not passed on, so the test for a failed opening builds its window directly.
  std::unique_ptr<Tf_firms> openWindow(int rights = 7) {
    auto window = std::make_unique<Tf_firms>(environment(), services_, dialogs_);
    window->openFromMenu(rights, {100, 200});
    return window;
  }
  // Reads the names from the grid's model, column 0, and therefore includes text that has been
  // typed but not yet stored.
  static QStringList shown(const Tf_firms& window) {
    QStringList names;
    for (int row = 0; row < window.rowCount(); ++row) names << window.DBGrid1->model()->index(row, 0).data().toString();
    return names;
  }

  // Declaration order matters: services_ is built from this database and must be created after it
  // and destroyed before it.
  testsupport::TestDatabase database_;
  shell::ShellServices services_{database_.db()};
  catalog::FirmsDialogs dialogs_;
  QStringList messages_;
  QStringList questions_;
  bool answer_ = true;
  QString chosenFile_;
};

TEST_F(FirmsWindow, OpeningGatesChangesByRightsAndListsAllButDeleted) {
  addFirm(db(), 20, "20", "Архив", 3);
  addFirm(db(), 21, "21", "Альфа", 1);
  // Values on both sides of each limit: 3 and 11 must refuse changes, 4 and 10 must allow them.
  for (const int rights : {0, 1, 3, 4, 5, 7, 10, 11, 12}) {
    SCOPED_TRACE(rights);
    const auto window = openWindow(rights);
    const bool mayChange = rights > 3 && rights < 11;
    for (QAction* item : {window->MenuItem1, window->MenuItem3, window->MenuItem4, window->MenuItem5})
      EXPECT_EQ(item->isEnabled(), mayChange) << item->text().toStdString();
    // The window opens 35 pixels below the given point, so 200 becomes 235, while the horizontal
    // position is kept.
    EXPECT_EQ(window->pos(), QPoint(100, 235));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->SpeedButton4->isVisible());
    EXPECT_FALSE(window->SpeedButton6->isVisible());
    // The deleted "Архив" is missing, and the last two names come from the template database.
    // Альфа sorts first and becomes the current row, which is why the box and the code edit below
    // show its values.
    EXPECT_EQ(shown(*window), QStringList({"Альфа", "Моя фирма", "Розничный покупатель"}));
    EXPECT_EQ(window->ComboBox1->currentText(), "Поставщик");  // Альфа's kind
    EXPECT_EQ(window->DBEdit15->text(), "21");
  }
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(" / ").toStdString();

  // The log-in: below level 4 neither changes nor the deleted view.
  const auto window = openWindow(7);
  window->applyRights(1);
  for (QAction* item : {window->MenuItem1, window->MenuItem2, window->MenuItem3, window->MenuItem4, window->MenuItem5})
    EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
  // Disabling a menu item does not stop a direct call, so the handler has to check the rights
  // itself and leave the mode at Browse.
  window->MenuItem1Click();
  EXPECT_EQ(window->mode(), Tf_firms::Mode::Browse);
  window->applyRights(5);
  EXPECT_TRUE(window->MenuItem2->isEnabled());
  EXPECT_TRUE(window->MenuItem1->isEnabled());

  // With the database closed, opening must fail with a message from the main window's page instead
  // of showing an empty list.
  db().close();
  Tf_firms closed(environment(), services_, dialogs_);
  EXPECT_FALSE(closed.openFromMenu(7, {0, 0}));
  EXPECT_EQ(messages_.value(0), services_.messages.mainform(14));
}

TEST_F(FirmsWindow, NewCounterpartyIsStoredUnderTheShownCodeWithTheShownKind) {
  const auto window = openWindow();
  QSignalSpy stored(window.get(), &Tf_firms::counterpartiesChanged);
  // The add does not reset the box, and the store takes the kind it shows at that moment. The new
  // firm thus becomes a buyer although nothing was selected after the add began.
  window->ComboBox1->setCurrentIndex(catalog::Buyer);  // chosen before adding: no choice for the new row

  window->MenuItem1Click();
  ASSERT_EQ(window->mode(), Tf_firms::Mode::Adding);
  const QString code = window->DBEdit15->text();
  EXPECT_EQ(code, "2");
  EXPECT_EQ(window->DBEdit1->text(), firms(2));
  EXPECT_EQ(window->DBEdit17->text(), "0");
  // isVisibleTo asks whether the button would be shown along with its window, so the result
  // depends on the mode alone.
  EXPECT_TRUE(window->SpeedButton4->isVisibleTo(window.get()));
  EXPECT_FALSE(window->SpeedButton6->isVisibleTo(window.get()));
  window->DBEdit1->clear();
  // Typing must reach the row in the list at once, before anything is stored.
  testsupport::typeText(window->DBEdit1, "Д'Артаньян");
  EXPECT_TRUE(shown(*window).contains("Д'Артаньян"));

  // Declining the question leaves the window in Adding with no row written, so the same entry can
  // be stored by the next click.
  answer_ = false;
  window->SpeedButton4Click();
  EXPECT_EQ(questions_.value(0), firms(15) + "|" + firms(14));
  EXPECT_EQ(window->mode(), Tf_firms::Mode::Adding);
  EXPECT_EQ(column(db(), 2, "FID"), QVariant());

  answer_ = true;
  window->SpeedButton4Click();
  EXPECT_EQ(messages_, QStringList{firms(16)});
  EXPECT_EQ(window->mode(), Tf_firms::Mode::Browse);
  EXPECT_FALSE(window->SpeedButton4->isVisibleTo(window.get()));
  EXPECT_EQ(stored.count(), 1);
  // The row must survive this rollback, and its code must be the one shown before the store, since
  // the user may have noted it down.
  db().rollback();
  EXPECT_EQ(column(db(), 2, "FOBJECT").toString().trimmed(), code);
  EXPECT_EQ(column(db(), 2, "FSHORTNAME").toString().trimmed(), "Д'Артаньян");
  EXPECT_EQ(column(db(), 2, "FPRIZNAK").toInt(), catalog::Buyer);
  EXPECT_TRUE(column(db(), 2, "FIPSVDATE").isNull());
  EXPECT_EQ(window->currentFid(), 2);

  // A typed text that cannot be read stops the store aloud, and what was typed stays.
  window->MenuItem1Click();
  window->DBEdit14->setText("31.02.2020");
  window->SpeedButton4Click();
  EXPECT_TRUE(messages_.last().startsWith("Error-")) << messages_.last().toStdString();
  // The count of the success message stays at one, from the first store; the refused one must not
  // report success as well.
  EXPECT_EQ(messages_.count(firms(16)), 1);
  EXPECT_EQ(window->mode(), Tf_firms::Mode::Adding);
  EXPECT_EQ(window->DBEdit14->text(), "31.02.2020");

  // Moving to another row gives the new row up.
  window->locate(1);
  EXPECT_EQ(window->mode(), Tf_firms::Mode::Browse);
  EXPECT_EQ(shown(*window), QStringList({"Д'Артаньян", "Моя фирма", "Розничный покупатель"}));
}

TEST_F(FirmsWindow, ChangeKeepsTheCodeAndRefusalsAreReported) {
  addFirm(db(), 30, "ВК-5", "Импортный", 1, QVariant(QMetaType(QMetaType::QDate)), 2.567);
  const auto window = openWindow();
  QSignalSpy changed(window.get(), &Tf_firms::counterpartiesChanged);
  ASSERT_TRUE(window->locate(30));
  EXPECT_EQ(window->DBEdit17->text(), "2.57");
  EXPECT_TRUE(window->DBEdit1->isReadOnly());

  window->MenuItem3Click();
  ASSERT_EQ(window->mode(), Tf_firms::Mode::Changing);
  EXPECT_FALSE(window->DBEdit1->isReadOnly());
  EXPECT_TRUE(window->SpeedButton6->isVisibleTo(window.get()));
  // Browsing shows the rounded 2.57, but starting a change switches to the exact value, so storing
  // it back loses nothing.
  EXPECT_EQ(window->DBEdit17->text(), "2.567");
  window->DBEdit1->setText("  Импортный 'новый'  ");
  // Setting the index from code is not a user's choice, so the select handler is called by hand to
  // pass the new kind on.
  window->ComboBox1->setCurrentIndex(catalog::OwnFirm);
  window->ComboBox1Select(catalog::OwnFirm);

  struct Refusal {
    const char* name;
    shell::TDBEdit* edit;
    QString text;
  };
  const Refusal refusals[] = {{"date", window->DBEdit14, "32.13.2020"}, {"kind", window->DBEdit16, "9"}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // The valid text is put back after each refusal, so that one bad field at a time is tested and
    // the final store can succeed.
    const QString kept = r.edit->text();
    r.edit->setText(r.text);
    window->SpeedButton6Click();
    EXPECT_TRUE(messages_.last().startsWith("Error-")) << messages_.last().toStdString();
    EXPECT_EQ(window->mode(), Tf_firms::Mode::Changing);
    r.edit->setText(kept);
  }
  EXPECT_FALSE(messages_.contains(firms(1)));
  EXPECT_EQ(column(db(), 30, "FSHORTNAME").toString().trimmed(), "Импортный");

  window->SpeedButton6Click();
  EXPECT_EQ(messages_.last(), firms(1));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(window->SpeedButton6->isVisibleTo(window.get()));
  EXPECT_EQ(window->currentFid(), 30);
  db().rollback();
  EXPECT_EQ(column(db(), 30, "FOBJECT").toString().trimmed(), "ВК-5");
  // The outer blanks are gone and the inner quotes are kept, which shows that the name was trimmed
  // and passed on without damage.
  EXPECT_EQ(column(db(), 30, "FSHORTNAME").toString().trimmed(), "Импортный 'новый'");
  EXPECT_EQ(column(db(), 30, "FPRIZNAK").toInt(), catalog::OwnFirm);
  EXPECT_DOUBLE_EQ(column(db(), 30, "FSKIDKA_POKUP").toDouble(), 2.567);
  EXPECT_TRUE(column(db(), 30, "FIPSVDATE").isNull());
}

TEST_F(FirmsWindow, EditsTakeNoMoreThanTheirColumnsAndRefusalsNeverShowTheServersText) {
  addFirm(db(), 30, "30", "Импортный", 1);
  const auto window = openWindow();
  // The order must match firmTextColumns(), because the loop below pairs edits and columns by
  // index.
  const QList<shell::TDBEdit*> edits{window->DBEdit1, window->DBEdit2,  window->DBEdit3,  window->DBEdit4,
                                     window->DBEdit5, window->DBEdit6,  window->DBEdit7,  window->DBEdit8,
                                     window->DBEdit9, window->DBEdit10, window->DBEdit11, window->DBEdit12,
                                     window->DBEdit13};
  const std::vector<catalog::FirmTextColumn>& columns = catalog::firmTextColumns();
  ASSERT_EQ(columns.size(), static_cast<size_t>(edits.size()));
  // The widths the database itself holds, one per edit, so that the table in
  // the code cannot drift from db/create.sql.
  for (qsizetype i = 0; i < edits.size(); ++i) {
    // The system tables give the length in characters. The length in bytes would be larger in a
    // multi-byte character set and would not fit maxLength, which counts characters.
    const int width = db().scalar(QStringLiteral("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r "
                                                 "join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                                                 "where r.RDB$RELATION_NAME = 'TFIRM' and r.RDB$FIELD_NAME = ?"),
                                  {columns[i].column})
                          .toInt();
    // A misspelt column finds no row and converts to 0, so this line catches it apart from a mere
    // difference in width.
    EXPECT_GT(width, 0) << columns[i].column.toStdString();
    EXPECT_EQ(columns[i].width, width) << columns[i].column.toStdString();
    EXPECT_EQ(edits[i]->maxLength(), width) << columns[i].column.toStdString();
  }

  ASSERT_TRUE(window->locate(30));
  window->MenuItem3Click();
  window->DBEdit4->clear();
  // Types 31 digits into an edit limited to 30; the last one is dropped, and the full 30 must then
  // fit the column.
  testsupport::typeText(window->DBEdit4, QString(31, u'9'));
  EXPECT_EQ(window->DBEdit4->text(), QString(30, u'9'));
  window->SpeedButton6Click();
  EXPECT_EQ(messages_.last(), firms(1));
  EXPECT_EQ(column(db(), 30, "FINN").toString(), QString(30, u'9'));

  // The store itself refuses a text its column cannot hold, naming the field.
  FirmTexts texts;
  // The parser is called directly here, past the edit's limit, so it has to check the width on its
  // own.
  texts.kpp = QString(31, u'1');
  QString error;
  EXPECT_FALSE(catalog::parseFirmTexts(texts, &error));
  EXPECT_EQ(error, "КПП: не больше 30 знаков");

  // A database that refuses: a change shows the statement with the typed
  // values, adding ends without a message; never the server's own text.
  db().exec("CREATE EXCEPTION E_TEST_REFUSED 'refused by the test'");
  // The exception is committed before the trigger is created, since the trigger refers to it. From
  // the second commit on, TFIRM refuses inserts and updates alike.
  db().commit();
  db().exec(
      "CREATE TRIGGER TEST_REFUSED FOR TFIRM ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS "
      "BEGIN EXCEPTION E_TEST_REFUSED; END");
  db().commit();
  window->MenuItem3Click();
  window->DBEdit1->setText("Новое имя");
  window->SpeedButton6Click();
  EXPECT_TRUE(messages_.last().startsWith("Error-update TFIRM set\n FSHORTNAME ='Новое имя',\n"))
      << messages_.last().toStdString();
  EXPECT_TRUE(messages_.last().endsWith(" FPRIZNAK ='1' where  FID =30")) << messages_.last().toStdString();
  EXPECT_EQ(window->mode(), Tf_firms::Mode::Changing);
  // Starting to add gives the refused change up. The failed insert must then leave the message
  // count alone and keep the window in Adding, so the entry is not lost.
  const qsizetype shownBefore = messages_.size();
  window->MenuItem1Click();
  window->SpeedButton4Click();
  EXPECT_EQ(messages_.size(), shownBefore);
  EXPECT_EQ(window->mode(), Tf_firms::Mode::Adding);
  for (const QString& message : messages_) EXPECT_FALSE(message.contains("refused by the test"));
  EXPECT_EQ(column(db(), 30, "FSHORTNAME").toString().trimmed(), "Импортный");
}

TEST_F(FirmsWindow, ChangeGivenUpShowsTheStoredNameAgain) {
  addFirm(db(), 30, "30", "Импортный", 1);
  addFirm(db(), 31, "31", "Другой", 1);
  // The ways of giving a change up that do not read the list again.
  struct Case {
    const char* name;
    // Calls one way of leaving the change; the window is passed in because a fresh one is opened
    // for each case.
    std::function<void(Tf_firms&)> giveUp;
  };
  const Case cases[] = {
      {"moving to another row", [](Tf_firms& window) { window.locate(31); }},
      {"starting to add", [](Tf_firms& window) { window.MenuItem1Click(); }},
      {"starting the change over", [](Tf_firms& window) { window.MenuItem3Click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto window = openWindow();
    ASSERT_TRUE(window->locate(30));
    window->MenuItem3Click();
    ASSERT_EQ(window->mode(), Tf_firms::Mode::Changing);
    // The text goes in front of the existing name, and the list row follows the edit, so it now
    // holds a name that the database does not.
    testsupport::typeText(window->DBEdit1, "Не записано ");
    ASSERT_TRUE(shown(*window).contains("Не записано Импортный"));

    c.giveUp(*window);
    // QStringList::contains compares whole entries, so the longer typed name cannot satisfy the
    // check for the stored one.
    EXPECT_TRUE(shown(*window).contains("Импортный")) << shown(*window).join(" / ").toStdString();
    EXPECT_FALSE(shown(*window).contains("Не записано Импортный"));
    EXPECT_EQ(column(db(), 30, "FSHORTNAME").toString().trimmed(), "Импортный");
  }
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(" / ").toStdString();
}

TEST_F(FirmsWindow, RowWhoseDetailsCannotBeReadSaysWhyOnce) {
  addFirm(db(), 30, "30", "Первый", 1);
  addFirm(db(), 31, "31", "Второй", 1);
  const auto window = openWindow();
  ASSERT_TRUE(window->locate(30));
  ASSERT_TRUE(messages_.isEmpty());

  // The list is already loaded and can still be moved through; just the details of the new current
  // row need the database and fail.
  db().close();
  window->locate(31);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_FALSE(messages_[0].isEmpty());
  // The edits must be emptied, or the previous firm's details would stand beside another firm's
  // row.
  EXPECT_TRUE(window->DBEdit1->text().isEmpty());
  window->locate(30);  // the same failure again: no second box
  EXPECT_EQ(messages_.size(), 1);
}

TEST_F(FirmsWindow, DeletedRowsAreHiddenShownAndRestoredAsSuppliers) {
  addFirm(db(), 31, "31", "Бета", 2);
  const auto window = openWindow();
  ASSERT_TRUE(window->locate(31));
  // The preset answer is yes, so the row is marked deleted at once and leaves the current list.
  window->MenuItem5Click();
  EXPECT_EQ(questions_.value(0), firms(8) + "|" + firms(7));
  EXPECT_FALSE(shown(*window).contains("Бета"));
  EXPECT_EQ(column(db(), 31, "FPRIZNAK").toInt(), 3);

  // The same item switches to the deleted rows and back, and its caption changes with it; the
  // restore item is visible just while deleted rows are shown.
  window->MenuItem2Click();
  EXPECT_EQ(window->MenuItem2->text(), firms(3));
  EXPECT_TRUE(window->MenuItem9->isVisible());
  EXPECT_EQ(shown(*window), QStringList{"Бета"});
  // The restored row no longer fits the deleted view and leaves it. It returns as a supplier
  // although it was added as a buyer.
  window->MenuItem9Click();
  EXPECT_EQ(messages_, QStringList{firms(17)});
  EXPECT_EQ(column(db(), 31, "FPRIZNAK").toInt(), catalog::Supplier);
  EXPECT_TRUE(shown(*window).isEmpty());

  window->MenuItem2Click();
  EXPECT_EQ(window->MenuItem2->text(), firms(4));
  EXPECT_FALSE(window->MenuItem9->isVisible());
  EXPECT_TRUE(shown(*window).contains("Бета"));
}

TEST_F(FirmsWindow, KindFiltersSwitchOnAndOffWithTheirCaptions) {
  addFirm(db(), 32, "32", "Гамма", 1);
  addFirm(db(), 33, "33", "Дельта", 3);
  const auto window = openWindow();
  const QStringList allButDeleted{"Гамма", "Моя фирма", "Розничный покупатель"};
  struct Case {
    QAction* item;
    // A pointer to the handler lets one loop drive the three filters.
    void (Tf_firms::*click)();
    QStringList only;
    QString onCaption, offCaption;
  };
  const Case cases[] = {
      {window->MenuItem6, &Tf_firms::MenuItem6Click, {"Гамма"}, firms(10), firms(9)},
      {window->MenuItem7, &Tf_firms::MenuItem7Click, {"Розничный покупатель"}, firms(10), firms(11)},
      {window->MenuItem8, &Tf_firms::MenuItem8Click, {"Моя фирма"}, firms(13), firms(12)},
  };
  // The second click takes the filter off, so each case starts from the unfiltered list. The
  // deleted "Дельта" must stay hidden throughout.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offCaption.toStdString());
    (window.get()->*c.click)();
    EXPECT_EQ(shown(*window), c.only);
    EXPECT_EQ(c.item->text(), c.onCaption);
    (window.get()->*c.click)();
    EXPECT_EQ(shown(*window), allButDeleted);
    EXPECT_EQ(c.item->text(), c.offCaption);
  }
}

TEST_F(FirmsWindow, TypeAheadFindsByPrefixAndEscClearsIt) {
  addFirm(db(), 34, "34", "Ромашка", 1);
  addFirm(db(), 35, "35", "Роза", 1);
  const auto window = openWindow();
  const QString caption = window->windowTitle();

  // Both names begin with "Ро", so it is the third letter that decides between the two rows.
  testsupport::typeText(window->DBGrid1, "Ром");
  EXPECT_EQ(window->currentFid(), 34);
  EXPECT_EQ(services_.session.typeAheadText, "Ром");
  EXPECT_EQ(window->windowTitle(), "Ром " + services_.messages.mainform(28));
  // Whole rows are selected while a search is running, and Escape brings back the selection of
  // single cells.
  EXPECT_EQ(window->DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(window->DBEdit1->text(), "Ромашка");

  QTest::keyClick(window->DBGrid1, Qt::Key_Escape);
  EXPECT_TRUE(services_.session.typeAheadText.isEmpty());
  EXPECT_EQ(window->windowTitle(), caption);
  EXPECT_EQ(window->DBGrid1->selectionBehavior(), QAbstractItemView::SelectItems);

  // Sorting reads the list anew, and the current firm must be found again by its number, not by
  // its position.
  window->DBGrid1TitleClick(0);
  EXPECT_EQ(window->listQuery().sortField, "FSHORTNAME");
  EXPECT_EQ(window->currentFid(), 34);
}

TEST_F(FirmsWindow, ImportTakesTheKindTheBoxShows) {
  const QString file = makeSourceFile(database_.folder(), {{"900", "Из ВК", "", "", ""}});
  ASSERT_FALSE(file.isEmpty());
  const auto window = openWindow();
  window->ComboBox1->setCurrentIndex(catalog::Buyer);

  // An empty path stands for a cancelled file dialog: no import and no message.
  chosenFile_.clear();
  window->MenuItem4Click();
  EXPECT_TRUE(messages_.isEmpty());

  chosenFile_ = file;
  window->MenuItem4Click();
  EXPECT_EQ(messages_, QStringList{firms(5)});
  // The import switches the list to the filter without restrictions, so new rows are visible
  // whatever was filtered before.
  EXPECT_EQ(window->listQuery().filter, FirmListFilter::All);
  EXPECT_TRUE(shown(*window).contains("Из ВК"));
  EXPECT_EQ(db().scalar("select FPRIZNAK from TFIRM where FOBJECT = '900'").toInt(), catalog::Buyer);

  chosenFile_ = database_.folder() + "missing.fdb";
  window->MenuItem4Click();
  EXPECT_TRUE(messages_.last().startsWith(firms(6))) << messages_.last().toStdString();
}

// The time it takes is measured by bench/catalog_windows_bench.
TEST_F(FirmsWindow, OpensWithTenThousandCounterparties) {
  // One block on the server inserts the 10000 rows without a round trip for each. The numbers
  // start at 100 to stay clear of the template's firms, and the counter is padded to five digits
  // so that sorting by name follows it.
  db().exec(
      "execute block as declare i integer = 0; begin while (i < 10000) do begin "
      "insert into TFIRM (FID, FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS, FPRIZNAK, FSKIDKA_POKUP) values "
      "(:i + 100, :i + 100, 'Контрагент ' || lpad(:i, 5, '0'), 'Полное наименование', 'Адрес', mod(:i, 4), 0); "
      "i = i + 1; end end");
  db().commitRetaining();
  Tf_firms window(environment(), services_, dialogs_);
  ASSERT_TRUE(window.openFromMenu(7, {0, 0}));
  // The kind is the counter modulo 4, so 2500 rows get kind 3 and are hidden; 7500 remain, plus
  // the two firms of the template.
  EXPECT_EQ(window.rowCount(), 7500 + 2);
  // 9998 modulo 4 is 2, a buyer, so this row is in the list; 9999 would give 3 and be hidden.
  testsupport::typeText(window.DBGrid1, "Контрагент 09998");
  EXPECT_EQ(window.DBEdit1->text(), "Контрагент 09998");
}

}  // namespace
