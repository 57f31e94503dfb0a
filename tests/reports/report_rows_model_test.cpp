// The report grids' shared model: texts as shown, titles laid on by the data grids, sorting by cell values.
#include "reports/ui/report_rows_model.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QPersistentModelIndex>

namespace {

// Checks the grid model through its public calls only: each test fills a model with texts, with a
// row callback or with cells that carry sort values, then reads it back through text(), data() and
// headerData(). The three ways of filling differ in who owns the order of the rows: sort()
// reorders texts and cells inside the model but leaves callback rows as the caller has them. The
// sort role passed to showTexts() is the one under which data() later hands out a cell's value.
constexpr int kSortRole = Qt::UserRole + 1;

TEST(ReportRowsModel, TextsShowRowByRowAndShortRowsLeaveEmptyCells) {
  reports::ReportRowsModel model({QStringLiteral("Код"), QStringLiteral("Имя"), QStringLiteral("Сумма")});
  model.showTexts(std::vector<QStringList>{{QStringLiteral("1"), QStringLiteral("Чай"), QStringLiteral("5")},
                                           {QStringLiteral("2")}});
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Чай"));
  EXPECT_EQ(model.text(1, 0), QStringLiteral("2"));
  EXPECT_TRUE(model.text(1, 2).isEmpty());
  EXPECT_TRUE(model.text(2, 0).isEmpty());  // past the last row
  EXPECT_TRUE(model.text(0, 3).isEmpty());  // past the last column
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Сумма"));
  // Vertical headers number the rows from one, so section 1 reads 2.
  EXPECT_EQ(model.headerData(1, Qt::Vertical).toInt(), 2);
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

  // A data grid lays its titles on the model.
  EXPECT_TRUE(model.setHeaderData(0, Qt::Horizontal, QStringLiteral("№")));
  EXPECT_EQ(model.captions().first(), QStringLiteral("№"));
  EXPECT_FALSE(model.setHeaderData(5, Qt::Horizontal, QStringLiteral("x")));

  model.clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_TRUE(model.text(0, 0).isEmpty());
}

TEST(ReportRowsModel, CallerRowsAreReadWhenShownAndSortedInPlace) {
  std::vector<int> rows{3, 1, 2};
  reports::ReportRowsModel model({QStringLiteral("Код"), QStringLiteral("Квадрат")});
  int asked = 0;
  // The callback holds rows by reference, so the vector has to outlive every read of the model.
  // Column 1 gives the square: row 0 holds 3 and reads "9".
  model.showRows(static_cast<int>(rows.size()), [&](int row, int column) {
    ++asked;
    const int v = rows[static_cast<std::size_t>(row)];
    return QString::number(column == 0 ? v : v * v);
  });
  EXPECT_EQ(asked, 0);  // nothing is made before it is asked for
  EXPECT_EQ(model.text(0, 1), QStringLiteral("9"));
  std::sort(rows.begin(), rows.end());
  // The model can't see the vector change, so the caller reports it after sorting. Row 2 then
  // holds 3, and its square reads "9".
  model.rowsChanged();
  EXPECT_EQ(model.text(0, 0), QStringLiteral("1"));
  EXPECT_EQ(model.text(2, 1), QStringLiteral("9"));
  model.sort(0);  // rows the caller keeps are sorted by the caller
  EXPECT_EQ(model.text(0, 0), QStringLiteral("1"));
}

// A title click sorts by the cells' values: numbers and dates as such, equal
// values keeping their order, texts without values by text.
TEST(ReportRowsModel, TitleSortUsesCellValuesAndIsStable) {
  struct Case {
    const char* what;
    int column;
    std::vector<QString> expectedKeys;
  };
  const Case cases[] = {
      {"sums as numbers", 1, {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("c")}},
      {"dates as dates", 2, {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("b")}},
      {"equal names keep their order",
       3,
       {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("d")}},
  };
  for (const Case& c : cases) {
    // A new model for each case: sort() moves the rows themselves, and the stable order of equal
    // names depends on starting from a, b, c, d.
    reports::ReportRowsModel model(QStringList(4, QString()));
    reports::SortedCells cells;
    // Cells go in one after another, and the model's four columns cut them into rows, so each call
    // must add exactly four. As text "100" would come before "2", and 01.12.2026 before
    // 05.03.2025; the value beside each text prevents both.
    const auto add = [&cells](const char* key, double sum, QDate date, const char* name) {
      cells.add(QString::fromLatin1(key), QString::fromLatin1(key));
      cells.add(QString::number(sum), sum);
      cells.add(date.toString(QStringLiteral("dd.MM.yyyy")), date);
      cells.add(QString::fromLatin1(name), QString::fromLatin1(name));
    };
    add("a", 9, QDate(2026, 2, 1), "x");
    add("b", 2, QDate(2026, 12, 1), "y");
    add("c", 100, QDate(2025, 3, 5), "x");
    add("d", 10, QDate(2026, 2, 2), "y");
    model.showTexts(std::move(cells), kSortRole);
    // A persistent index is updated only if the model remaps it while sorting; a plain QModelIndex
    // would go on pointing at row 2.
    const QPersistentModelIndex current = model.index(2, 0);  // row "c"
    model.sort(c.column);
    std::vector<QString> keys;
    for (int r = 0; r < model.rowCount(); ++r) keys.push_back(model.text(r, 0));
    EXPECT_EQ(keys, c.expectedKeys) << c.what;
    EXPECT_EQ(current.data().toString(), QStringLiteral("c")) << c.what << ": the current row follows its row";
    EXPECT_EQ(model.index(0, c.column).data(kSortRole), model.sortValue(0, c.column)) << c.what;
  }

  reports::ReportRowsModel plain(QStringList(1, QString()));
  plain.showTexts(std::vector<QString>{QStringLiteral("b"), QStringLiteral("a")});
  plain.sort(0, Qt::DescendingOrder);
  EXPECT_EQ(plain.text(0, 0), QStringLiteral("b"));
  plain.sort(0);
  EXPECT_EQ(plain.text(0, 0), QStringLiteral("a"));
}

}  // namespace
