// Packing labels: barcodes, check digits and sums; the rows written to TFASOVKA and their refusals.

#include "shell/db.h"
#include "stock/label_barcode.h"
#include "stock/packing_labels.h"
#include "support/goods_rows.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

using shell::Currency;
using stock::LabelBarcode;

// The expected barcode is worked out by hand: prefix, five-digit goods code, five-digit grams,
// check digit. For 98, 123 and 250 the body is 98 00123 00250; its digits weighted 1 and 3 in turn
// sum to 54, so the check digit is 6.
struct BarcodeCase {
  const char* name;
  bool container;
  const char* prefix;
  const char* code;
  const char* grams;
  const char* barcode;  // empty: refused
};

// Grams must be a whole number that fits five digits: 99999 passes and 100000 does not, while
// "250,0" counts as whole. A container carries 99900 in place of the goods code, so its code
// column stays empty.
const BarcodeCase kBarcodes[] = {
    {"weight", false, "98", "123", "250", "9800123002506"},
    {"weight with a comma of zeros", false, "98", "123", "250,0", "9800123002506"},
    {"container", true, "98", "", "250", "9899900002501"},
    {"five digits of grams", false, "98", "1", "99999", "9800001999997"},
    {"fractional grams", false, "98", "123", "250.5", ""},
    {"six digits of grams", false, "98", "123", "100000", ""},
    {"empty weight", false, "98", "123", " ", ""},
    {"letters for grams", false, "98", "123", "abc", ""},
    {"negative grams", false, "98", "123", "-5", ""},
    {"six-digit goods code", false, "98", "123456", "250", ""},
    {"prefix of one digit", false, "9", "123", "250", ""},
    {"prefix of letters", true, "AB", "", "250", ""},
};

TEST(LabelBarcodeTest, BodiesAndCheckDigits) {
  for (const BarcodeCase& c : kBarcodes) {
    SCOPED_TRACE(c.name);
    // The container call takes no goods code.
    const LabelBarcode::Result r =
        c.container ? LabelBarcode::container(c.prefix, c.grams) : LabelBarcode::weight(c.prefix, c.code, c.grams);
    EXPECT_EQ(r.barcode.toStdString(), c.barcode);
    // ok() has to agree with the barcode: a refusal comes with an empty barcode.
    EXPECT_EQ(r.ok(), *c.barcode != 0) << r.refusal.toStdString();
  }
}

TEST(LabelBarcodeTest, SumHalvesToEven) {
  // 125.50 × 0.250 kg = 31.375. Two places give 31.38, as 8 is even, and no places give 31.
  const Currency price = *Currency::parse(QStringLiteral("125.50"));
  EXPECT_EQ(LabelBarcode::sum(price, QStringLiteral("250"), 2)->toString(), QStringLiteral("31.38"));
  EXPECT_EQ(LabelBarcode::sum(price, QStringLiteral("250"), 0)->toString(), QStringLiteral("31"));
  // 31.625 goes down to the even 31.62
  EXPECT_EQ(LabelBarcode::sum(*Currency::parse(QStringLiteral("126.5")), QStringLiteral("250"), 2)->toString(),
            QStringLiteral("31.62"));
  // Grams that are no number give an empty optional, not a zero sum.
  EXPECT_FALSE(LabelBarcode::sum(price, QStringLiteral("x"), 2));
}

// pieceRefusal returns a text, empty when the barcode may be used. The two codes starting with 99
// part ways: 9912… is refused and 9991… is accepted, so a test of the first two digits alone would
// fail here.
TEST(LabelBarcodeTest, PieceBarcodesThatReadAsPortionsAreRefused) {
  const struct {
    const char* barcode;
    bool refused;
  } cases[] = {{"9800123002506", true},  {"9912345678901", true},  {"0112345678901", true},
               {"9991234567890", false}, {"4600000000000", false}, {"2123777777772", false}};
  for (const auto& c : cases)
    EXPECT_EQ(!LabelBarcode::pieceRefusal(QString::fromLatin1(c.barcode)).isEmpty(), c.refused) << c.barcode;
}

class PackingLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::addGoods(db(), testsupport::GoodsRow(123, QStringLiteral("Сыр_Российский"), 125.5)
                                    .withUnit(QStringLiteral("кг"))
                                    .withBarcode(QStringLiteral("4600000000017")));
    // This goods item is refused both ways: its code has six digits, and its own barcode reads as
    // a weight label.
    testsupport::addGoods(db(), testsupport::GoodsRow(124, QStringLiteral("Весы"), 10)
                                    .withCode(QStringLiteral("123456"))
                                    .withBarcode(QStringLiteral("9800123002506")));
    // Committed so that the rollbacks in the tests leave the goods in place.
    db().commit();
  }
  shell::Db& db() { return database_.db(); }
  // Ordered by key, the rows come out in the order they were written.
  std::string rows() {
    return testsupport::queryRows(db(),
                                  QStringLiteral("select FTOVAR, FKOLVO, FSHKOD, FCENAR, FSUMR, FDESCR from TFASOVKA "
                                                 "order by FID"));
  }
  testsupport::TestDatabase database_;
};

TEST_F(PackingLabelsTest, WeightContainerAndPieceLabelsAreWrittenAndCommitted) {
  const stock::PackingGoods cheese = *stock::readPackingGoods(db(), 123);
  stock::WeightLabelRequest weight;
  weight.gramsText = QStringLiteral("250");
  const stock::LabelOutcome first = stock::writeWeightLabel(db(), cheese, weight);
  ASSERT_TRUE(first.ok()) << first.refusal.toStdString();
  EXPECT_EQ(first.barcode, QStringLiteral("9800123002506"));
  // The same request now makes a container label: goods 0, price 0 and the text "massa g", yet the
  // sum stays 125.5 × 0.25 = 31.38.
  weight.container = true;
  EXPECT_TRUE(stock::writeWeightLabel(db(), cheese, weight).ok());
  // A piece label has quantity 1, so its sum is the price itself.
  EXPECT_TRUE(stock::writePieceLabel(db(), cheese).ok());
  db().rollback();  // what was committed stays
  EXPECT_EQ(rows(),
            "123|250|9800123002506|125.5|31.38|Сыр Российский; 0|250|9899900002501|0|31.38|massa g; "
            "123|1|4600000000017|125.5|125.5|Сыр Российский");
}

TEST_F(PackingLabelsTest, RefusalsWriteNothing) {
  const stock::PackingGoods longCode = *stock::readPackingGoods(db(), 124);
  stock::WeightLabelRequest weight;
  weight.gramsText = QStringLiteral("250");
  EXPECT_FALSE(stock::writeWeightLabel(db(), longCode, weight).ok());
  // Refused for the barcode 9800123002506, not for the long code.
  EXPECT_FALSE(stock::writePieceLabel(db(), longCode).ok());
  const stock::PackingGoods cheese = *stock::readPackingGoods(db(), 123);
  weight.gramsText = QStringLiteral("12.5");
  EXPECT_FALSE(stock::writeWeightLabel(db(), cheese, weight).ok());
  EXPECT_EQ(rows(), "");
  // A generator is not wound back by a rollback, so 0 shows that the refusals came before any key
  // was drawn.
  EXPECT_EQ(db().generatorValue(QStringLiteral("GEN_TFASOVKA_ID")), 0);
}

TEST_F(PackingLabelsTest, DeletionsAreUnitsOfTheirOwn) {
  const stock::PackingGoods cheese = *stock::readPackingGoods(db(), 123);
  const qint64 a = stock::writePieceLabel(db(), cheese).fid;
  stock::writePieceLabel(db(), cheese);
  // The rollback that follows would bring the row back if the deletion had not committed itself.
  // The count of 1 also shows that both labels were committed.
  stock::deletePackedLabel(db(), a);
  db().rollback();
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TFASOVKA")).toInt(), 1);
  stock::deleteAllPackedLabels(db());
  db().rollback();
  EXPECT_EQ(rows(), "");
}

}  // namespace
