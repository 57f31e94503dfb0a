// The packing, container and package-stocktaking windows offscreen: their openers, what their commands write, and
// the scale's weight in the packing window.

#include "reports/report.h"
#include "shell/db.h"
#include "shell/shell_services.h"
#include "stock/ui/fasovka.h"
#include "stock/ui/invent_u.h"
#include "stock/ui/tara.h"
#include "support/goods_rows.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

namespace {

// Fixture that gives the tests a database of their own and services built on it, so rows written
// by one do not reach another. Messages the windows show through the environment are collected in
// said_ instead of a dialog, which lets a test check both the wording and the silence.
class PackingWindows : public testing::Test {
 protected:
  PackingWindows() : services_(database_.db()) {
    environment_.showMessage = [this](const QString& text) { said_ << text; };
    // These settings shape the expected values below: "98" starts the 13-digit label code, and two
    // rounding places turn 31.375 into 31.38.
    services_.settings.fas2 = QStringLiteral("98");
    services_.settings.okrug = 2;
    services_.settings.fasshtrich = QStringLiteral(DERADO7RE_FORMS_DIR "/fasovka.lrf");
  }
  shell::Db& db() { return database_.db(); }
  // Reads through the windows' own connection, so uncommitted writes show here too. To prove that
  // a command committed, roll back before calling it. Fields are joined with | and rows with "; ".
  std::string rows(const QString& sql, const QVariantList& values = {}) {
    return testsupport::queryRows(db(), sql, values);
  }

  // Declared before services_, which takes its connection in the constructor. Members are built in
  // declaration order, so swapping them would hand over a database not yet constructed.
  testsupport::TestDatabase database_;
  shell::ShellServices services_;
  shell::FormEnvironment environment_;
  QStringList said_;
};

TEST_F(PackingWindows, ContainersOpenByRightsAndRecordMovements) {
  stock::Tf_tara window(environment_, services_);
  window.openFromMenu(3, QPoint(0, 0));
  EXPECT_FALSE(window.isVisible());
  window.openFromMenu(5, QPoint(0, 0));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.DateEdit3->date(), QDate::currentDate());

  // Typed key by key so that the field's input filter sees the dash, the dot and the letter;
  // setText would put the finished text in at once.
  QTest::keyClicks(window.Edit1, QStringLiteral("5-0.0a"));  // digits only
  EXPECT_EQ(window.Edit1->text(), QStringLiteral("500"));
  window.SpeedButton1Click();  // no count: nothing, not a word
  EXPECT_TRUE(said_.isEmpty());
  window.Edit2->setText(QStringLiteral("10"));
  window.SpeedButton1Click();
  window.Edit3->setText(QStringLiteral("500"));
  window.Edit4->setText(QStringLiteral("5"));
  window.SpeedButton2Click();
  window.Edit5->setText(QStringLiteral("500"));
  // 10 came in and 5 went out, so the balance of container 500 is 5. The outgoing movement is
  // stored as -5 with its own FVID, which lets a plain sum give the balance.
  window.SpeedButton3Click();
  EXPECT_EQ(window.DBEdit1->text(), QStringLiteral("5"));
  EXPECT_EQ(said_, QStringList({"OK", "OK", "OK"}));
  EXPECT_EQ(rows(QStringLiteral("select FEMK, FKOL, FVID from TTARA order by FID")), "500|10|1; 500|-5|3");

  // Answers yes at once, since a real question box would block the offscreen run.
  window.confirm = [](const QString&) { return true; };
  window.DateEdit4->setDate(QDate::currentDate());
  window.SpeedButton4Click();
  window.SpeedButton3Click();
  // With today's movements removed, the recalculated balance is blank, not "0".
  EXPECT_EQ(window.DBEdit1->text(), QString());
  said_.clear();
  window.DateEdit4->clear();
  window.SpeedButton4Click();
  EXPECT_EQ(said_, QStringList{QStringLiteral("ERROR!")});
}

TEST_F(PackingWindows, PackingMakesAWeightLabelFromTheScaleAndPreviewsIt) {
  testsupport::addGoods(db(), testsupport::GoodsRow(123, QStringLiteral("Сыр"), 125.5).withUnit(QStringLiteral("кг")));
  testsupport::addGoods(db(), testsupport::GoodsRow(124, QStringLiteral("Хлеб"), 40));
  db().commit();
  stock::Tf_fasovka window(environment_, services_);
  // The scale reports grams as text: 250 is 0.250 kg, and at 125.5 per kg that makes 31.375, shown
  // as 31.38.
  window.hooks.readScale = [] { return QStringLiteral("250"); };
  std::vector<QString> previews;
  // The text is exported inside the hook because the report arrives by reference and need not
  // outlive the call.
  window.hooks.previewLabel = [&previews](const reports::PreparedReport& r) {
    previews.push_back(reports::exportText(r));
  };
  window.openFromMenu(QPoint(0, 0));
  ASSERT_EQ(window.goodsList()->rowCount(), 2);
  const int cheeseRow = window.goodsList()->rowOfFid(123);
  window.DBGrid1->setCurrentIndex(window.goodsList()->index(cheeseRow, 0));
  // KeypadModifier makes this the minus of the numeric keypad, which is the scale key; it fills in
  // the weight and the sum.
  QTest::keyClick(window.DBGrid1, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(window.Edit1->text(), QStringLiteral("250"));
  EXPECT_EQ(window.Edit2->text(), QStringLiteral("31.38"));
  window.SpeedButton1Click();
  // The code is 98, then goods 00123, then grams 00250, then the EAN-13 check digit. Odd places
  // add up to 18, even places to 12, and 18 + 3 * 12 = 54 needs 6 to reach 60.
  EXPECT_EQ(window.Edit3->text(), QStringLiteral("9800123002506"));
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKOLVO, FSHKOD, FSUMR from TFASOVKA")), "123|250|9800123002506|31.38");

  window.DBGrid3->setCurrentIndex(window.DBGrid3->model()->index(0, 0));
  window.SpeedButton7Click();
  ASSERT_EQ(previews.size(), 1u) << said_.join(u'\n').toStdString();
  EXPECT_TRUE(previews[0].contains(QStringLiteral("Сыр"))) << previews[0].toStdString();
  EXPECT_EQ(rows(QStringLiteral("select count(*) from TFASOVKA")), "1");  // the preview writes nothing

  // Piece goods refuse the scale key in the goods grid.
  window.DBGrid1->setCurrentIndex(window.goodsList()->index(window.goodsList()->rowOfFid(124), 0));
  // Drops earlier messages so that the count below covers the refusal alone.
  said_.clear();
  QTest::keyClick(window.DBGrid1, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(said_.size(), 1) << window.currentGoods() << window.Edit1->text().toStdString();
  window.hooks.confirm = [](const QString&, const QString&) { return true; };
  window.MenuItem5Click();
  EXPECT_EQ(rows(QStringLiteral("select count(*) from TFASOVKA")), "0");
}

TEST_F(PackingWindows, PackageStocktakingBalancesChangeAndDeletions) {
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (1, '1', 'Основной', '')"));
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (2, '2', 'Второй', '')"));
  const QDate day(2026, 3, 1);
  int key = 0;
  // The tuples are goods, warehouse and packages, and the quantity is ten times the packages.
  // Goods 5 lies in both warehouses, so a command that forgets to filter by warehouse shows up in
  // the checks.
  for (const auto& [goods, warehouse, packages] : {std::tuple{5, 1, 3}, std::tuple{6, 1, 2}, std::tuple{5, 2, 7}})
    db().exec(QStringLiteral("insert into TUPAK (FID, FTOVAR, FDATE, FDESCR, FUPAK, FKOLVO, FUD, FSKLAD) "
                             "values (?, ?, ?, 'Чай', ?, ?, 0, ?)"),
              {++key, goods, day, packages, packages * 10, warehouse});
  db().commit();
  // Moves the generator past the hand-numbered keys 1 to 3. Rows the window adds then cannot
  // collide with them and can be picked out by FID > 100.
  db().exec(QStringLiteral("set generator GEN_TUPAK_ID to 100"));
  db().commit();
  stock::Tf_invent_u window(environment_, services_);
  bool answer = true;
  window.confirm = [&answer](const QString&, const QString&) { return answer; };
  window.openFromStocktakingList(QPoint(0, 0));
  QAbstractItemModel* warehouses = window.DBGrid1->model();
  // Looks the warehouse up by name, so the test does not depend on the order of the list.
  for (int r = 0; r < warehouses->rowCount(); ++r)
    if (warehouses->index(r, 0).data().toString() == QStringLiteral("Основной"))
      window.DBGrid1->setCurrentIndex(warehouses->index(r, 0));
  ASSERT_EQ(window.currentWarehouse(), 1) << said_.join(u'\n').toStdString();
  window.SpeedButton5Click();
  ASSERT_EQ(window.balances().size(), 2u);
  // The grid shows each balance's goods, name, packages, date and quantity.
  const QAbstractItemModel* grid = window.DBGrid2->model();
  QStringList shown;
  for (int r = 0; r < grid->rowCount(); ++r)
    for (int c = 0; c < grid->columnCount(); ++c) shown << grid->index(r, c).data().toString();
  EXPECT_EQ(shown.join(u'|'), QStringLiteral("5|Чай|3|01.03.2026|30|6|Чай|2|01.03.2026|20"));

  // Blanks do not convert: refused, nothing written.
  window.SpeedButton3Click();
  EXPECT_EQ(said_.size(), 1);
  EXPECT_EQ(rows(QStringLiteral("select count(*) from TUPAK")), "3");
  window.Edit1->setText(QStringLiteral("4"));
  // The decimal comma is accepted as input and is stored as 12.5.
  window.Edit2->setText(QStringLiteral("12,5"));
  window.SpeedButton3Click();
  db().rollback();  // committed by the change
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FSKLAD, FUPAK, FKOLVO from TUPAK where FID > 100")), "5|1|4|12.5");
  EXPECT_EQ(window.currentWarehouse(), 1);
  ASSERT_TRUE(window.balancesOpen());
  // The new count of 4 replaces the old 3 for goods 5, and goods 6 keeps 2, giving 6. Adding the
  // old and new rows together would give 9.
  EXPECT_EQ(window.balances()[0].packages + window.balances()[1].packages, 6);

  window.DBGrid2->setCurrentIndex(window.DBGrid2->model()->index(0, 0));
  // Copied before the deletion, after which the current balance may be another one. The goods is
  // read from the row, so the order after the refresh does not matter.
  const int goods = window.currentBalance()->goods;
  window.MenuItem2Click();
  db().rollback();
  EXPECT_EQ(rows(QStringLiteral("select count(*) from TUPAK where FSKLAD = 1 and FTOVAR = ?"), {goods}), "0");
  // Clears what is left of the current warehouse; the row of warehouse 2 has to survive.
  window.MenuItem1Click();
  db().rollback();
  EXPECT_EQ(rows(QStringLiteral("select FSKLAD, FTOVAR from TUPAK")), "2|5");
}

}  // namespace
