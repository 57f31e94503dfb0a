/*
 * Checks how IniFile parses, looks up, edits and saves settings text. Many tests go through
 * parsed(), which feeds bytes straight to the parser, while those about loading and saving use
 * real files in a temporary folder. Reading accepts mixed line ends and encodings, decided line by
 * line; writing gives UTF-8 with CRLF and keeps lines the parser could not use. The save tests
 * also require that a refused save reports an error and leaves an existing target as it was.
 */
#include "shell/ini_file.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>

using shell::IniFile;

namespace {

// A file that cannot be opened reads as empty, so comparing with non-empty expected bytes still
// fails the test.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The name passed here is the one that warnings quote, hence test.ini in the expected texts below.
IniFile parsed(const QByteArray& bytes) {
  IniFile ini;
  ini.parse(bytes, QStringLiteral("test.ini"));
  return ini;
}

// The bytes are a C string, so a case cannot contain NUL. A null expected means the key is absent,
// which differs from "", a key present with an empty value.
struct ReadCase {
  const char* name;
  const char* bytes;
  const char* section;
  const char* key;
  const char* expected;  // nullptr: absent
};
// GoogleTest finds this by argument type and prints the case name in place of the raw struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniFileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniFileRead, FindsTheExactValue) {
  const ReadCase& c = GetParam();
  const auto value = parsed(QByteArray(c.bytes)).value(QString::fromUtf8(c.section), QString::fromUtf8(c.key));
  if (!c.expected) {
    EXPECT_FALSE(value.has_value()) << value.value_or(QString()).toStdString();
  } else {
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, QString::fromUtf8(c.expected));
  }
}

// In first_wins, k, K and the k under [a] are the same key once case is ignored, so the lookup
// gives 1, not 2 or 3. The two 1251 cases show that one line in the old encoding does not change
// how its neighbours are decoded. Case names become test names, so they must be unique and use
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, IniFileRead,
    testing::Values(ReadCase{"crlf", "[A]\r\nk=v\r\n", "A", "k", "v"}, ReadCase{"lf", "[A]\nk=v\nm=w\n", "A", "m", "w"},
                    ReadCase{"cr", "[A]\rk=v\rm=w", "A", "m", "w"},
                    ReadCase{"no_final_line_end", "[A]\r\nk=v", "A", "k", "v"},
                    ReadCase{"bom_skipped", "\xEF\xBB\xBF[A]\r\nk=v\r\n", "A", "k", "v"},
                    ReadCase{"value_as_typed", "[A]\r\nk= a=b ;c \"q\" \r\n", "A", "k", " a=b ;c \"q\" "},
                    ReadCase{"backslashes_kept", "[A]\r\np=forms\\x.lrf\r\n", "A", "p", "forms\\x.lrf"},
                    ReadCase{"empty_value", "[A]\r\nk=\r\n", "A", "k", ""},
                    ReadCase{"missing_key", "[A]\r\nk=v\r\n", "A", "m", nullptr},
                    ReadCase{"missing_section", "[A]\r\nk=v\r\n", "B", "k", nullptr},
                    ReadCase{"key_of_other_section", "[A]\r\nk=v\r\n[B]\r\nm=w\r\n", "B", "k", nullptr},
                    ReadCase{"case_insensitive", "[user]\r\nHostName=x\r\n", "User", "HOSTNAME", "x"},
                    ReadCase{"cyrillic_case_insensitive", "[Раздел]\r\nКлюч=з\r\n", "РАЗДЕЛ", "ключ", "з"},
                    ReadCase{"blanks_around_key", "[ A ]\r\n  k  =v\r\n", "A", "k", "v"},
                    ReadCase{"first_wins", "[A]\r\nk=1\r\nK=2\r\n[a]\r\nk=3\r\n", "A", "k", "1"},
                    ReadCase{"comment_semicolon", "[A]\r\n;k=v\r\n", "A", ";k", nullptr},
                    ReadCase{"comment_hash", "[A]\r\n#k=v\r\nk=w\r\n", "A", "k", "w"},
                    ReadCase{"line_without_equals_skipped", "[A]\r\njunk\r\nk=v\r\n", "A", "k", "v"},
                    ReadCase{"key_before_any_section", "k=v\r\n[A]\r\n", "A", "k", nullptr},
                    ReadCase{"utf8_value", "[A]\r\nk=Продажа\r\n", "A", "k", "Продажа"},
                    ReadCase{"windows1251_line", "[A]\r\nk=\xCF\xF0\xEE\xE4\xE0\xE6\xE0\r\n", "A", "k", "Продажа"},
                    ReadCase{"1251_line_beside_utf8_lines", "[A]\r\nk=\xC2\xEE\xE7\xE2\xF0\xE0\xF2\r\nm=Возврат\r\n",
                             "A", "m", "Возврат"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(IniFile, RewriteChangesOnlyTheValuesSet) {
  IniFile ini = parsed(
      "; shop settings\n"
      "[DB]\n"
      "  hostname = old\n"
      "\n"
      "; the next section\n"
      "[User]\n"
      "mystery line\n"
      "okrug=2\n"
      "\n"
      "[Custom]\n"
      "x=y\n");
  // The key matches without regard to case and keeps its stored spelling; the blanks around it go,
  // giving "hostname=srv".
  ini.setValue(QStringLiteral("DB"), QStringLiteral("HostName"), QStringLiteral("srv"));
  // A new key goes after the section's last key, ahead of the blank line and the comment that
  // introduces the next section.
  ini.setValue(QStringLiteral("db"), QStringLiteral("host"), QStringLiteral("srv"));
  ini.setValue(QStringLiteral("User"), QStringLiteral("okrug"), QStringLiteral("3"));
  // An unknown section is appended at the end of the text, and the next key joins it.
  ini.setValue(QStringLiteral("MainF"), QStringLiteral("Top"), QStringLiteral("105"));
  // A line end inside a value would split it into two lines, so CR and LF each become a space: two
  // spaces between the words.
  ini.setValue(QStringLiteral("MainF"), QStringLiteral("Left"), QStringLiteral("two\r\nlines"));

  EXPECT_EQ(ini.toBytes(), QByteArray("; shop settings\r\n"
                                      "[DB]\r\n"
                                      "hostname=srv\r\n"
                                      "host=srv\r\n"
                                      "\r\n"
                                      "; the next section\r\n"
                                      "[User]\r\n"
                                      "mystery line\r\n"
                                      "okrug=3\r\n"
                                      "\r\n"
                                      "[Custom]\r\n"
                                      "x=y\r\n"
                                      "[MainF]\r\n"
                                      "Top=105\r\n"
                                      "Left=two  lines\r\n"));
  EXPECT_EQ(ini.value(QStringLiteral("DB"), QStringLiteral("HOST")), QStringLiteral("srv"));
}

TEST(IniFile, SavedFileIsUtf8WithoutBomAndCrLf) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.ini"));
  // The BOM does not force UTF-8 on the rest: the value is still recognised as Windows-1251, and
  // the save drops the BOM.
  ASSERT_TRUE(writeAll(path, "\xEF\xBB\xBF[User]\nosnprod=\xCF\xF0\xEE\xE4\xE0\xE6\xE0\n"));
  IniFile ini;
  ASSERT_EQ(ini.load(path), IniFile::LoadStatus::Loaded);
  EXPECT_TRUE(ini.hadLegacyEncoding());
  QString error;
  ASSERT_TRUE(ini.save(path, &error)) << error.toStdString();
  EXPECT_EQ(readAll(path), QByteArray("[User]\r\nosnprod=Продажа\r\n"));
}

TEST(IniFile, BadLinesAreReportedByFileAndLineAndKept) {
  const IniFile ini = parsed(
      "[A]\r\n"
      "no equals here\r\n"
      "[Broken\r\n"
      "=nameless\r\n"
      "k=\xE0\xE1\r\n"
      "m=\xE2\r\n");
  EXPECT_EQ(ini.warnings(),
            QStringList({QStringLiteral("test.ini, строка 2: «no equals here» — нет знака «=», строка пропущена"),
                         QStringLiteral("test.ini, строка 3: «[Broken» — нет закрывающей «]», строка пропущена"),
                         QStringLiteral("test.ini, строка 4: «=nameless» — нет имени ключа, строка пропущена"),
                         QStringLiteral("test.ini: строк не в UTF-8 — 2 (первая — строка 5); прочитаны как "
                                        "Windows-1251, при сохранении будут записаны в UTF-8")}));
  // A bad header does not end the section: the keys after it stay in [A].
  EXPECT_EQ(ini.value(QStringLiteral("A"), QStringLiteral("m")), QStringLiteral("в"));
  EXPECT_EQ(ini.toBytes(), QByteArray("[A]\r\nno equals here\r\n[Broken\r\n=nameless\r\nk=аб\r\nm=в\r\n"));
}

TEST(IniFile, HostileBytesNeitherCrashNorLoseLines) {
  // Random bytes with every kind of line end and NULs: each line comes back.
  QByteArray junk;
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  QRandomGenerator random(7);
  for (int i = 0; i < 20000; ++i) junk += char(random.bounded(256));
  // The leading line end closes whatever line the random bytes left open, so that [A] is read as a
  // header.
  junk += "\r\n[A]\r\nk=v\r\n";
  IniFile ini = parsed(junk);
  EXPECT_EQ(ini.value(QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("v"));
  // The output cannot be compared with the input, since line ends and encoding are normalised.
  // Instead a second parse and write must reproduce the first result exactly.
  const QByteArray rewritten = ini.toBytes();
  IniFile again = parsed(rewritten);
  EXPECT_EQ(again.toBytes(), rewritten);
  EXPECT_FALSE(again.hadLegacyEncoding());

  // A huge line is read whole.
  const QString huge(2 * 1024 * 1024, u'ж');
  // The letter takes two bytes in UTF-8, so this line is about 4 MB, still under the size limit.
  const IniFile big = parsed("[A]\r\nk=" + huge.toUtf8() + "\r\nm=1\r\n");
  EXPECT_EQ(big.value(QStringLiteral("A"), QStringLiteral("k")), huge);
  EXPECT_EQ(big.value(QStringLiteral("A"), QStringLiteral("m")), QStringLiteral("1"));
}

TEST(IniFile, OversizedFileIsRefused) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.ini"));
  // The seven bytes before the filler put the file just over the limit.
  ASSERT_TRUE(writeAll(path, "[A]\r\nk=" + QByteArray(IniFile::kMaxFileSize, 'x')));
  IniFile ini;
  EXPECT_EQ(ini.load(path), IniFile::LoadStatus::Unreadable);
  EXPECT_EQ(ini.warnings(), QStringList(QStringLiteral("big.ini: файл больше 16 МБ — не прочитан")));
  // Nothing of a refused file is kept, not even the part that would have fitted.
  EXPECT_FALSE(ini.contains(QStringLiteral("A"), QStringLiteral("k")));
}

TEST(IniFile, MissingFileIsEmpty) {
  IniFile ini;
  // A missing file has its own status, apart from Unreadable, and gives no warning; the object
  // stays empty and usable.
  EXPECT_EQ(ini.load(QStringLiteral("/nonexistent/folder/x.ini")), IniFile::LoadStatus::Missing);
  EXPECT_TRUE(ini.warnings().isEmpty());
  EXPECT_TRUE(ini.toBytes().isEmpty());
}

TEST(IniFile, FailedSaveLeavesTheOldFile) {
  QTemporaryDir dir;
  const IniFile ini = parsed("[A]\r\nk=new\r\n");
  // No room for the temporary file's name beside the target: the rename
  // cannot happen, whoever runs the test.
  const QString path = dir.filePath(QString(250, u'n') + QStringLiteral(".ini"));
  // The name has 254 characters. With the usual limit of 255 the target itself can be created, but
  // a longer temporary name beside it cannot.
  ASSERT_TRUE(writeAll(path, "[A]\r\nk=old\r\n"));
  QString error;
  EXPECT_FALSE(ini.save(path, &error));
  EXPECT_TRUE(error.contains(QString(250, u'n'))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("не записан"))) << error.toStdString();
  EXPECT_EQ(readAll(path), QByteArray("[A]\r\nk=old\r\n"));
}

TEST(IniFile, ReadOnlyFolderRefusesTheSave) {
  // Root may write despite the permission bits, so the save would succeed and the test would prove
  // nothing.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.ini"));
  ASSERT_TRUE(writeAll(path, "[A]\r\nk=old\r\n"));
  // The file itself stays writable; what is taken away is the right to create or rename entries in
  // its folder.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  QString error;
  EXPECT_FALSE(parsed("[A]\r\nk=new\r\n").save(path, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readAll(path), QByteArray("[A]\r\nk=old\r\n"));
  // Write permission comes back so that QTemporaryDir can delete the folder's contents.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Holds for the superuser too: no folder can be made where a file stands.
TEST(IniFile, AFolderThatCannotTakeTheFileRefusesTheSave) {
  QTemporaryDir dir;
  ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("plain")), "x"));
  QString error;
  EXPECT_FALSE(parsed("[A]\r\nk=new\r\n").save(dir.filePath(QStringLiteral("plain/a.ini")), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(IniFile, Windows1251TableMatchesTheSystemCodec) {
  QStringDecoder system("windows-1251");
  if (!system.isValid()) GTEST_SKIP() << "Qt without ICU has no Windows-1251";
  // The lower half is plain ASCII, so the table matters from 0x80 up. The counter is an int
  // because a byte would wrap after 0xFF and the loop would not end.
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (b == 0x98) continue;  // unassigned
    const QByteArray byte(1, char(b));
    EXPECT_EQ(shell::decodeWindows1251(byte), QString(system.decode(byte))) << std::hex << b;
  }
}

}  // namespace
