#include "shell/currency.h"

#include <gtest/gtest.h>
#include <limits>

using shell::Currency;
using shell::Rounding;

namespace {

struct ParseCase {
  const char* text;
  std::int64_t units;  // ten-thousandths
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class CurrencyParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CurrencyParse, ReadsExactDecimals) {
  const auto parsed = Currency::parse(QString::fromUtf8(GetParam().text));
  ASSERT_TRUE(parsed.has_value()) << GetParam().text;
  EXPECT_EQ(parsed->units(), GetParam().units) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, CurrencyParse,
                         testing::Values(ParseCase{"0", 0}, ParseCase{"15", 150000}, ParseCase{"15.00", 150000},
                                         ParseCase{"15,00", 150000}, ParseCase{"1,005", 10050},
                                         ParseCase{"2,0075", 20075}, ParseCase{"-4,5", -45000},
                                         ParseCase{" 3.25 ", 32500}, ParseCase{".5", 5000}, ParseCase{"7.", 70000},
                                         // beyond four places: halves to the even neighbour
                                         ParseCase{"1.00005", 10000}, ParseCase{"1.00015", 10002},
                                         ParseCase{"1.000051", 10001}, ParseCase{"-1.00015", -10002},
                                         ParseCase{"922337203685477.5807", 9223372036854775807LL}));

TEST(Currency, RejectsWhatIsNotANumber) {
  for (const char* text : {"", " ", "abc", "1.2.3", "1,2.3", "--1", "1e5", "12a", ".", "-", "1 000"})
    EXPECT_FALSE(Currency::parse(QString::fromUtf8(text)).has_value()) << text;
  EXPECT_FALSE(Currency::parse(QStringLiteral("99999999999999999999")).has_value());
}

struct RoundCase {
  const char* value;
  int decimals;
  const char* halfEven;
  const char* halfAway;
};
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.value << " to " << c.decimals; }

class CurrencyRound : public testing::TestWithParam<RoundCase> {};

TEST_P(CurrencyRound, RoundsHalvesByMode) {
  const Currency value = *Currency::parse(QString::fromUtf8(GetParam().value));
  EXPECT_EQ(value.toString(GetParam().decimals, Rounding::HalfEven), QString::fromUtf8(GetParam().halfEven));
  EXPECT_EQ(value.toString(GetParam().decimals, Rounding::HalfAwayFromZero), QString::fromUtf8(GetParam().halfAway));
}

INSTANTIATE_TEST_SUITE_P(Values, CurrencyRound,
                         testing::Values(RoundCase{"2.5", 0, "2", "3"}, RoundCase{"3.5", 0, "4", "4"},
                                         RoundCase{"-2.5", 0, "-2", "-3"}, RoundCase{"1.125", 2, "1.12", "1.13"},
                                         RoundCase{"1.135", 2, "1.14", "1.14"}, RoundCase{"1.1251", 2, "1.13", "1.13"},
                                         RoundCase{"0.0049", 2, "0.00", "0.00"},
                                         RoundCase{"-0.005", 2, "0.00", "-0.01"}, RoundCase{"10", 2, "10.00", "10.00"},
                                         RoundCase{"0.0001", 4, "0.0001", "0.0001"}));

TEST(Currency, ArithmeticIsExact) {
  // 0.1 + 0.2 in binary doubles is not 0.3; in ten-thousandths it is.
  Currency sum;
  for (int i = 0; i < 10; ++i) sum += *Currency::parse(QStringLiteral("0.1"));
  EXPECT_EQ(sum, Currency::fromInt(1));
  EXPECT_EQ((Currency::fromDouble(0.1) + Currency::fromDouble(0.2)).toString(), QStringLiteral("0.3"));

  const Currency price = *Currency::parse(QStringLiteral("19.99"));
  const Currency quantity = *Currency::parse(QStringLiteral("0.333"));
  // 6.65667 -> 6.6567 at four places
  EXPECT_EQ(price.multiplied(quantity).toString(), QStringLiteral("6.6567"));
  // 0.00005 exactly: halves decide
  const Currency tiny = *Currency::parse(QStringLiteral("0.0001"));
  const Currency half = *Currency::parse(QStringLiteral("0.5"));
  EXPECT_EQ(tiny.multiplied(half, Rounding::HalfEven).units(), 0);
  EXPECT_EQ(tiny.multiplied(half, Rounding::HalfAwayFromZero).units(), 1);
  EXPECT_EQ(Currency::fromInt(10).divided(Currency::fromInt(3)).toString(), QStringLiteral("3.3333"));
  EXPECT_EQ(Currency::fromInt(10).divided(Currency()).units(), 0);
}

TEST(Currency, ReadsDatabaseDoublesToFourPlaces) {
  EXPECT_EQ(Currency::fromDouble(1.005).units(), 10050);  // 1.00499999... in binary
  EXPECT_EQ(Currency::fromDouble(-2.00016).units(), -20002);
  EXPECT_EQ(Currency::fromDouble(0.1 + 0.2).units(), 3000);
  EXPECT_EQ(Currency::fromVariant(QVariant()).units(), 0);
  EXPECT_EQ(Currency::fromVariant(QVariant(QStringLiteral("12,5"))).units(), 125000);
  EXPECT_EQ(Currency::fromVariant(QVariant(7)).units(), 70000);
  EXPECT_EQ(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()).units(), 0);
}

TEST(Currency, DecimalsNeverCarryAWholePartPastTheUnits) {
  // The largest whole part with four nines after it wrapped to a negative amount.
  EXPECT_FALSE(Currency::parse(QStringLiteral("922337203685477.9999")).has_value());
  EXPECT_FALSE(Currency::parse(QStringLiteral("-922337203685477.99999")).has_value());
}

// Every value inside the limit comes back from a DOUBLE column exactly, so a
// posted amount reads back to the kopeck and the chains of balances hold.
TEST(Currency, TheLimitIsWhatADoubleColumnGivesBackExactly) {
  for (const char* text : {"99999999999.9999", "-99999999999.9999", "12345678901.2345", "0.0001", "70368744177.6641"}) {
    const Currency value = *Currency::parse(QString::fromLatin1(text));
    EXPECT_TRUE(value.withinLimit()) << text;
    EXPECT_EQ(Currency::fromDouble(value.toDouble()), value) << text;
  }
  EXPECT_FALSE((Currency::limit() + Currency::fromUnits(1)).withinLimit());
}

struct ProductCase {
  const char* name;
  const char* a;
  const char* b;
  const char* product;  // to two places; nullptr: beyond the limit
};
void PrintTo(const ProductCase& c, std::ostream* os) { *os << c.name; }

class CheckedProduct : public testing::TestWithParam<ProductCase> {};

TEST_P(CheckedProduct, IsExactOrNone) {
  const ProductCase& c = GetParam();
  const Currency a = *Currency::parse(QString::fromLatin1(c.a));
  const Currency b = *Currency::parse(QString::fromLatin1(c.b));
  const std::optional<Currency> product = a.checkedProduct(b, 2);
  ASSERT_EQ(product.has_value(), c.product != nullptr);
  if (product) {
    EXPECT_EQ(product->toString(), QString::fromLatin1(c.product));
  }
  // The unchecked product never wraps to a small or negative amount.
  const Currency plain = a.multiplied(b);
  if (!product) {
    EXPECT_FALSE(plain.withinLimit()) << plain.toString().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Values, CheckedProduct,
                         testing::Values(ProductCase{"HalfKopeckToEven", "1", "0.125", "0.12"},
                                         ProductCase{"UpToTheLimit", "99999999999.99", "1", "99999999999.99"},
                                         ProductCase{"QuantityThatWrappedTheLineSum", "92233720368547", "100", nullptr},
                                         ProductCase{"BothInsideProductBeyond", "99999999", "100000", nullptr},
                                         ProductCase{"LargestUnitsSquared", "922337203685477.5807",
                                                     "922337203685477.5807", nullptr},
                                         ProductCase{"NegativeBeyond", "-92233720368547", "100", nullptr}),
                         [](const testing::TestParamInfo<ProductCase>& info) { return std::string(info.param.name); });

TEST(Currency, CheckedSumStopsAtTheLimit) {
  EXPECT_EQ(Currency::limit().checkedSum(-Currency::limit()), Currency());
  EXPECT_FALSE(Currency::limit().checkedSum(Currency::fromUnits(1)).has_value());
  const Currency largest = Currency::fromUnits(std::numeric_limits<std::int64_t>::max());
  EXPECT_FALSE(largest.checkedSum(largest).has_value());
}

TEST(Currency, PrintsWithAPoint) {
  EXPECT_EQ(Currency::fromUnits(-1).toString(), QStringLiteral("-0.0001"));
  EXPECT_EQ(Currency::fromUnits(125000).toString(), QStringLiteral("12.5"));
  EXPECT_EQ(Currency::fromUnits(30000).toString(), QStringLiteral("3"));
  EXPECT_EQ(Currency::fromUnits(30000).toString(2), QStringLiteral("3.00"));
}

}  // namespace
