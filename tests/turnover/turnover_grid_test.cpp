// The turnover grid against the panel's statements run cell by cell, its columns and its CSV file.
#include "turnover/turnover_grid.h"
#include "catalog/catalog_csv.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRandomGenerator>
#include <QStringDecoder>

using shell::Currency;
using turnover::ColumnUnit;
using turnover::GridFilter;
using turnovertest::DocumentRow;
using turnovertest::LineRow;

namespace {

// The panel's own statements, one per cell, with the day or the month and
// year, the warehouse and the group bound. Row 6 takes only posted,
// undeleted sales, as the grid does.
Currency referenceCell(shell::Db& db, const GridFilter& f, int row, const QDate& column) {
  // Placeholders are bound by position, so each value is appended at the moment its "?" joins the
  // text: date first, then group, then warehouse. Moving a clause without moving its value binds
  // the wrong one.
  QVariantList values;
  QString when;
  QString whenB;
  if (f.unit == ColumnUnit::Days) {
    when = QStringLiteral("FDATE = ?");
    whenB = QStringLiteral("b.FDATE = ?");
    values << column;
  } else {
    // Two placeholders, month before year. The day of the column's date plays no part, so a month
    // column sums its whole month even when the period begins or ends inside it.
    when = QStringLiteral("extract(month from FDATE) = ? and extract(year from FDATE) = ?");
    whenB = QStringLiteral("extract(month from b.FDATE) = ? and extract(year from b.FDATE) = ?");
    values << column.month() << column.year();
  }
  // FREG2 of rows 0 to 4: the first three are read from receipts, the last two from sales. Row 4,
  // for example, takes kind 1 from TjRASCHOD. Row 5 has its own statement below and must not index
  // this array.
  static const int kinds[] = {0, 1, 3, 0, 1};
  QString sql;
  if (row < 5) {
    const bool receipts = row < 3;
    // Without a group the sum comes from the document headers. A group belongs to the goods of a
    // line, so filtering by it means summing the lines joined to their headers.
    if (!f.byGroup) {
      sql = receipts ? QStringLiteral("Select sum( FSUMZ ) as  FSUMS  from  TjPRICHOD   where ")
                     : QStringLiteral("Select sum( FSUMR ) as  FSUMS  from  TjRASCHOD where ");
      sql += when;
      if (f.byWarehouse) {
        sql += QStringLiteral("  and   FSkLAD = ?");
        values << f.warehouse;
      }
      sql += QStringLiteral(" and FREG2=%1 and freg1=1").arg(kinds[row]);
    } else {
      sql = receipts ? QStringLiteral(
                           "Select sum( a.FSUMZS ) as  FSUMS  from  TDDPRICHOD a join TJPRICHOD b on "
                           "b.FNUMDOC=a.FNUMDOC  where ")
                     : QStringLiteral(
                           "Select sum( a.FSUMRS ) as  FSUMS  from  TDDRASCHOD a join TJRASCHOD b on "
                           "b.FNUMDOC=a.FNUMDOC  where ");
      sql += whenB + QStringLiteral(" and a.fTovar in (select fid from tnomenkl c where c.fgroup= ?)");
      values << f.group;
      if (f.byWarehouse) {
        sql += QStringLiteral(" and   b.FSkLAD = ?");
        values << f.warehouse;
      }
      sql += QStringLiteral(" and b.FREG2=%1 and b.freg1=1").arg(kinds[row]);
    }
  } else {
    // Discounts are summed from the lines whether or not a group is set, so the join stays and
    // both filters are merely added to it, group first to match the order of the values.
    sql = QStringLiteral(
              "select sum(a.fskidkad) as fsum from tddraschod a join tjraschod b on a.fnumdoc=b.fnumdoc "
              "where ") +
          whenB + QStringLiteral(" and b.freg1 = 1 and b.fud <> 1 and b.freg2 = 0");
    if (f.byGroup) {
      sql += QStringLiteral(" and a.fTovar in (select fid from tnomenkl c where c.fgroup= ?)");
      values << f.group;
    }
    if (f.byWarehouse) {
      sql += QStringLiteral(" and   b.FSKLAD = ?");
      values << f.warehouse;
    }
  }
  // A cell without documents gives an SQL sum over no rows, which is NULL, so the conversion meets
  // NULL as well as numbers.
  return reports::roundedSum(db.scalar(sql, values));
}

// A few months of documents around a year end and a leap day: two
// warehouses, two groups, every kind, saved, posted and deleted ones.
void addRandomDocuments(shell::Db& db, quint32 seed) {
  // The seed fixes the whole sequence, so a failing cell can be reproduced. Adding, removing or
  // reordering a draw below changes the documents that follow it.
  QRandomGenerator random(seed);
  // Goods 2, 4 and 6 go to group 20 and goods 1, 3 and 5 to group 21, so a filter on group 20 has
  // lines to take and lines to leave, often within one document.
  for (int goods = 1; goods <= 6; ++goods)
    testsupport::addGoods(
        db,
        testsupport::GoodsRow(goods, QStringLiteral("Товар %1").arg(goods), 10).withGroup(goods % 2 == 0 ? 20 : 21));
  // bounded(110) yields 0 to 109, so the dates run from 20 December 2023 to 7 April 2024.
  const QDate first(2023, 12, 20);
  // Kind 0 is listed twice to be drawn twice as often. Kinds 2 and 4 belong to no row of the grid
  // and are there to show that they stay out of the sums.
  static const int receiptKinds[] = {0, 0, 1, 3, 2, 4};
  for (int i = 0; i < 160; ++i) {
    DocumentRow d;
    d.date = first.addDays(random.bounded(110));
    d.warehouse = 1 + random.bounded(2);
    d.posted = random.bounded(6) == 0 ? 0 : 1;
    d.deleted = random.bounded(8) == 0 ? 1 : 0;
    const int lines = 1 + random.bounded(3);
    for (int l = 0; l < lines; ++l) {
      LineRow line;
      line.goods = 1 + random.bounded(6);
      line.quantity = 1 + random.bounded(5);
      // Costs run from 1.00 to 9.99 and the price adds 0.00 to 4.99, so a line is never priced
      // below its cost. About two lines in three have no discount.
      line.cost = (100 + random.bounded(900)) / 100.0;
      line.price = line.cost + (random.bounded(500)) / 100.0;
      line.discount = random.bounded(3) == 0 ? random.bounded(200) / 100.0 : 0;
      d.lines.push_back(line);
    }
    if (i % 2 == 0) {
      d.kind = receiptKinds[random.bounded(6)];
      turnovertest::addReceipt(db, d);
    } else {
      d.kind = random.bounded(4) == 0 ? 1 : 0;
      turnovertest::addSale(db, d);
    }
  }
}

// One run of the parameterized test. The name becomes part of the test's name, so it must be
// unique and hold only letters and digits. Both dates belong to the period.
struct GridCase {
  const char* name;
  bool byWarehouse;
  bool byGroup;
  ColumnUnit unit;
  QDate from;
  QDate to;
};

class GridAgainstCells : public testing::TestWithParam<GridCase> {};

TEST_P(GridAgainstCells, EveryCellEqualsItsOwnStatement) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  addRandomDocuments(db, 50);
  const GridCase& c = GetParam();
  GridFilter filter;
  filter.byWarehouse = c.byWarehouse;
  // Warehouse and group are set even when their flags are off, so a grid that applied a value
  // without looking at its flag would differ from the reference.
  filter.warehouse = 2;
  filter.byGroup = c.byGroup;
  filter.group = 20;
  filter.unit = c.unit;
  const reports::Period period{c.from, c.to};
  const turnover::TurnoverGrid grid = turnover::turnoverGrid(db, period, filter);
  const std::vector<QDate> columns = turnover::gridColumns(period, c.unit);
  // The loop below indexes the dates by the grid's own column count, so a mismatch has to stop the
  // test here.
  ASSERT_EQ(grid.columns(), static_cast<int>(columns.size()));
  // With a group set, sales and discounts are both summed from the sale lines. Without one, sales
  // come from the headers and discounts still need the lines, hence one statement more.
  EXPECT_EQ(grid.statements, c.byGroup ? 2 : 3) << "one statement per document family, whatever the period";
  // Guards against a hollow pass: if no document fell into the period, each cell would be zero on
  // both sides and still match.
  bool anyValue = false;
  for (int col = 0; col < grid.columns(); ++col)
    for (int row = 0; row < turnover::kGridValueRows; ++row) {
      const Currency expected = referenceCell(db, filter, row, columns[col]);
      EXPECT_EQ(grid.values[row][col], expected) << turnover::gridRoutineName(filter).toStdString() << " row "
                                                 << row + 1 << " column " << grid.labels[col].toStdString();
      anyValue = anyValue || !expected.isZero();
    }
  EXPECT_TRUE(anyValue) << "the documents reach the period";
}

// The eight cases pair each combination of the two filters with both units. Each period holds the
// year end or 29 February. The month cases also start or end inside a month: 29 February to 1
// March is two days but two columns.
const GridCase kGridCases[] = {
    {"DaysWarehouse", true, false, ColumnUnit::Days, QDate(2023, 12, 28), QDate(2024, 1, 4)},
    {"DaysAll", false, false, ColumnUnit::Days, QDate(2024, 2, 26), QDate(2024, 3, 2)},
    {"DaysWarehouseGroup", true, true, ColumnUnit::Days, QDate(2024, 2, 20), QDate(2024, 3, 5)},
    {"DaysGroup", false, true, ColumnUnit::Days, QDate(2023, 12, 25), QDate(2024, 1, 8)},
    {"MonthsWarehouse", true, false, ColumnUnit::Months, QDate(2023, 12, 31), QDate(2024, 4, 1)},
    {"MonthsAll", false, false, ColumnUnit::Months, QDate(2023, 12, 15), QDate(2024, 2, 29)},
    {"MonthsWarehouseGroup", true, true, ColumnUnit::Months, QDate(2024, 1, 31), QDate(2024, 4, 30)},
    {"MonthsGroup", false, true, ColumnUnit::Months, QDate(2024, 2, 29), QDate(2024, 3, 1)},
};

INSTANTIATE_TEST_SUITE_P(Turnover, GridAgainstCells, testing::ValuesIn(kGridCases),
                         [](const testing::TestParamInfo<GridCase>& info) { return info.param.name; });

TEST(TurnoverGridColumns, CalendarMonthsFromTheFirstToTheLast) {
  struct Case {
    QDate from, to;
    ColumnUnit unit;
    QStringList labels;
  };
  // Stepping by month from the 31st or 30th is the delicate part, as 31 January has no counterpart
  // in February. 30 November to 1 January spans 33 days and must still give three columns.
  const Case cases[] = {
      {QDate(2024, 1, 31), QDate(2024, 4, 30), ColumnUnit::Months, {"01.2024", "02.2024", "03.2024", "04.2024"}},
      {QDate(2024, 1, 15), QDate(2024, 3, 15), ColumnUnit::Months, {"01.2024", "02.2024", "03.2024"}},
      {QDate(2023, 11, 30), QDate(2024, 1, 1), ColumnUnit::Months, {"11.2023", "12.2023", "01.2024"}},
      {QDate(2024, 5, 7), QDate(2024, 5, 7), ColumnUnit::Months, {"05.2024"}},
      {QDate(2024, 2, 28), QDate(2024, 3, 1), ColumnUnit::Days, {"28.02.2024", "29.02.2024", "01.03.2024"}},
      {QDate(2024, 5, 7), QDate(2024, 5, 7), ColumnUnit::Days, {"07.05.2024"}},
  };
  testsupport::TestDatabase database;
  for (const Case& c : cases) {
    GridFilter filter;
    filter.unit = c.unit;
    filter.warehouse = 1;
    const auto grid = turnover::turnoverGrid(database.db(), {c.from, c.to}, filter);
    EXPECT_EQ(grid.labels, c.labels) << c.from.toString().toStdString();
    for (const auto& row : grid.values)
      for (const Currency& value : row) EXPECT_TRUE(value.isZero());
  }
}

TEST(TurnoverGridColumns, AMonthColumnSumsTheWholeMonthAtThePeriodEdges) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай"), 10));
  DocumentRow d;
  d.date = QDate(2024, 1, 3);
  d.lines = {LineRow{1, 2, 5, 8, 0, {}}};
  turnovertest::addReceipt(db, d);
  GridFilter filter;
  filter.unit = ColumnUnit::Months;
  filter.warehouse = 1;
  // The receipt is dated 3 January, before the period of 15 to 20 January, yet the month column
  // counts it: quantity 2 at cost 5 gives 10.
  const auto grid = turnover::turnoverGrid(db, {QDate(2024, 1, 15), QDate(2024, 1, 20)}, filter);
  ASSERT_EQ(grid.columns(), 1);
  EXPECT_EQ(grid.values[turnover::Purchases][0], Currency::fromInt(10));
}

// Discounts of documents not in the sales row stay out of the discounts row:
// a saved sale, a deleted one and a return.
TEST(TurnoverGridDiscounts, OnlyOfPostedUndeletedSales) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай"), 10));
  struct Doc {
    int kind, posted, deleted;
    double discount;
  };
  // The amounts differ in magnitude so that a wrong sum names the document that leaked in: 301.5,
  // for instance, would mean the deleted sale was counted.
  const Doc docs[] = {{0, 1, 0, 1.5}, {0, 0, 0, 20}, {0, 1, 1, 300}, {1, 1, 0, 4000}};
  for (const Doc& doc : docs) {
    DocumentRow d;
    d.date = QDate(2024, 3, 5);
    d.kind = doc.kind;
    d.posted = doc.posted;
    d.deleted = doc.deleted;
    d.lines = {LineRow{1, 1, 5, 8, doc.discount, {}}};
    turnovertest::addSale(db, d);
  }
  for (bool byWarehouse : {true, false}) {
    GridFilter filter;
    filter.byWarehouse = byWarehouse;
    filter.warehouse = 1;
    const auto grid = turnover::turnoverGrid(db, {QDate(2024, 3, 5), QDate(2024, 3, 5)}, filter);
    // Units are ten-thousandths, so 15000 is the 1.5 of the one posted, undeleted sale of kind 0.
    EXPECT_EQ(grid.values[turnover::Discounts][0], Currency::fromUnits(15000));
  }
}

TEST(TurnoverGridCsv, QuotesWhatNeedsItAndWritesWindows1251) {
  turnover::TurnoverGrid grid;
  grid.labels = {QStringLiteral("01.2024"), QStringLiteral("02.2024")};
  for (auto& row : grid.values) row.assign(2, Currency());
  grid.values[turnover::Purchases] = {Currency::fromUnits(12345), Currency::fromInt(7)};
  const QByteArray bytes = turnover::gridCsv(grid);
  auto decode = QStringDecoder("windows-1251");
  const QString text = decode(bytes);
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  // A heading and six value rows make seven lines. The check allows more because a line break
  // after the last row leaves an empty piece when the text is split.
  ASSERT_GE(lines.size(), 7);
  EXPECT_EQ(lines[0], QStringLiteral("дата;01.2024;02.2024"));
  // 12345 units print as 1.2345 with the decimal sign of the machine's locale, so the expected
  // text is built with that sign too.
  EXPECT_EQ(lines[1],
            QStringLiteral("\"закупки (зак.ц)\";1") + QLocale::system().decimalPoint() + QStringLiteral("2345;7"));
  EXPECT_EQ(lines[6], QStringLiteral("\"скидки продаж\";0;0"));
  // Encoding the decoded text again must return the same bytes, which shows that decoding lost
  // nothing.
  EXPECT_EQ(bytes, catalog::encodeWindows1251(text));

  struct Field {
    const char* in;
    const char* out;
  };
  // The separator is a semicolon, so a decimal comma as in "1,5" needs no quotes. A quote inside a
  // field is doubled and the whole field is then quoted.
  const Field fields[] = {{"a;b", "\"a;b\""},
                          {"say \"x\"", "\"say \"\"x\"\"\""},
                          {"two\nlines", "\"two\nlines\""},
                          {"1,5", "1,5"},
                          {"plain", "plain"}};
  for (const Field& f : fields)
    EXPECT_EQ(turnover::csvField(QString::fromUtf8(f.in)), QString::fromUtf8(f.out)) << f.in;
}

TEST(ReportPeriod, AnEmptyOrBackwardsPeriodIsRefused) {
  struct Case {
    QDate from, to;
    bool valid;
  };
  // Equal dates form a valid period of one day. A null date on either side is refused with the
  // same message as a reversed pair, and a valid period leaves the error empty.
  const Case cases[] = {{QDate(2024, 1, 2), QDate(2024, 1, 1), false},
                        {QDate(), QDate(2024, 1, 1), false},
                        {QDate(2024, 1, 1), QDate(), false},
                        {QDate(2024, 1, 1), QDate(2024, 1, 1), true}};
  for (const Case& c : cases) {
    QString error;
    const auto period = reports::readPeriod(c.from, c.to, &error);
    EXPECT_EQ(period.has_value(), c.valid);
    EXPECT_EQ(error, c.valid ? QString() : QStringLiteral("Неверный период"));
  }
}

}  // namespace
