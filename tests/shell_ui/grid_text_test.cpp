// A grid's own text is what it paints: the model's display text, a copy and the accessible cell's name carry the
// regional separator, the editor the line's text; the columns grow to the values they show.
#include "shell/ui/components.h"
#include "shell/ui/grid_lines_model.h"
#include "shell/ui/lines_table_model.h"
#include "shell/ui/number_delegate.h"
#include "support/locale_for.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <array>
#include <vector>

namespace gridtext {
namespace {

const QStringList& titles() {
  static const QStringList list = {QStringLiteral("Наименование"), QStringLiteral("Кол-во"), QStringLiteral("Сумма")};
  return list;
}

struct Line {
  std::array<QString, 3> cells;
  const QString& operator[](int column) const { return cells[static_cast<size_t>(column)]; }
};

// The lines of a document read back from the database: points.
class ReadBackLines : public shell::LinesTableModel {
 public:
  explicit ReadBackLines(std::vector<Line> lines)
      : LinesTableModel(3, {1}, static_cast<int>(lines.size())), lines_(std::move(lines)) {}

 protected:
  int lineCount() const override { return static_cast<int>(lines_.size()); }
  QString text(int row, int column) const override { return lines_[static_cast<size_t>(row)][column]; }

 private:
  std::vector<Line> lines_;
};

const std::vector<Line> kLines = {{{QStringLiteral("Молоко 3.2%"), QStringLiteral("55.5"), QStringLiteral("2163.625")}},
                                  {{QStringLiteral("Хлеб"), QStringLiteral("2"), QStringLiteral("12")}}};

TEST(GridText, WhatAReaderHearsAndACopyTakesIsWhatThePaintShows) {
  const testsupport::LocaleFor russian{QLocale(QLocale::Russian, QLocale::Russia)};
  std::vector<Line> document = kLines;
  ReadBackLines lines(kLines);
  shell::GridLinesModel<Line> snapshot(document, {3, &titles});
  snapshot.refresh();
  for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{&lines, &snapshot}) {
    QWidget window;
    auto* grid = new QTableView(&window);
    grid->setModel(model);
    shell::showRegionalNumbers(&window);
    window.show();
    const QModelIndex quantity = model->index(0, 1);
    EXPECT_EQ(quantity.data().toString(), QStringLiteral("55,5"));
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("2163,625"));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Молоко 3.2%"));  // a name stays as written
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("2"));
    // The delegate paints the same text.
    EXPECT_EQ(static_cast<QStyledItemDelegate*>(grid->itemDelegate())->displayText(quantity.data(), QLocale()),
              QStringLiteral("55,5"));

    grid->setCurrentIndex(quantity);
    grid->setFocus();
    QApplication::clipboard()->clear();
    QTest::keySequence(grid, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("55,5"));

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_TRUE(table && table->tableInterface());
    QAccessibleInterface* cell = table->tableInterface()->cellAt(0, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("55,5"));
  }
  // The editor gets the line's own text, shown with the regional separator by the delegate.
  EXPECT_EQ(lines.index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("55.5"));
}

TEST(GridText, ColumnsGrowToTheValuesTheyShowTheNameTakesWhatIsLeft) {
  std::vector<Line> document = {{{QStringLiteral("Чай"), QStringLiteral("1"), QStringLiteral("1")}}};
  shell::GridLinesModel<Line> model(document, {3, &titles});
  model.refresh();
  shell::TDBGrid grid;
  grid.setModel(&model);
  grid.horizontalHeader()->setStretchLastSection(false);
  grid.resize(900, 200);
  grid.show();
  document.push_back({{QStringLiteral("Кофе"), QStringLiteral("400.7"), QStringLiteral("1234567890.125")}});
  model.refresh();  // rows come after the grid was shown, as a report's do
  QHeaderView* header = grid.horizontalHeader();
  for (int column : {1, 2}) {
    EXPECT_GE(header->sectionSize(column), static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(column))
        << column;
    EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
  }
  // The spare width goes to the name.
  EXPECT_EQ(header->length(), grid.viewport()->width());
}

}  // namespace
}  // namespace gridtext
