/*
 * Exercises the message table through real files in a temporary folder: a test writes CSV bytes,
 * loads them into a table, and then reads single cells or saves the table and compares the bytes.
 * A freshly built table already holds the compiled-in texts, so loading works as an overlay, and
 * an untouched table serves as the yardstick for what a load changed. Cells are addressed as page
 * then number, where the page is the field's place in a record and the number is the record's
 * place in the file. The parameterised suites cover quoting, reading and damaged input.
 */
#include "shell/message_table.h"

#include "shell/program_folder.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <utility>

using shell::MessageTable;

namespace {

// The framework builds a new fixture object for each test, so every test starts with an empty
// folder and an unchanged yardstick table. No file can leak from one case into the next.
class MessageTableTest : public testing::Test {
 protected:
  // Truncates, so a second write under the same name leaves no tail of the first. A name with a
  // subfolder works only if that folder exists, since opening a file does not create folders. The
  // QFile destructor closes the file on return, so the caller can load the path at once.
  QString writeFile(const QByteArray& bytes, const QString& name = QStringLiteral("messages.csv")) {
    const QString file = dir_.path() + u'/' + name;
    QFile f(file);
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return file;
  }
  static QByteArray contents(const QString& file) {
    QFile f(file);
    // A file that cannot be opened reads as empty bytes, so a comparison with non-empty expected
    // content fails instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Cells that differ, as "page/number" texts, for a readable failure.
  static QStringList differences(const MessageTable& a, const MessageTable& b) {
    QStringList out;
    // A size mismatch gets its own entry, because extra cells that are all empty would otherwise
    // go unseen: a read outside the smaller table also gives the empty text.
    if (a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount()) out << QStringLiteral("size");
    // Runs to the larger of the two sizes, which relies on out-of-range reads being harmless. With
    // 80 rows against 76, numbers 76 to 79 are compared with the empty text.
    for (int number = 0; number < std::max(a.rowCount(), b.rowCount()); ++number) {
      for (int page = 0; page < std::max(a.columnCount(), b.columnCount()); ++page) {
        if (a.mess(page, number) != b.mess(page, number)) out << QStringLiteral("%1/%2").arg(page).arg(number);
      }
    }
    return out;
  }

  QTemporaryDir dir_;
  // Const, so no test can load into it by mistake; every comparison with the design depends on it
  // staying as constructed.
  const MessageTable design_;
};

TEST_F(MessageTableTest, DesignTableIsFiftyPagesBySeventySixNumbers) {
  // Columns are pages and rows are numbers, so the last valid cell is page 49, number 75.
  EXPECT_EQ(design_.columnCount(), 50);
  EXPECT_EQ(design_.rowCount(), 76);
  EXPECT_EQ(design_.mess(0, 0), QStringLiteral("0"));
  EXPECT_EQ(design_.mess(0, 75), QStringLiteral("75"));
  EXPECT_EQ(design_.mess(1, 0), QStringLiteral("mainform"));
  // Page 1 texts are shown before any messages file can be read.
  EXPECT_EQ(design_.mainform(7), QStringLiteral(" Код"));
  EXPECT_EQ(design_.mainform(18), QStringLiteral("1"));  // the mark, no message
  EXPECT_EQ(design_.mainform(24), QStringLiteral("ВНИМАНИЕ!! ВНИМАНИЕ!!Отсутствует файл настроек программы (файл "
                                                 "Derado7re.ini в папке программы). Восстановите из архива или из "
                                                 "БД и перезагрузите программу."));
  EXPECT_EQ(design_.mainform(33), QStringLiteral("ВНИМАНИЕ! К базе данных не подсоединились"));
  // The compiled-in design must itself pass the reader, or every start warns.
  MessageTable reloaded;
  QString error;
  EXPECT_TRUE(reloaded.loadFile(QStringLiteral(":/shell/messages_design.csv"), &error)) << error.toStdString();
}

TEST_F(MessageTableTest, ReadOutsideTheTableIsTheEmptyText) {
  // The pairs 50/1 and 1/76 sit exactly one past the last page and number, where an off-by-one in
  // the bounds check would show. The negative and INT_MAX entries guard against a check that tests
  // one end only or does arithmetic before comparing.
  const std::pair<int, int> outside[] = {{-1, 1}, {1, -1}, {50, 1}, {1, 76}, {1000, 1000}, {INT_MAX, 0}};
  for (const auto& [page, number] : outside) EXPECT_EQ(design_.mess(page, number), QString()) << page << '/' << number;
}

TEST_F(MessageTableTest, DesignSavesAndLoadsBackUnchanged) {
  // The lang folder does not exist yet in the fresh temporary folder, so the save has to create
  // it.
  const QString file = dir_.path() + QStringLiteral("/lang/messages.csv");
  QString error;
  ASSERT_TRUE(design_.saveFile(file, &error)) << error.toStdString();
  const QByteArray bytes = contents(file);
  EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  EXPECT_TRUE(bytes.startsWith("0;mainform;"));
  EXPECT_TRUE(bytes.contains("\r\n1;\"Операция завершена, проверьте факт доставки.\";"));
  EXPECT_FALSE(bytes.contains("\n\n"));
  // The compiled-in design is kept in the very form the writer gives.
  EXPECT_EQ(bytes, contents(QStringLiteral(":/shell/messages_design.csv")));

  MessageTable loaded;
  ASSERT_TRUE(loaded.loadFile(file, &error)) << error.toStdString();
  EXPECT_EQ(differences(loaded, design_), QStringList());
}

TEST_F(MessageTableTest, SavesAFullSmallTableByteForByte) {
  // Every cell of a 50 x 76 table written: row by row, 49 separators a line.
  QByteArray source;
  // Each text names its own place, such as r3c7, so swapped rows and columns would show. None of
  // the texts needs quotes, which is why the source can be expected back byte for byte.
  for (int row = 0; row < 76; ++row) {
    QStringList fields;
    for (int column = 0; column < 50; ++column) fields << QStringLiteral("r%1c%2").arg(row).arg(column);
    source += fields.join(u';').toUtf8() + "\r\n";
  }
  MessageTable table;
  // The first field of each record here is a text such as r5c0 and not a number, so rows must be
  // filled by position for the result to match.
  ASSERT_TRUE(table.loadFile(writeFile(source)));
  const QString saved = dir_.path() + QStringLiteral("/saved.csv");
  ASSERT_TRUE(table.saveFile(saved));
  EXPECT_EQ(contents(saved), source);
}

struct QuoteCase {
  const char* name;
  const char* text;   // the cell
  const char* field;  // as written
};
void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class MessageTableQuoting : public MessageTableTest, public testing::WithParamInterface<QuoteCase> {};

TEST_P(MessageTableQuoting, WritesAndReadsBack) {
  const QString text = QString::fromUtf8(GetParam().text);
  // The source always quotes, so only the writer decides the bare form.
  QString quoted = text;
  // Inner quotes are doubled before the outer pair is added below. A cell holding a single quote
  // character becomes four in the file.
  quoted.replace(u'"', QStringLiteral("\"\""));
  MessageTable table;
  ASSERT_TRUE(table.loadFile(writeFile("0;mainform\r\n1;\"" + quoted.toUtf8() + "\"\r\n")));
  // Fatal, because the checks on the writer mean nothing if the cell was not read correctly first.
  ASSERT_EQ(table.mess(1, 1), text);

  const QString saved = dir_.path() + QStringLiteral("/saved.csv");
  ASSERT_TRUE(table.saveFile(saved));
  // The leading line end ties the match to the start of record 1, so a record such as 11 cannot
  // satisfy it. The closing separator is there because the saved table has 50 pages and page 1 is
  // never the last field. An empty cell is therefore expected as two separators in a row.
  const QByteArray expected = QByteArray("\r\n1;") + GetParam().field + ';';
  EXPECT_TRUE(contents(saved).contains(expected)) << contents(saved).left(400).toStdString();

  MessageTable reloaded;
  ASSERT_TRUE(reloaded.loadFile(saved));
  EXPECT_EQ(reloaded.mess(1, 1), text);
}

// Only a text without blanks, tabs, separators, quotes or line breaks is expected bare, and the
// empty text is bare too. The case names become part of the test names, so they must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Message, MessageTableQuoting,
    testing::Values(QuoteCase{"OneWordBare", "-Администратор", "-Администратор"}, QuoteCase{"EmptyBare", "", ""},
                    QuoteCase{"BlankQuoted", "Цена розн.", "\"Цена розн.\""},
                    QuoteCase{"LeadingBlankKept", " Код", "\" Код\""}, QuoteCase{"SemicolonQuoted", "a;b", "\"a;b\""},
                    QuoteCase{"InnerQuotesDoubled", "Ошибка записи в поле \"Остаток\" номенклатуры",
                              "\"Ошибка записи в поле \"\"Остаток\"\" номенклатуры\""},
                    QuoteCase{"TabQuoted", "a\tb", "\"a\tb\""},
                    QuoteCase{"LineBreakQuoted", "первая\r\nвторая", "\"первая\r\nвторая\""},
                    QuoteCase{"OnlyAQuote", "\"", "\"\"\"\""}),
    [](const testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.name); });

struct TableReadCase {
  const char* name;
  const char* file;
  int page;
  int number;
  const char* text;
};
void PrintTo(const TableReadCase& c, std::ostream* os) { *os << c.name; }

class MessageTableReading : public MessageTableTest, public testing::WithParamInterface<TableReadCase> {};

TEST_P(MessageTableReading, FillsTheCell) {
  MessageTable table;
  QString error;
  ASSERT_TRUE(table.loadFile(writeFile(GetParam().file), &error)) << error.toStdString();
  EXPECT_EQ(table.mess(GetParam().page, GetParam().number), QString::fromUtf8(GetParam().text));
}

// Records are counted, not physical lines: after a field that spans two lines, the next record is
// still number 2, and an empty line uses up no number. The byte order mark is a separate literal
// because the digit after it would otherwise be taken into the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Message, MessageTableReading,
    testing::Values(TableReadCase{"PlainField", "0;mainform\r\n1;Готово;x\r\n", 1, 1, "Готово"},
                    TableReadCase{"QuotedSemicolonAndLineEnd", "0\r\n1;\"a;b\r\nc \"\"d\"\"\";x\r\n", 1, 1,
                                  "a;b\r\nc \"d\""},
                    TableReadCase{"RecordAfterMultiLineField", "0\r\n1;\"a\r\nb\"\r\n2;после\r\n", 1, 2, "после"},
                    TableReadCase{"EmptyLineTakesNoRow", "0;p\r\n\r\n1;b\r\n", 1, 1, "b"},
                    TableReadCase{"LfLineEnds", "0;p\n1;b\n2;c\n", 1, 2, "c"},
                    TableReadCase{"LoneCrLineEnds", "0;p\r1;b\r2;c\r", 1, 2, "c"},
                    TableReadCase{"LastLineWithoutLineEnd", "0;p\r\n1;b", 1, 1, "b"},
                    TableReadCase{"ByteOrderMarkDropped",
                                  "\xEF\xBB\xBF"
                                  "0;p\r\n",
                                  0, 0, "0"},
                    TableReadCase{"QuoteInsideBareFieldIsText", "0;p\r\n1;ab\"c\r\n", 1, 1, "ab\"c"},
                    TableReadCase{"EmptyQuotedField", "0;p\r\n1;\"\";x\r\n", 1, 1, ""},
                    TableReadCase{"RowZeroIsLoadedToo", "Номер;Главная\r\n", 1, 0, "Главная"}),
    [](const testing::TestParamInfo<TableReadCase>& info) { return std::string(info.param.name); });

TEST_F(MessageTableTest, ShortFileKeepsTheDesignTextsItDoesNotReach) {
  MessageTable table;
  ASSERT_TRUE(table.loadFile(writeFile("0;Страница\r\n1;первое\r\n")));
  EXPECT_EQ(table.rowCount(), 76);
  EXPECT_EQ(table.columnCount(), 50);
  EXPECT_EQ(table.mess(1, 0), QStringLiteral("Страница"));
  EXPECT_EQ(table.mess(1, 1), QStringLiteral("первое"));
  QStringList changed = differences(table, design_);
  // Only the two cells whose text really changed are taken out. Cells 0/0 and 0/1 were loaded as
  // well, but with the same "0" and "1" the design holds. A leftover "size" entry would also fail
  // the check.
  changed.removeAll(QStringLiteral("1/0"));
  changed.removeAll(QStringLiteral("1/1"));
  EXPECT_EQ(changed, QStringList());
  EXPECT_EQ(table.mess(1, 75), design_.mess(1, 75));
  EXPECT_EQ(table.mess(49, 18), design_.mess(49, 18));
}

TEST_F(MessageTableTest, LargerFileEnlargesTheTable) {
  QByteArray source;
  // These 79 one-field records fill rows 0 to 78, so the long record after them lands in row 79
  // and makes 80 rows.
  for (int row = 0; row < 79; ++row) source += QByteArray::number(row) + "\r\n";
  // Two separators after 79 and fifty more make 52, hence 53 fields, with the last text on page
  // 52.
  source += "79;;" + QByteArray(50, ';') + "край\r\n";  // 53 fields
  MessageTable table;
  ASSERT_TRUE(table.loadFile(writeFile(source)));
  EXPECT_EQ(table.rowCount(), 80);
  EXPECT_EQ(table.columnCount(), 53);
  EXPECT_EQ(table.mess(52, 79), QStringLiteral("край"));
  EXPECT_EQ(table.mess(0, 79), QStringLiteral("79"));
  // Cells added by the enlargement that no record reached read as empty, while the old cells keep
  // their design texts.
  EXPECT_EQ(table.mess(52, 0), QString());
  EXPECT_EQ(table.mess(1, 5), design_.mess(1, 5));
}

struct TableDamageCase {
  const char* name;
  // A QByteArray and not a C string, because one case contains a zero byte that would cut the text
  // short.
  QByteArray file;
  const char* where;  // expected in the message
};
void PrintTo(const TableDamageCase& c, std::ostream* os) { *os << c.name; }

class MessageTableDamage : public MessageTableTest, public testing::WithParamInterface<TableDamageCase> {};

TEST_P(MessageTableDamage, ReportsFileAndLineAndKeepsTheTexts) {
  // The first lines are sound: a half-applied load would change row 0.
  MessageTable table;
  QString error;
  const QString file = writeFile(GetParam().file);
  EXPECT_FALSE(table.loadFile(file, &error));
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
  EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().where))) << error.toStdString();
  EXPECT_EQ(differences(table, design_), QStringList());

  // The refused file holds texts the table never got: a save keeps it.
  EXPECT_FALSE(table.saveFile(file, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("не перезаписан"))) << error.toStdString();
  EXPECT_EQ(contents(file), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Message, MessageTableDamage,
    testing::Values(
        TableDamageCase{"UnterminatedQuote", "0;ИЗМЕНЕНО\r\n1;a\r\n2;\"не закрыта\r\n3;b\r\n", "строка 3:"},
        TableDamageCase{"InvalidUtf8", QByteArray("0;ИЗМЕНЕНО\r\n1;\xC0\xAF\r\n"), "строка 2:"},
        TableDamageCase{"BinaryJunk", QByteArray("0;ИЗМЕНЕНО\r\n1;a\r\n2;b\r\n") + QByteArray("\x01\x00\x02", 3),
                        "строка 4:"},
        TableDamageCase{"TextAfterClosingQuote", "0;ИЗМЕНЕНО\r\n1;\"a\"b\r\n", "строка 2:"},
        TableDamageCase{"TooManyFields", "0;ИЗМЕНЕНО\r\n" + QByteArray(300, ';') + "\r\n", "строка 2:"},
        TableDamageCase{"TooManyRows", "0;ИЗМЕНЕНО\r\n" + QByteArray(5000 * 2, 'x').replace("xx", "x\n"), "строк"}),
    [](const testing::TestParamInfo<TableDamageCase>& info) { return std::string(info.param.name); });

TEST_F(MessageTableTest, EnormousOrUnreadableFileKeepsTheTexts) {
  const QString big = dir_.path() + QStringLiteral("/big.csv");
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0;ИЗМЕНЕНО\r\n");
    // Extends the file to 64 MiB without writing that much data. The sound first record would
    // change cell 1/0 if the reader applied anything before giving up.
    ASSERT_TRUE(f.resize(64LL * 1024 * 1024));
  }
  MessageTable table;
  QString error;
  EXPECT_FALSE(table.loadFile(big, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("слишком велик")) && error.contains(big)) << error.toStdString();
  EXPECT_FALSE(table.loadFile(dir_.path() + QStringLiteral("/absent.csv"), &error));
  // The same error string is reused, so finding the second file's name also proves that the first
  // message was replaced.
  EXPECT_TRUE(error.contains(QStringLiteral("absent.csv"))) << error.toStdString();
  EXPECT_EQ(differences(table, design_), QStringList());
}

TEST_F(MessageTableTest, MessagesFileLiesInTheLangFolder) {
  shell::setProgramFolder(dir_.path());
  const QString file = MessageTable::messagesFilePath();
  EXPECT_EQ(file, dir_.path() + QStringLiteral("/lang/messages.csv"));

  // No file: nothing to load, and no fault.
  MessageTable table;
  QString error;
  EXPECT_TRUE(table.loadMessagesFile(&error)) << error.toStdString();
  EXPECT_EQ(differences(table, design_), QStringList());

  // The helper only opens files, so the folder must be made first.
  ASSERT_TRUE(QDir().mkpath(dir_.path() + QStringLiteral("/lang")));
  writeFile("0;mainform\r\n1;\"Переведено полностью\"\r\n", QStringLiteral("lang/messages.csv"));
  EXPECT_TRUE(table.loadMessagesFile(&error)) << error.toStdString();
  EXPECT_EQ(table.mainform(1), QStringLiteral("Переведено полностью"));
  EXPECT_TRUE(table.saveMessagesFile(&error)) << error.toStdString();
  // Takes the temporary folder out of the shared setting before the fixture deletes it. The checks
  // that follow use the path computed earlier and do not depend on the setting.
  shell::setProgramFolder(QString());
  // The loaded file had no separator after mainform, so its presence shows that the save wrote the
  // full width of the table, not just the two fields read.
  EXPECT_TRUE(contents(file).startsWith("0;mainform;"));
  EXPECT_TRUE(contents(file).contains("\r\n1;\"Переведено полностью\";"));
}

TEST_F(MessageTableTest, FailedSaveNamesTheFile) {
  // A folder in the file's place cannot be replaced, whoever runs the test.
  const QString file = dir_.path() + QStringLiteral("/taken.csv");
  ASSERT_TRUE(QDir().mkpath(file));
  QString error;
  EXPECT_FALSE(design_.saveFile(file, &error));
  EXPECT_TRUE(error.contains(file)) << error.toStdString();
  EXPECT_TRUE(QFileInfo(file).isDir());
}

// Saved over the shop's file on a disk with no room: the file stays byte for
// byte, nothing is left beside it, and the error names it and the full disk.
TEST_F(MessageTableTest, AFullDiskKeepsTheFileAndSaysSo) {
  testsupport::SmallDisk disk(4 * 1024 * 1024);
  DERADO7RE_NEED_SMALL_DISK(disk);
  const QByteArray shops = "0;mainform;\r\n1;\"Свой текст\";\r\n";
  disk.fillHolding(QStringLiteral("messages.csv"), shops);
  QString error;
  EXPECT_FALSE(design_.saveFile(disk.file(QStringLiteral("messages.csv")), &error));
  EXPECT_TRUE(disk.keptOlder(QStringLiteral("messages.csv"), error, shops));
  disk.release();
  // The same table and path must now succeed, which shows that the earlier refusal came from the
  // state of the disk.
  EXPECT_TRUE(design_.saveFile(disk.file(QStringLiteral("messages.csv")), &error)) << error.toStdString();
  EXPECT_TRUE(disk.read(QStringLiteral("messages.csv")).startsWith("0;mainform;"));
}

}  // namespace
