/*
 * Checks the shell's free routines through their return values and side effects. Typed amounts go
 * through two table-driven suites: the lenient readers turn bad text into zero, while readAmount
 * applies a rule and gives either a value or a worded refusal. Smaller tests cover splitting at an
 * equals sign and the version text. The program launcher is checked with a real script whose
 * output file shows what reached it. Stock counting runs on a test database that its fixture fills
 * with documents first and their lines second, joined by document number.
 */
#include "shell/shared_routines.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using shell::Currency;

namespace {

struct AmountCase {
  const char* text;
  const char* expected;  // Currency::toString()
};
// The test framework finds this overload by argument type, so a failed case shows its text instead
// of the raw bytes of two pointers.
void PrintTo(const AmountCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class StrtocurrMyTexts : public testing::TestWithParam<AmountCase> {};

// Both separator settings read every text the same way: the setting decides
// how a seller types amounts, never whether a typed amount is understood.
TEST_P(StrtocurrMyTexts, ReadsWholeNumberWithEitherSeparatorSetting) {
  const QString text = QString::fromUtf8(GetParam().text);
  // Each text is read once per setting, and both passes must give the same result.
  for (const QChar setting : {QChar(u'.'), QChar(u',')}) {
    EXPECT_EQ(shell::StrtocurrMy(text, setting).toString(), QString::fromUtf8(GetParam().expected))
        << GetParam().text << " with separator " << setting.toLatin1();
  }
  // MyStrtocurr takes the separator first and the text second, the reverse of StrtocurrMy. The
  // separator here is padded with blanks, which must not change the result either.
  EXPECT_EQ(shell::MyStrtocurr(QStringLiteral(" , "), text).toString(), QString::fromUtf8(GetParam().expected));
}

// Expected texts are in the shortest form: 15.00 comes back as 15 and 12,50 as 12.5. Blanks around
// a number are ignored, but 1.234,5 mixes both separators and therefore counts as no number at
// all, giving 0. The last case ends in a Cyrillic letter, so digits followed by anything else are
// not read in part.
INSTANTIATE_TEST_SUITE_P(Texts, StrtocurrMyTexts,
                         testing::Values(AmountCase{"15.00", "15"}, AmountCase{"15,00", "15"},
                                         AmountCase{"15,5", "15.5"}, AmountCase{"12,50", "12.5"},
                                         // a fraction starting with zeros is not cut off
                                         AmountCase{"1,005", "1.005"}, AmountCase{"2,0075", "2.0075"},
                                         AmountCase{"100,001", "100.001"}, AmountCase{"3.25", "3.25"},
                                         AmountCase{"-7,1", "-7.1"}, AmountCase{" 42 ", "42"},
                                         // empty or not a number: zero, no exception
                                         AmountCase{"", "0"}, AmountCase{"abc", "0"}, AmountCase{"1.234,5", "0"},
                                         AmountCase{"12р", "0"}));

TEST(MyStrtocurr, TellsTheCallerWhetherTheTextWasANumber) {
  // Starts as true so that the first call has to write false itself. The second call then has to
  // set it back to true, which shows the flag is written on success as well as on failure.
  bool ok = true;
  EXPECT_TRUE(shell::MyStrtocurr(QStringLiteral(","), QStringLiteral("x"), &ok).isZero());
  EXPECT_FALSE(ok);
  // A null separator is accepted, and the comma in the text is still read as the decimal sign.
  EXPECT_EQ(shell::MyStrtocurr(QString(), QStringLiteral("0,5"), &ok).toString(), QStringLiteral("0.5"));
  EXPECT_TRUE(ok);
}

// What a shop's worst day types, pastes or loads into a quantity, a price or
// a cash order: each is read or refused with the text named.
struct HostileCase {
  const char* text;
  shell::AmountRule rule;
  // Null here marks a case that must be refused, and only then is the reason compared. Cases that
  // are read leave the reason empty.
  const char* value;   // Currency::toString() when it is read
  const char* reason;  // the refusal's words after the quoted text
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class CheckedReading : public testing::TestWithParam<HostileCase> {};

TEST_P(CheckedReading, ReadsOrNamesTheText) {
  const HostileCase& c = GetParam();
  QString reason;
  const std::optional<Currency> value = shell::readAmount(QString::fromUtf8(c.text), c.rule, &reason);
  if (c.value) {
    // A fatal check, because the next line dereferences the optional.
    ASSERT_TRUE(value.has_value()) << reason.toStdString();
    EXPECT_EQ(value->toString(), QString::fromUtf8(c.value));
  } else {
    // The streamed part is evaluated only when the check fails, that is when a value is present,
    // so the dereference never touches an empty optional.
    EXPECT_FALSE(value.has_value()) << value->toString().toStdString();
    // Only the end is compared, since the refusal begins with the quoted input.
    EXPECT_TRUE(reason.endsWith(QString::fromUtf8(c.reason))) << reason.toStdString();
    const QString trimmed = QString::fromUtf8(c.text).trimmed();
    // The quote holds the trimmed text. Input made of blanks has nothing to quote, so its refusal
    // is checked by its ending alone.
    if (!trimmed.isEmpty()) {
      EXPECT_TRUE(reason.startsWith(u'«' + trimmed + u'»')) << reason.toStdString();
    }
  }
}

using shell::AmountRule;
// The cases sit on the edges of each rule. Zero passes NotNegative but fails Positive, and Cash
// starts at exactly 0.01, so 0,009 is refused. Trailing zeros do not count as decimals: 1,50000
// has five digits but reads as 1.5, while 0.00001 is refused. Exponents are no numbers here, so
// 1e15 and the same amount written out in digits get different reasons. A run of 23 digits must
// still be called too large.
INSTANTIATE_TEST_SUITE_P(
    Texts, CheckedReading,
    testing::Values(
        HostileCase{"92233720368547", AmountRule::Positive, nullptr, "больше допустимого 99999999999.9999"},
        HostileCase{"1e309", AmountRule::Positive, nullptr, "не число"},
        HostileCase{"abc", AmountRule::NotNegative, nullptr, "не число"},
        HostileCase{"-5", AmountRule::Positive, nullptr, "отрицательное число не принимается"},
        HostileCase{"-5", AmountRule::NotNegative, nullptr, "отрицательное число не принимается"},
        HostileCase{"0", AmountRule::Positive, nullptr, "нужно число больше нуля"},
        HostileCase{"0", AmountRule::NotNegative, "0", ""},
        HostileCase{"0", AmountRule::Cash, nullptr, "нужна сумма не меньше 0.01"},
        HostileCase{"0.00001", AmountRule::Positive, nullptr, "больше четырёх знаков после запятой"},
        HostileCase{"0,009", AmountRule::Cash, nullptr, "нужна сумма не меньше 0.01"},
        HostileCase{"0,01", AmountRule::Cash, "0.01", ""},
        HostileCase{"1e15", AmountRule::Positive, nullptr, "не число"},
        HostileCase{"1000000000000000", AmountRule::Positive, nullptr, "больше допустимого 99999999999.9999"},
        HostileCase{"99999999999999999999999", AmountRule::NotNegative, nullptr, "больше допустимого 99999999999.9999"},
        HostileCase{" ", AmountRule::Positive, nullptr, "число не задано"},
        HostileCase{"NaN", AmountRule::NotNegative, nullptr, "не число"},
        HostileCase{"inf", AmountRule::NotNegative, nullptr, "не число"},
        HostileCase{"1.123456", AmountRule::Positive, nullptr, "больше четырёх знаков после запятой"},
        HostileCase{"1,50000", AmountRule::Positive, "1.5", ""}, HostileCase{" 2,5 ", AmountRule::Positive, "2.5", ""},
        HostileCase{"99999999999.9999", AmountRule::Positive, "99999999999.9999", ""},
        HostileCase{"100000000000", AmountRule::Positive, nullptr, "больше допустимого 99999999999.9999"}));

TEST(GetValNameP, TakesTheTextAfterTheFirstEquals) {
  // Only the first equals sign splits, so a=b=c gives b=c. A line without one comes back whole,
  // whereas firm= gives an empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"a=b=c", "b=c"}, {"=rest", "rest"}, {"no equals", "no equals"}, {"", ""}, {"Namesklad1=Склад №1", "Склад №1"},
      {"firm=", ""}};
  for (const auto& [line, value] : cases)
    EXPECT_EQ(shell::GetValNameP(QString::fromUtf8(line)), QString::fromUtf8(value)) << line;
}

TEST(ReadVersion, GivesFourNumbersFromTheBuild) {
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d+\.\d+\.\d+\.\d+$)")).match(shell::ReadVersion()).hasMatch())
      << shell::ReadVersion().toStdString();
}

// A small program that records its arguments and its working folder.
QString writeRecorder(const QString& folder) {
  const QString path = folder + QStringLiteral("/record args.sh");
  QFile script(path);
  // A non-fatal check, because the fatal kind returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(script.open(QIODevice::WriteOnly));
  // The sleep delays the output file, so a launcher that did not wait would find it missing. Each
  // argument is printed on its own line, which makes an argument split at a blank show up as two
  // lines. The file goes to the current folder and so proves where the program was started.
  script.write(
      "#!/bin/sh\n"
      "sleep 0.2\n"
      "out=\"$(pwd)/out.txt\"\n"
      "printf '%s\\n' \"$@\" > \"$out\"\n"
      "printf 'env=%s\\n' \"$RECORD_SECRET\" >> \"$out\"\n");
  // Closing writes out the buffered bytes and releases the file; a script still open for writing
  // may be refused by the system when it is started.
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

TEST(RunProgramAndWait, StartsInTheProgramFolderWithWholeArgumentsAndWaits) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/folder with blanks");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString program = writeRecorder(folder);
  const QString longArgument(300, u'x');  // longer than any old command-line cut
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("RECORD_SECRET"), QStringLiteral("s3cret"));

  ASSERT_TRUE(shell::RunProgramAndWait(program, {QStringLiteral("-a b"), longArgument}, 0, environment));

  // The routine returned only after the program had written its file.
  QFile out(folder + QStringLiteral("/out.txt"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  // Skipping empty parts drops the piece after the last line break, leaving the two arguments and
  // the environment line.
  const QStringList lines = QString::fromUtf8(out.readAll()).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("-a b"), longArgument, QStringLiteral("env=s3cret")}));
}

TEST(RunProgramAndWait, ReportsAProgramThatCannotStart) {
  EXPECT_FALSE(shell::RunProgramAndWait(QStringLiteral("/nonexistent/tool"), {}));
}

class CountShkods : public testing::Test {
 protected:
  testsupport::TestDatabase database;
  // Refers into the database object above, so it must stay declared after it.
  shell::Db& db = database.db();
  int nextLine = 1;

  // Writes a receipt header. The kind goes to freg2, where 0 is a purchase and 1 a write-off;
  // sale() uses the same column for 0 as a sale and 1 as a return.
  void receipt(const char* number, int kind, int sklad) {
    db.exec(QStringLiteral("insert into tjprichod (fid, fnumdoc, freg1, freg2, fsklad) values (?, ?, 1, ?, ?)"),
            {db.idCounter(QStringLiteral("GEN_TJPRICHOD_ID")), QString::fromUtf8(number), kind, sklad});
  }
  void sale(const char* number, int kind, int sklad) {
    db.exec(QStringLiteral("insert into tjraschod (fid, fnumdoc, freg1, freg2, fsklad) values (?, ?, 1, ?, ?)"),
            {db.idCounter(QStringLiteral("GEN_TJRASCHOD_ID")), QString::fromUtf8(number), kind, sklad});
  }
  // A table name cannot be bound as a parameter, so it is put into the text, while the values are
  // bound. The quantity is fixed at 1, so each line moves the count by one piece. Line ids start
  // at 1001.
  void line(const char* table, const char* number, int goods, const QString& barcode) {
    db.exec(QStringLiteral("insert into %1 (fid, fnumdoc, ftovar, fshkod, fkol) values (?, ?, ?, ?, 1)")
                .arg(QString::fromLatin1(table)),
            {nextLine++ + 1000, QString::fromUtf8(number), goods, barcode});
  }
};

TEST_F(CountShkods, CountsPurchasesLessSalesAndOtherReceiptsPlusReturns) {
  const QString serial = QStringLiteral("SN'0042");  // an apostrophe is data, not SQL
  // Numbers 1 and 2 are given to receipts and sales alike, so a count that mixed up the two kinds
  // of document would go wrong.
  receipt("1", 0, 0);                                // purchase
  receipt("2", 0, 0);                                // purchase
  receipt("3", 1, 0);                                // write-off
  receipt("4", 0, 1);                                // purchase on another warehouse
  sale("1", 0, 0);                                   // sale
  sale("2", 1, 0);                                   // return from a buyer
  line("tddprichod", "1", 7, serial);
  line("tddprichod", "2", 7, serial);
  line("tddprichod", "4", 7, serial);
  line("tddraschod", "1", 7, serial);
  line("tddraschod", "2", 7, serial);
  // two purchases, one sale, one return
  EXPECT_EQ(shell::count_shkods(db, 7, 0, serial), 2);
  // The write-off header has existed all along but had no line. With this line the count falls
  // from 2 to 1.
  line("tddprichod", "3", 7, serial);
  EXPECT_EQ(shell::count_shkods(db, 7, 0, serial), 1);
  // Warehouse 1 sees only its own purchase, receipt 4, and none of the movements of warehouse 0.
  EXPECT_EQ(shell::count_shkods(db, 7, 1, serial), 1);
  EXPECT_EQ(shell::count_shkods(db, 8, 0, serial), 0);
  EXPECT_EQ(shell::count_shkods(db, 7, 0, QStringLiteral("other")), 0);
}

}  // namespace
