// The supplier request builder's data: the assortment and its marks, the quantity typed, the total and the writing.
#include "zp_fixture.h"

#include "shell/db_error.h"
#include "wholesale/zp_request.h"

namespace wholesaletest {
namespace {

using namespace wholesale;
using shell::Currency;

// Adds receipts and balances to the base data so that each goods item shows a different reason for
// being listed, marked or left out.
class SupplierRequestTest : public SupplierRequestFixture {
 protected:
  SupplierRequestTest() {
    // Sugar stands twice with the same cost to test how equal lines are treated. Coffee is
    // received but gets no balance below, and goods 8 has a balance but a deleted card, so neither
    // may appear in an assortment.
    addReceipt(QString::fromLatin1(kSupplier),
               {{5, "Чай чёрный", 60}, {6, "Сахар", 40}, {6, "Сахар", 40}, {7, "Кофе", 200}, {8, "Какао снято", 50}});
    // A second receipt of goods 5 at another cost gives it a second row even where equal lines
    // collapse.
    addReceipt(QString::fromLatin1(kSupplier), {{5, "Чай чёрный", 62}});
    addReceipt(QString::fromLatin1(kOtherSupplier), {{9, "Мёд", 250}});
    addReceipt(QString::fromLatin1(kOtherSupplier), {{6, "Сахар", 40}}, 1);
    stock(5, 3);  // below its minimum of 10
    stock(6, 4);  // no minimum
    stock(8, 2);  // its card is deleted
    stock(9, 2);  // exactly its minimum
  }

  // An empty `supplier` asks for the whole assortment. The customer, the warehouse and today's
  // date are the same for all loads; the stock rows are moved in today too, so the date has to
  // include them.
  std::vector<RequestRow> load(std::optional<QString> supplier, AssortmentOrder order) {
    return loadAssortment(db(), {supplier, order, QStringLiteral("5"), kWarehouse, QDate::currentDate()});
  }

  static std::vector<int> goodsOf(const std::vector<RequestRow>& rows) {
    std::vector<int> goods;
    for (const RequestRow& row : rows) goods.push_back(row.goods);
    return goods;
  }

  // Fills just the fields that the total is checked on: the goods, the order text and the cost.
  static RequestRow ordered(int goods, const char* order, double cost) {
    RequestRow row;
    row.goods = goods;
    row.order = QString::fromUtf8(order);
    row.cost = Currency::fromDouble(cost);
    return row;
  }
};

// The mark depends on a strict comparison at four decimal places: 5.0001 against 5 is marked, 5
// against 5 is not. A zero minimum does not switch it off, since a balance of -1 is still below
// it.
TEST(SupplierRequestMarks, MinimumAboveBalanceByATenThousandthIsMarked) {
  struct Case {
    double minimum, balance;
    const char* mark;
  };
  const Case cases[] = {{5, 5, "0"},     {5.0001, 5, "XXXX"}, {5, 5.0001, "0"},
                        {0, -1, "XXXX"}, {0, 0, "0"},         {10, 3, "XXXX"}};
  for (const Case& c : cases)
    EXPECT_EQ(orderMark(Currency::fromDouble(c.minimum), Currency::fromDouble(c.balance)), QString::fromUtf8(c.mark))
        << c.minimum << " / " << c.balance;
}

TEST(SupplierRequestMarks, QuantityKeysAndQuantitiesTyped) {
  // A null QChar means the key is dropped. The point, minus and equals keys all give the decimal
  // comma; the last letter is a Cyrillic one, so letters of both alphabets are tried.
  const std::pair<QChar, QChar> keys[] = {{u'7', u'7'}, {u' ', u' '}, {u'.', u','},    {u'-', u','},
                                          {u'=', u','}, {u',', u','}, {u'a', QChar()}, {u'е', QChar()}};
  for (const auto& [typed, kept] : keys) EXPECT_EQ(quantityKey(typed), kept) << QString(typed).toStdString();

  struct Case {
    const char* text;
    std::optional<double> quantity;
  };
  // Blanks around the number are ignored and zero is a valid quantity. Two commas, a lone comma,
  // empty text and a number too large give no value but a reason.
  const Case cases[] = {{"2,5", 2.5},
                        {"3", 3},
                        {" 1,25 ", 1.25},
                        {"0", 0},
                        {"1,2,3", std::nullopt},
                        {"", std::nullopt},
                        {",", std::nullopt},
                        {"999999999999999", std::nullopt}};
  for (const Case& c : cases) {
    QString reason;
    const auto read = readRequestQuantity(QString::fromUtf8(c.text), &reason);
    // Has to be an ASSERT: the comparison below reads `c.quantity` whenever `read` has a value,
    // and that is only allowed if both have one.
    ASSERT_EQ(read.has_value(), c.quantity.has_value()) << c.text;
    if (read)
      EXPECT_EQ(*read, Currency::fromDouble(*c.quantity)) << c.text;
    else
      EXPECT_FALSE(reason.isEmpty()) << c.text;
  }
}

TEST_F(SupplierRequestTest, AssortmentRowsFollowTheReceiptsWithStockAndLiveCards) {
  struct Case {
    const char* name;
    std::optional<QString> supplier;
    AssortmentOrder order;
    std::vector<int> goods;
  };
  const QString supplier = QString::fromLatin1(kSupplier);
  // Every purchase line of a supplier is a row; the whole assortment by code
  // collapses equal lines of one receipt and leaves deleted receipts out.
  const Case cases[] = {
      {"supplier by name", supplier, AssortmentOrder::ByName, {6, 6, 5, 5}},
      {"supplier by code", supplier, AssortmentOrder::ByCode, {5, 5, 6, 6}},
      {"whole by code", std::nullopt, AssortmentOrder::ByCode, {5, 5, 6, 9}},
      {"whole by name", std::nullopt, AssortmentOrder::ByName, {9, 6, 6, 5, 5}},
      {"no receipts", QStringLiteral("999"), AssortmentOrder::ByName, {}},
  };
  // Only the goods codes are compared, so two rows of one item show as a repeated number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(goodsOf(load(c.supplier, c.order)), c.goods);
  }

  const std::vector<RequestRow> rows = load(supplier, AssortmentOrder::ByCode);
  // Stops here on a wrong count, because the checks below index the rows directly.
  ASSERT_EQ(rows.size(), 4u);
  // Balance 3 against minimum 10 gives the mark. Of the two rows of goods 5 the one from the first
  // receipt, at 60, comes first.
  EXPECT_EQ(rows[0].order, QStringLiteral("XXXX"));
  EXPECT_EQ(rows[0].balance, Currency::fromInt(3));
  EXPECT_EQ(rows[0].minimum, Currency::fromInt(10));
  EXPECT_EQ(rows[0].name, QStringLiteral("Чай чёрный"));
  EXPECT_EQ(rows[0].cost, Currency::fromInt(60));
  EXPECT_EQ(rows[0].price, Currency::fromInt(120));
  // Goods 6 has a balance of 4 and no minimum, so it starts with "0".
  EXPECT_EQ(rows[2].order, QStringLiteral("0"));
  EXPECT_EQ(load(std::nullopt, AssortmentOrder::ByCode).back().order, QStringLiteral("0"));  // Мёд at its minimum
}

// Marked rows and "0" rows add nothing. The typed ones give 2.5 × 60 = 150 and 60.5, together
// 210.5; rounding each row to four places first is what makes the result exact.
TEST_F(SupplierRequestTest, TotalCountsTypedQuantitiesOnly) {
  const std::vector<RequestRow> rows = {ordered(5, "XXXX", 60), ordered(6, "0", 40), ordered(5, "2,5", 60),
                                        ordered(6, "1,5", 40.3333), ordered(7, "XXXX", 1)};
  // 1.5 × 40.3333 = 60.49995, kept to four places as 60.5
  EXPECT_EQ(requestTotal(rows), Currency::fromDouble(210.5));
  EXPECT_EQ(requestTotal({}), Currency());
}

TEST_F(SupplierRequestTest, WritingPutsTheTypedRowsIntoOneRequest) {
  std::vector<RequestRow> lines = load(QString::fromLatin1(kSupplier), AssortmentOrder::ByName);
  // Pins the order the next lines rely on: index 0 is a sugar row, index 2 a row of goods 5.
  ASSERT_EQ(goodsOf(lines), (std::vector<int>{6, 6, 5, 5}));
  lines[0].order = QStringLiteral("2,5");
  lines[2].order = QStringLiteral("1");  // a marked row with a quantity typed
  // The card's price when the request is written, not when it was loaded.
  db().exec(QStringLiteral("update TNOMENKL set FCENAZ = 44 where FID = 6"));
  db().commit();

  const QDateTime now(QDate(2026, 3, 4), QTime(10, 20, 30));
  // Both passes write the same rows as separate requests. The query goes by the number just
  // returned, so the first request does not disturb the second check.
  for (const bool general : {false, true}) {
    SCOPED_TRACE(general ? "general" : "addressed");
    const RequestWritten written =
        writeRequest(db(), lines, {QStringLiteral("5"), QString::fromLatin1(kSupplier), general}, now);
    EXPECT_EQ(written.lines, 2);
    // A general request names no outside supplier: FPOST then holds the customer's own code.
    const QString post = general ? QStringLiteral("5") : QStringLiteral("21");
    // Sugar comes to 2.5 × 44 = 110 with the new price. Its unit is кг although addReceipt puts
    // 'шт.' on each receipt line, so the unit is not taken from there. The date and time are those
    // of `now`, not of the clock.
    EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FDESCR, FIZM, FKOL, FCENAZ, FSUMZ, FDATE, FTIME, FFIRM, FPOST, FUD "
                                  "from TZP where FNUMDOC = ? order by FID"),
                   {written.number}),
              QStringLiteral("6|Сахар|кг|2.5|44|110|2026-03-04|10:20:30.000|5|%1|0; "
                             "5|Чай чёрный|шт.|1|60|60|2026-03-04|10:20:30.000|5|%1|0")
                  .arg(post)
                  .toStdString());
    // The lines take keys of their own, drawn after the request's number.
    EXPECT_EQ(
        count(QStringLiteral("TZP"), QStringLiteral("FNUMDOC = ? and FID <= ?"), {written.number, written.number}), 0);
  }
}

// Untouched rows hold "XXXX" or "0", and neither counts as a quantity. The number is drawn before
// it is known whether there is anything to write, so the generator moves on by one.
TEST_F(SupplierRequestTest, NothingTypedDrawsANumberAndWritesNoLine) {
  const std::vector<RequestRow> rows = load(QString::fromLatin1(kSupplier), AssortmentOrder::ByName);
  const qint64 before = db().generatorValue(QStringLiteral("GEN_TZP_ID"));
  const RequestWritten written = writeRequest(db(), rows, {QStringLiteral("5"), QString::fromLatin1(kSupplier), false},
                                              QDateTime::currentDateTime());
  EXPECT_EQ(written.lines, 0);
  EXPECT_EQ(written.number, before + 1);
  EXPECT_EQ(count(QStringLiteral("TZP")), 0);
}

TEST_F(SupplierRequestTest, AFailureMidwayWritesNoLine) {
  std::vector<RequestRow> rows = load(QString::fromLatin1(kSupplier), AssortmentOrder::ByName);
  rows[0].order = QStringLiteral("2");
  rows[2].order = QStringLiteral("1");
  // Sugar comes first in name order, so its line is already inserted when the trigger fails on
  // goods 5. The count of zero below therefore shows that an inserted line is undone, not merely
  // that none was tried.
  failOn(QStringLiteral("TZP"), QStringLiteral("before insert"), QStringLiteral("new.FTOVAR = 5"));
  EXPECT_THROW(writeRequest(db(), rows, {QStringLiteral("5"), QString::fromLatin1(kSupplier), false},
                            QDateTime::currentDateTime()),
               shell::DbError);
  // If the failed write left a transaction open, committing it would make a leftover line
  // permanent, and the count would then find it.
  if (db().inTransaction()) db().commit();
  EXPECT_EQ(count(QStringLiteral("TZP")), 0);

  // A quantity beyond what the program keeps is refused before any line.
  db().exec(QStringLiteral("drop trigger OPT_TEST_FAIL"));
  // The trigger has to be gone before the second attempt. While it stands, goods 5 throws whatever
  // its quantity, and the size check would go untested.
  db().commit();
  // The first row still holds a valid "2", so a line that could be written comes ahead of the
  // refused one.
  rows[2].order = QStringLiteral("99999999999");
  EXPECT_THROW(writeRequest(db(), rows, {QStringLiteral("5"), QString::fromLatin1(kSupplier), false},
                            QDateTime::currentDateTime()),
               shell::DbError);
  if (db().inTransaction()) db().commit();
  EXPECT_EQ(count(QStringLiteral("TZP")), 0);
}

}  // namespace
}  // namespace wholesaletest
