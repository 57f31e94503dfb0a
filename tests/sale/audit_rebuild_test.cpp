// Sales rebuilt from the lines their posting writes to the operations log: the same goods, quantities and prices.
#include "admin/audit_log.h"
#include "sale/sale_posting.h"
#include "scan_fixture.h"

namespace saletest {
namespace {

using shell::Currency;

// Quantity and price are kept as decimal text and parsed into Currency, so values such as 0.5 and
// 75.5 never pass through a double.
struct Item {
  int goods;
  const char* quantity;
  const char* price;
};

// Makes the log line with the function posting itself uses, so these tests follow the format when
// it changes instead of holding a copy of it.
QString postedLine(const std::vector<Item>& items, bool isReturn) {
  sale::SaleDocument posted;
  posted.CBx_v_p = isReturn ? 1 : 0;
  std::vector<fiscal::ReceiptLine> lines;
  for (const Item& item : items) {
    fiscal::ReceiptLine line;
    line.goodsKey = QString::number(item.goods);
    // The parsed value is taken without a check, so the text in an Item must be a valid number.
    line.quantity = *Currency::parse(QString::fromLatin1(item.quantity));
    line.price = *Currency::parse(QString::fromLatin1(item.price));
    lines.push_back(line);
  }
  // The moment is fixed, so the line does not depend on when the test runs.
  return sale::postingLogLine(posted, lines, QDateTime(QDate(2024, 3, 5), QTime(10, 15, 2)));
}

TEST_F(ScanFixture, SalesOfOneAndThreeLinesAndAReturnComeBackIntoOneSale) {
  // Set so that adding goods does not stop at the repeat question.
  services.settings.nomess = true;
  // The third entry is not a sale. It must neither raise an error nor add an item between the
  // sales around it.
  const QStringList log = {postedLine({{5, "2", "90"}}, false),
                           postedLine({{6, "1", "240"}, {10, "0.5", "480"}, {20, "3", "75.5"}}, false),
                           QStringLiteral("vvod-minus-ost-05.03.2024-5"), postedLine({{11, "1", "120"}}, true)};
  const admin::LoggedSale logged = admin::readLoggedSale(log);
  ASSERT_TRUE(logged.error.isEmpty()) << logged.error.toStdString();
  for (const admin::LoggedSaleItem& item : logged.items) adder.vibor_ex(item.quantity, item.goodsKey, item.price);
  std::string lines;
  // Row 0 holds the captions, so the goods begin at row 1.
  for (int row = 1; row < document.rowCount(); ++row)
    lines += (document.cell(row, sale::ColGoods) + u'x' + document.cell(row, sale::ColQuantity) + u'@' +
              document.cell(row, sale::ColPrice) + u' ')
                 .toStdString();
  EXPECT_EQ(lines, "5x2@90 6x1@240 10x0.5@480 20x3@75.5 11x1@120 ");
  // The returned item comes back with a positive quantity of 1, so this flag is what tells it from
  // a sold one.
  EXPECT_TRUE(logged.items.back().isReturn);
}

// Goods logged in two sales come back as one line holding both quantities.
TEST_F(ScanFixture, GoodsLoggedTwiceComeBackWithBothQuantities) {
  services.settings.nomess = true;
  const admin::LoggedSale logged =
      admin::readLoggedSale({postedLine({{5, "3", "90"}}, false), postedLine({{5, "2", "90"}}, false)});
  ASSERT_TRUE(logged.error.isEmpty()) << logged.error.toStdString();
  for (const admin::LoggedSaleItem& item : logged.items) adder.vibor_ex(item.quantity, item.goodsKey, item.price);
  // The caption row and one line: the second sale raises the first line to 3 + 2 = 5, and 5 at 90
  // makes 450.
  ASSERT_EQ(document.rowCount(), 2);
  EXPECT_EQ(document.cell(1, sale::ColQuantity), QStringLiteral("5"));
  EXPECT_EQ(document.cell(1, sale::ColSum), QStringLiteral("450"));
}

}  // namespace
}  // namespace saletest
