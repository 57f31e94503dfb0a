/*
 * Checks the text rules for input fields: which characters a single line may hold, how a refusal
 * quotes the input, and when a number counts as negative. The two checkers return an empty text
 * when all is well and otherwise a message naming the field. Both shorten long input in that
 * message as quotedInput does, so its limit is tested directly and again through each of them.
 */
#include "shell/text_input.h"

#include <gtest/gtest.h>

namespace {

struct InputLineCase {
  const char* name;
  QString text;
  bool refused;
  // Looked at only when the text is refused, so accepted cases leave it empty.
  QString mentions;  // a part of the refusal
};

std::ostream& operator<<(std::ostream& out, const InputLineCase& c) { return out << c.name; }

class SingleLine : public testing::TestWithParam<InputLineCase> {};

TEST_P(SingleLine, RefusesEveryCodeBelow32AndNamesIt) {
  const InputLineCase& c = GetParam();
  const QString problem = shell::singleLineProblem(QStringLiteral("Наименование"), c.text);
  EXPECT_EQ(!problem.isEmpty(), c.refused) << problem.toStdString();
  if (c.refused) {
    EXPECT_TRUE(problem.contains(QStringLiteral("«Наименование»")));
    EXPECT_TRUE(problem.contains(c.mentions)) << problem.toStdString();
    // The message quotes the faulty text but must stay on one line itself, so the control
    // characters may not be copied into it.
    EXPECT_FALSE(problem.contains(u'\n'));
    EXPECT_FALSE(problem.contains(u'\t'));
  }
}

// Places are counted from 1: six letters come before the carriage return, which is therefore at 7.
// A text holding just the zero character is not empty and is refused. Code 31 is the highest one
// refused; the blanks in the plain case, code 32, pass.
INSTANTIATE_TEST_SUITE_P(
    Texts, SingleLine,
    testing::Values(InputLineCase{"plain", QStringLiteral("Молоко 3,2% «Домик»"), false, {}},
                    InputLineCase{"empty", QString(), false, {}},
                    InputLineCase{"tab", QStringLiteral("Мол\tоко"), true, QStringLiteral("табуляция")},
                    InputLineCase{"newline", QStringLiteral("Мол\nоко"), true, QStringLiteral("перевод строки")},
                    InputLineCase{"return", QStringLiteral("Молоко\r"), true, QStringLiteral("на месте 7")},
                    InputLineCase{"bell", QStringLiteral("a") + QChar(7), true, QStringLiteral("кодом 7")},
                    InputLineCase{"nul", QString(QChar(0)), true, QStringLiteral("кодом 0")},
                    InputLineCase{"unit separator", QStringLiteral("x") + QChar(31), true, QStringLiteral("кодом 31")}),
    [](const testing::TestParamInfo<InputLineCase>& info) {
      // Test names may hold only letters, digits and underscores, so the blank in a case name is
      // replaced.
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(QuotedInput, QuotesAtMostFiftyCharactersWithoutCuttingAPair) {
  const QString sixty = QString(60, u'я');
  // Of sixty letters fifty are kept and the ellipsis is added on top. Exactly fifty stay as they
  // are, without one.
  EXPECT_EQ(shell::quotedInput(sixty), QString(50, u'я') + QChar(u'…'));
  EXPECT_EQ(shell::quotedInput(QString(50, u'я')), QString(50, u'я'));
  // 49 letters and an emoji (two UTF-16 units) are 50 characters: nothing cut.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x8D\x8E");
  EXPECT_EQ(shell::quotedInput(QString(49, u'a') + emoji), QString(49, u'a') + emoji);
  // The added letter is character 51, so the cut falls right after the emoji and keeps both of its
  // units.
  EXPECT_EQ(shell::quotedInput(QString(49, u'a') + emoji + u'b'), QString(49, u'a') + emoji + QChar(u'…'));
  EXPECT_EQ(shell::quotedInput(QStringLiteral("a\tb\nc")), QStringLiteral("a b c"));

  const QString problem = shell::singleLineProblem(QStringLiteral("Штрих код"), QString(70, u'7') + u'\t');
  EXPECT_TRUE(problem.contains(QString(50, u'7') + QChar(u'…'))) << problem.toStdString();
  // Fifty-one sevens in a row would mean the quote had run past its limit.
  EXPECT_FALSE(problem.contains(QString(51, u'7')));
}

TEST(NegativeNumber, RefusesALeadingMinusOnly) {
  // Blanks before the sign are skipped, and the last text starts with the typographic minus, not
  // the hyphen.
  for (const QString& text : {QStringLiteral("-5"), QStringLiteral("  -0,5 "), QStringLiteral("−12")})
    EXPECT_TRUE(shell::negativeNumberProblem(QStringLiteral("Цена закупочная"), text)
                    .contains(QStringLiteral("«Цена закупочная»")))
        << text.toStdString();
  // A minus further inside, an empty text and zero are not this check's concern and pass.
  for (const QString& text : {QStringLiteral("5"), QStringLiteral(""), QStringLiteral("1-2"), QStringLiteral("0.00")})
    EXPECT_TRUE(shell::negativeNumberProblem(QStringLiteral("Цена"), text).isEmpty()) << text.toStdString();
  const QString pasted = QStringLiteral("-") + QString(80, u'9');
  const QString problem = shell::negativeNumberProblem(QStringLiteral("Цена"), pasted);
  // The sign counts towards the fifty characters, so 49 of the 80 nines remain.
  EXPECT_TRUE(problem.contains(QStringLiteral("-") + QString(49, u'9') + QChar(u'…'))) << problem.toStdString();
}

}  // namespace
