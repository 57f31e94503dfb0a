// Wholesale repricing: the stored goods list and its reading back, the picker's rows, posting the prices with their
// journal entry, and refusals that change nothing.
#include "wholesale_fixture.h"

#include "wholesale/wholesale_repricing.h"

namespace wholesaletest {
namespace {

using namespace wholesale;

// A repricing sheet is filled by the picker, posted as new prices in TNOMENKL with one journal
// entry, and opened again from that entry. The entry keeps the goods as a text list of key=price
// items in FPCN, so writing and parsing that list must agree. Prices and entry stand or fall
// together: a bad row or a refused insert must leave both tables as they were.
class WholesaleRepricingTest : public WholesaleFixture {
 protected:
  // Takes the price of every goods row as one text in key order, so a before and after comparison
  // catches a change to any of them.
  QString prices() {
    return QString::fromStdString(rows(QStringLiteral("select FID, FCENAO from TNOMENKL order by FID")));
  }
};

TEST(RepricingGoodsList, ReadsNewAndOldListsBack) {
  struct Case {
    const char* list;
    const char* read;  // key=price items joined by "|"
  };
  // A comma both separates items and may be a decimal mark. It separates only where a key and an
  // equals sign follow: in 12=150,5,13=99 the first comma stays in the price and the second starts
  // item 13.
  const Case cases[] = {
      {" 12=150.5,13=99", "12=150.5|13=99"},
      {" 12=150,5,13=99", "12=150,5|13=99"},  // an older list with decimal commas
      {" 12=150,5", "12=150,5"},
      {" ", ""},
      {"12=1,,13=2", "12=1,|13=2"},
  };
  for (const Case& c : cases) {
    QStringList items;
    for (const RepricingRow& row : parseGoodsList(QString::fromUtf8(c.list))) items << row.key + u'=' + row.price;
    EXPECT_EQ(items.join(u'|'), QString::fromUtf8(c.read)) << c.list;
  }
  RepricingSheet sheet;
  // Writing trims the keys, turns the decimal comma into a point and skips rows whose key is empty
  // or 0. The list begins with a space.
  sheet.rows = {{" 12", "", "150,5"}, {"", "", "1"}, {"0", "", "2"}, {"13 ", "", "99"}};
  EXPECT_EQ(repricingGoodsList(sheet), QStringLiteral(" 12=150.5,13=99"));
}

TEST_F(WholesaleRepricingTest, PostingWritesThePricesAndOneEntry) {
  RepricingSheet sheet;
  ASSERT_TRUE(pickForRepricing(db(), sheet, 5));
  ASSERT_TRUE(pickForRepricing(db(), sheet, 6));
  EXPECT_FALSE(pickForRepricing(db(), sheet, 5));  // listed already
  // There are no goods with key 404, so the sheet gets no row and stays at two.
  EXPECT_FALSE(pickForRepricing(db(), sheet, 404));
  ASSERT_EQ(sheet.rows.size(), 2u);
  EXPECT_EQ(sheet.rows[0].name, QStringLiteral("Чай чёрный"));
  EXPECT_EQ(sheet.rows[0].price, QStringLiteral("100"));
  sheet.rows[0].price = QStringLiteral("150,5");
  sheet.rows[1].price = QStringLiteral("99");
  sheet.rows.push_back({QString(), QString(), QString()});  // an empty row takes no part
  sheet.basis = QStringLiteral("приказ 7");
  qint64 key = 0;
  ASSERT_EQ(postRepricing(context, sheet, &key), RepricingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(said.last(), QStringLiteral("Проведено"));
  EXPECT_EQ(prices(), QStringLiteral("5|150.5; 6|99"));
  EXPECT_EQ(rows(QStringLiteral("select FNUMDOC, FREG1, FCODEDOC, FPCN, FCLIENT, FFIRM, FSKLAD, FOSN, FAVTOR, FUD "
                                "from TJOPT where FID = ?"),
                 {key}),
            QString::number(key).toStdString() + "|1|2|5=150.5,6=99|0|5|1|приказ 7|Иванов-3|0");
  // The combined row above shows the list without its leading space, so the stored space is
  // checked separately below.
  EXPECT_EQ(value(QStringLiteral("select FPCN from TJOPT where FID = ?"), {key}).toString().trimmed(),
            QStringLiteral("5=150.5,6=99"));
  EXPECT_TRUE(value(QStringLiteral("select FPCN from TJOPT where FID = ?"), {key}).toString().startsWith(u' '));

  // Read back from the journal.
  RepricingSheet opened;
  // A row left from earlier work; opening must replace it, not add to it, hence two rows below.
  opened.rows = {{"9", "", "1"}};
  const std::optional<JournalEntry> entry = readCommittedEntry(db(), key);
  ASSERT_TRUE(entry);
  openRepricingEntry(db(), *entry, opened);
  EXPECT_EQ(opened.basis, QStringLiteral("приказ 7"));
  ASSERT_EQ(opened.rows.size(), 2u);
  EXPECT_EQ(opened.rows[1].key, QStringLiteral("6"));
  // The stored list holds only keys and prices, so the name has to come from the goods table.
  EXPECT_EQ(opened.rows[1].name, QStringLiteral("Сахар"));
  EXPECT_EQ(opened.rows[1].price, QStringLiteral("99"));
  // The next pick follows the last row.
  EXPECT_EQ(opened.nextRow(), 3);
  // Rows count from 1, so this removes goods 5, which can then be picked again and lands at the
  // end. Row 5 does not exist and is refused.
  EXPECT_TRUE(opened.removeRow(1));
  EXPECT_FALSE(opened.removeRow(5));
  ASSERT_TRUE(pickForRepricing(db(), opened, 5));
  EXPECT_EQ(opened.rows.back().key, QStringLiteral("5"));
  EXPECT_EQ(opened.nextRow(), 3);
}

TEST_F(WholesaleRepricingTest, BadPricesAndKeysChangeNothing) {
  struct Case {
    const char* key;
    const char* price;
    const char* said;
  };
  const Case cases[] = {
      {"5", "15a", "В коде или в цене присутствуют посторонние символы"},
      {"5", "-1", "В коде или в цене присутствуют посторонние символы"},
      {"5", "100000000000000", "В коде или в цене присутствуют посторонние символы"},
      {"5", "", "В коде или в цене присутствуют посторонние символы"},
      {"77", "10", "Нет товаров с кодами: 77. Переоценка не проведена."},
      {"5'--", "10", "Нет товаров с кодами: 5'--. Переоценка не проведена."},
  };
  const QString before = prices();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    RepricingSheet sheet;
    // The good row comes first, so a price written before the bad row is reached would show up as
    // a change.
    sheet.rows = {{QStringLiteral("6"), QString(), QStringLiteral("1")},
                  {QString::fromUtf8(c.key), QString(), QString::fromUtf8(c.price)}};
    said.clear();
    // The cases end in different refusals, so only the absence of Posted is required; the message
    // tells them apart.
    EXPECT_NE(postRepricing(context, sheet), RepricingStatus::Posted);
    EXPECT_EQ(said, QStringList{QString::fromUtf8(c.said)});
    EXPECT_EQ(prices(), before);
    EXPECT_EQ(count(QStringLiteral("TJOPT")), 0);
  }

  // The database refusing the entry takes the prices back too.
  failOn(QStringLiteral("TJOPT"), QStringLiteral("before insert"), QStringLiteral("1 = 1"));
  // The row itself is valid, so the failure can come only from the journal insert. The new price 1
  // must be undone with it, and the message is the same as for a bad price.
  RepricingSheet sheet;
  sheet.rows = {{QStringLiteral("6"), QString(), QStringLiteral("1")}};
  said.clear();
  EXPECT_EQ(postRepricing(context, sheet), RepricingStatus::Failed);
  EXPECT_EQ(said, QStringList{QStringLiteral("В коде или в цене присутствуют посторонние символы")});
  EXPECT_EQ(prices(), before);
  EXPECT_EQ(count(QStringLiteral("TJOPT")), 0);
}

}  // namespace
}  // namespace wholesaletest
