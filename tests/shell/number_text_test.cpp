// Number texts: the regional separator in what windows show, a point in what the operations log writes.
#include "shell/number_text.h"
#include "shell/currency.h"
#include "support/locale_for.h"

#include <gtest/gtest.h>
#include <QLocale>

namespace {

using testsupport::LocaleFor;

// A text counts as a decimal number only if the whole of it, apart from blanks around it, is an
// optional minus, digits, one separator and digits. Dates, names and texts with two separators
// therefore pass through untouched.
TEST(NumberText, ADecimalNumberTakesTheGivenSeparatorAndAnyOtherTextStaysAsItIs) {
  struct Case {
    const char* name;
    QString text;
    QString comma;  // with ','
    QString point;  // with '.'
  };
  const Case cases[] = {
      {"point to comma", QStringLiteral("55.5"), QStringLiteral("55,5"), QStringLiteral("55.5")},
      {"comma to point", QStringLiteral("89,9"), QStringLiteral("89,9"), QStringLiteral("89.9")},
      {"negative", QStringLiteral("-0.0001"), QStringLiteral("-0,0001"), QStringLiteral("-0.0001")},
      {"blanks around kept", QStringLiteral(" 12,500   "), QStringLiteral(" 12,500   "), QStringLiteral(" 12.500   ")},
      {"whole number", QStringLiteral("4600000000017"), QStringLiteral("4600000000017"),
       QStringLiteral("4600000000017")},
      {"date", QStringLiteral("16.12.2026"), QStringLiteral("16.12.2026"), QStringLiteral("16.12.2026")},
      {"name with a number", QStringLiteral("Молоко 3,2% 1 л"), QStringLiteral("Молоко 3,2% 1 л"),
       QStringLiteral("Молоко 3,2% 1 л")},
      {"separator without digits after", QStringLiteral("12."), QStringLiteral("12."), QStringLiteral("12.")},
      {"separator without digits before", QStringLiteral(",5"), QStringLiteral(",5"), QStringLiteral(",5")},
      {"two separators", QStringLiteral("1.234,5"), QStringLiteral("1.234,5"), QStringLiteral("1.234,5")},
      {"empty", QString(), QString(), QString()},
      {"time", QStringLiteral("14:02"), QStringLiteral("14:02"), QStringLiteral("14:02")},
  };
  for (const Case& c : cases) {
    // Every text is tried with both separators, so each case covers a swap as well as a separator
    // that is already right. For " 12,500   " only the comma may change; the trailing zeros and
    // blanks stay.
    EXPECT_EQ(shell::numberWithPoint(c.text, u','), c.comma) << c.name;
    EXPECT_EQ(shell::numberWithPoint(c.text, u'.'), c.point) << c.name;
  }
}

TEST(NumberText, WindowsShowTheRegionalSeparatorAndTheLogWritesAPoint) {
  for (const auto& [locale, shown] : {std::pair{QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("55,5")},
                                      std::pair{QLocale::c(), QStringLiteral("55.5")}}) {
    // Must be a named object: an unnamed temporary would be destroyed at the end of its own
    // statement, before the checks below run.
    const LocaleFor regional(locale);
    EXPECT_EQ(shell::shownNumber(QStringLiteral("55.5")), shown);
    EXPECT_EQ(shell::shownNumber(QStringLiteral("55,5")), shown);
    // The amount is given as 55.50 but shown with one decimal, so the trailing zero is dropped.
    EXPECT_EQ(shell::shownAmount(*shell::Currency::parse(QStringLiteral("55.50"))), shown);
    // The operations log: one form, whatever the region or the field held.
    EXPECT_EQ(shell::loggedNumber(QStringLiteral(" 89,9 ")), QStringLiteral("89.9"));
    EXPECT_EQ(shell::loggedNumber(QStringLiteral("89.9")), QStringLiteral("89.9"));
  }
}

}  // namespace
