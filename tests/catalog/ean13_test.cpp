// DopStr, CalcCheckSum, the internal barcode and the card's
// command "Создать штрих код Ean13" with its clash rule.

#include "catalog/ean13.h"
#include "catalog/goods_record.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QStringList>

using catalog::CalcCheckSum;
using catalog::DopStr;

namespace {

struct DopStrCase {
  const char* s;
  const char* fill;
  int len;
  const char* expected;
};

TEST(Ean13DopStr, TableOfCases) {
  // The fill text is added once for each character short of the length, not until the length is
  // reached: "ab" with "xy" and 5 is three short, so "xy" is added three times, giving 8
  // characters.
  const DopStrCase cases[] = {
      {"2123", "7", 12, "212377777777"},            // the documented example
      {"  2123  ", "7", 12, "212377777777"},        // blanks of both ends removed
      {"\t2123\r\n", "7", 12, "212377777777"},      // control characters too
      {"212377777777", "7", 12, "212377777777"},    // already 12: unchanged
      {"2123777777771", "7", 12, "2123777777771"},  // longer: never shortened
      {" 21237777777712 ", "7", 12, "21237777777712"},
      {"", "7", 12, "777777777777"},
      {"   ", "7", 3, "777"},
      {"ab", "xy", 5, "abxyxyxy"},  // the whole fill text each time
      {"12", "7", 0, "12"},
      {"12", "7", -4, "12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DopStr(QString::fromUtf8(c.s), QString::fromUtf8(c.fill), c.len), QString::fromUtf8(c.expected))
        << "DopStr(\"" << c.s << "\", \"" << c.fill << "\", " << c.len << ")";
  }
}

TEST(Ean13CheckSum, TableOfCases) {
  // The digits are weighted 1 and 3 in turn from the left. For 212377777777 the odd places add up
  // to 32 and the even ones to 32, so the sum is 32 + 3 * 32 = 128, and 2 more make the next full
  // ten. A sum already on a ten gives 0, not 10.
  const std::pair<const char*, char> cases[] = {
      {"212377777777", '2'},    {"417777777777", '3'},  {"248207777777", '7'},
      {"299900777777", '1'},    {"217777777777", '5'},  {"212777777777", '0'},
      {"212377767777", '5'},    {"400638133393", '1'},   // a printed EAN-13: 4006381333931
      {"590123412345", '7'},                             // 5901234123457
      {"000000000000", '0'},    {"2123777777772", '2'},  // only the first 12 are read
      {"212377777777xyz", '2'},                          // whatever follows
  };
  for (const auto& [body, check] : cases) {
    const auto got = CalcCheckSum(QString::fromLatin1(body));
    ASSERT_TRUE(got.has_value()) << body;
    EXPECT_EQ(*got, QLatin1Char(check)) << body;
  }
}

TEST(Ean13CheckSum, NonDigitsOrShortTextFailWithAMessage) {
  // The last text is twelve Arabic-Indic digits, which Unicode counts as digits too; only 0 to 9
  // may pass. The eleven digits fail by length alone.
  for (const char* bad : {"21A377777777", "2123 7777777", "", "21237777777", "-12377777777", "٢١٢٣٧٧٧٧٧٧٧٧"}) {
    const QString s = QString::fromUtf8(bad);
    EXPECT_FALSE(CalcCheckSum(s).has_value()) << bad;
    EXPECT_FALSE(catalog::checkSumError(s).isEmpty()) << bad;
  }
  EXPECT_TRUE(catalog::checkSumError(QStringLiteral("212377777777")).isEmpty());
  EXPECT_TRUE(catalog::checkSumError(QStringLiteral("21A377777777")).contains(QLatin1Char('A')));
}

struct CodeCase {
  const char* code;
  const char* body;
  const char* barcode;
};

TEST(Ean13InternalBarcode, ThePartsTableAndPaddedCodes) {
  // The body is a prefix, the code, and sevens up to 12 digits. Codes ending in 7 have the prefix
  // 4 here, the others 2. With 2 for both, code 17 would give 217777777777, the same body as code
  // 1, since its own 7 looks like filling.
  const CodeCase cases[] = {
      {"123", "212377777777", "2123777777772"},
      {"17", "417777777777", "4177777777773"},
      {"4820", "248207777777", "2482077777777"},
      {"99900", "299900777777", "2999007777771"},
      {"1", "217777777777", "2177777777775"},
      {"12", "212777777777", "2127777777770"},  // prefix depends on the last character only
      {"777777", "477777777777", "4777777777775"},
      {"170", "217077777777", "2170777777776"},
  };
  for (const auto& c : cases) {
    const QString code = QString::fromLatin1(c.code);
    // As typed, padded to the column width as CHAR(6) reads back, and with blanks before.
    for (const QString& variant : {code, code.leftJustified(6, QLatin1Char(' ')), QStringLiteral("  ") + code + u' '}) {
      EXPECT_EQ(catalog::internalBarcodeBody(variant), QString::fromLatin1(c.body))
          << '"' << variant.toStdString() << '"';
      const auto barcode = catalog::internalBarcode(variant);
      ASSERT_TRUE(barcode.has_value()) << c.code;
      EXPECT_EQ(*barcode, QString::fromLatin1(c.barcode)) << '"' << variant.toStdString() << '"';
      EXPECT_EQ(barcode->size(), 13);
    }
  }
}

TEST(Ean13InternalBarcode, CodeWithLettersHasNoBarcode) {
  EXPECT_FALSE(catalog::internalBarcode(QStringLiteral("A12")).has_value());
  EXPECT_FALSE(catalog::internalBarcode(QStringLiteral("1-2")).has_value());
  // The lookup answers that the barcode is free, so the failure can only come from the letter in
  // the code.
  const auto made = catalog::createEan13(QStringLiteral("A12  "), [](const QString&) { return false; });
  EXPECT_FALSE(made.ok);
  EXPECT_TRUE(made.barcode.isEmpty());
  EXPECT_TRUE(made.error.contains(QLatin1Char('A')));
}

TEST(Ean13Clash, DigitEightBecomesSixAndCheckIsRecomputed) {
  // The eighth digit has weight 3, so going from 7 to 6 lowers the sum by 3 and raises the check
  // digit by 3: for 2123777777772 the sum falls from 128 to 125 and the 2 becomes 5.
  const std::pair<const char*, const char*> cases[] = {
      {"2123777777772", "2123777677775"},  // the documented example
      {"4177777777773", "4177777677776"},
      {"2999007777771", "2999007677774"},
  };
  for (const auto& [from, to] : cases) {
    const auto got = catalog::clashBarcode(QString::fromLatin1(from));
    ASSERT_TRUE(got.has_value()) << from;
    EXPECT_EQ(*got, QString::fromLatin1(to)) << from;
    EXPECT_EQ(*CalcCheckSum(*got), got->at(12));
  }
  EXPECT_FALSE(catalog::clashBarcode(QStringLiteral("12345")).has_value());
}

TEST(Ean13Create, NoClashTakesTheInternalBarcode) {
  QStringList asked;
  const auto made = catalog::createEan13(QStringLiteral("123   "), [&](const QString& b) {
    asked << b;
    return false;
  });
  EXPECT_TRUE(made.ok);
  EXPECT_FALSE(made.clashed);
  EXPECT_EQ(made.barcode, QStringLiteral("2123777777772"));
  // The lookup is asked once, with the full 13 digits and not the 12-digit body.
  EXPECT_EQ(asked, QStringList{QStringLiteral("2123777777772")});
}

TEST(Ean13Create, ClashChangesDigitEightAndIsNotLookedUpAgain) {
  QStringList asked;
  const auto made = catalog::createEan13(QStringLiteral("123"), [&](const QString& b) {
    asked << b;
    return true;  // every barcode "exists": the changed one is taken all the same
  });
  EXPECT_TRUE(made.ok);
  EXPECT_TRUE(made.clashed);
  EXPECT_EQ(made.barcode, QStringLiteral("2123777677775"));
  // Only the first barcode was looked up. A second lookup would also have answered "exists", and
  // no barcode could have been given.
  EXPECT_EQ(asked.size(), 1);
}

class Ean13Database : public testing::Test {
 protected:
  shell::Db& db() { return database_.db(); }
  // The code is the key as text, and the barcode goes into FSHKOD, the column the lookup reads.
  void addGoods(int fid, const QString& barcode) {
    db().exec(QStringLiteral("INSERT INTO TNOMENKL (FID, FKOD, FDESCR, FSHKOD, FUD) VALUES (?, ?, ?, ?, ?)"),
              {fid, QString::number(fid), QStringLiteral("Товар"), barcode, 0});
  }
  testsupport::TestDatabase database_;
};

TEST_F(Ean13Database, LooksUpMainBarcodesDeletedGoodsIncluded) {
  auto made = catalog::createEan13(db(), QStringLiteral("123   "));
  EXPECT_TRUE(made.ok);
  EXPECT_EQ(made.barcode, QStringLiteral("2123777777772"));

  addGoods(5, QStringLiteral("2123777777772"));
  // A deleted item is only marked with FUD = 1 and its row keeps the barcode, so it still clashes
  // and the new code gets the changed one.
  db().exec(QStringLiteral("UPDATE TNOMENKL SET FUD = 1 WHERE FID = 5"));
  made = catalog::createEan13(db(), QStringLiteral("123"));
  EXPECT_TRUE(made.ok);
  EXPECT_TRUE(made.clashed);
  EXPECT_EQ(made.barcode, QStringLiteral("2123777677775"));

  // Nothing is written by the command.
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TNOMENKL")).toInt(), 1);
}

TEST_F(Ean13Database, ExtraBarcodesAreNotConsulted) {
  db().exec(QStringLiteral("INSERT INTO TSHKOD (FID, FKOD, FSHKOD) VALUES (1, '9', '2123777777772')"));
  // The same barcode is stored, but in TSHKOD, which the lookup does not read, so no clash is
  // found.
  const auto made = catalog::createEan13(db(), QStringLiteral("123"));
  EXPECT_TRUE(made.ok);
  EXPECT_FALSE(made.clashed);
  EXPECT_EQ(made.barcode, QStringLiteral("2123777777772"));
}

TEST_F(Ean13Database, NewGoodsRecordCarriesTheInternalBarcode) {
  const int key = catalog::nextGoodsKey(db());
  // The new record takes both its code and its barcode from the key, without a lookup for clashes.
  // The 3 and the 2 are the group and the warehouse.
  const catalog::GoodsRecord g = catalog::newGoodsRecord(key, 3, 2);
  EXPECT_EQ(g.FKOD, QString::number(key));
  EXPECT_EQ(g.FSHKOD, *catalog::internalBarcode(QString::number(key)));
  EXPECT_EQ(g.FKOLUP, shell::Currency::fromInt(1));
  EXPECT_TRUE(g.FCENAZ.isZero());
  EXPECT_TRUE(g.FCENAR.isZero());
  EXPECT_TRUE(g.FCENAO.isZero());
  EXPECT_EQ(g.FGROUP, 3);
  EXPECT_EQ(g.FSKLAD, 2);
  EXPECT_TRUE(g.FDESCR.isEmpty());
  // Each call uses up a key, and making the record took none, so the next key is just one higher.
  EXPECT_EQ(catalog::nextGoodsKey(db()), key + 1);
}

}  // namespace
