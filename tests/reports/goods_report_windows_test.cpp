// The goods report windows as an operator drives them: group lists, builds, balance line, scans, files, the hiding.
#include "catalog/catalog_csv.h"
#include "reports/ui/marga.h"
#include "reports/ui/oem_ost.h"
#include "reports/ui/otchinv.h"
#include "reports/ui/svod2.h"
#include "shell/shell_services.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using turnovertest::DocumentRow;
using turnovertest::LineRow;

namespace {

// Each test builds one report window on a freshly seeded database, calls its click handlers or
// sends it keys, and reads the outcome from the widgets, the saved file and the messages. The
// constructor fills the database and commits before a window opens, and a test that changes rows
// afterwards has to commit again. Where a report is built in the background, waitForReport must
// come between the click and the first look at the grid. File dialogs and questions are replaced
// by lambdas set on the window, so nothing waits for a person.
class GoodsReportWindows : public testing::Test {
 protected:
  GoodsReportWindows() {
    shell::Db& db = database.db();
    services.settings.sklad = QStringLiteral("1");
    services.settings.firm = QStringLiteral("F1");
    db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (1, '1', 'Магазин', '')"));
    db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (2, '2', 'Склад', '')"));
    testsupport::addFirm(db, 11, QStringLiteral("F1"), QStringLiteral("Наша фирма"), 0, 0);
    // The groups belong to different warehouses, so a window that lists the groups of its own
    // warehouse shows one and a window that lists them all shows two.
    db.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD) values (1, '1', 'Чай', 0, 1)"));
    db.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD) values (2, '2', 'Кофе', 0, 2)"));
    testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай черный"), 15).withCost(10).withGroup(1));
    testsupport::addGoods(db, testsupport::GoodsRow(2, QStringLiteral("Кофе"), 30).withCost(20).withGroup(2));
    DocumentRow sale;
    sale.date = QDate::currentDate();
    // Goods 1 sells 2 at cost 10 and price 15, goods 2 sells 1 at cost 20 and price 30. Both come
    // to sales 30, cost 20 and margin 10, so sorting by margin has a tie to break.
    sale.lines = {LineRow{1, 2, 10, 15, 0, {}}, LineRow{2, 1, 20, 30, 0, {}}};
    turnovertest::addSale(db, sale);
    // Quantity 7 here and 4 in the next row tell the two readings of stock apart: 7 is warehouse 1
    // alone, 4 is the newest row whatever its warehouse.
    testsupport::addLedgerRow(db, 1, 1, 1, 7);
    testsupport::addLedgerRow(db, 1, 2, 1, 4);  // the latest row of goods 1, in another warehouse
    db.commit();                                // the reports read on a connection of their own
  }

  QString path(const QString& name) const { return dir.filePath(name); }
  // A file that cannot be opened reads as empty, so the checks on its content fail instead of the
  // test stopping here.
  QByteArray bytes(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Declared before services, which is built from its connection: members are initialised in this
  // order and destroyed in reverse.
  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  QTemporaryDir dir;
  QStringList said;
  // The callback writes to this fixture's list. The windows are locals of the test bodies, so they
  // are gone before the list is.
  shell::FormEnvironment environment{false, [this](const QString& t) { said << t; }};
};

TEST_F(GoodsReportWindows, MarginByGroupWithBalanceLineSortAndFile) {
  reports::TF_marga window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  EXPECT_EQ(window.DBEdit3->text(), QStringLiteral("Наша фирма"));
  EXPECT_EQ(window.DBEdit2->text(), QStringLiteral("Магазин"));
  ASSERT_EQ(window.CheckListBox1->count(), 2);
  // The list runs by name, not by key, so item 0 is coffee. The unticking below relies on that.
  EXPECT_EQ(window.CheckListBox1->item(0)->text(), QStringLiteral("2 Кофе"));

  // Nothing ticked: the group nobody has.
  window.SpeedButton2Click();
  ASSERT_TRUE(window.waitForReport());
  EXPECT_EQ(window.keyList(), QStringLiteral("100000"));
  EXPECT_EQ(window.gridRows()->rowCount(), 0);

  window.SpeedButton5Click();  // hidden here, yet what "all" means
  // All groups were just ticked, so taking coffee off leaves tea and the key list "1".
  window.CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
  window.SpeedButton2Click();
  ASSERT_TRUE(window.waitForReport());
  EXPECT_EQ(window.keyList(), QStringLiteral("1"));
  ASSERT_EQ(window.gridRows()->rowCount(), 1);
  // The name comes from the sale line, not from the goods card, which says "Чай черный".
  EXPECT_EQ(window.gridRows()->text(0, 5), QStringLiteral("Товар 1"));
  EXPECT_EQ(window.l_itogo->text(), QStringLiteral("30"));
  EXPECT_EQ(window.l_itogo_z->text(), QStringLiteral("20"));
  EXPECT_EQ(window.l_itogo_m->text(), QStringLiteral("10"));

  // The balance line describes the current grid row, so a row has to be chosen first.
  window.DBGrid2->setCurrentIndex(window.gridRows()->index(0, 0));
  window.balanceLine();
  EXPECT_EQ(window.l_ost1->text(), QStringLiteral("1"));
  // The newest ledger row counts even though it lies in warehouse 2; warehouse 1 alone would give
  // 7.
  EXPECT_EQ(window.l_ost->text(), QStringLiteral("4"));

  // With the box off the group filter is not applied: coffee is still unticked, yet both goods
  // appear.
  window.CheckBox1->setChecked(false);
  window.SpeedButton2Click();
  ASSERT_TRUE(window.waitForReport());
  ASSERT_EQ(window.gridRows()->rowCount(), 2);
  EXPECT_EQ(window.gridRows()->text(0, 0), QStringLiteral("1"));  // equal margins: by key
  // Ascending order: goods 2 with quantity 1 moves above goods 1 with quantity 2.
  window.sortBy(1);                                               // by quantity, the filter kept
  EXPECT_EQ(window.gridRows()->text(0, 0), QStringLiteral("2"));
  EXPECT_EQ(window.report()->rows.size(), 2u);

  window.chooseSaveFile = [this](shell::TSaveDialog*) { return path(QStringLiteral("m.csv")); };
  window.SpeedButton7Click();
  EXPECT_EQ(said.last(), QStringLiteral("Сохранено в ") + path(QStringLiteral("m.csv")));
  const QByteArray file = bytes(QStringLiteral("m.csv"));
  // The title is spelled out as Windows-1251 bytes, so a file written in UTF-8 would fail here.
  EXPECT_TRUE(file.startsWith("\xCC\xE0\xF0\xE6\xE0 \xE7\xE0 \xEF\xE5\xF0\xE8\xEE\xE4 \xF1 "));  // "Маржа за период с "
  EXPECT_EQ(file.count("\r\n"), 8);

  // The report goes with the window.
  window.close();
  // This is the button that saved the file above; once closed, the window has no report left to
  // save.
  EXPECT_FALSE(window.SpeedButton7->isEnabled());
  EXPECT_EQ(window.gridRows()->rowCount(), 0);
}

TEST_F(GoodsReportWindows, GroupListTypeAheadAndRefusedPeriod) {
  reports::TF_prodagi window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  // A title that is not empty to begin with, so the empty one after Escape is a real change.
  window.setWindowTitle(QStringLiteral("Товарный отчет"));
  for (const QString& letter : {QStringLiteral("ч"), QStringLiteral("а"), QStringLiteral("й")}) {
    // The letter travels as the event's text with key code 0, so the search has to work from what
    // was typed and not from a key code.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, letter);
    QApplication::sendEvent(window.CheckListBox1, &key);
  }
  // Lower-case "чай" finds "1 Чай" in the second row: case does not matter and the key before the
  // name is skipped.
  EXPECT_EQ(window.CheckListBox1->currentRow(), 1);
  EXPECT_EQ(services.session.typeAheadText, QStringLiteral("чай"));
  QTest::keyClick(window.CheckListBox1, Qt::Key_Escape);
  EXPECT_TRUE(services.session.typeAheadText.isEmpty());
  EXPECT_TRUE(window.windowTitle().isEmpty());

  window.DateEdit1->setText(QString());
  // The refusal is reported within the click itself, so there is no build to wait for.
  window.SpeedButton2Click();
  EXPECT_EQ(said.last(), reports::invalidPeriodMessage());
}

TEST_F(GoodsReportWindows, GoodsReportHidesTheMarginExceptForSalesAndTitlesTheChosenKind) {
  shell::Db& db = database.db();
  // Gives the ledger rows a price and a cost, so that the sums below are not zero.
  db.exec(QStringLiteral("update TOSTATOK set FCENAR = 15, FCENAZ = 10"));
  db.commit();
  reports::TF_prodagi window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  window.SpeedButton5Click();
  window.RadioGroup1->setItemIndex(1);  // purchases
  window.SpeedButton2Click();
  ASSERT_TRUE(window.waitForReport());
  ASSERT_EQ(window.gridRows()->rowCount(), 1);  // the row of warehouse 2 is not counted
  EXPECT_EQ(window.gridRows()->text(0, 1), QStringLiteral("7"));
  // Asks whether the label would show inside its window, which holds whether or not the window
  // itself is on screen.
  EXPECT_FALSE(window.l_itogo_m->isVisibleTo(&window));
  // 7 pieces at price 15 make 105.
  EXPECT_EQ(window.l_itogo->text(), QStringLiteral("105"));

  // The kind changes with no new build: the title of the file follows the choice at the time of
  // saving.
  window.RadioGroup1->setItemIndex(2);
  window.chooseSaveFile = [this](shell::TSaveDialog*) { return path(QStringLiteral("p.csv")); };
  window.SpeedButton7Click();
  const QByteArray file = bytes(QStringLiteral("p.csv"));
  // "Списание/Возврат по группе(ам) с кодом: 2,1 за период с ..."
  EXPECT_TRUE(file.startsWith("\xD1\xEF\xE8\xF1\xE0\xED\xE8\xE5/"));
  // The group keys stand in list order, coffee before tea.
  EXPECT_TRUE(file.contains(": 2,1 "));
  EXPECT_TRUE(file.endsWith("; \xCC\xE0\xF0\xE6\xE0: ;0;\r\n"));  // "; Маржа: ;0;"

  // A file that cannot be written: the message, the old file untouched.
  window.chooseSaveFile = [this](shell::TSaveDialog*) { return dir.path(); };
  window.SpeedButton7Click();
  EXPECT_TRUE(said.last().contains(QStringLiteral(" недоступен для записи! Открыт в другой программе (Excel)?\n")))
      << said.last().toStdString();
}

TEST_F(GoodsReportWindows, ConsolidatedAsksFirstAndNeedsGroups) {
  services.settings.siz = false;
  reports::Tf_svod2 window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  ASSERT_EQ(window.CheckListBox1->count(), 1);  // the groups of the warehouse only
  // The lambda holds this by reference, so the test changes the reply between clicks without
  // setting a new lambda.
  bool answer = false;
  QStringList asked;
  window.askOkCancel = [&](const QString& title, const QString& text) {
    asked << title << text;
    return answer;
  };
  // Answered with no: the question is put once, and the click ends without a build or a message.
  window.BitBtn1Click();
  EXPECT_EQ(asked, (QStringList{QStringLiteral("Расчет остатков"), services.messages.mess(16, 3)}));
  EXPECT_TRUE(said.isEmpty());
  answer = true;
  window.BitBtn1Click();
  ASSERT_TRUE(window.waitForReport());
  // The missing groups are reported after the question is accepted, and the wait still succeeds.
  // The exact match also shows that the refused click said nothing.
  EXPECT_EQ(said, QStringList{QStringLiteral("Не выбраны группы")});
  window.SpeedButton5Click();
  window.BitBtn1Click();
  ASSERT_TRUE(window.waitForReport());
  ASSERT_EQ(window.gridRows()->rowCount(), 1);
  // Stock is the balance of the newest ledger row in any warehouse, hence 4 and not 7.
  EXPECT_EQ(window.gridRows()->text(0, 4), QStringLiteral("4"));
  EXPECT_EQ(window.Edit3->text(), QStringLiteral("4"));
  // The sale sum of goods 1 is 2 × 15 = 30.
  EXPECT_EQ(window.Edit5->text(), QStringLiteral("30"));
  EXPECT_EQ(window.ProgressBar1->value(), 1);
  window.chooseSaveFile = [this](shell::TSaveDialog*) { return path(QStringLiteral("s.csv")); };
  window.BitBtn2Click();
  // UTF-8 as its dialog says, with the mark a spreadsheet program reads it by.
  EXPECT_TRUE(
      bytes(QStringLiteral("s.csv")).startsWith("\xEF\xBB\xBF" + QStringLiteral("Код товара;Наименование;").toUtf8()));
  EXPECT_EQ(said.last(), QStringLiteral("Сохранено в ") + path(QStringLiteral("s.csv")));
  // The report goes with the window.
  window.close();
  EXPECT_EQ(window.gridRows()->rowCount(), 0);
}

TEST_F(GoodsReportWindows, TwoScansInARowEachListTheirOwnGoods) {
  shell::Db& db = database.db();
  // Gives each goods item its own OEM text and barcode: goods 1 has "oem=1" and "A1", goods 2 has
  // "oem=2" and "A2".
  db.exec(QStringLiteral("update TNOMENKL set FSROK = 'oem=' || FID, FSHKOD2 = 'A' || FID"));
  db.commit();
  reports::Tf_oem_ost window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  window.chbx_scl->setChecked(false);
  QTest::keyClicks(window.Edit2, QStringLiteral("A1"));
  QTest::keyClick(window.Edit2, Qt::Key_Return);
  ASSERT_EQ(window.rows().size(), 1u);
  EXPECT_EQ(window.gridRows()->text(0, 4), QStringLiteral("7"));  // the configured warehouse only
  EXPECT_EQ(window.Edit1->text(), QStringLiteral("7"));
  // The field must be empty after a scan, or the next code would be added to the old one and read
  // "A1A2".
  EXPECT_TRUE(window.Edit2->text().isEmpty());
  QTest::keyClicks(window.Edit2, QStringLiteral("A2"));
  QTest::keyClick(window.Edit2, Qt::Key_Return);
  // The second scan replaces the rows of the first instead of adding to them.
  ASSERT_EQ(window.rows().size(), 1u);
  EXPECT_EQ(window.gridRows()->text(0, 0), QStringLiteral("2"));
  EXPECT_EQ(window.Label1->text(), QStringLiteral("Остаток для OEM = 2 = "));
  // Its file is Windows-1251, as the README gives it.
  window.chooseSaveFile = [this](shell::TSaveDialog*) { return path(QStringLiteral("o.csv")); };
  window.SpeedButton9Click();
  EXPECT_TRUE(bytes(QStringLiteral("o.csv")).startsWith(catalog::encodeWindows1251(QStringLiteral("Остатки по "))));
}

TEST_F(GoodsReportWindows, LastStocktakingsListSaveAndHideAfterYes) {
  shell::Db& db = database.db();
  // Goods 1 gets a stocktaking with a count of 6; goods 2 has none.
  db.exec(QStringLiteral("insert into TINVS (FID, FNUMDOC, FTOVAR, FKOLF) values (1, 5, 1, 6)"));
  db.commit();
  reports::Tf_otchinv window(environment, services);
  bool listShown = false;
  window.showList = [&listShown] { listShown = true; };
  window.openFromList(0);
  window.SpeedButton1Click();
  ASSERT_TRUE(window.waitForReport());
  // Goods without a stocktaking are listed too: goods 2 takes row 0 and goods 1 row 1.
  ASSERT_EQ(window.gridRows()->rowCount(), 2);
  EXPECT_EQ(window.gridRows()->text(1, 2), QStringLiteral("6"));
  window.chooseSaveFile = [this](shell::TSaveDialog*) { return path(QStringLiteral("i.csv")); };
  window.SpeedButton2Click();
  const QByteArray file = bytes(QStringLiteral("i.csv"));
  EXPECT_EQ(file.count("\r\n"), 3);
  // UTF-8, as the README gives this one file.
  EXPECT_TRUE(file.contains(QStringLiteral("Вся номенклатура").toUtf8()));

  bool yes = false;
  window.askYesNo = [&yes](const QString&, const QString&) { return yes; };
  window.SpeedButton3Click();
  // After a no, both goods keep FUD 0. The check reads the table itself, not the grid.
  EXPECT_EQ(testsupport::queryRows(db, QStringLiteral("select FID, FUD from TNOMENKL order by FID")), "1|0; 2|0");
  yes = true;
  window.SpeedButton3Click();
  EXPECT_EQ(said.last(), services.messages.mess(30, 15));
  // After a yes, goods 2, which has no stocktaking, is marked with FUD 1, while goods 1 stays at
  // 0.
  EXPECT_EQ(testsupport::queryRows(db, QStringLiteral("select FID, FUD from TNOMENKL order by FID")), "1|0; 2|1");
  window.close();
  EXPECT_TRUE(listShown);
}

}  // namespace
