// The stocktaking exchange file: a byte-exact round trip, the balance report's lines, and lines refused whole.
#include "inventory/stocktaking_file.h"
#include "support/small_disk.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace inventorytest {
namespace {

using shell::Currency;

std::vector<stock::StocktakingLine> sampleLines() {
  stock::StocktakingLine tea;
  tea.ns = 1;
  tea.goods = 5;
  tea.name = QStringLiteral("_Чай \"Слон\", 100 г");
  tea.book = money("10");
  tea.counted = money("12.5");
  tea.difference = money("2.5");
  tea.retailPrice = money("99.99");
  tea.retailSum = money("1249.88");
  tea.retailDifference = money("249.98");
  tea.purchasePrice = money("60.1234");
  tea.purchaseSum = money("601.23");
  stock::StocktakingLine gone;
  gone.ns = 2;
  gone.goods = 0;
  gone.name = QStringLiteral("_.Кофе");
  gone.book = money("-3");  // more sold than booked
  gone.difference = money("3");
  gone.purchaseSum = money("-0.0001");
  return {tea, gone};
}

// The exchange file written over an older one on a full disk used to leave
// an empty file: the older file stays byte for byte, nothing is left beside
// it, and the message names the file and the full disk.
TEST(StocktakingExchangeFile, AFullDiskKeepsTheOlderFile) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  const QByteArray old = "1;5;Чай;10;12.5;2.5;99.99;1249.88;249.98;60.1234;601.23;\r\n";
  disk.fillHolding(QStringLiteral("ревизия.csv"), old);
  const QString error = stock::writeExchangeFile(disk.file(QStringLiteral("ревизия.csv")), sampleLines(), u',');
  EXPECT_TRUE(error.startsWith(stock::kBadParametersText)) << error.toStdString();
  EXPECT_TRUE(disk.keptOlder(QStringLiteral("ревизия.csv"), error, old));
  disk.release();
  EXPECT_EQ(stock::writeExchangeFile(disk.file(QStringLiteral("ревизия.csv")), sampleLines(), u','), QString());
  EXPECT_EQ(disk.read(QStringLiteral("ревизия.csv")), stock::exchangeFileText(sampleLines(), u','));
}

// Numbers with the regional comma, every field ended by ";"; read back
// into the same lines.
TEST(StocktakingExchangeFile, RoundTripIsByteExact) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("ревизия.csv"));
  ASSERT_EQ(stock::writeExchangeFile(path, sampleLines(), u','), QString());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  EXPECT_EQ(written.toStdString(),
            QStringLiteral("1;5;_Чай \"Слон\", 100 г;10;12,5;2,5;99,99;1249,88;249,98;60,1234;601,23;\r\n"
                           "2;0;_.Кофе;-3;0;3;0;0;0;0;-0,0001;\r\n")
                .toUtf8()
                .toStdString());
  const stock::ExchangeFileRead read = stock::readExchangeFile(path);
  ASSERT_EQ(read.error, QString());
  EXPECT_EQ(stock::exchangeFileText(read.lines, u','), written);
}

// A ";" or a line break in a name would split the record for any reader:
// they travel as "_" and a blank; a NUL would cut the name, so a blank too.
TEST(StocktakingExchangeFile, ANameStaysOneFieldOfOneLine) {
  struct Case {
    QString name;
    QString written;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("Кофе; молотый"), QStringLiteral("Кофе_ молотый")},
      {QStringLiteral("Чай\r\nчёрный\n"), QStringLiteral("Чай чёрный")},
      {QStringLiteral("Сок \"Я\"\u00001 л"), QStringLiteral("Сок \"Я\" 1 л")},
      {QStringLiteral("Вода\tгаз."), QStringLiteral("Вода\tгаз.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    stock::StocktakingLine line = sampleLines()[0];
    line.name = c.name;
    const QByteArray text = stock::exchangeFileText({line}, u',');
    EXPECT_EQ(text.count("\r\n"), 1);
    EXPECT_EQ(text.count(';'), 11);
    const stock::ExchangeFileRead read = stock::parseExchangeFile(text, QStringLiteral("count.csv"));
    ASSERT_EQ(read.error, QString());
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0].name, c.written);
    EXPECT_EQ(read.lines[0].counted, money("12.5"));
  }
}

// The balance report's lines (no ";" after the last field, a comma) and the
// older form (";" after each, a point) both read whole, the purchase sum
// of the report's last field included.
TEST(StocktakingExchangeFile, ReadsTheBalanceReportsLinesAndSkipsBlankOnes) {
  const QByteArray text = QStringLiteral(
                              "\xFEFF"
                              "1;5;Чай;10;10;0;100;1000;0;60;600\r\n"
                              "   \r\n"
                              "2;6;Кофе;4,5;4,5;0;250;1125;0;150;675\n"
                              "3;7;Сок;3;3;0;10.555;31.66;0;1.5;4.5;\r\n")
                              .toUtf8();
  const stock::ExchangeFileRead read = stock::parseExchangeFile(text, QStringLiteral("ost.csv"));
  ASSERT_EQ(read.error, QString());
  ASSERT_EQ(read.lines.size(), 3u);
  EXPECT_EQ(read.lines[0].purchaseSum, money("600"));
  EXPECT_EQ(read.lines[1].goods, 6);
  EXPECT_EQ(read.lines[1].name, QStringLiteral("Кофе"));
  EXPECT_EQ(read.lines[1].book, money("4.5"));
  EXPECT_EQ(read.lines[1].counted, money("4.5"));
  EXPECT_EQ(read.lines[1].purchasePrice, money("150"));
  EXPECT_EQ(read.lines[1].purchaseSum, money("675"));
  EXPECT_EQ(read.lines[2].retailPrice, money("10.555"));
  EXPECT_EQ(read.lines[2].retailSum, money("31.66"));
  EXPECT_EQ(read.lines[2].purchaseSum, money("4.5"));
}

struct BadLine {
  const char* name;
  const char* line;
  const char* says;    // part of the message
  qsizetype size = 0;  // bytes of `line` where it holds a NUL
};

class StocktakingExchangeFileRefuses : public testing::TestWithParam<BadLine> {};

TEST_P(StocktakingExchangeFileRefuses, TheWholeFileNamingLineAndField) {
  const BadLine& c = GetParam();
  // Good lines around the bad one: none of them is returned.
  const QByteArray good = "1;5;Tea;10;10;0;100;1000;0;60;600;\r\n";
  const QByteArray text = good + QByteArray(c.line, c.size ? c.size : qstrlen(c.line)) + "\r\n" + good;
  const stock::ExchangeFileRead read = stock::parseExchangeFile(text, QStringLiteral("count.csv"));
  EXPECT_TRUE(read.lines.empty());
  EXPECT_TRUE(read.error.startsWith(stock::kBadParametersText)) << read.error.toStdString();
  EXPECT_TRUE(read.error.contains(QStringLiteral("count.csv, строка 2"))) << read.error.toStdString();
  EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.says))) << read.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lines, StocktakingExchangeFileRefuses,
                         testing::Values(BadLine{"first_field_text", "N;5;Tea;1;1;0;1;1;0;1;1;", "поле 1"},
                                         BadLine{"goods_key_text", "2;x5;Tea;1;1;0;1;1;0;1;1;", "поле 2"},
                                         BadLine{"count_letters", "2;5;Tea;1;abc;0;1;1;0;1;1;", "поле 5"},
                                         BadLine{"count_negative", "2;5;Tea;1;-1;0;1;1;0;1;1;", "поле 5"},
                                         BadLine{"price_negative", "2;5;Tea;1;1;0;-1;1;0;1;1;", "поле 7"},
                                         BadLine{"beyond_money", "2;5;Tea;1;1;0;1;1;0;1;1000000000000000;", "поле 11"},
                                         BadLine{"two_separators", "2;5;Tea;1;1,5.5;0;1;1;0;1;1;", "поле 5"},
                                         BadLine{"no_fields", "just a name", "строка оборвана (полей 1 из 11)"},
                                         // Read as book 0 and count 0, its posting wrote the goods off.
                                         BadLine{"cut_short_after_name", "1;5;Чай",
                                                 "поле 4 (остаток): поля нет, строка оборвана (полей 3 из 11)"},
                                         BadLine{"cut_short_in_counts", "2;5;Tea;1;1;0;1", "поле 8"},
                                         BadLine{"last_field_missing", "2;5;Tea;1;1;0;1;1;0;1;", "поле 11"},
                                         BadLine{"empty_count", "2;5;Tea;1;;0;1;1;0;1;1;", "поле 5 (факт): пустое"},
                                         BadLine{"blank_price", "2;5;Tea;1;1;0; ;1;0;1;1;", "поле 7"},
                                         BadLine{"letters_for_book", "2;5;Tea;abc;1;0;1;1;0;1;1;", "поле 4"},
                                         BadLine{"letters_in_report_form", "2;5;Tea;1;1;0;1;1;0;1;abc", "поле 11"},
                                         BadLine{"nul_in_name", "2;5;Te\0a;1;1;0;1;1;0;1;1;", "код 0", 25},
                                         BadLine{"bell_in_name", "2;5;Tea\a;1;1;0;1;1;0;1;1;", "поле 3"}),
                         [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

TEST(StocktakingExchangeFile, ANameLongerThanTheColumnIsRefused) {
  const QByteArray text = "1;5;" + QByteArray(421, 'x') + ";1;1;0;1;1;0;1;1;\r\n";
  const stock::ExchangeFileRead read = stock::parseExchangeFile(text, QStringLiteral("count.csv"));
  EXPECT_TRUE(read.lines.empty());
  EXPECT_TRUE(read.error.contains(QStringLiteral("поле 3"))) << read.error.toStdString();
}

TEST(StocktakingExchangeFile, AFileThatCannotBeOpenedIsTold) {
  const stock::ExchangeFileRead read = stock::readExchangeFile(QStringLiteral("/nonexistent/folder/count.csv"));
  EXPECT_TRUE(read.error.startsWith(stock::kBadParametersText));
  EXPECT_TRUE(read.error.contains(QStringLiteral("/nonexistent/folder/count.csv")));
}

}  // namespace
}  // namespace inventorytest
