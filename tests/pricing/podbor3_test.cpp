// The repricing goods picker offscreen: a goods row and a group's batch into the repricing list, by percentage and by
// fixed price, the messages of an empty or unchecked batch, and the picker serving another window.
#include "pricing/ui/podbor3.h"
#include "pricing/ui/pereocenka.h"
#include "pricing_fixture.h"

#include <QAbstractItemModel>
#include <QSpinBox>
#include <QTest>
#include <algorithm>

namespace pricingtest {
namespace {

constexpr int kTeaGroup = 10;

class RepricingPicker : public PricingFixture {
 protected:
  RepricingPicker() {
    db().exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (10, '10', 'Бакалея', 0)"));
    db().exec(QStringLiteral("update TNOMENKL set FGROUP = 10 where FID in (5, 6, 8, 9)"));
    db().exec(QStringLiteral("update TNOMENKL set FDESCR = 'Мёд липовый  в сотах', FCENAO = 380 where FID = 9"));
    db().exec(QStringLiteral("update TNOMENKL set FCENAR = 135 where FID = 6"));
    db().commit();
    services.settings.cenap = true;
    window.openFromMenu(7, QPoint(0, 0));
    picker.hooks.repricing = [this] { return &window; };
    picker.openFor(window.frameGeometry(), 1920, kWarehouse);
  }

  QStringList gridLines() {
    QStringList lines;
    const QAbstractItemModel* model = window.StringGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(row, column).data().toString();
      lines << cells.join(u'|');
    }
    return lines;
  }
  void goTo(int fid) { picker.selectGoodsRow(picker.goods().rowOfFid(fid)); }

  // The windows keep the environment they are made with: messages go to `said`.
  shell::FormEnvironment recording() {
    shell::FormEnvironment environment;
    environment.showMessage = [this](const QString& text) { said << text; };
    return environment;
  }

  stock::Tf_pereocenka window{recording(), services};
  stock::Tf_podbor3 picker{recording(), services};
};

TEST_F(RepricingPicker, HandsGoodsOverOneByOneAndAsABatch) {
  EXPECT_EQ(services.session.goodsPickerMode, 1);
  std::vector<int> shown;
  for (int row = 0; row < picker.goods().rowCount(); ++row) shown.push_back(picker.goods().fid(row));
  EXPECT_EQ(shown, (std::vector<int>{7, 9, 6, 123, 5})) << "goods on sale by name, not the deleted one";

  // A double click carries the manufacturer's price; Enter leaves its column empty.
  goTo(9);
  picker.DBGrid1DblClick();
  goTo(5);
  picker.DBGrid1->setFocus();
  QTest::keyClick(picker.DBGrid1, Qt::Key_Return);
  EXPECT_EQ(gridLines(), QStringList({"9|Мёд липовый  в сотах|400|250|380", "5|Чай чёрный|120|80|"}));
  window.SpeedButton9Click();

  // The group's goods but the deleted one, by name, unchecked; nothing checked fills nothing.
  picker.SpeedButton4Click();
  EXPECT_EQ(said.takeLast(), QStringLiteral("Нет  товаров!"));
  picker.selectGroupRow(picker.groups().rowOfFid(kTeaGroup));
  picker.MenuItem3Click();
  ASSERT_EQ(picker.CheckListBox1->count(), 3);
  EXPECT_EQ(picker.CheckListBox1->item(0)->text(), QStringLiteral("9  400    250  Мёд липовый  в сотах"));
  EXPECT_FALSE(picker.CheckListBox1->checked(0));
  picker.SpeedButton4Click();
  EXPECT_EQ(said.takeLast(), QStringLiteral("Нет отмеченных товаров!"));
  EXPECT_TRUE(gridLines().isEmpty());

  // +10 %, no decimals: 440, 148.5 to the even 148, 132; then a fixed retail price keeping the purchase prices.
  picker.SpeedButton5Click();
  picker.RadioGroup1->setItemIndex(1);
  picker.SpinEdit1->setValue(10);
  picker.SpinEdit2->setValue(0);
  picker.SpeedButton4Click();
  EXPECT_EQ(said.takeLast(), QStringLiteral("Таблица формы переоценки заполнена новыми данными из пакетного выбора"));
  picker.CheckListBox1->setChecked(1, false);
  picker.RadioGroup1->setItemIndex(0);
  picker.Edit1->setText(QStringLiteral(" 150 "));
  picker.SpeedButton4Click();
  EXPECT_EQ(gridLines(), QStringList({"9|Мёд липовый  в сотах|440|250|0", "6|Сахар|148|30|0", "5|Чай чёрный|132|80|0",
                                      "9|Мёд липовый  в сотах|150|250|0", "5|Чай чёрный|150|80|0"}));
  // A fixed price with a letter is refused before a line is added.
  picker.Edit1->setText(QStringLiteral("15о"));
  picker.SpeedButton4Click();
  EXPECT_EQ(window.StringGrid1->model()->rowCount(), 5);
  EXPECT_TRUE(said.takeLast().startsWith(QStringLiteral("Новая цена")));

  // Serving another window, the picker hands nothing over; the batch fill takes it back.
  services.session.goodsPickerMode = 2;
  window.SpeedButton9Click();
  goTo(9);
  picker.DBGrid1DblClick();
  EXPECT_TRUE(gridLines().isEmpty());
  picker.Edit1->setText(QStringLiteral("1"));
  picker.SpeedButton4Click();
  EXPECT_EQ(services.session.goodsPickerMode, 1);
  EXPECT_EQ(gridLines().size(), 2);

  // The card's save: the live goods, on its item.
  picker.DBGrid2CellClick(picker.groups().rowOfFid(kTeaGroup));
  EXPECT_EQ(picker.goods().rowCount(), 3);
  picker.refreshFromCard(7);
  EXPECT_EQ(picker.currentGoodsKey(), 7);
}

// The design width is wider than a 1280-pixel screen: the picker shrinks to stay whole on it, codes included.
TEST_F(RepricingPicker, StaysOnANarrowScreen) {
  picker.close();
  picker.openFor(window.frameGeometry(), 1280, kWarehouse);
  EXPECT_GE(picker.x(), 0);
  EXPECT_LE(picker.x() + picker.width(), 1280 - 5);
  picker.openFor(window.frameGeometry(), 1920, kWarehouse);
  EXPECT_EQ(picker.x() + picker.width(), 1920 - 5) << "a wide screen keeps the right edge's margin";
}

// On the shops' screens the picker takes the right half and leaves the report's fields to its left in sight.
TEST_F(RepricingPicker, ProfitabilityOpeningStaysOnANarrowScreenBesideTheReport) {
  for (const QRect screen : {QRect(0, 0, 1280, 1024), QRect(0, 0, 1366, 768), QRect(0, 0, 800, 600)}) {
    SCOPED_TRACE(screen.width());
    picker.close();
    picker.resize(1335, 511);
    picker.openForProfitability(window.frameGeometry(), screen);
    EXPECT_GE(picker.x(), 0);
    EXPECT_LE(picker.x() + picker.width(), screen.width() - 5);
    EXPECT_LE(picker.width(), std::max({640, screen.width() / 2, picker.minimumSizeHint().width()}));
  }
}

}  // namespace
}  // namespace pricingtest
