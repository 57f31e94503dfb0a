// Code entry of the repricing list: the key road, the barcode roads, the warehouse limit, and hostile codes.
#include "pricing/repricing_entry.h"
#include "pricing_fixture.h"

namespace pricingtest {
namespace {

struct EntryCase {
  // Becomes part of the gtest name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  const char* field;  // what the code field shows at Enter
  int goods;          // 0: nothing added
};

class RepricingCodeEntry : public PricingFixture, public testing::WithParamInterface<EntryCase> {};

// The expected line is read from the catalogue rather than written out: key, name, retail and
// purchase price. A refused code must leave the document empty.
TEST_P(RepricingCodeEntry, AddsTheGoodsTheCodeNames) {
  const EntryCase& entry = GetParam();
  const bool added = stock::enterCode(db(), document, QString::fromUtf8(entry.field), kWarehouse);
  EXPECT_EQ(added, entry.goods != 0);
  if (entry.goods == 0) {
    EXPECT_TRUE(document.isEmpty());
    return;
  }
  ASSERT_EQ(document.lineCount(), 1);
  EXPECT_EQ(document.line(0).join(u'|').toStdString(),
            rows(QStringLiteral("select FID, FDESCR, FCENAR, FCENAZ from TNOMENKL where FID = ?"), {entry.goods}));
}

// The code 123 fits two goods: typed alone it is the key of goods 123, with a bang before it the
// barcode of goods 9. The code 46000000M00011 loses its M and becomes 4600000000011, the barcode
// of goods 5. Goods 7 is in the other warehouse and goods 8 is marked deleted, so neither is added
// by its key. Codes with quotes or a whole statement must simply find nothing.
INSTANTIATE_TEST_SUITE_P(
    Roads, RepricingCodeEntry,
    testing::Values(EntryCase{"Key", "5", 5}, EntryCase{"KeyOfFiveCharacters", "00123", 123},
                    EntryCase{"ShortNumberIsAKey", "123", 123}, EntryCase{"BangForcesTheBarcode", "!123", 9},
                    EntryCase{"Barcode", "4600000000011", 5}, EntryCase{"BangBeforeABarcode", "!4600000000011", 5},
                    EntryCase{"ExtraBarcode", "2000000000008", 6}, EntryCase{"LatinMDropped", "M5", 5},
                    EntryCase{"LatinMInsideABarcode", "46000000M00011", 5}, EntryCase{"OtherWarehouseByKey", "7", 0},
                    EntryCase{"OtherWarehouseByBarcode", "4600000000028", 0}, EntryCase{"DeletedByKey", "8", 0},
                    EntryCase{"Empty", "", 0}, EntryCase{"BangAlone", "!", 0}, EntryCase{"ShortNotANumber", "5a", 0},
                    EntryCase{"QuoteInAKey", "5'", 0}, EntryCase{"QuotesInABarcode", "' or ''='", 0},
                    EntryCase{"StatementInABarcode", "1; delete from TNOMENKL", 0}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST(RepricingCodeField, TheCodeIsWhatTheFieldShowsWithoutLatinM) {
  // Backspace edits the field, and the field is what is looked up.
  EXPECT_EQ(stock::codeOfField(QStringLiteral("46M01")), QStringLiteral("4601"));
  // Only the capital M is dropped.
  EXPECT_EQ(stock::codeOfField(QStringLiteral("mM")), QStringLiteral("m"));
}

// A null QChar means the key is refused. A point turns into the separator passed in, here a comma,
// and a digit outside 0 to 9, such as the Arabic three, is refused although Unicode counts it as a
// digit.
TEST(RepricingPriceCell, KeysAFilterLetsThrough) {
  const struct {
    QChar typed;
    QChar result;
  } cases[] = {{u'7', u'7'},    {u',', u','},     {u'.', u','},    {u'\b', u'\b'},
               {u'a', QChar()}, {u'\r', QChar()}, {u'-', QChar()}, {u'٣', QChar()}};
  for (const auto& c : cases)
    EXPECT_EQ(stock::priceCellChar(c.typed, u','), c.result) << static_cast<int>(c.typed.unicode());
}

}  // namespace
}  // namespace pricingtest
