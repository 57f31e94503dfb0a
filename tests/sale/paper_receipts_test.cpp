// The sale's text receipt as the printer port receives it (code page 866, the feed, a port that refuses) and what the
// goods receipt's queries open.
#include "sale/paper_receipts.h"

#include "sale_fixture.h"
#include "shell/code_pages.h"
#include "shell/program_folder.h"
#include "support/program_folder.h"

#include <QFile>

namespace saletest {
namespace {

using sale::CalculatorTexts;
using sale::TextReceiptRequest;

// Sale 154 of our firm: two saved lines, the second of a weighed goods.
class TextReceipt : public SaleFixture {
 protected:
  // Runs before each test and leaves sale 154 committed, so the receipt code reads it as saved
  // rows. The relative port name resolves inside the temporary program folder, which is how
  // folder.read finds the printed receipt.
  TextReceipt() {
    shell::setProgramFolder(folder.path());
    db().exec(QStringLiteral("update TFIRM set FINN = '7701234567' where FOBJECT = '1'"));
    // The total is the sum of the two lines below, 100 + 94.125. FFIRM 77 and FPFIRM 1 are the
    // keys that the goods receipt test expects back as buyer and seller.
    db().exec(
        QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FSUMR, FDATE, FTIME, FFIRM, FPFIRM, FSCLAD, FUD) values "
                       "(154, '154', 194.125, current_date, current_time, '77', '1', 0, 0)"));
    const QString line = QStringLiteral(
        "insert into TDDRASCHOD (FID, FNUMDOC, FNS, FTOVAR, FDESCR, FKOL, FCENAR, FSUMRS) values (?, '154', ?, ?, ?, "
        "?, ?, ?)");
    db().exec(line, {1, 1, 5, QStringLiteral("Чай чёрный"), 2, 50, 100});
    // 0.75 at 125.5 makes 94.125. The fractional price and quantity let the tests see which
    // decimal separator is written.
    db().exec(line, {2, 2, 6, QStringLiteral("Кофе молотый"), 0.75, 125.5, 94.125});
    db().commit();
    services.settings.l_strfr = 36;
    services.settings.printport = QStringLiteral("receipt.prn");
  }
  // The destructor body runs before the folder member is destroyed, so the program folder setting
  // does not outlive the object whose path it holds.
  ~TextReceipt() override { shell::setProgramFolder({}); }

  // The firm name ends with a space that the printed line must not carry. The feed is text, as the
  // cases below also pass blanks and signs.
  TextReceiptRequest request(const QString& kind = QStringLiteral("prodaga"),
                             const QString& feed = QStringLiteral("6")) const {
    return {QStringLiteral("pc866"),       kind, QStringLiteral("154"), QStringLiteral("Моя фирма "),
            QStringLiteral(" 7701234567"), feed};
  }
  // Builds the lines without encoding them or touching a port, leaving the decimal separator at
  // its default.
  QStringList lines(const TextReceiptRequest& r, const CalculatorTexts& calculator = {}) {
    return sale::textReceiptLines(db(), services.messages, r, calculator, services.settings.l_strfr);
  }

  testsupport::TemporaryProgramFolder folder{false};
};

TEST_F(TextReceipt, ReachesThePortInCodePage866) {
  sale::printTextReceipt(services, request(), {QStringLiteral("1000"), QStringLiteral("150")});
  // Compared byte by byte, so the expected text is spelled in hex. The literal breaks before 154
  // because a hex escape swallows every hex digit after it. Feed 6 ends the receipt with seven
  // lines of one space.
  const QByteArray expected =
      "        \x8c\xae\xef \xe4\xa8\xe0\xac\xa0\r\n"  //         Моя фирма
      "     INN 7701234567\r\n"
      "        \x8f\xe0\xae\xa4\xa0\xa6\xa0"
      "154\r\n"                                            //         Продажа154
      "\x97\xa0\xa9 \xe7\xf1\xe0\xad\xeb\xa9\r\n"          // Чай чёрный
      "\x96\xa5\xad\xa0 50\r\n"                            // Цена 50
      "\x8a\xae\xab-\xa2\xae 2\r\n"                        // Кол-во 2
      "\x8a\xae\xe4\xa5 \xac\xae\xab\xae\xe2\xeb\xa9\r\n"  // Кофе молотый
      "\x96\xa5\xad\xa0 125.5\r\n"
      "\x8a\xae\xab-\xa2\xae 0.75\r\n"
      "========= Calculator =============\r\n"
      "\x8e\x8f\x8b\x80\x92\x80 \x8d\xa0\xab\xa8\xe7\xad\xeb\xa5: 1000\r\n"  // ОПЛАТА Наличные: 1000
      "\x91\x84\x80\x97\x80:150\r\n"                                         // СДАЧА:150
      " \r\n \r\n \r\n \r\n \r\n \r\n \r\n";
  EXPECT_EQ(folder.read(QStringLiteral("receipt.prn")), expected);

  // The next receipt replaces the last one in an ordinary file.
  services.settings.printport = folder.path() + QStringLiteral("receipt.prn");
  // The same file is now named by its full path. Twelve text lines and one feed line make 13 line
  // ends; appending to the earlier 19 lines would give 32. The empty calculator prints its change
  // as ":0 ".
  sale::printTextReceipt(services, request(QStringLiteral("prodaga"), QStringLiteral("0")), {});
  EXPECT_TRUE(folder.read(QStringLiteral("receipt.prn")).endsWith(":0 \r\n \r\n"));
  EXPECT_EQ(folder.read(QStringLiteral("receipt.prn")).count("\r\n"), 13);
}

// One row holds the inputs (kind, feed and the two calculator texts), then the lines they must
// produce. The strings are UTF-8 and are converted in the test body.
struct LinesCase {
  const char* name;
  const char* kind;
  const char* feed;
  const char* received;
  const char* change;
  const char* third;    // the kind line
  const char* payment;  // the last two lines before the feed
  const char* changeLine;
  // The feed number plus one, but not below zero: 6 gives 7, 0 gives 1, -3 gives 0.
  int feedLines;
};
// GoogleTest finds this by argument lookup and shows the case name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class TextReceiptLines : public TextReceipt, public testing::WithParamInterface<LinesCase> {};

TEST_P(TextReceiptLines, LayOutKindCalculatorAndFeed) {
  const LinesCase& c = GetParam();
  const QStringList got = lines(request(QString::fromUtf8(c.kind), QString::fromUtf8(c.feed)),
                                {QString::fromUtf8(c.received), QString::fromUtf8(c.change)});
  // Three heading lines, then name, price and quantity for each of two goods, then three
  // calculator lines. This has to be an ASSERT, since a shorter list would make the indexes below
  // run out of range.
  ASSERT_EQ(got.size(), 3 + 6 + 3 + c.feedLines) << got.join(u'|').toStdString();
  EXPECT_EQ(got[2], QString::fromUtf8(c.third));
  // Index 9 is the calculator heading, so payment and change stand at 10 and 11, directly before
  // the feed.
  EXPECT_EQ(got[10], QString::fromUtf8(c.payment));
  EXPECT_EQ(got[11], QString::fromUtf8(c.changeLine));
  // With the negative feed the list ends at index 11 and this loop does not run.
  for (int i = 12; i < got.size(); ++i) EXPECT_EQ(got[i], QStringLiteral(" "));
}

// An empty text and one of blanks both print as ":0 ". The case name becomes part of the test
// name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Paper, TextReceiptLines,
                         testing::Values(LinesCase{"EmptyCalculator", "prodaga", "6", "", "  ", "        Продажа154",
                                                   "ОПЛАТА Наличные: :0 ", "СДАЧА::0 ", 7},
                                         LinesCase{"Return", "vozvrat", "2", "300", "0", "        Возврат154",
                                                   "ОПЛАТА Наличные: 300", "СДАЧА:0", 3},
                                         LinesCase{"FeedZeroGivesOneLine", "prodaga", " 0 ", "1000", "150",
                                                   "        Продажа154", "ОПЛАТА Наличные: 1000", "СДАЧА:150", 1},
                                         // Nothing set: nothing beyond the line that ends the receipt.
                                         LinesCase{"BlankFeed", "prodaga", " ", "1000", "150", "        Продажа154",
                                                   "ОПЛАТА Наличные: 1000", "СДАЧА:150", 1},
                                         LinesCase{"NegativeFeed", "prodaga", "-3", "1000", "150", "        Продажа154",
                                                   "ОПЛАТА Наличные: 1000", "СДАЧА:150", 0}),
                         [](const testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

TEST_F(TextReceipt, OtherCodePagesWriteTheTextUnconverted) {
  const QStringList got = lines(request());
  // Joining puts a line end only between lines, so the last one is added by hand. Even for cp1251
  // the expected bytes are UTF-8.
  EXPECT_EQ(sale::encodeTextReceipt(got, QStringLiteral("cp1251")),
            (got.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
  // The separator the grid shows goes into prices and quantities.
  const QStringList comma = sale::textReceiptLines(db(), services.messages, request(), {}, 36, u',');
  // The second goods starts at index 6 with its name, so its price is at 7 and its quantity at 8.
  EXPECT_EQ(comma[7], QStringLiteral("Цена 125,5"));
  EXPECT_EQ(comma[8], QStringLiteral("Кол-во 0,75"));
}

TEST_F(TextReceipt, APortThatRefusesOrABadFeedThrowsAPlainMessage) {
  // The first port lies in a folder that does not exist; the second is itself a directory, which
  // cannot be opened as a file for writing.
  for (const QString& port : {QStringLiteral("no/such/folder/receipt.prn"), folder.path()}) {
    services.settings.printport = port;
    try {
      sale::printTextReceipt(services, request(), {});
      // Reached only if nothing was thrown. The try block stands in place of EXPECT_THROW because
      // the message text is checked too: it must quote the port as the settings give it.
      ADD_FAILURE() << "written to " << port.toStdString();
    } catch (const sale::ReceiptError& error) {
      EXPECT_TRUE(error.text().startsWith(QStringLiteral("Порт принтера «") + port)) << error.text().toStdString();
    }
  }
  // A feed that is no number stops the receipt before the port is touched.
  services.settings.printport = QStringLiteral("receipt.prn");
  EXPECT_THROW(sale::printTextReceipt(services, request(QStringLiteral("prodaga"), QStringLiteral("6a")), {}),
               sale::ReceiptError);
  EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("receipt.prn"))));
}

TEST_F(TextReceipt, PortNamesOfTheSettings) {
  // LPT numbers count from one and the devices from zero, so LPT3 is lp2; letter case and a
  // closing colon make no difference. An absolute path stays as it is, while a relative one gets
  // forward slashes and the program folder in front.
  const struct {
    const char* printport;
    QString path;
  } cases[] = {
      {"lpt1", QStringLiteral("/dev/lp0")},
      {"LPT3:", QStringLiteral("/dev/lp2")},
      {"/dev/usb/lp0", QStringLiteral("/dev/usb/lp0")},
      {"chek\\receipt.txt", folder.path() + QStringLiteral("chek/receipt.txt")},
  };
  for (const auto& c : cases) EXPECT_EQ(sale::printerPortPath(QString::fromUtf8(c.printport)), c.path) << c.printport;
}

// ASCII keeps its own codes. The second expected literal is written in two pieces because two
// question marks followed by an exclamation mark form a trigraph, which some language modes
// replace with a vertical bar.
TEST(CodePage866, LettersSignsAndWhatItLacks) {
  EXPECT_EQ(shell::encodeCp866(QStringLiteral("АяЁё№ q")), QByteArray("\x80\xef\xf0\xf1\xfc q"));
  // The euro sign and a character beyond the basic plane: one "?" each.
  EXPECT_EQ(shell::encodeCp866(QStringLiteral("€") + QString::fromUcs4(U"\U0001F600") + u'!'), QByteArray("?"
                                                                                                          "?!"));
}

TEST_F(TextReceipt, GoodsReceiptOpensTheSaleItsBuyerAndItsFirm) {
  const sale::GoodsReceiptStatements s = sale::goodsReceiptStatements(db(), QStringLiteral("154"));
  EXPECT_EQ(s.lines.values, QVariantList{QStringLiteral("154")});
  // Trimmed before comparing, so padding around a key does not matter.
  EXPECT_EQ(s.buyer.values.value(0).toString().trimmed(), QStringLiteral("77"));
  EXPECT_EQ(s.seller.values.value(0).toString().trimmed(), QStringLiteral("1"));
  // No sale 155 was inserted, and a missing sale must throw rather than return statements without
  // a buyer or seller.
  EXPECT_THROW(sale::goodsReceiptStatements(db(), QStringLiteral("155")), sale::ReceiptError);
}

}  // namespace
}  // namespace saletest
