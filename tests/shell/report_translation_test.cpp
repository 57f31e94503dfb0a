/*
 * Follows a report translation from the command line to the text on show: the arguments give a
 * language code, the code gives a PO file name in the program folder, and the parsed catalog then
 * answers lookups by source text. The parser and the code choice are tested alone first, and the
 * last fixture runs the whole path with real files. The chosen catalog is shared state that
 * outlives a call, so the order of calls within a test matters. A failed load is expected to leave
 * the earlier translation in force.
 */
#include "shell/report_translation.h"

#include "shell/program_folder.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>
#include <vector>

namespace {

QString fromU8(const char* text) { return QString::fromUtf8(text); }

// The code field is the expected result when "ru" is passed in as the given code, so "ru" there
// means that no switch took effect.
struct CodeCase {
  const char* name;
  std::vector<const char*> arguments;
  const char* code;
};
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class ReportTranslationCode : public testing::TestWithParam<CodeCase> {};

TEST_P(ReportTranslationCode, LastSwitchWithACodeWins) {
  QStringList arguments;
  for (const char* argument : GetParam().arguments) arguments << fromU8(argument);
  EXPECT_EQ(shell::reportLanguageCode(QStringLiteral("ru"), arguments), fromU8(GetParam().code));
}

// Only -l, --lang and --LANG act as switches in these cases, while --Lang is ignored. An empty or
// absent value leaves the earlier choice alone. In the last case -l first yields the code
// "--lang", but that argument is then examined as a switch itself and yields "fr", so a scan that
// skipped over consumed values would fail here.
INSTANTIATE_TEST_SUITE_P(ReportTranslation, ReportTranslationCode,
                         testing::Values(CodeCase{"NoSwitch", {}, "ru"}, CodeCase{"Lang", {"--lang", "de"}, "de"},
                                         CodeCase{"LaterSwitchWins", {"-l", "x", "--trace", "--LANG", "y"}, "y"},
                                         CodeCase{"LoneTrailingSwitch", {"-l"}, "ru"},
                                         CodeCase{"TrailingSwitchAfterACode", {"--lang", "de", "-l"}, "de"},
                                         CodeCase{"OtherCaseIsNoSwitch", {"--Lang", "de"}, "ru"},
                                         CodeCase{"EmptyCode", {"--lang", ""}, "ru"},
                                         CodeCase{"FirstArgumentDashD", {"-d", "-l", "uk"}, "uk"},
                                         CodeCase{"CodeMayLookLikeASwitch", {"-l", "--lang", "fr"}, "fr"}));

TEST(ReportTranslationCode, EmptyGivenCodeMeansRu) {
  EXPECT_EQ(shell::reportLanguageCode(QString(), {}), QStringLiteral("ru"));
  EXPECT_EQ(shell::reportLanguageCode(QStringLiteral("en"), {}), QStringLiteral("en"));
}

TEST(ReportTranslationPo, ReadsEntriesStringsAndEscapes) {
  // The sample mixes LF and CRLF line ends on purpose, and some entries follow each other without
  // an empty line, so neither may be needed to tell entries apart.
  const QByteArray po =
      "# header\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\n"
      "#: lr_const.scancel\n"
      "msgid \"Cancel\"\n"
      "msgstr \"Отмена\"\n"
      "\n"
      "#: lr_const.spreview\r\n"
      "msgctxt \"lr_const.spreview\"\r\n"
      "msgid \"\"\r\n"
      "\"Pre\"\r\n"
      "\"view\"\r\n"
      "msgstr \"Пред\"\r\n"
      "\"просмотр\"\r\n"
      "\n"
      "msgid \"Say \\\"hi\\\"\\n\\tand \\\\ go\"\n"
      "msgstr \"Скажи \\\"привет\\\"\\n\\tи \\\\ иди\"\n"
      "#, fuzzy, c-format\n"
      "msgid \"Fuzzy\"\n"
      "msgstr \"Нечёткий\"\n"
      "\n"
      "msgid \"Untranslated\"\n"
      "msgstr \"\"\n"
      "\n"
      "#~ msgid \"Old\"\n"
      "#~ msgstr \"Старый\"\n"
      "msgid \"One file\"\n"
      "msgid_plural \"%d files\"\n"
      "msgstr[0] \"Один файл\"\n"
      "msgstr[1] \"%d файла\"\n";
  QString error;
  const auto catalog = shell::PoCatalog::parse(po, QStringLiteral("lr_const.ru.po"), &error);
  ASSERT_TRUE(catalog.has_value()) << error.toStdString();
  EXPECT_EQ(catalog->translate(QStringLiteral("Cancel")), fromU8("Отмена"));
  // The adjacent strings "Pre" and "view" are joined before the lookup. The entry also carries a
  // msgctxt, yet it is found by its msgid alone.
  EXPECT_EQ(catalog->translate(QStringLiteral("Preview")), fromU8("Предпросмотр"));
  EXPECT_EQ(catalog->translate(fromU8("Say \"hi\"\n\tand \\ go")), fromU8("Скажи \"привет\"\n\tи \\ иди"));
  // A plural entry is found by its singular msgid and gives the msgstr[0] form.
  EXPECT_EQ(catalog->translate(QStringLiteral("One file")), fromU8("Один файл"));
  // Kept as they are.
  for (const char* text : {"Fuzzy", "Untranslated", "Old", "", "Unknown"})
    EXPECT_EQ(catalog->translate(fromU8(text)), fromU8(text)) << text;
  // Counts Cancel, Preview, the escaped text and One file. The header, the fuzzy, the untranslated
  // and the obsolete entries are left out, which is why the empty text above does not return the
  // header.
  EXPECT_EQ(catalog->size(), 4);
}

struct DamagedPo {
  const char* name;
  // Holds bytes with a length, since the junk case begins with a zero byte that would end a C
  // string.
  QByteArray bytes;
  int line;
};
void PrintTo(const DamagedPo& c, std::ostream* os) { *os << c.name; }

class ReportTranslationDamage : public testing::TestWithParam<DamagedPo> {};

TEST_P(ReportTranslationDamage, RefusesTheWholeFileNamingFileAndLine) {
  QString error;
  EXPECT_FALSE(shell::PoCatalog::parse(GetParam().bytes, QStringLiteral("lr_const.ru.po"), &error).has_value());
  EXPECT_TRUE(error.contains(QStringLiteral("lr_const.ru.po, line %1:").arg(GetParam().line))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    ReportTranslation, ReportTranslationDamage,
    testing::Values(DamagedPo{"UnterminatedString", "msgid \"a\"\nmsgstr \"b\n", 2},
                    DamagedPo{"MsgstrWithoutMsgid", "msgid \"a\"\nmsgstr \"b\"\n\nmsgstr \"c\"\n", 4},
                    DamagedPo{"MsgidWithoutMsgstr", "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"c\"\n", 1},
                    DamagedPo{"UnknownKeyword", "msgid \"a\"\nmsgtxt \"b\"\n", 2},
                    DamagedPo{"LooseText", "msgid \"a\"\nmsgstr \"b\"\nhello\n", 3},
                    DamagedPo{"TextAfterString", "msgid \"a\" x\nmsgstr \"b\"\n", 1},
                    DamagedPo{"UnknownEscape", "msgid \"a\\q\"\nmsgstr \"b\"\n", 1},
                    DamagedPo{"StringWithoutKeyword", "\"a\"\n", 1},
                    DamagedPo{"InvalidUtf8", "msgid \"a\"\nmsgstr \"\xFF\xFE\"\n", 2},
                    DamagedPo{"BinaryJunk", QByteArray("msgid \"a\"\nmsgstr \"b\"\n") + QByteArray("\x00\x01", 2), 3}));

class ReportTranslationFile : public testing::Test {
 protected:
  void SetUp() override { shell::setProgramFolder(dir_.path()); }
  // Runs even after a fatal failure in the test body, and before the temporary folder is deleted
  // with the fixture.
  void TearDown() override { shell::setProgramFolder(QString()); }
  void write(const char* name, const QByteArray& bytes) {
    QFile f(dir_.filePath(QString::fromUtf8(name)));
    // A fatal failure here leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QTemporaryDir dir_;
};

TEST_F(ReportTranslationFile, ChosenFileTranslatesMissingOrDamagedChangesNothing) {
  write("lr_const.de.po", "msgid \"Cancel\"\nmsgstr \"Abbrechen\"\n");
  write("lr_const.ru.po", "msgid \"Cancel\"\nmsgstr \"Отмена\"\n");
  write("lr_const.xx.po", "msgid \"Cancel\"\nmsgstr \"broken\n");

  // The switch has to win over the given "ru". Both files exist, so picking the wrong one would
  // show up as the Russian text.
  auto result = shell::TranslateLazReport(QStringLiteral("ru"),
                                          {QStringLiteral("-d"), QStringLiteral("--lang"), QStringLiteral("de")});
  EXPECT_TRUE(result.loaded);
  EXPECT_EQ(result.path, dir_.filePath(QStringLiteral("lr_const.de.po")));
  EXPECT_EQ(shell::reportText(QStringLiteral("Cancel")), QStringLiteral("Abbrechen"));

  result = shell::TranslateLazReport(QStringLiteral("ru"), {});
  EXPECT_TRUE(result.loaded);
  EXPECT_EQ(shell::reportText(QStringLiteral("Cancel")), fromU8("Отмена"));

  // No file exists for this code. The Russian catalog from the previous call must stay active,
  // which is why that load comes first.
  result = shell::TranslateLazReport(QStringLiteral("ru"), {QStringLiteral("-l"), QStringLiteral("fr")});
  EXPECT_FALSE(result.loaded);
  EXPECT_TRUE(result.error.isEmpty()) << "a missing file is no error";
  EXPECT_EQ(shell::reportText(QStringLiteral("Cancel")), fromU8("Отмена"));

  // The damaged file differs from the missing one by its error text alone; the active catalog is
  // kept in both cases.
  result = shell::TranslateLazReport(QStringLiteral("ru"), {QStringLiteral("-l"), QStringLiteral("xx")});
  EXPECT_FALSE(result.loaded);
  EXPECT_TRUE(result.error.contains(QStringLiteral("lr_const.xx.po, line 2"))) << result.error.toStdString();
  EXPECT_EQ(shell::reportText(QStringLiteral("Cancel")), fromU8("Отмена"));
}

TEST_F(ReportTranslationFile, CodeThatLeavesTheProgramFolderIsNotUsed) {
  // Makes a real folder and file that the code "a/b" would reach if it were pasted into the file
  // name. Without them the load would fail anyway and the test would prove nothing.
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("lr_const.a")));
  write("lr_const.a/b.po", "msgid \"Cancel\"\nmsgstr \"Взлом\"\n");
  for (const char* code : {"a/b", "..\\b", "a/../../x"}) {
    const auto result = shell::TranslateLazReport(QStringLiteral("ru"), {QStringLiteral("-l"), fromU8(code)});
    EXPECT_FALSE(result.loaded) << code;
    // A non-empty error sets a refused code apart from a merely missing file, which gives none.
    EXPECT_FALSE(result.error.isEmpty()) << code;
  }
  // Checks for inequality because the active catalog may come from an earlier test; only the text
  // of the planted file is ruled out.
  EXPECT_NE(shell::reportText(QStringLiteral("Cancel")), fromU8("Взлом"));
}

}  // namespace
