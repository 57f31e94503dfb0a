// The sales chart, summary, cash summary, seller and debts windows as an operator drives them.
#include "catalog/catalog_csv.h"
#include "catalog/goods_list_model.h"
#include "reports/report.h"
#include "reports/ui/bar_chart.h"
#include "reports/ui/dinamika.h"
#include "reports/ui/dz.h"
#include "reports/ui/ot_pp.h"
#include "reports/ui/pirog.h"
#include "reports/ui/report_output.h"
#include "reports/ui/svod.h"
#include "reports/ui/svod_kas.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "support/cash_rows.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"

#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using turnovertest::DocumentRow;
using turnovertest::LineRow;

namespace {

// February 2026 has 28 days, so kFirst.addDays(27) is the last day of the month and
// kFirst.addDays(28) is already 1 March; the period checks below count on this.
const QDate kFirst(2026, 2, 1);

// Builds an unsaved document with a single line of goods 1. The default counterparty P1 is the
// firm the fixture adds, so passing another key gives a document whose firm has no card.
DocumentRow document(const QDate& date, double sum, int kind = 0, const QString& counterparty = QStringLiteral("P1")) {
  DocumentRow d;
  d.date = date;
  d.kind = kind;
  d.counterparty = counterparty;
  // The third value is half of the fourth, which shows which of the two a window totals: a receipt
  // of 200 appears as 100 among the purchases, while a sale of 90 appears as 90 among the sales.
  d.lines = {LineRow{1, 1, sum / 2, sum, 0, {}}};
  return d;
}

// Where a person trial wants to see a window: DERADO7RE_SCREENSHOTS names a folder.
void keepScreenshot(QWidget& window, const QString& name) {
  // With the variable unset the string is empty and nothing is grabbed. The result of the save is
  // not checked, so a picture that cannot be written does not fail the test.
  const QString folder = qEnvironmentVariable("DERADO7RE_SCREENSHOTS");
  if (!folder.isEmpty()) window.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

// Gives each test its own database with one warehouse, one firm and one goods item, and a
// temporary program folder holding the report templates. The tests put documents in, commit, open
// a window, click its buttons and wait for the report before reading widgets. What a window says
// to the operator lands in said, so a test can compare the messages with what it expects.
class SalesWindows : public testing::Test {
 protected:
  SalesWindows() {
    shell::Db& db = database.db();
    // Matches the key of the warehouse inserted on the next line, whose name the summary window
    // has to show.
    services.settings.sklad = QStringLiteral("1");
    db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (1, '1', 'Магазин', '')"));
    // The key P1 is what document() uses by default. The apostrophe in the name has to come
    // through unchanged in the printed PDF and in the exported file.
    testsupport::addFirm(db, 12, QStringLiteral("P1"), QStringLiteral("Поставщик О'Нил"), 0, 1);
    testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай"), 15).withCost(10).withWarehouse(1));
    // The folder is set through a free function rather than on this object, so it outlives the
    // fixture unless the destructor resets it. The path is passed with its closing slash.
    shell::setProgramFolder(home.path() + u'/');
    QDir().mkpath(home.path() + QStringLiteral("/forms"));
    // The templates are copied rather than used in place because the summary test overwrites
    // psvod.lrf to see how a broken template is reported; the copy keeps the originals intact.
    for (const char* name : {"osvod.lrf", "psvod.lrf", "svod_kas.lrf"})
      QFile::copy(QStringLiteral(DERADO7RE_FORMS_DIR "/") + QString::fromLatin1(name),
                  home.path() + QStringLiteral("/forms/") + QString::fromLatin1(name));
  }
  // A destructor body runs before the members are destroyed, so the program folder is reset while
  // the temporary directory still exists, and the next test does not inherit a deleted path.
  ~SalesWindows() override { shell::setProgramFolder({}); }

  // Exports the report to a PDF in the temporary folder and reads its text back with the external
  // pdftotext program, which has to be installed. Each call overwrites the same report.pdf. A
  // failed step is recorded but does not stop the test, so the caller may then search an empty
  // text.
  QString pdfText(const reports::PreparedReport& report) {
    const QString path = home.path() + QStringLiteral("/report.pdf");
    QString error;
    EXPECT_TRUE(reports::exportPdf(report, path, &error)) << error.toStdString();
    QProcess pdftotext;
    // The closing dash sends the text to standard output instead of a file, and the UTF-8 encoding
    // asked for here is the one the return line decodes.
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // Gives up after 30 seconds; the wait also returns false when the program could not be
    // started.
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
  }

  // Declared before services, which takes its db() while being constructed: members are
  // initialised in the order they are declared.
  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  QTemporaryDir home;
  // Holds the messages in the order they came. Tests clear it before a step whose messages they
  // count.
  QStringList said;
  shell::FormEnvironment environment{false, [this](const QString& t) { said << t; }};
};

// Three sales of 100 fall on the first day and one of 40 on the last. Mode 0 draws the day's
// total, 300, and mode 1 draws 100, the amount of one of those three sales; the last day has a
// single sale and shows 40 in both modes.
TEST_F(SalesWindows, DynamicsDrawsADayABarInBothModes) {
  for (int copy = 0; copy < 3; ++copy) turnovertest::addSale(database.db(), document(kFirst, 100));
  turnovertest::addSale(database.db(), document(kFirst.addDays(27), 40));
  database.db().commit();
  reports::Tf_dinamika window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  // The window opens on today's date, so the test has to set both ends of the period before asking
  // for the chart.
  EXPECT_EQ(window.DateEdit1->date(), QDate::currentDate());
  window.DateEdit1->setDate(kFirst);
  window.DateEdit2->setDate(kFirst.addDays(27));
  for (int mode : {0, 1}) {
    window.RadioGroup1->setItemIndex(mode);
    QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
    // The chart is read only after the wait succeeds; the assertion ends the test here rather than
    // let it look at bars that may not be there.
    ASSERT_TRUE(window.waitForReport());
    // Still one set on the second pass of the loop, so a new run replaces the earlier bars instead
    // of adding to them.
    ASSERT_EQ(window.Chart1BarSeries1->count(), 1);
    QBarSet* set = window.Chart1BarSeries1->barSets().front();
    // Both ends of the period count, 1 to 28 February. A day without sales keeps its place with a
    // zero bar, as index 1 shows, so a bar's index is its distance from the first day.
    ASSERT_EQ(set->count(), 28);
    EXPECT_DOUBLE_EQ(set->at(0), mode == 0 ? 300 : 100);
    EXPECT_DOUBLE_EQ(set->at(1), 0);
    EXPECT_DOUBLE_EQ(set->at(27), 40);
    EXPECT_EQ(set->color(), QColor(Qt::green));
    auto* axisX = static_cast<QBarCategoryAxis*>(window.chart()->axes(Qt::Horizontal).front());
    EXPECT_EQ(axisX->categories().front(), QStringLiteral("01.02.2026"));
    EXPECT_EQ(axisX->titleText(), QStringLiteral("Период"));
    EXPECT_EQ(window.chart()->axes(Qt::Vertical).front()->titleText(), QStringLiteral("Сумма"));
    EXPECT_TRUE(window.Chart1BarSeries1->isLabelsVisible());
    keepScreenshot(window, QStringLiteral("dinamika-%1").arg(mode));
  }
  // The period now begins on 1 March and ends on 28 February. It is refused with a message, so
  // there is no report to wait for. Comparing the whole list also shows that the two earlier runs
  // said nothing.
  window.DateEdit1->setDate(kFirst.addDays(28));
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(said, QStringList{reports::invalidPeriodMessage()});
}

// Three groups are added but the one goods item belongs to group 2, so the middle bar alone has a
// value and the other groups must still get a bar.
TEST_F(SalesWindows, StructureDrawsAGroupABar) {
  shell::Db& db = database.db();
  for (int g = 1; g <= 3; ++g)
    db.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (?, ?, ?, 0)"),
            {g, QString::number(g), QStringLiteral("Группа %1").arg(g)});
  db.exec(QStringLiteral("update TNOMENKL set FGROUP = 2 where FID = 1"));
  // One ledger row of 1234.5 for goods 1, dated kFirst, the single day the window is asked about.
  db.exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FSUMRS, FDATE, FCODEDOC) "
                         "values (gen_id(GEN_TOSTATOK_ID, 1), 1, 1, 2, 1, 1234.5, ?, 1)"),
          {kFirst});
  db.commit();
  reports::Tf_pirog window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  EXPECT_EQ(window.size(), QSize(870, 600));
  window.DateEdit1->setDate(kFirst);
  window.DateEdit2->setDate(kFirst);
  // The second run repeats the first with nothing changed: there must be three bars again, not
  // six.
  for (int run = 0; run < 2; ++run) {
    QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(window.waitForReport());
    ASSERT_EQ(window.BarChart1->bars().size(), 3u);
    // The bar holds a whole number: 1234.5 is rounded up to 1235.
    EXPECT_EQ(window.BarChart1->bars()[1].value, 1235);
    EXPECT_EQ(window.BarChart1->bars()[0].value, 0);
  }
  keepScreenshot(window, QStringLiteral("pirog"));
  // This button empties the chart, including the bars of groups that had no amount.
  QTest::mouseClick(window.SpeedButton3, Qt::LeftButton);
  EXPECT_TRUE(window.BarChart1->bars().empty());
}

// Follows both pages from calculation to print. Purchases count at half the document sum: 100 for
// the ordinary receipt, 25 for the one of kind 3, and 100 - 25 = 75. Sales count in full: 90 for
// the ordinary sale, 30 for the one of kind 1, and 90 - 30 = 60.
TEST_F(SalesWindows, SummaryComputesBothPagesAndPrintsThemThroughTheirTemplates) {
  turnovertest::addReceipt(database.db(), document(kFirst, 200));
  turnovertest::addReceipt(database.db(), document(kFirst, 50, 3));
  turnovertest::addSale(database.db(), document(kFirst, 90));
  // No firm P7 exists in the database, so this sale shows whether a missing card makes a document
  // drop out of the totals.
  turnovertest::addSale(database.db(), document(kFirst, 30, 1, QStringLiteral("P7")));
  database.db().commit();
  reports::Tf_svod window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  EXPECT_EQ(window.DBEdit2->text(), QStringLiteral("Магазин"));
  // Printing is off until there is something to print. The click on this button further down needs
  // it enabled by then, since a disabled button ignores clicks.
  EXPECT_FALSE(window.SpeedButton1->isEnabled());
  // Each page has its own pair of dates, and all four are set to the one day the documents carry.
  for (shell::TDateEdit* edit : {window.DateEdit1, window.DateEdit2, window.DateEdit3, window.DateEdit4})
    edit->setDate(kFirst);

  QTest::mouseClick(window.SpeedButton2, Qt::LeftButton);
  ASSERT_TRUE(window.waitForReport());
  EXPECT_EQ(window.Label3->text(), QStringLiteral("100"));
  // Every figure shown whole, as every grid writes amounts.
  for (QTableView* grid : window.findChildren<QTableView*>()) {
    // Hidden grids are skipped; the check is about what the operator has on screen at this moment.
    if (!grid->isVisible()) continue;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
      EXPECT_FALSE(grid->model()->index(row, 1).data().toString().endsWith(QStringLiteral(".00")));
    // The column size hint is public in QAbstractItemView but protected in QTableView, so it has
    // to be called through the base class pointer.
    const QAbstractItemView* view = grid;
    // Starts at column 1, which leaves the width of the first column unchecked; the others must be
    // at least as wide as their contents ask for.
    for (int column = 1; column < grid->model()->columnCount(); ++column)
      EXPECT_GE(grid->columnWidth(column), view->sizeHintForColumn(column)) << column;
  }
  EXPECT_EQ(window.Label16->text(), QStringLiteral("25"));
  EXPECT_EQ(window.Label18->text(), QStringLiteral("75"));
  EXPECT_EQ(said.back(), QStringLiteral("Посчитали закупки!"));

  // The question is answered by a function in place of a dialog. This first one checks the wording
  // and declines.
  window.askOkCancel = [](const QString& text, const QString& title) {
    EXPECT_EQ(title, QStringLiteral("Выборка продаж"));
    EXPECT_EQ(text, QStringLiteral("ВНИМАНИЕ! Процесс может быть очень долгим!Продолжить?"));
    return false;
  };
  QTest::mouseClick(window.SpeedButton3, Qt::LeftButton);
  // The label still shows its placeholder, so declining starts no calculation and there is nothing
  // to wait for.
  EXPECT_EQ(window.Label4->text(), QStringLiteral("______"));
  window.askOkCancel = [](const QString&, const QString&) { return true; };
  QTest::mouseClick(window.SpeedButton3, Qt::LeftButton);
  ASSERT_TRUE(window.waitForReport());
  EXPECT_EQ(window.Label4->text(), QStringLiteral("90"));
  EXPECT_EQ(window.Label19->text(), QStringLiteral("30"));  // a buyer without a card is kept
  EXPECT_EQ(window.Label22->text(), QStringLiteral("60"));

  std::vector<reports::PreparedReport> printed;
  // Reports are collected here instead of being shown. The order of the clicks fixes their places:
  // purchases at 0, sales at 1.
  window.preview = [&](const reports::PreparedReport& report) { printed.push_back(report); };
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  QTest::mouseClick(window.SpeedButton5, Qt::LeftButton);
  ASSERT_EQ(printed.size(), 2u) << said.join(u'\n').toStdString();
  const QString purchases = pdfText(printed[0]);
  EXPECT_TRUE(purchases.contains(QStringLiteral("Поставщик О'Нил"))) << purchases.toStdString();
  EXPECT_TRUE(purchases.contains(QStringLiteral("Склад: Магазин")));
  EXPECT_TRUE(purchases.contains(QStringLiteral("75")));
  // The sales report is read through the plain text export, so the test covers that way out of a
  // prepared report as well as the PDF.
  const QString sales = reports::exportText(printed[1]);
  EXPECT_TRUE(sales.contains(QStringLiteral("Покупатель")));
  EXPECT_TRUE(sales.contains(QStringLiteral("60")));

  // A template that does not load: its file and line are named, nothing is shown.
  QFile broken(home.path() + QStringLiteral("/forms/psvod.lrf"));
  // Truncating replaces the whole template in the temporary folder. The word that cannot be read
  // stands on the third line, which is the number the message has to give.
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write("template 1\nband data height 5\n  bogus 1 2\n");
  broken.close();
  // Clears the earlier messages, so that the one counted below comes from this print attempt.
  said.clear();
  QTest::mouseClick(window.SpeedButton5, Qt::LeftButton);
  // The count is still 2 from the earlier clicks, so the broken template never reached the
  // preview.
  EXPECT_EQ(printed.size(), 2u);
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].contains(QStringLiteral("psvod.lrf")) && said[0].contains(QStringLiteral("3")))
      << said[0].toStdString();
  // The editor is opened on the purchases template, which is untouched by the broken sales one.
  QTest::mouseClick(window.SpeedButton4, Qt::LeftButton);
  ASSERT_NE(window.editor(), nullptr);
  EXPECT_TRUE(window.editor()->templatePath().endsWith(QStringLiteral("forms/osvod.lrf")));
  window.editor()->close();
}

// The receipt of 100 lies a day before the period and the outflow of 30 on its second day. The
// remainders therefore run 100 on 1 February and 70 on 3 February, the first carried in from
// before the period.
TEST_F(SalesWindows, CashSummaryListsEveryDayAndPrintsThem) {
  using fiscal::CashDirection;
  testsupport::addCash(database.db(), CashDirection::Receipt, shell::Currency::fromInt(100), kFirst.addDays(-1));
  testsupport::addCash(database.db(), CashDirection::Outflow, shell::Currency::fromInt(30), kFirst.addDays(1));
  database.db().commit();
  reports::Tf_svod_kas window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  window.DateEdit1->setDate(kFirst);
  window.DateEdit2->setDate(kFirst.addDays(2));
  QTest::mouseClick(window.SpeedButton9, Qt::LeftButton);
  ASSERT_TRUE(window.waitForReport());
  // One caption row and three days. The first and third days have no movement of their own and are
  // listed all the same.
  ASSERT_EQ(window.gridRows()->rowCount(), 4);
  EXPECT_EQ(window.gridRows()->text(0, 3), QStringLiteral("Остаток"));
  EXPECT_EQ(window.gridRows()->text(1, 0), QStringLiteral("01.02.2026"));
  EXPECT_EQ(window.gridRows()->text(1, 3), QStringLiteral("100"));
  EXPECT_EQ(window.gridRows()->text(2, 2), QStringLiteral("30"));
  EXPECT_EQ(window.gridRows()->text(3, 3), QStringLiteral("70"));
  std::vector<reports::PreparedReport> printed;
  window.preview = [&](const reports::PreparedReport& report) { printed.push_back(report); };
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  ASSERT_EQ(printed.size(), 1u) << said.join(u'\n').toStdString();
  const QString text = pdfText(printed[0]);
  // The last day of the period has no cash movement, so finding its date shows that the printed
  // form also keeps empty days.
  EXPECT_TRUE(text.contains(QStringLiteral("03.02.2026"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Сводный кассовый отчет")));
}

// Covers the seller's list of sold goods, the search by typing in both grids, and the two check
// boxes, of which ticking one clears the other.
TEST_F(SalesWindows, SellerListTypeAheadAndTheExclusiveGoodsBoxes) {
  // The test leaves the window's period as it opens, so the sale carries today's date to fall
  // inside it.
  DocumentRow sale = document(QDate::currentDate(), 15);
  const QString number = turnovertest::addSale(database.db(), sale);
  // The author is written afterwards, to the document whose number addSale returned. It equals the
  // part before the dash in the second entry of the seller list below.
  database.db().exec(QStringLiteral("update TDRASCHOD set FAVTOR = 'ivan' where FNUMDOC = ?"), {number});
  database.db().commit();
  reports::Tf_ot_pp window(environment, services);
  window.openFromMenu(QPoint(0, 0), {QStringLiteral("admin"), QStringLiteral("ivan-Иванов")});
  window.ComboBox1->setCurrentIndex(1);
  QTest::mouseClick(window.SpeedButton2, Qt::LeftButton);
  ASSERT_TRUE(window.waitForReport());
  ASSERT_EQ(window.lines()->rowCount(), 1);
  // The catalogue calls goods 1 Чай, so this text shows that the name in the report is not the
  // catalogue's.
  EXPECT_EQ(window.lines()->text(0, 1), QStringLiteral("Товар 1"));

  // The goods list holds a window of the catalogue; type-ahead finds a
  // goods item far past it, and back.
  for (int fid = 2; fid <= 400; ++fid)
    testsupport::addGoods(database.db(),
                          testsupport::GoodsRow(fid, QStringLiteral("Яблоко %1").arg(fid, 3, 10, QChar(u'0'))));
  // The catalogue now holds 400 goods. The numbers in the names are padded to three digits, so 39
  // matches the start of 390 and not of 039.
  database.db().commit();
  window.CheckBox1->click();
  EXPECT_GT(window.goods()->rowCount(), 0);
  EXPECT_LT(window.goods()->rowCount(), 400);
  window.DBGrid1->setFocus();
  window.DBGrid1->setCurrentIndex(window.goods()->index(0, 1));
  // Key events are built by hand because the text is Cyrillic: the character travels as the
  // event's text, and a real key code is given for the space alone. sendEvent returns after the
  // event is handled, so each letter acts before the next one is sent.
  const auto typeInto = [](QWidget* grid, const QString& text) {
    for (const QChar c : text) {
      QKeyEvent key(QEvent::KeyPress, c == u' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(grid, &key);
    }
  };
  typeInto(window.DBGrid1, QStringLiteral("Яблоко 39"));
  EXPECT_EQ(window.goods()->fid(window.DBGrid1->currentIndex().row()), 390);
  // Escape drops the typed text; without it the next letter would be added to the search for
  // Яблоко 39.
  QTest::keyClick(window.DBGrid1, Qt::Key_Escape);
  typeInto(window.DBGrid1, QStringLiteral("Ч"));
  EXPECT_EQ(window.goods()->fid(window.DBGrid1->currentIndex().row()), 1);
  QTest::keyClick(window.DBGrid1, Qt::Key_Escape);
  // Ticking the second box clears the first, yet the goods row that was current stays current and
  // serves the total asked for at the end.
  window.CheckBox2->click();
  EXPECT_FALSE(window.CheckBox1->isChecked());
  EXPECT_EQ(window.goods()->fid(window.DBGrid1->currentIndex().row()), 1);  // the list stays
  window.DBGrid2->setFocus();
  window.DBGrid2->setCurrentIndex(window.lines()->index(0, 1));
  for (const QChar c : QStringLiteral("Товар 1 и ещё")) {
    QKeyEvent key(QEvent::KeyPress, c == u' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(window.DBGrid2, &key);
  }
  // The typed text has 13 characters. The search keeps ten, counting the spaces, and ignores the
  // rest.
  EXPECT_EQ(window.searchText(), QStringLiteral("Товар 1 и "));  // the first ten
  QTest::keyClick(window.DBGrid2, Qt::Key_Escape);
  EXPECT_TRUE(window.searchText().isEmpty());
  // With the second box ticked the same button gives one row for the chosen goods item, with its
  // quantity of 1 and the last checked column left empty.
  QTest::mouseClick(window.SpeedButton2, Qt::LeftButton);  // the total of the goods item
  ASSERT_TRUE(window.waitForReport());
  ASSERT_EQ(window.lines()->rowCount(), 1);
  EXPECT_EQ(window.lines()->text(0, 2), QStringLiteral("1"));  // as every grid writes a quantity
  EXPECT_TRUE(window.lines()->text(0, 3).isEmpty());
}

// Two sales of one client, 70 posted and 30 saved without posting, show that the two entries of
// the list select different documents. The export is then tried with no result, with a result, and
// with a path that cannot be written.
TEST_F(SalesWindows, DebtsListExportAndTheirFailures) {
  turnovertest::addSale(database.db(), document(QDate::currentDate(), 70));
  DocumentRow saved = document(QDate::currentDate(), 30);
  saved.posted = 0;
  turnovertest::addSale(database.db(), saved);
  database.db().exec(QStringLiteral("update TDRASCHOD set FPORDER = 0"));
  database.db().commit();
  reports::Tf_dz window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  // The function below captures this variable by reference, so changing the path later redirects
  // the next export without setting the function again.
  QString path = home.path() + QStringLiteral("/dz.csv");
  window.chooseSaveFile = [&](shell::TSaveDialog*) { return path; };
  QTest::mouseClick(window.SpeedButton2, Qt::LeftButton);  // nothing selected yet
  EXPECT_FALSE(QFile::exists(path));

  window.CheckBox1->setChecked(true);
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  // The message list holds this one text, so the export tried earlier with nothing to write also
  // stayed silent.
  EXPECT_EQ(said, QStringList{reports::noClientMessage()});
  window.setClient(QStringLiteral("P1"), QStringLiteral("Поставщик О'Нил"));
  // Entry 0 gives the unposted 30 and entry 1 the posted 70. The loop ends on entry 1, so that is
  // the list exported afterwards.
  for (const auto& [kind, total] : {std::pair{0, "30"}, std::pair{1, "70"}}) {
    window.ComboBox1->setCurrentIndex(kind);
    QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(window.waitForReport());
    EXPECT_EQ(window.DBEdit2->text(), QString::fromLatin1(total));
  }
  said.clear();
  QTest::mouseClick(window.SpeedButton2, Qt::LeftButton);
  EXPECT_EQ(said, QStringList{QStringLiteral("Выгружено в ") + path});
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file is compared as bytes, so both the Windows-1251 encoding and the semicolon after the
  // client's name are checked.
  EXPECT_TRUE(file.readAll().startsWith(catalog::encodeWindows1251(QStringLiteral("Поставщик О'Нил;"))));

  // The folder named missing is never created, so the file cannot be opened; the one message has
  // to name the path that failed.
  path = home.path() + QStringLiteral("/missing/dz.csv");
  said.clear();
  QTest::mouseClick(window.SpeedButton2, Qt::LeftButton);
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].contains(path)) << said[0].toStdString();
}

}  // namespace
