/*
 * Checks how a ruble sum becomes Russian words and figures. The amount text, rubles and kopecks
 * joined by a hyphen, is put into normal form and split by Oshibka, and Sum_Propisyu spells it
 * with words from a message table; amountTexts starts from a Currency value and returns the
 * printed figures together with the words. Most checks are tables of cases using one shared
 * built-in message table, while one test loads an edited table from a file. The last test changes
 * the default locale and puts it back.
 */
#include "reports/amount_words.h"

#include "shell/message_table.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using reports::amountTexts;
using reports::Oshibka;
using reports::Sum_Propisyu;
using shell::Currency;

namespace {

// A default-constructed table already holds the built-in words. It is created once on first use
// and is const, so no test can alter it for another.
const shell::MessageTable& designMessages() {
  static const shell::MessageTable table;
  return table;
}

// One input and its two results: the amount as Sum_Propisyu writes it back into its argument, and
// the words it returns.
struct WordsCase {
  const char* amount;
  const char* normalised;
  const char* words;
};
// GoogleTest finds this by the argument's type and prints the amount in a failure; otherwise it
// would show the struct's raw bytes.
void PrintTo(const WordsCase& c, std::ostream* os) { *os << '"' << c.amount << '"'; }

class AmountWords : public testing::TestWithParam<WordsCase> {};

TEST_P(AmountWords, SpellsTheNormalisedAmount) {
  // Must be a variable, because Sum_Propisyu changes the text it is given.
  QString amount = QString::fromUtf8(GetParam().amount);
  const QString words = Sum_Propisyu(amount, designMessages());
  EXPECT_EQ(amount, QString::fromUtf8(GetParam().normalised));
  EXPECT_EQ(words, QString::fromUtf8(GetParam().words));
}

// Covers the choice of word forms: 1, 2 and 5 take different endings, 11 goes with the many and 21
// with the one. Thousands are feminine (одна, две), the larger units masculine. The leading space,
// and the double space after zero rubles, belong to the expected text. At most 18 ruble digits are
// kept, and the amount cut to that length keeps its leading zeros.
INSTANTIATE_TEST_SUITE_P(
    AmountCounts, AmountWords,
    testing::Values(WordsCase{"0-00", "0-00", " ноль рублей  00 копеек"},
                    WordsCase{"1-00", "1-00", " один рубль 00 копеек"},
                    WordsCase{"2-00", "2-00", " два рубля 00 копеек"},
                    WordsCase{"5-00", "5-00", " пять рублей 00 копеек"},
                    WordsCase{"11-00", "11-00", " одиннадцать рублей 00 копеек"},
                    WordsCase{"20-00", "20-00", " двадцать рублей 00 копеек"},
                    WordsCase{"21-00", "21-00", " двадцать один рубль 00 копеек"},
                    WordsCase{"44-00", "44-00", " сорок четыре рубля 00 копеек"},
                    WordsCase{"101-00", "101-00", " сто один рубль 00 копеек"},
                    WordsCase{"111-11", "111-11", " сто одиннадцать рублей 11 копеек"},
                    WordsCase{"1000-00", "1000-00", " одна тысяча рублей 00 копеек"},
                    WordsCase{"1001-00", "1001-00", " одна тысяча один рубль 00 копеек"},
                    WordsCase{"2000-02", "2000-02", " две тысячи рублей 02 копейки"},
                    WordsCase{"1234-56", "1234-56", " одна тысяча двести тридцать четыре рубля 56 копеек"},
                    WordsCase{"21000-00", "21000-00", " двадцать одна тысяча рублей 00 копеек"},
                    WordsCase{"534000-00", "534000-00", " пятьсот тридцать четыре тысячи рублей 00 копеек"},
                    WordsCase{"100000-00", "100000-00", " сто тысяч рублей 00 копеек"},
                    WordsCase{"1000000-00", "1000000-00", " один миллион рублей 00 копеек"},
                    WordsCase{"2000000000-00", "2000000000-00", " два миллиарда рублей 00 копеек"},
                    WordsCase{"1000000000000-00", "1000000000000-00", " один триллион рублей 00 копеек"},
                    WordsCase{"3000000000001-00", "3000000000001-00", " три триллиона один рубль 00 копеек"},
                    WordsCase{"5000000000000000-00", "5000000000000000-00", " пять биллионов рублей 00 копеек"},
                    WordsCase{"999999999999999999-99", "999999999999999999-99",
                              " девятьсот девяносто девять биллионов девятьсот девяносто девять триллионов девятьсот "
                              "девяносто девять миллиардов девятьсот девяносто девять миллионов девятьсот девяносто "
                              "девять тысяч девятьсот девяносто девять рублей 99 копеек"},
                    // the 19th ruble digit falls off the front
                    WordsCase{"1000000000000000002-00", "000000000000000002-00", " два рубля 00 копеек"}));

// The first hyphen ends the rubles and the second ends the kopecks. So "-12-50" has empty rubles
// and 12 kopecks, giving "0-12", and the 50 is dropped. Kopecks are filled or cut on the right: 5
// becomes 50, 123 becomes 12. Leading zeros and spaces in the rubles disappear.
INSTANTIATE_TEST_SUITE_P(
    AmountNormalisation, AmountWords,
    testing::Values(
        WordsCase{"", "0-00", " ноль рублей  00 копеек"}, WordsCase{"000", "0-00", " ноль рублей  00 копеек"},
        WordsCase{"1500", "1500-00", " одна тысяча пятьсот рублей 00 копеек"},
        WordsCase{"0-01", "0-01", " ноль рублей  01 копейка"}, WordsCase{"-50", "0-50", " ноль рублей  50 копеек"},
        WordsCase{"12-5", "12-50", " двенадцать рублей 50 копеек"},
        WordsCase{"5-123", "5-12", " пять рублей 12 копеек"},
        WordsCase{"12-34-56", "12-34", " двенадцать рублей 34 копейки"},
        WordsCase{"007-00", "7-00", " семь рублей 00 копеек"},
        WordsCase{"1 234-00", "1234-00", " одна тысяча двести тридцать четыре рубля 00 копеек"},
        WordsCase{"-12-50", "0-12", " ноль рублей  12 копеек"},
        // unreadable: zero, and the text says so
        WordsCase{"1234,5", "0-00", " ноль рублей  00 копеек"}, WordsCase{"1234.5", "0-00", " ноль рублей  00 копеек"},
        WordsCase{"12-3x", "0-00", " ноль рублей  00 копеек"}, WordsCase{"+12-00", "0-00", " ноль рублей  00 копеек"},
        WordsCase{"сто-00", "0-00", " ноль рублей  00 копеек"}));

// Nine digits always fit a qint32, so 18 ruble digits need two of them: 1123456789 splits into
// high 1 and low 123456789. Unreadable rubles give zero in both.
TEST(AmountWords, OshibkaSplitsTheRublesIntoNineDigitParts) {
  struct Split {
    const char* amount;
    int kopecks;
    qint32 low;
    qint32 high;
  };
  for (const Split& c :
       {Split{"1234-56", 56, 1234, 0}, Split{"123456789-01", 1, 123456789, 0}, Split{"1123456789-00", 0, 123456789, 1},
        Split{"987654321123456789-99", 99, 123456789, 987654321}, Split{"x-00", 0, 0, 0}}) {
    QString amount = QString::fromUtf8(c.amount);
    // The starting values 255 and -1 are expected by no case, so an output that Oshibka failed to
    // set would show up.
    quint8 kopecks = 255;
    qint32 low = -1;
    qint32 high = -1;
    Oshibka(amount, kopecks, low, high);
    EXPECT_EQ(kopecks, c.kopecks) << c.amount;
    EXPECT_EQ(low, c.low) << c.amount;
    EXPECT_EQ(high, c.high) << c.amount;
  }
}

// The last digit chooses the word, except in the teens: 21 takes копейка and 94 копейки, but 11
// and 14 take копеек. The rubles stay at 7, so only the ending of the text varies.
TEST(AmountWords, KopeckWordFollowsTheCount) {
  struct Kopecks {
    const char* digits;
    const char* word;
  };
  for (const Kopecks& c :
       {Kopecks{"00", "копеек"}, Kopecks{"01", "копейка"}, Kopecks{"03", "копейки"}, Kopecks{"05", "копеек"},
        Kopecks{"11", "копеек"}, Kopecks{"14", "копеек"}, Kopecks{"20", "копеек"}, Kopecks{"21", "копейка"},
        Kopecks{"22", "копейки"}, Kopecks{"25", "копеек"}, Kopecks{"94", "копейки"}}) {
    QString amount = QStringLiteral("7-") + QString::fromLatin1(c.digits);
    EXPECT_EQ(Sum_Propisyu(amount, designMessages()),
              QStringLiteral(" семь рублей ") + QString::fromLatin1(c.digits) + u' ' + QString::fromUtf8(c.word))
        << c.digits;
  }
}

TEST(AmountWords, TakesTheWordsFromTheMessagesFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("messages.csv"));
  ASSERT_TRUE(designMessages().saveFile(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(file.readAll());
  file.close();
  // The quotes on both sides limit the match to the whole entry, so longer forms such as рубля are
  // left alone. The check also guards the replacement below, which would silently do nothing
  // without a match.
  ASSERT_TRUE(text.contains(QStringLiteral("\" рубль\"")));
  text.replace(QStringLiteral("\" рубль\""), QStringLiteral("\" целковый\""));
  // The file was closed after reading because QFile refuses to open twice; Truncate removes the
  // old contents.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.toUtf8());
  file.close();

  shell::MessageTable replaced;
  QString error;
  ASSERT_TRUE(replaced.loadFile(path, &error)) << error.toStdString();
  // One ruble, since only the singular form was replaced.
  QString amount = QStringLiteral("1-00");
  EXPECT_EQ(Sum_Propisyu(amount, replaced), QStringLiteral(" один целковый 00 копеек"));
}

// The value is the text given to Currency::parse; sumZ is the sum in figures, sumProp the sum in
// words.
struct TextsCase {
  const char* value;
  const char* sumZ;
  const char* sumProp;
};
void PrintTo(const TextsCase& c, std::ostream* os) { *os << c.value; }

class AmountTexts : public testing::TestWithParam<TextsCase> {};

// The parsed value is dereferenced without a check, so each case must hold a text that
// Currency::parse accepts.
TEST_P(AmountTexts, FiguresAndWordsOfADocumentSum) {
  const reports::AmountTexts texts =
      amountTexts(*Currency::parse(QString::fromUtf8(GetParam().value)), designMessages());
  EXPECT_EQ(texts.sumZ, QString::fromUtf8(GetParam().sumZ));
  EXPECT_EQ(texts.sumProp, QString::fromUtf8(GetParam().sumProp));
}

// Figures leave out the kopecks when there are none, while the words still say 00. A minus
// survives even when the rubles are zero: -0.5 gives "-0 руб." and "Минус ноль". The words start
// with a capital and without the leading space of Sum_Propisyu.
INSTANTIATE_TEST_SUITE_P(AmountSums, AmountTexts,
                         testing::Values(TextsCase{"1234.5", "1234 руб. 50 коп.",
                                                   "Одна тысяча двести тридцать четыре рубля 50 копеек"},
                                         TextsCase{"1500", "1500 руб.", "Одна тысяча пятьсот рублей 00 копеек"},
                                         TextsCase{"0", "0 руб.", "Ноль рублей  00 копеек"},
                                         TextsCase{"12.345", "12 руб. 34 коп.", "Двенадцать рублей 34 копейки"},
                                         // past the kopecks: dropped, not rounded
                                         TextsCase{"12.999", "12 руб. 99 коп.", "Двенадцать рублей 99 копеек"},
                                         TextsCase{"0.05", "0 руб. 05 коп.", "Ноль рублей  05 копеек"},
                                         TextsCase{"-50", "-50 руб.", "Минус пятьдесят рублей 00 копеек"},
                                         TextsCase{"-0.5", "-0 руб. 50 коп.", "Минус ноль рублей  50 копеек"}));

// A fractional sum once printed as words for zero where the system wrote a
// point: the texts must not depend on the separator.
TEST(AmountTexts, DoNotDependOnTheSystemDecimalSeparator) {
  // A default-constructed QLocale is a copy of the current default, kept here to be put back at
  // the end.
  const QLocale saved;
  for (const QLocale& locale :
       {QLocale(QLocale::Russian, QLocale::Russia), QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    QLocale::setDefault(locale);
    // 1234.5 is exact in binary, so no rounding of the double can affect the texts.
    const reports::AmountTexts texts = amountTexts(Currency::fromDouble(1234.5), designMessages());
    EXPECT_EQ(texts.sumZ, QStringLiteral("1234 руб. 50 коп.")) << locale.name().toStdString();
    EXPECT_EQ(texts.sumProp, QStringLiteral("Одна тысяча двести тридцать четыре рубля 50 копеек"))
        << locale.name().toStdString();
  }
  // Reached even after a mismatch, since the loop uses EXPECT, which does not leave the test.
  QLocale::setDefault(saved);
}

}  // namespace
