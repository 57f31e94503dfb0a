// The wholesale goods picker and quantity dialog without a screen: picks into a real wholesale window in both modes,
// the views and sorts on a small ledger, the keys and the type-ahead; the dialog's scales, Enter and Esc.
#include "support/typing.h"
#include "wholesale/ui/opt.h"
#include "wholesale/ui/opt_lines_model.h"
#include "wholesale/ui/podbor_opt.h"
#include "wholesale/ui/vvod_opt.h"
#include "wholesale_fixture.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace wholesaletest {
namespace {

using namespace wholesale;
using testsupport::GoodsRow;

class OptPickerWindow : public WholesaleFixture {
 protected:
  OptPickerWindow() {
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (2, '2', 'Напитки', 0)"));
    db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (2, '2', 'Второй склад', ' ')"));
    addGoods(GoodsRow(7, QStringLiteral("Кофе"), 300).withGroup(2), 250);
    addGoods(GoodsRow(8, QStringLiteral("Какао"), 200).withGroup(2), 150);
    addGoods(GoodsRow(9, QStringLiteral("Квас"), 50).withGroup(2), 40);
    db().exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 9"));
    // Кофе kept in two warehouses, 5 + 3; Какао 10 in one; Квас deleted.
    testsupport::addLedgerRow(db(), 7, 1, 1, 5);
    testsupport::addLedgerRow(db(), 7, 2, 1, 3);
    testsupport::addLedgerRow(db(), 8, 1, 1, 10);
    testsupport::addLedgerRow(db(), 9, 1, 1, 1);
    db().commit();
    services.settings.nomess = true;
    window.setDialogs({[this](const QString& text) { said << text; },
                       [this](const QString&, const QString& text) {
                         asked << text;
                         return answer;
                       },
                       [](const QString&, const QString&) { return true; },
                       {}});
    window.openNewDocument();
    picker.hooks.ship = [this](const QString& key) { window.vibor(Currency::fromInt(1), key); };
    picker.hooks.reprice = [this](qint64 key) { window.pickForRepricing(key); };
    picker.hooks.focusEntryLine = [this] { ++focusedEntry; };
  }

  // The shown list as "key:code:stock" per row.
  std::string shownRows() {
    std::string out;
    for (int row = 0; row < picker.shown().rowCount(); ++row) {
      if (!out.empty()) out += "; ";
      out += QString::number(picker.shown().fid(row)).toStdString() + ':' + picker.shownCode(row).toStdString();
      if (picker.stockView())
        out += ':' + picker.shown().index(row, kOptPickerStockColumn).data().toString().toStdString();
    }
    return out;
  }
  int groupRow(int fid) { return picker.groups().rowOfFid(fid); }
  void onRow(int row, int column) { picker.selectGoodsRow(row, column); }
  void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(picker.DBGrid2, static_cast<Qt::Key>(key), modifiers);
  }

  Tf_opt window{{}, services};
  Tf_Podbor_opt picker{{}, services};
  int focusedEntry = 0;
};

TEST_F(OptPickerWindow, ShipmentPicksAddLinesAndRepricingPicksAddRowsOnce) {
  picker.openFor(PickMode::Shipment, std::nullopt, 0, 1920);
  // Live goods by name: Какао, Кофе, Сахар, Чай.
  ASSERT_EQ(shownRows(), "8:8; 7:7; 6:6; 5:5");
  onRow(1, kOptPickerNameColumn);
  picker.DBGrid2DblClick();
  ASSERT_EQ(window.document().rowCount(), 2);
  EXPECT_EQ(window.document().cell(1, ColGoods).trimmed(), QStringLiteral("7"));
  EXPECT_EQ(shownRows(), "8:8; 7:7V; 6:6; 5:5");  // the mark, for the eye only
  key(Qt::Key_Up);
  key(Qt::Key_Return);  // Enter hands over without a mark
  EXPECT_EQ(window.document().rowCount(), 3);
  EXPECT_EQ(shownRows(), "8:8; 7:7V; 6:6; 5:5");
  EXPECT_EQ(value(QStringLiteral("select FKOD from TNOMENKL where FID = 7")).toString().trimmed(), "7");

  picker.openFor(PickMode::Repricing, std::nullopt, 0, 1920);
  EXPECT_EQ(shownRows(), "8:8; 7:7; 6:6; 5:5");  // a new reading drops the marks
  window.SpeedButton18Click();
  onRow(3, kOptPickerNameColumn);
  key(Qt::Key_Return);  // Enter adds the item as the double click does
  EXPECT_EQ(window.StringGrid3->model()->rowCount(), 1);
  picker.DBGrid2DblClick();  // listed already
  key(Qt::Key_Return);
  onRow(0, kOptPickerNameColumn);
  picker.DBGrid2DblClick();
  ASSERT_EQ(window.StringGrid3->model()->rowCount(), 2);
  EXPECT_EQ(window.StringGrid3->model()->index(0, 0).data().toString(), "5");
  EXPECT_EQ(window.StringGrid3->model()->index(1, 0).data().toString(), "8");
  EXPECT_EQ(window.StringGrid3->model()->index(1, 2).data().toString(), "150");
  EXPECT_EQ(window.document().rowCount(), 3);
}

TEST_F(OptPickerWindow, ViewsAndSortsKeepTheirRowsAndTheGroup) {
  picker.openFor(PickMode::Shipment, std::nullopt, 0, 1920);
  picker.DBGrid3CellClick(groupRow(2));  // the group's goods with their keys
  EXPECT_EQ(shownRows(), "8:8; 7:7");
  picker.DBGrid2TitleClick(kOptPickerStockColumn);  // no balance read: nothing changes
  EXPECT_EQ(shownRows(), "8:8; 7:7");
  picker.DBGrid3RightClick(groupRow(2));  // one row a goods item, its balance over the warehouses
  ASSERT_TRUE(picker.stockView());
  EXPECT_EQ(shownRows(), "8:8:10; 7:7:8");
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("Подбор"));
  picker.DBGrid2TitleClick(kOptPickerStockColumn);  // by balance, still the group
  EXPECT_EQ(shownRows(), "7:7:8; 8:8:10");
  picker.DBGrid2TitleClick(kOptPickerCodeColumn);
  EXPECT_EQ(shownRows(), "7:7:8; 8:8:10");
  picker.SpeedButton11Click();  // back to the list of all goods
  EXPECT_FALSE(picker.stockView());
  EXPECT_TRUE(picker.DBGrid2->isColumnHidden(kOptPickerStockColumn));
  picker.DBGrid2TitleClick(kOptPickerPriceColumn);  // the wholesale price
  EXPECT_EQ(shownRows(), "6:6; 5:5; 8:8; 7:7");
  picker.SpeedButton11Click();  // every goods item with a balance
  EXPECT_EQ(shownRows(), "8:8:10; 7:7:8");

  // The down arrow stops at the last row.
  onRow(1, kOptPickerNameColumn);
  key(Qt::Key_Down);
  EXPECT_EQ(picker.currentGoodsRow(), 1);
  key(Qt::Key_F8);
  EXPECT_EQ(focusedEntry, 1);
}

TEST_F(OptPickerWindow, TypeAheadFindsByNameCodeAndWholesalePrice) {
  picker.openFor(PickMode::Shipment, std::nullopt, 0, 1920);
  const QString caption = picker.windowTitle();
  ASSERT_FALSE(caption.isEmpty());
  struct Case {
    int column;
    QString typed;
    int foundKey;
  };
  const Case cases[] = {
      {kOptPickerNameColumn, QStringLiteral("Са"), 6},
      {kOptPickerCodeColumn, QStringLiteral("7"), 7},
      {kOptPickerCodeColumn, QStringLiteral("x"), 8},  // refused: the list stays on its first row
      {kOptPickerPriceColumn, QStringLiteral("100"), 5},
  };
  for (const Case& c : cases) {
    onRow(0, c.column);
    key(Qt::Key_Escape);
    EXPECT_EQ(picker.windowTitle(), caption);  // the picker's own, never an empty title bar
    testsupport::typeText(picker.DBGrid2, c.typed);
    EXPECT_EQ(picker.currentGoodsKey(), c.foundKey) << c.typed.toStdString();
    EXPECT_EQ(services.session.typeAheadText, c.typed == u"x" ? QString() : c.typed);
  }
}

TEST_F(OptPickerWindow, QuantityDialogWeighsWritesAndEscTakesTheNewLineBack) {
  testsupport::addLedgerRow(db(), 6, kWarehouse, 1, 100);
  db().commit();
  Tf_vvod_opt dialog;
  QString weight = QStringLiteral("1.2500");
  OptNeighbours neighbours;
  neighbours.quantityDialog = [&](const QuantityRequest& request) {
    dialog.run(window.entry(), request, [&] { return weight; });
  };
  window.setNeighbours(std::move(neighbours));
  const auto keys = [&](std::function<void()> typing) { QTimer::singleShot(0, &dialog, std::move(typing)); };

  // Goods by the kilogram: the keypad minus reads the scales; Esc does not undo a written line.
  keys([&] {
    weight = QStringLiteral("E");  // no answer: the text stays
    QTest::keyClick(dialog.Edit1, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_TRUE(dialog.Edit1->text().isEmpty());
    weight = QStringLiteral("1.2500");
    QTest::keyClick(dialog.Edit1, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("1.2500"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
  });
  window.vibor(Currency::fromInt(1), QStringLiteral("6"));
  ASSERT_EQ(window.document().rowCount(), 2);
  EXPECT_EQ(window.document().amount(1, ColQuantity), Currency::fromUnits(12500));

  // A new line left by Esc is taken back; "-" and "l" type nothing, a letter a "0".
  keys([&] {
    testsupport::typeText(dialog.Edit1, QStringLiteral("2-lx"));
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("20"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Escape);
  });
  window.vibor(Currency::fromInt(1), QStringLiteral("7"));
  EXPECT_EQ(window.document().rowCount(), 2);
  EXPECT_FALSE(dialog.isVisible());

  // A barcode scanned into the field (its keys at a scanner's pace) is refused whole; Ctrl+A types no "0".
  QString kept;
  keys([&] {
    testsupport::typeText(dialog.Edit1, QStringLiteral("3"));
    QTest::keyClick(dialog.Edit1, Qt::Key_End);  // the hand's key, long before the scan
    dialog.scanGuard().paceMs = 60000;
    QTest::keyClicks(dialog.Edit1, QStringLiteral("4600000000017"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    QTest::keyClick(dialog.Edit1, Qt::Key_A, Qt::ControlModifier);
    kept = dialog.Edit1->text();
    dialog.scanGuard().paceMs = -1;
    QTest::keyClick(dialog.Edit1, Qt::Key_End);
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
  });
  window.vibor(Currency::fromInt(1), QStringLiteral("7"));
  EXPECT_EQ(kept, QStringLiteral("3"));
  ASSERT_EQ(window.document().rowCount(), 3);
  EXPECT_EQ(window.document().amount(2, ColQuantity), Currency::fromInt(3));
}

}  // namespace
}  // namespace wholesaletest
