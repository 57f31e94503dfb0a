// The same-barcode chooser at the desk: a scan in farm mode shows it, keys and clicks pick the row, Esc and the close
// box pick none.
#include "sale/ui/vibor.h"
#include "scan_fixture.h"

#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace saletest {
namespace {

using sale::ColGoods;
using sale::ColQuantity;

const QString kShared = QStringLiteral("4650000000000");

// Three goods on one barcode, the third in two warehouses: four rows to choose from.
class ChooserScan : public ScanFixture {
 protected:
  ChooserScan() {
    services.settings.farm = true;
    using testsupport::GoodsRow;
    // The three goods share name and barcode and differ in price and extra text, which the chooser
    // shows as the series.
    testsupport::addGoods(
        db(), GoodsRow(31, QStringLiteral("Аспирин"), 50).withBarcode(kShared).withExtra(QStringLiteral("С1")));
    testsupport::addGoods(
        db(), GoodsRow(32, QStringLiteral("Аспирин"), 55).withBarcode(kShared).withExtra(QStringLiteral("С2")));
    testsupport::addGoods(
        db(), GoodsRow(33, QStringLiteral("Аспирин"), 60).withBarcode(kShared).withExtra(QStringLiteral("С3")));
    // Goods, then warehouse, with the quantity last. Goods 33 has 1 in warehouse 0 and 2 in
    // warehouse 1, which makes the fourth row.
    testsupport::addLedgerRow(db(), 31, 0, 1, 3);
    testsupport::addLedgerRow(db(), 32, 0, 1, 4);
    testsupport::addLedgerRow(db(), 33, 0, 1, 1);
    testsupport::addLedgerRow(db(), 33, 1, 1, 2);
    db().commit();

    // A known place for the sale window, since the chooser is expected 20 right of and 20 below
    // its position.
    saleWindow.setGeometry(100, 120, 900, 600);
    saleWindow.show();
    adder.hooks.choose = sale::saleChooser(chooser, &saleWindow);
  }

  // Scans the shared barcode; `operate` runs once the chooser waits for the
  // seller, with the rows it shows. A chooser still open after five seconds
  // is closed, so that a fault fails the test instead of hanging it.
  sale::ScanResult scanWith(const std::function<void()>& operate) {
    // The timer must be set before the scan, because SHKOD_V returns only after the chooser has
    // closed. It fires inside the chooser's own event loop. The rows are copied at that moment, as
    // the chooser's list is empty once it closes.
    QTimer::singleShot(0, &chooser, [this, operate] {
      shown = chooser.rows();
      shownAt = chooser.pos();
      wasVisible = chooser.isVisible();
      operate();
    });
    // Bound to the chooser, so the timer is dropped when the chooser is destroyed before the five
    // seconds are up.
    QTimer::singleShot(5000, &chooser, [this] { chooser.close(); });
    return recognition.SHKOD_V(kShared);
  }

  QString cell(int row, int column) const { return chooser.DBGrid1->model()->index(row, column).data().toString(); }

  QWidget saleWindow;
  sale::Tf_vibor chooser{{}, services};
  std::vector<sale::StockCandidate> shown;
  QPoint shownAt;
  bool wasVisible = false;
};

TEST_F(ChooserScan, ListsEveryGoodsAndWarehouseInStockUnderTheDesignTitles) {
  QStringList titles;
  std::vector<QStringList> cells;
  scanWith([&] {
    const QAbstractItemModel* model = chooser.DBGrid1->model();
    for (int column = 0; column < model->columnCount(); ++column)
      titles << model->headerData(column, Qt::Horizontal).toString();
    for (int row = 0; row < model->rowCount(); ++row)
      cells.push_back({cell(row, 0), cell(row, 1), cell(row, 2), cell(row, 3), cell(row, 4)});
    // Ends the scan once the cells are read. Otherwise the chooser would wait for the five-second
    // timer.
    QTest::keyClick(chooser.DBGrid1, Qt::Key_Escape);
  });
  EXPECT_TRUE(wasVisible);
  EXPECT_EQ(shownAt, saleWindow.pos() + QPoint(20, 20));
  EXPECT_EQ(titles, QStringList({"Код", "Наименование", "Цена", "Серия", "Остаток"}));
  // Sorted because the order of the rows is not part of this test. The two rows of goods 33 differ
  // in the remainder alone, so "1" comes before "2".
  std::sort(cells.begin(), cells.end());
  EXPECT_EQ(cells, (std::vector<QStringList>{{"31", "Аспирин", "50", "С1", "3"},
                                             {"32", "Аспирин", "55", "С2", "4"},
                                             {"33", "Аспирин", "60", "С3", "1"},
                                             {"33", "Аспирин", "60", "С3", "2"}}));
}

// Keys sent to the grid one after another, and the row they should end on.
struct ViborKeyCase {
  const char* name;
  std::vector<Qt::Key> keys;
  int picked;  // the row of the list the line comes from; -1: none
};

class ChooserKeys : public ChooserScan, public testing::WithParamInterface<ViborKeyCase> {};

TEST_P(ChooserKeys, PickTheRowUnderTheCursorOrNone) {
  const ViborKeyCase& c = GetParam();
  const sale::ScanResult result = scanWith([&] {
    for (const Qt::Key key : c.keys) QTest::keyClick(chooser.DBGrid1, key);
  });
  EXPECT_FALSE(chooser.isVisible());
  EXPECT_TRUE(chooser.rows().empty()) << "the chooser lets go of its list";
  // Guards the index into `shown` below.
  ASSERT_EQ(shown.size(), 4u);
  if (c.picked < 0) {
    EXPECT_EQ(result.added.outcome, sale::AddOutcome::Unchanged);
    // Row 0 is there before any scan, so a count of 1 means nothing was added, and the first goods
    // line is row 1.
    EXPECT_EQ(document.rowCount(), 1) << "no line";
    return;
  }
  ASSERT_EQ(result.added.outcome, sale::AddOutcome::Added);
  ASSERT_EQ(document.rowCount(), 2);
  // Compared with the list as it was shown, so the test does not rely on a fixed order of the
  // goods.
  EXPECT_EQ(document.cell(1, ColGoods), QString::number(shown[static_cast<size_t>(c.picked)].goods));
  // A pick adds one piece, whatever remainder its row shows.
  EXPECT_EQ(document.amount(1, ColQuantity), shell::Currency::fromInt(1));
  ASSERT_TRUE(state.totals.has_value()) << "the sale's totals follow the line";
}

// The rows run from 0 to 3. PageDown lands on 3 and Up steps back to 2, while five Downs from row
// 0 stop at 3.
INSTANTIATE_TEST_SUITE_P(
    Keys, ChooserKeys,
    testing::Values(ViborKeyCase{"EnterOnTheFirstRow", {Qt::Key_Return}, 0},
                    ViborKeyCase{"DownDownEnter", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 2},
                    ViborKeyCase{"PageDownUpKeypadEnter", {Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Enter}, 2},
                    ViborKeyCase{"DownPastTheEndStaysOnTheLast",
                                 {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
                                 3},
                    ViborKeyCase{"EscAfterMovingPicksNone", {Qt::Key_Down, Qt::Key_Escape}, -1},
                    ViborKeyCase{"EscAtOncePicksNone", {Qt::Key_Escape}, -1}),
    [](const testing::TestParamInfo<ViborKeyCase>& info) { return std::string(info.param.name); });

TEST_F(ChooserScan, AClickOnACellPicksItsRow) {
  scanWith([&] {
    QTableView* grid = chooser.DBGrid1;
    // visualRect is in the viewport's coordinates, so the click has to go to the viewport and not
    // to the grid. The series column is used to show that a click need not hit the first cell.
    const QRect cellRect = grid->visualRect(grid->model()->index(1, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect.center());
  });
  ASSERT_EQ(document.rowCount(), 2);
  EXPECT_EQ(document.cell(1, ColGoods), QString::number(shown[1].goods));
  EXPECT_FALSE(chooser.isVisible());
}

// Closing the window gives the same outcome as Esc: the scan ends and the document stays as it
// was.
TEST_F(ChooserScan, TheCloseBoxPicksNone) {
  const sale::ScanResult result = scanWith([&] { chooser.close(); });
  EXPECT_TRUE(wasVisible);
  EXPECT_EQ(result.added.outcome, sale::AddOutcome::Unchanged);
  EXPECT_EQ(document.rowCount(), 1);
}

// Each scan shows the chooser afresh: a pick of the first scan is not the
// answer of the second.
TEST_F(ChooserScan, EachScanAsksAgain) {
  scanWith([&] { QTest::keyClick(chooser.DBGrid1, Qt::Key_Return); });
  // Still 2 rows after this scan: the first one added its line, and Esc added none.
  scanWith([&] { QTest::keyClick(chooser.DBGrid1, Qt::Key_Escape); });
  EXPECT_EQ(document.rowCount(), 2);
  scanWith([&] {
    // One Down reaches row 1 only if the cursor starts on the first row again, so this also checks
    // that no earlier position is kept.
    QTest::keyClick(chooser.DBGrid1, Qt::Key_Down);
    QTest::keyClick(chooser.DBGrid1, Qt::Key_Return);
  });
  ASSERT_EQ(document.rowCount(), 3);
  // `shown` is overwritten by each scan, so this is the list of the third.
  EXPECT_EQ(document.cell(2, ColGoods), QString::number(shown[1].goods));
}

}  // namespace
}  // namespace saletest
