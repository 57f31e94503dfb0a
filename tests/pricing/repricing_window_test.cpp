// The repricing window offscreen: the opener by rights and columns, a scan, F8, the price keys, posting and the act.
#include "pricing/ui/pereocenka.h"
#include "pricing_fixture.h"
#include "reports/report.h"
#include "reports/ui/template_editor.h"
#include "shell/program_folder.h"
#include "support/small_disk.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace pricingtest {
namespace {

class RepricingWindow : public PricingFixture {
 protected:
  // The window keeps the environment it is made with: messages go to `said`.
  shell::FormEnvironment recordingEnvironment() {
    shell::FormEnvironment recording;
    recording.showMessage = [this](const QString& text) { said << text; };
    return recording;
  }

  int gridRows() { return window.StringGrid1->model()->rowCount(); }
  QString gridCell(int row, int column) { return window.StringGrid1->model()->index(row, column).data().toString(); }

  stock::Tf_pereocenka window{recordingEnvironment(), services};
};

TEST_F(RepricingWindow, OpensByRightsWithTheColumnsTheSettingAsks) {
  window.openFromMenu(3, QPoint(10, 20));
  EXPECT_FALSE(window.isVisible());
  for (const bool cenap : {false, true}) {
    services.settings.cenap = cenap;
    window.AddStroka(QStringLiteral("5"), QStringLiteral("прежняя"), QStringLiteral("1"), QStringLiteral("1"));
    window.openFromMenu(4, QPoint(10, 20));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.pos().y(), 55);
    EXPECT_EQ(window.DateEdit1->date(), QDate::currentDate());
    EXPECT_EQ(window.DBEdit3->text(), QStringLiteral("Моя фирма"));
    EXPECT_EQ(window.DBEdit2->text(), QStringLiteral("Основной"));
    EXPECT_EQ(gridRows(), 0);  // the lines of the earlier use go
    const QAbstractItemModel* model = window.StringGrid1->model();
    ASSERT_EQ(model->columnCount(), cenap ? 5 : 4);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), services.messages.mainform(7));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), services.messages.mainform(17));
    EXPECT_FALSE(window.SpeedButton4->isEnabled());
    EXPECT_FALSE(window.SpeedButton8->isEnabled());
  }
}

TEST_F(RepricingWindow, AScanAddsALineAndF8OpensThePicker) {
  int pickerOpened = 0;
  window.hooks.openPicker = [&] { ++pickerOpened; };
  window.openFromMenu(7, QPoint(0, 0));
  QTest::keyClicks(window.Edit2, QStringLiteral("46000000000112"));
  QTest::keyClick(window.Edit2, Qt::Key_Backspace);  // the field is what is looked up
  QTest::keyClick(window.Edit2, Qt::Key_Return);
  EXPECT_TRUE(window.Edit2->text().isEmpty());
  ASSERT_EQ(gridRows(), 1);
  EXPECT_EQ(gridCell(0, 0), QStringLiteral("5"));
  EXPECT_EQ(gridCell(0, 1), QStringLiteral("Чай чёрный"));
  EXPECT_EQ(gridCell(0, 2), QStringLiteral("120"));
  QTest::keyClicks(window.Edit2, QStringLiteral("7"));  // another warehouse's goods
  QTest::keyClick(window.Edit2, Qt::Key_Return);
  EXPECT_EQ(gridRows(), 1);
  EXPECT_TRUE(said.isEmpty());

  QTest::keyClick(window.Edit2, Qt::Key_F8);
  QTest::keyClick(window.StringGrid1, Qt::Key_F8);
  EXPECT_EQ(pickerOpened, 2);
}

// The repricing lines saved as CSV over an older file on a full disk: the
// older file stays byte for byte, nothing is left beside it, and the operator
// is told the file and the full disk, not "Сохранено".
TEST_F(RepricingWindow, ACsvSavedOnAFullDiskKeepsTheOlderFile) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  window.openFromMenu(7, QPoint(0, 0));
  window.AddStroka(QStringLiteral("5"), QStringLiteral("Чай чёрный"), QStringLiteral("120"), QStringLiteral("130"));
  ASSERT_EQ(gridRows(), 1);
  disk.fillHolding(QStringLiteral("prices.csv"));
  window.hooks.chooseSaveFile = [&] { return disk.file(QStringLiteral("prices.csv")); };
  said.clear();
  window.SpeedButton10Click();
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(disk.keptOlder(QStringLiteral("prices.csv"), said[0]));
}

TEST_F(RepricingWindow, PostsTheTypedPricesAndThenOffersTheAct) {
  services.settings.mydelimitter = u',';
  window.openFromMenu(7, QPoint(0, 0));
  window.AddStroka(QStringLiteral("5"), QStringLiteral("Чай чёрный"), QStringLiteral("120"), QStringLiteral("80"));
  // A price typed into the cell: letters dropped, "." becomes the separator.
  window.StringGrid1->setCurrentIndex(window.StringGrid1->model()->index(0, stock::RepricingRetail));
  window.StringGrid1->edit(window.StringGrid1->currentIndex());
  auto* line = window.StringGrid1->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  QWidget* editor = line;
  line->selectAll();
  QTest::keyClicks(editor, QStringLiteral("13a5.5"));
  EXPECT_EQ(line->text(), QStringLiteral("135,5"));
  // What leaving the cell does (no focus moves offscreen).
  QMetaObject::invokeMethod(window.StringGrid1, "commitData", Q_ARG(QWidget*, editor));
  EXPECT_EQ(gridCell(0, stock::RepricingRetail), QStringLiteral("135,5"));

  window.Edit1->setText(QStringLiteral("Приказ 9"));
  QTest::mouseClick(window.SpeedButton3, Qt::LeftButton);
  ASSERT_FALSE(said.isEmpty());
  EXPECT_EQ(said.last(), QStringLiteral("Проведено"));
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FCENARO, FCENARN, FKOL, FOSN from TPCN")), "5|120|135.5|1.5|Приказ 9");
  EXPECT_EQ(prices(5), "135.5|80");
  EXPECT_TRUE(window.SpeedButton4->isEnabled());
  EXPECT_TRUE(window.SpeedButton8->isEnabled());

  QString act;
  window.hooks.preview = [&](const reports::PreparedReport& report) { act = reports::exportText(report); };
  shell::setProgramFolder(QFileInfo(QStringLiteral(PRICING_FORMS_DIR)).absolutePath());
  window.SpeedButton4Click();
  shell::setProgramFolder(QString());
  EXPECT_TRUE(act.contains(QStringLiteral("Было =120,стало=135.5;Было =80,стало=80"))) << act.toStdString();

  // The act's template in the editor: its preview is the act just printed.
  ASSERT_TRUE(window.SpeedButton6->isEnabled());
  shell::setProgramFolder(QFileInfo(QStringLiteral(PRICING_FORMS_DIR)).absolutePath());
  window.SpeedButton6Click();
  shell::setProgramFolder(QString());
  reports::TemplateEditor* designer = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<reports::TemplateEditor*>(widget)) designer = found;
  ASSERT_NE(designer, nullptr);
  designer->updatePreview();
  const QString preview = reports::exportText(designer->preparedPreview());
  EXPECT_TRUE(preview.contains(QStringLiteral("Было =120,стало=135.5"))) << preview.toStdString();
  EXPECT_FALSE(window.SpeedButton6->isEnabled());
  delete designer;

  QStringList tags;
  window.hooks.openPriceTags = [&](const QStringList& items) { tags = items; };
  window.SpeedButton8Click();
  EXPECT_EQ(tags, QStringList{QStringLiteral("5  Чай чёрный")});

  // Closing keeps the shared connection and its open transaction.
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (9, '9', 'Несохранённый', ' ')"));
  window.close();
  EXPECT_FALSE(window.SpeedButton4->isEnabled());
  EXPECT_TRUE(db().isConnected());
  EXPECT_EQ(count(QStringLiteral("TSKLAD"), QStringLiteral("FID = 9")), 1);
}

}  // namespace
}  // namespace pricingtest
