// The assembly's cost sheet tab offscreen: a product's assembly lines into the materials, a work line, writing the
// sheet and the price, the stored lines, their deletion, and the office document made from them.
#include "pricing/ui/cost_sheet_tab.h"
#include "pricing_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QSpinBox>
#include <QTableWidget>

namespace pricingtest {
namespace {

class CostSheetTabTest : public PricingFixture {
 protected:
  CostSheetTabTest() {
    // The value A-7 ties product 9 to its assembly lines: the same text stands in FNUMDOC of the
    // rows inserted below, and without it openFor(9) would have no materials to show.
    db().exec(QStringLiteral("update TNOMENKL set FDATAV = 'A-7' where FID = 9"));
    db().exec(QStringLiteral("update TFIRM set FSHORTNAME = 'Мастерская' where FID = 11"));
    for (const auto& [line, name, quantity, purchase, retail] :
         {std::tuple{1, "Корпус", 1.0, 120.0, 150.0}, std::tuple{2, "Плата", 2.0, 80.0, 100.0}})
      db().exec(QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FDESCR, FKOL, FSUMZS, FSUMRS, FSUMOS) values "
                               "(?, 'A-7', ?, ?, ?, ?, 0)"),
                {line, QString::fromUtf8(name), quantity, purchase, retail});
    db().commit();
    // The hooks take the place of message boxes, questions and the office program, so the test
    // runs with nobody to answer; askOk agrees to everything and keeps the question.
    tab.hooks.say = [this](const QString& text) { said << text; };
    tab.hooks.askOk = [this](const QString& caption, const QString& text) {
      asked << caption + u'|' + text;
      return true;
    };
    tab.hooks.firmName = [] { return QStringLiteral("Мастерская"); };
    // Records the address instead of opening the file, and reports success to the tab.
    tab.hooks.openOfficeFile = [this](const QUrl& url) {
      opened = url;
      return true;
    };
  }
  // A QTableWidget has no item in a cell that was never filled, so a null item reads as empty
  // text.
  QString cell(QTableWidget* grid, int row, int column) {
    return grid->item(row, column) ? grid->item(row, column)->text() : QString();
  }
  // Leaves out lines marked FUD = 1, so a deleted sheet reads as an empty string.
  std::string current() {
    return rows(QStringLiteral("select FDESCR, FZATR, FSUMZATR from TCALC where FTOVAR = 9 and FUD <> 1 order by FID"));
  }

  stock::CostSheetTab tab{services};
  QStringList asked;
  QUrl opened;
};

TEST_F(CostSheetTabTest, OpensWritesAndPrintsAProductsSheet) {
  tab.openFor(9);
  ASSERT_EQ(tab.currentProduct(), 9);
  EXPECT_EQ(cell(tab.sg3, 0, 0), QStringLiteral("Корпус"));
  EXPECT_EQ(cell(tab.sg3, 1, 2), QStringLiteral("80"));
  // "в рознице" opens the sheet again with the retail sums and no markup.
  tab.CheckBox3->setChecked(true);
  // setChecked() does not emit clicked(), so the test calls the handler itself.
  tab.optionsClicked();
  EXPECT_EQ(cell(tab.sg3, 0, 2), QStringLiteral("150"));
  EXPECT_FALSE(tab.SpinEdit2->isEnabled());
  tab.CheckBox3->setChecked(false);
  // Back to the purchase sums 120 and 80, which the sheet written below depends on.
  tab.optionsClicked();

  tab.sg4->setCurrentCell(0, 0);
  tab.Edit3->setText(QStringLiteral("Сборка"));
  tab.Edit4->setText(QStringLiteral("50"));
  tab.addWork();
  tab.writeSheet();
  ASSERT_EQ(said.last(), QStringLiteral("Ok")) << said.join(u'\n').toStdString();
  EXPECT_EQ(current(), "material|Корпус|120; material|Плата|80; rabota|Сборка|50");
  EXPECT_EQ(prices(9), "325|250");  // (120 + 80 + 50) + 30 %
  // Two materials and one work line, the work line last.
  ASSERT_EQ(tab.DBGrid3->model()->rowCount(), 3);
  EXPECT_EQ(tab.DBGrid3->model()->index(2, 2).data().toString(), QStringLiteral("R"));
  EXPECT_EQ(tab.currentProduct(), 9);

  // A cost that is no number writes nothing.
  tab.Edit4->setText(QStringLiteral("5О"));
  // The second character of the cost is a letter that looks like a zero. The write must then end
  // in another message than Ok and leave the three stored lines as they were.
  tab.addWork();
  tab.writeSheet();
  EXPECT_NE(said.last(), QStringLiteral("Ok"));
  EXPECT_EQ(current(), "material|Корпус|120; material|Плата|80; rabota|Сборка|50");

  // makeDocument() returns the path of a real file on disk, empty on failure, so the test removes
  // it when done.
  const QString file = tab.makeDocument(stock::CostSheetForm::CostSheet);
  ASSERT_FALSE(file.isEmpty()) << said.join(u'\n').toStdString();
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(opened.toLocalFile(), file);
  QFile::remove(file);

  // Emptied so that the comparison below sees the deletion's message alone; its 3 is the number of
  // lines deleted, two materials and one work line.
  said.clear();
  tab.deleteSheet();
  EXPECT_EQ(said, QStringList{QStringLiteral("Удаление калькуляции  - 3")});
  EXPECT_EQ(current(), "");
  EXPECT_EQ(tab.DBGrid3->model()->rowCount(), 0);
  // The material grid empties; the work grid keeps its lines.
  tab.clearMaterials();
  EXPECT_EQ(cell(tab.sg3, 0, 0), QString());
  EXPECT_EQ(cell(tab.sg4, 0, 0), QStringLiteral("Сборка"));
}

}  // namespace
}  // namespace pricingtest
