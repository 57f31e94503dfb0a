// The assembly window: a new document from the settings, a picked goods item through the quantity dialog (typed and
// weighed), F5 posting with the boxes answered, and the cost tab on the new product.
#include "receipt/ui/sborka.h"
#include "assembly_fixture.h"
#include "receipt/ui/sborka_vvod.h"
#include "support/typing.h"

#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace receipttest {
namespace {

class SborkaWindow : public AssemblyFixture {
 protected:
  SborkaWindow() {
    services.settings.firm = QStringLiteral("1");
    services.settings.sklad = QString::number(kShopWarehouse);
    services.settings.okrug = 2;
    db().exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 16"));
    db().commit();
    receipt::SborkaDialogs boxes;
    boxes.say = [this](const QString& text) { said << text; };
    boxes.askOk = [this](const QString&, const QString& text) {
      asked << text;
      return true;
    };
    boxes.input = dialogs.input;
    window.setDialogs(boxes);
    receipt::SborkaNeighbours neighbours;
    neighbours.quantityDialog = [this] { return &quantity; };
    neighbours.weigh = [this] { return weight; };
    neighbours.openCostSheet = [this](int product) { costSheet = product; };
    window.setNeighbours(neighbours);
  }

  // The next quantity dialog gets `keys`: typed text, or the weight key.
  void answerQuantity(const QString& typed, bool weigh = false) {
    QTimer::singleShot(0, &quantity, [this, typed, weigh] {
      quantity.Edit1->clear();
      if (weigh)
        QTest::keyClick(quantity.Edit1, Qt::Key_Minus, Qt::KeypadModifier);
      else
        testsupport::typeText(quantity.Edit1, typed);
      QTest::keyClick(quantity.Edit1, Qt::Key_Return);
    });
  }

  receipt::Tf_vvod_sborka quantity;
  receipt::Tf_sborka window{{}, services};
  QString weight;
};

TEST_F(SborkaWindow, APickedItemIsWeighedAndF5PostsTheProduct) {
  window.openNewDocument();
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.ed_sklad->text(), QStringLiteral("Магазин"));
  EXPECT_EQ(window.ed_osn->text(), services.messages.mess(1, 46));
  EXPECT_TRUE(window.StringGrid2->isColumnHidden(receipt::assembly::ColWholesalePrice));

  answerQuantity(QStringLiteral("2"));
  window.vibor_n(QString::number(kTea));
  weight = QStringLiteral("1.2345678");
  answerQuantity({}, true);
  window.vibor_n(QString::number(kRibbon));
  ASSERT_EQ(window.document().rowCount(), 3) << said.join(u'\n').toStdString();
  // The scales' first 6 characters: 1.2345 × 4 = 4.938.
  EXPECT_EQ(window.document().cell(2, receipt::assembly::ColQuantity), QStringLiteral("1.2345"));
  EXPECT_EQ(window.ed_itog_z->text(), QStringLiteral("124.94"));

  answers = {QStringLiteral("Набор"), QStringLiteral("2"), QStringLiteral("1")};
  window.Edit2->setFocus();
  QTest::keyClick(window.Edit2, Qt::Key_F5);
  EXPECT_TRUE(window.document().doc_posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(said.last(), context.mess(28));
  EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheet2);
  EXPECT_FALSE(window.StringGrid2->isVisible());
  EXPECT_EQ(costSheet, 17);
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKODOB, FKOL from TOSTATOK where FNUMDOC = ? order by FID"),
                 {window.document().ed_num}),
            "5|2|2; 8|2|1.2345; 17|1|1");
  // The next document shows the entry grid again.
  window.openNewDocument();
  EXPECT_TRUE(window.StringGrid2->isVisible());
  EXPECT_TRUE(window.document().isEmpty());
  EXPECT_FALSE(window.document().doc_posted);
}

TEST_F(SborkaWindow, EscInTheQuantityDialogTakesTheLineBack) {
  window.openNewDocument();
  QTimer::singleShot(0, &quantity, [this] { QTest::keyClick(quantity.Edit1, Qt::Key_Escape); });
  window.vibor_n(QString::number(kTea));
  EXPECT_TRUE(window.document().isEmpty());
  EXPECT_EQ(window.StringGrid2->model()->rowCount(), 0);
}

}  // namespace
}  // namespace receipttest
