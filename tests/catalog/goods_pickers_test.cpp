// The four goods pickers' grids as they all give them: Enter on a group shows its goods, Escape in the groups all
// goods again, F9 goes from one grid to the other, a click on a goods row brings its group forward, and a right
// click on a group row makes it the current group.
#include "catalog/ui/goods_picker_core.h"
#include "pricing/ui/podbor3.h"
#include "receipt/ui/podbor.h"
#include "sale/ui/podbor2.h"
#include "shell/shell_services.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "wholesale/ui/podbor_opt.h"

#include <gtest/gtest.h>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>
#include <set>

namespace {

// The two group ids are repeated as literals in the fixture's insert statements, so a change here
// must be made in the SQL too.
constexpr int kGroceries = 10;
constexpr int kDrinks = 11;
const QRect kDocument(100, 50, 800, 700);
constexpr int kScreenRight = 1920;

// A picker opened beside its document, seen through what every picker has.
struct OpenPicker {
  // Owns the picker. The raw pointers and the closure below reach into the same object, so they
  // are valid only while this window lives.
  std::unique_ptr<QWidget> window;
  QTableView* goods = nullptr;
  QTableView* groups = nullptr;
  // A call rather than a stored pointer, so each check asks the picker afresh for the list it
  // shows now, for instance after Enter has narrowed it.
  std::function<catalog::GoodsListModel&()> shown;
  catalog::GroupListModel* groupList = nullptr;
};

template <typename Picker>
OpenPicker seen(std::unique_ptr<Picker> picker, QTableView* goods, QTableView* groups,
                std::function<catalog::GoodsListModel&()> shown) {
  // Must be read before the return: the braces are evaluated left to right, and the move into the
  // window empties the unique_ptr. The address stays good afterwards, because the move hands over
  // ownership and leaves the picker where it is on the heap.
  catalog::GroupListModel* groupList = &picker->groups();
  return {std::move(picker), goods, groups, std::move(shown), groupList};
}

struct PickerCase {
  // Becomes the end of the test's name, as in All/GoodsPickers.F9GoesFromGridToGrid/Sale, so it
  // must be unique and hold only letters, digits and underscores.
  const char* name;
  std::function<OpenPicker(const shell::FormEnvironment&, shell::ShellServices&)> open;
};

// Built anew for every test and picker, four tests by four pickers, so no run sees the state
// another left behind.
class GoodsPickers : public testing::TestWithParam<PickerCase> {
 protected:
  GoodsPickers() {
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (10, '10', 'Бакалея', 0)"));
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (11, '11', 'Напитки', 0)"));
    testsupport::addGoods(db(), testsupport::GoodsRow(21, QStringLiteral("Гречка"), 80).withGroup(kGroceries));
    testsupport::addGoods(db(), testsupport::GoodsRow(22, QStringLiteral("Рис"), 90).withGroup(kGroceries));
    testsupport::addGoods(db(), testsupport::GoodsRow(23, QStringLiteral("Квас"), 50).withGroup(kDrinks));
    // The rows are in and committed before the picker opens, since the first test expects them at
    // the opening with no reload.
    db().commit();
    shell::FormEnvironment environment;
    // Collects messages instead of showing them; TearDown fails the test if there are any, those
    // from the opening included.
    environment.showMessage = [this](const QString& text) { said << text; };
    picker = GetParam().open(environment, services);
  }
  void TearDown() override { EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString(); }

  shell::Db& db() { return database.db(); }

  // A set, so neither the order of the rows nor a repeated one affects the comparison.
  std::set<int> shownGoods() {
    std::set<int> keys;
    for (int row = 0; row < picker.shown().rowCount(); ++row) keys.insert(picker.shown().fid(row));
    return keys;
  }
  int groupRow(int fid) { return picker.groupList->rowOfFid(fid); }
  // Gives 0 when the grid has no current row, which equals neither of the two group ids.
  int currentGroup() {
    const QModelIndex index = picker.groups->currentIndex();
    return index.isValid() ? picker.groupList->row(index.row()).fid : 0;
  }
  // visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
  // grid itself. The row and column must exist, as an invalid index has no rectangle to aim at.
  void clickCell(QTableView* grid, int row, int column, Qt::MouseButton button = Qt::LeftButton) {
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), button, Qt::NoModifier, cell.center());
  }

  // Declaration order matters: services is built from the database, and destruction runs
  // backwards, so the picker goes first, while the message list, services and database it was
  // opened with still exist.
  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  QStringList said;
  OpenPicker picker;
};

TEST_P(GoodsPickers, EnterOnAGroupShowsItsGoodsAndEscapeAllGoods) {
  ASSERT_GE(groupRow(kGroceries), 0);
  const std::set<int> all = shownGoods();
  // One item from each group is looked for, not an exact set, so other goods in the test database
  // would do no harm.
  EXPECT_TRUE(all.count(21) && all.count(23)) << "every live goods item at the opening";

  picker.groups->setCurrentIndex(picker.groupList->index(groupRow(kGroceries), 1));
  picker.groups->setFocus();
  QTest::keyClick(picker.groups, Qt::Key_Return);
  // Exact this time: 21 and 22 were added to group 10, while 23 belongs to group 11 and must be
  // gone.
  EXPECT_EQ(shownGoods(), (std::set<int>{21, 22}));

  QTest::keyClick(picker.groups, Qt::Key_Escape);
  const std::set<int> again = shownGoods();
  EXPECT_TRUE(again.count(21) && again.count(23)) << "all goods again";
}

TEST_P(GoodsPickers, F9GoesFromGridToGrid) {
  picker.goods->setFocus();
  QTest::keyClick(picker.goods, Qt::Key_F9);
  // The window's own focusWidget is asked, not the application's, because it remembers the focused
  // child even when the window isn't active.
  EXPECT_EQ(picker.window->focusWidget(), picker.groups);
  QTest::keyClick(picker.groups, Qt::Key_F9);
  EXPECT_EQ(picker.window->focusWidget(), picker.goods);
}

TEST_P(GoodsPickers, AClickOnAGoodsRowBringsItsGroupForward) {
  const int row = picker.shown().rowOfFid(23);
  ASSERT_GE(row, 0);
  // Clicks in the column that is already current, so only the row changes. Item 23 was added to
  // group 11, hence the group expected next.
  clickCell(picker.goods, row, picker.goods->currentIndex().column());
  EXPECT_EQ(currentGroup(), kDrinks);
}

TEST_P(GoodsPickers, ARightClickOnAGroupMakesItCurrent) {
  // Without this the test could pass with the click doing nothing.
  ASSERT_NE(currentGroup(), kDrinks);
  clickCell(picker.groups, groupRow(kDrinks), 1, Qt::RightButton);
  EXPECT_EQ(currentGroup(), kDrinks);
}

INSTANTIATE_TEST_SUITE_P(
    All, GoodsPickers,
    testing::Values(PickerCase{"Receipt",
                               [](const shell::FormEnvironment& environment, shell::ShellServices& services) {
                                 auto picker = std::make_unique<receipt::Tf_podbor>(environment, services);
                                 picker->openFor(kDocument, kScreenRight);
                                 // Taken before the move, because the order in which the arguments
                                 // of seen are evaluated is unspecified and picker may already be
                                 // empty when the grids are read.
                                 auto* p = picker.get();
                                 return seen(std::move(picker), p->DBGrid1, p->DBGrid2,
                                             [p]() -> catalog::GoodsListModel& { return p->shown(); });
                               }},
                    PickerCase{"Sale",
                               [](const shell::FormEnvironment& environment, shell::ShellServices& services) {
                                 auto picker = std::make_unique<sale::Tf_podbor2>(environment, services);
                                 picker->openFromButton(kDocument, kScreenRight);
                                 auto* p = picker.get();
                                 return seen(std::move(picker), p->DBGrid1, p->DBGrid2,
                                             [p]() -> catalog::GoodsListModel& { return p->shown(); });
                               }},
                    PickerCase{"Repricing",
                               [](const shell::FormEnvironment& environment, shell::ShellServices& services) {
                                 auto picker = std::make_unique<stock::Tf_podbor3>(environment, services);
                                 picker->openFor(kDocument, kScreenRight, 0);
                                 auto* p = picker.get();
                                 // This picker gives its list through goods(), where the other
                                 // three use shown(); the closure hides the difference from the
                                 // tests.
                                 return seen(std::move(picker), p->DBGrid1, p->DBGrid2,
                                             [p]() -> catalog::GoodsListModel& { return p->goods(); });
                               }},
                    PickerCase{"Wholesale",
                               [](const shell::FormEnvironment& environment, shell::ShellServices& services) {
                                 auto picker = std::make_unique<wholesale::Tf_Podbor_opt>(environment, services);
                                 picker->openFor(wholesale::PickMode::Shipment, std::nullopt, kDocument.top(),
                                                 kScreenRight);
                                 auto* p = picker.get();
                                 // Here the goods are in DBGrid2 and the groups in DBGrid3, one
                                 // number further on than in the other pickers.
                                 return seen(std::move(picker), p->DBGrid2, p->DBGrid3,
                                             [p]() -> catalog::GoodsListModel& { return p->shown(); });
                               }}),
    [](const testing::TestParamInfo<PickerCase>& info) { return std::string(info.param.name); });

}  // namespace
