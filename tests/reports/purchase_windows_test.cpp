// The settlements, procurement, profitability and repricing windows as an operator drives them.
#include "catalog/catalog_csv.h"
#include "pricing/ui/podbor3.h"
#include "reports/report.h"
#include "reports/ui/pcn.h"
#include "reports/ui/pribyl.h"
#include "reports/ui/report_output.h"
#include "reports/ui/svodz.h"
#include "reports/ui/vzaim.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using turnovertest::DocumentRow;
using turnovertest::LineRow;

namespace {

// Documents are posted on this fixed day and the windows are given it as both ends of the period,
// so results do not hang on the date of the machine.
const QDate kPurchaseDay(2026, 2, 1);

// Builds a document of a single line with quantity 1. The line takes half of the sum and then the
// whole sum, so 100 gives 50 and 100. The warehouse is left at the row's own default; a test that
// needs another one sets it on the returned copy before posting.
DocumentRow purchaseDocument(const QDate& date, double sum, int kind = 0,
                             const QString& counterparty = QStringLiteral("P1"), int goods = 1) {
  DocumentRow d;
  d.date = date;
  d.kind = kind;
  d.counterparty = counterparty;
  d.lines = {LineRow{goods, 1, sum / 2, sum, 0, {}}};
  return d;
}

// Gives each test a database of its own, a temporary program folder and a list of the messages the
// windows say. A window made in a test body is gone before these members are destroyed, so
// services and environment outlive it.
class PurchaseWindows : public testing::Test {
 protected:
  // Lays down the base each test starts from: warehouse 1, the firm P1 and goods 1 with price 15
  // and cost 10. The firm's name holds an apostrophe, so SQL that pasted the name in unescaped
  // would not run.
  PurchaseWindows() {
    shell::Db& db = database.db();
    // These settings must be in place before a window opens, since the windows show the names that
    // belong to them; the warehouse 0 tests change sklad before they build their window.
    services.settings.sklad = QStringLiteral("1");
    services.settings.pokup = QStringLiteral("P1");
    services.settings.firm = QStringLiteral("P1");
    db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (1, '1', 'Магазин', '')"));
    testsupport::addFirm(db, 12, QStringLiteral("P1"), QStringLiteral("О'Нил"), 0, 1);
    testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай"), 15).withCost(10).withWarehouse(1));
    shell::setProgramFolder(home.path() + u'/');
    QDir().mkpath(home.path() + QStringLiteral("/forms"));
    // The templates are copied, not read in place, because the procurement test overwrites
    // svodz.lrf with a broken one and the shipped file must stay as it is.
    for (const char* name : {"svodz.lrf", "svodz2.lrf", "pereocen.lrf"})
      QFile::copy(QStringLiteral(DERADO7RE_FORMS_DIR "/") + QString::fromLatin1(name),
                  home.path() + QStringLiteral("/forms/") + QString::fromLatin1(name));
  }
  // The folder setting outlives the fixture, while home deletes its directory right after this
  // body. Without the reset the next test in the process would start with a path that is gone.
  ~PurchaseWindows() override { shell::setProgramFolder({}); }

  // Exports the report to PDF and has the pdftotext program write the text to standard output,
  // which the last argument "-" asks for. The result goes through simplified(), so a phrase still
  // matches when the page splits its words by several blanks or a line break. Each call overwrites
  // the same report.pdf.
  QString pdfText(const reports::PreparedReport& report) {
    const QString path = home.path() + QStringLiteral("/report.pdf");
    QString error;
    EXPECT_TRUE(reports::exportPdf(report, path, &error)) << error.toStdString();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
  }

  // Must stay above services, whose initializer calls database.db(): members are built in the
  // order they are declared.
  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  QTemporaryDir home;
  QStringList said;
  // Messages are appended to said, so a test can read them in order and nothing waits for an
  // operator's click.
  shell::FormEnvironment environment{false, [this](const QString& t) { said << t; }};
};

// Posts a kind 0 sale of 100 and a kind 1 sale of 30. Only the first enters the balance, 0 - 100 =
// -100, while the 30 is shown apart in Edit4.
TEST_F(PurchaseWindows, SettlementsComputeCheckAndFullBalance) {
  shell::Db& db = database.db();
  turnovertest::addSale(db, purchaseDocument(kPurchaseDay, 100));
  turnovertest::addSale(db, purchaseDocument(kPurchaseDay, 30, 1));
  db.commit();
  reports::Tf_vzaim window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  EXPECT_EQ(window.DBEdit1->text(), QStringLiteral("О'Нил"));
  EXPECT_EQ(window.DBEdit2->text(), QStringLiteral("Магазин"));
  EXPECT_FALSE(window.Button1->isEnabled());
  window.DateEdit1->setDate(kPurchaseDay);
  window.DateEdit2->setDate(kPurchaseDay);
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  ASSERT_TRUE(window.waitForReport());
  EXPECT_EQ(window.Edit3->text(), QStringLiteral("100"));
  EXPECT_EQ(window.Edit2->text(), QStringLiteral("0"));
  EXPECT_EQ(window.Edit1->text(), QStringLiteral("-100"));
  EXPECT_TRUE(window.Edit1->styleSheet().contains(QStringLiteral("red")));
  EXPECT_EQ(window.Edit4->text(), QStringLiteral("30"));
  EXPECT_TRUE(window.Label3->text().endsWith(QStringLiteral("2")));
  EXPECT_TRUE(window.DBGrid_dr->isVisibleTo(&window));
  EXPECT_FALSE(window.DBGrid_dp->isVisibleTo(&window));
  ASSERT_TRUE(window.Button1->isEnabled());
  QTest::mouseClick(window.Button1, Qt::LeftButton);
  ASSERT_EQ(said.size(), 2);
  EXPECT_TRUE(said[1].endsWith(QStringLiteral(" не найдена,это возврат товара?")));
  window.RadioGroup1->buttons()->button(1)->click();
  EXPECT_FALSE(window.Button1->isEnabled());

  said.clear();
  QTest::mouseClick(window.Button2, Qt::LeftButton);
  ASSERT_TRUE(window.waitForReport());
  EXPECT_EQ(window.Edit5->text(), QStringLiteral("-100"));
  EXPECT_EQ(said, QStringList{QStringLiteral("Ок!")});

  // A period the shared rule refuses.
  said.clear();
  // The start is now 2 February and the end still 1 February. The refusal is said straight away,
  // so there is no report to wait for.
  window.DateEdit1->setDate(kPurchaseDay.addDays(1));
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(said, QStringList{reports::invalidPeriodMessage()});
}

// "Выборка" of the procurement window for the purchase day, waited for.
void listPurchaseDay(reports::Tf_svodz& window) {
  window.DateEdit1->setDate(kPurchaseDay);
  window.DateEdit2->setDate(kPurchaseDay);
  QTest::mouseClick(window.SpeedButton2, Qt::LeftButton);
  // An ASSERT here returns from this helper alone. Callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well, because they go on to dereference shown().
  ASSERT_TRUE(window.waitForReport());
  ASSERT_TRUE(window.shown().has_value());
}

TEST_F(PurchaseWindows, ProcurementListsTheFirstWarehouseKeyedZero) {
  // A new database's one warehouse has the key 0: it is a choice like any other.
  shell::Db& db = database.db();
  DocumentRow receipt = purchaseDocument(kPurchaseDay, 200);
  receipt.warehouse = 0;
  turnovertest::addReceipt(db, receipt);
  db.commit();
  // The text "0" is a real key here: code that took zero for "nothing chosen" would leave DBEdit1
  // empty.
  services.settings.sklad = QStringLiteral("0");
  reports::Tf_svodz window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  EXPECT_FALSE(window.DBEdit1->text().isEmpty());
  ASSERT_NO_FATAL_FAILURE(listPurchaseDay(window));
  EXPECT_EQ(window.shown()->rows.size(), 1u);
}

TEST_F(PurchaseWindows, ProcurementBoxesListPrintsBookAndFile) {
  shell::Db& db = database.db();
  turnovertest::addReceipt(db, purchaseDocument(kPurchaseDay, 200));
  turnovertest::addReceipt(db, purchaseDocument(kPurchaseDay, 40, 1));
  db.commit();
  reports::Tf_svodz window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  EXPECT_EQ(window.DBEdit2->text(), QStringLiteral("О'Нил"));
  // The kinds are one choice; "По поставщику" rides on top of one.
  window.CheckBox7->setChecked(true);
  window.CheckBox5->setChecked(true);
  // Ticking a kind clears the other kind and the rider too, so CheckBox5 has to be ticked again
  // afterwards to get both.
  window.CheckBox1->setChecked(true);
  EXPECT_FALSE(window.CheckBox7->isChecked());
  EXPECT_FALSE(window.CheckBox5->isChecked());
  window.CheckBox5->setChecked(true);
  EXPECT_TRUE(window.CheckBox1->isChecked());
  EXPECT_EQ(window.kind(), reports::ProcurementKind::Purchases);

  ASSERT_NO_FATAL_FAILURE(listPurchaseDay(window));
  EXPECT_EQ(window.shown()->rows.size(), 1u);
  EXPECT_TRUE(window.SpeedButton1->isEnabled());

  std::vector<reports::PreparedReport> printed;
  // Takes the place of the preview and keeps a copy of each report in click order: the list first,
  // the book second.
  window.preview = [&](const reports::PreparedReport& report) { printed.push_back(report); };
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  QTest::mouseClick(window.SpeedButton3, Qt::LeftButton);
  ASSERT_EQ(printed.size(), 2u) << said.join(u'\n').toStdString();
  const QString list = pdfText(printed[0]);
  EXPECT_TRUE(list.contains(QStringLiteral("Закупки за период 01.02.2026 - 01.02.2026 по магазину-складу Магазин__")))
      << list.toStdString();
  EXPECT_TRUE(list.contains(QStringLiteral("О'Нил")));
  const QString book = pdfText(printed[1]);
  EXPECT_TRUE(book.contains(QStringLiteral("Книга закупок")));
  EXPECT_TRUE(book.contains(QStringLiteral("Чай")) || book.contains(QStringLiteral("Товар 1")));

  // The file: Windows-1251, the header and a line.
  const QString path = home.path() + QStringLiteral("/svodz.csv");
  window.chooseSaveFile = [&](shell::TSaveDialog*) { return path; };
  QTest::mouseClick(window.SpeedButton5, Qt::LeftButton);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().count("\r\n"), 2);
  EXPECT_EQ(said.last(), QStringLiteral("Сохранено в ") + path);

  // A template that does not load: the message names the file and the line.
  QFile broken(home.path() + QStringLiteral("/forms/svodz.lrf"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write("template 1\nband title height 10\n  text 0 0 10 5 \"[SQLQuery1.FNOPE]\"\n");
  broken.close();
  printed.clear();
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  EXPECT_TRUE(printed.empty());
  EXPECT_TRUE(said.last().contains(QStringLiteral("svodz.lrf")) && said.last().contains(QStringLiteral("3")))
      << said.last().toStdString();
}

// The one TPCN row reprices 2 pieces from 10 to 12 with the cost kept at 5: new less old is
// 24-20=4 at selling prices and 10-10=0 at cost.
TEST_F(PurchaseWindows, RepricingBothWaysAndItsPrint) {
  shell::Db& db = database.db();
  db.exec(QStringLiteral("insert into TPCN (FID, FTOVAR, FCENARO, FCENAZO, FCENARN, FCENAZN, FKOL, FSUMZN, FSUMRN, "
                         "FSUMZO, FSUMRO, FDATE, FTIME, FDESCR, FOSN) values (1, 1, 10, 5, 12, 5, 2, 10, 24, 10, 20, "
                         "?, '10:00:00', 'Чай', 'Переоценка')"),
          {kPurchaseDay});
  db.commit();
  reports::Tf_pcn window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  EXPECT_EQ(window.RadioGroup1->itemIndex(), 1);
  EXPECT_FALSE(window.SpeedButton3->isEnabled());
  window.DateEdit1->setDate(kPurchaseDay);
  window.DateEdit2->setDate(kPurchaseDay);
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  ASSERT_TRUE(window.waitForReport());
  EXPECT_EQ(window.Label3->text(), QStringLiteral("24-20=4"));
  EXPECT_EQ(window.Label4->text(), QStringLiteral("10-10=0"));
  std::vector<reports::PreparedReport> printed;
  window.preview = [&](const reports::PreparedReport& report) { printed.push_back(report); };
  QTest::mouseClick(window.SpeedButton3, Qt::LeftButton);
  ASSERT_EQ(printed.size(), 1u) << said.join(u'\n').toStdString();
  const QString text = pdfText(printed[0]);
  EXPECT_TRUE(text.contains(QStringLiteral("Переоценки за период 01.02.2026-01.02.2026"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Чай")));

  // The same day under the other choice finds nothing, and the totals must then read as zeros and
  // not keep the 4 of the last run.
  window.RadioGroup1->setItemIndex(0);
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  ASSERT_TRUE(window.waitForReport());
  EXPECT_TRUE(window.shown().rows.empty());
  EXPECT_EQ(window.Label3->text(), QStringLiteral("0-0=0"));
}

TEST_F(PurchaseWindows, ProfitabilityOpensWithItsTitlesAndReadsWarehouseZeroAlone) {
  shell::Db& db = database.db();
  for (const int warehouse : {0, 1}) {
    DocumentRow sale = purchaseDocument(kPurchaseDay, 12, 0, QStringLiteral("P1"), 1);
    sale.warehouse = warehouse;
    // Different quantities tell the warehouses apart: 2 pieces at the list price 15 give "2=30",
    // while taking in warehouse 1 as well would give 7 pieces.
    sale.lines[0].quantity = warehouse == 0 ? 2 : 5;
    turnovertest::addSale(db, sale);
  }
  db.commit();
  services.session.rights = 5;
  services.settings.sklad = QStringLiteral("0");
  reports::Tf_pribyl window(environment, services);
  window.openFromMenu(QPoint(0, 0));
  const QStringList titles{QStringLiteral("Товар"),
                           QStringLiteral("код"),
                           QStringLiteral("Цена з. "),
                           QStringLiteral("Цена р."),
                           QStringLiteral("Закуплено(кол=сумм)"),
                           QStringLiteral("Продано (кол=сумм)"),
                           QStringLiteral("Полученная прибыль"),
                           QStringLiteral("Ожидаемая прибыль"),
                           QStringLiteral("Недобор"),
                           QStringLiteral("Списано"),
                           QString(),
                           QString()};
  for (int c = 0; c < titles.size(); ++c) EXPECT_EQ(window.cellText(0, c), titles[c]) << c;
  window.DateEdit1->setDate(kPurchaseDay);
  window.DateEdit2->setDate(kPurchaseDay);
  window.setFirm(QStringLiteral("F1"));  // the documents' own firm
  window.Stroka(1);
  ASSERT_EQ(window.rowsWritten(), 1);
  EXPECT_EQ(window.cellText(1, 5), QStringLiteral("2=30"));  // warehouse 0's sale alone
}

TEST_F(PurchaseWindows, ProfitabilityRowsFromThePickerGrowPastTheFirstFifty) {
  shell::Db& db = database.db();
  // Numbers padded to three digits make the names sort as the numbers do, and the fixture's "Чай"
  // sorts after them, so list row 0 is "Товар 002".
  for (int g = 2; g <= 61; ++g)
    testsupport::addGoods(
        db, testsupport::GoodsRow(g, QStringLiteral("Товар %1").arg(g, 3, 10, QLatin1Char('0')), 10).withCost(6));
  turnovertest::addSale(db, purchaseDocument(kPurchaseDay, 12, 0, QStringLiteral("P1"), 2));
  db.commit();
  services.session.rights = 5;
  stock::Tf_podbor3 picker(environment, services, nullptr, stock::Tf_podbor3::Purpose::Profitability);
  reports::Tf_pribyl window(environment, services);
  window.goodsPicker = [&] { return &picker; };
  // The two windows are joined by hand: the window gets the picker through goodsPicker, and the
  // picker answers through its hooks, Stroka for one goods item and groupComputation for a whole
  // list. The lambdas capture local variables by reference and are valid only inside this test.
  picker.hooks.profitRow = [&](int goods) { window.Stroka(goods); };
  picker.hooks.profitGroup = [&](const catalog::GoodsListQuery& list) { window.groupComputation(list); };
  picker.hooks.profitability = [&]() -> QWidget* { return &window; };
  window.openFromMenu(QPoint(0, 0));
  // The documents' own firm: the firm box limits what is read.
  window.setFirm(QStringLiteral("F1"));
  window.DateEdit1->setDate(kPurchaseDay);
  window.DateEdit2->setDate(kPurchaseDay);
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  ASSERT_TRUE(picker.isVisible());
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("Подбор "));
  ASSERT_GE(picker.goods().rowCount(), 10);

  // Enter adds one row; F9 and the arrows add none.
  picker.selectGoodsRow(0);
  QTest::keyClick(picker.DBGrid1, Qt::Key_F9);
  picker.DBGrid1->setFocus();
  QTest::keyClick(picker.DBGrid1, Qt::Key_Down);
  QTest::keyClick(picker.DBGrid1, Qt::Key_Up);
  EXPECT_EQ(window.rowsWritten(), 0);
  QTest::keyClick(picker.DBGrid1, Qt::Key_Return);
  ASSERT_EQ(window.rowsWritten(), 1);
  EXPECT_EQ(window.cellText(1, 0), QStringLiteral("Товар 002"));
  EXPECT_EQ(window.cellText(1, 5), QStringLiteral("1=10"));
  EXPECT_EQ(window.cellText(1, 8), QStringLiteral("-2"));  // sold above the list price

  // Sixty rows one at a time: the table grows; the same goods twice counts twice.
  for (int g = 2; g <= 61; ++g) window.Stroka(g);
  EXPECT_EQ(window.rowsWritten(), 61);
  EXPECT_EQ(window.cellText(61, 1), QStringLiteral("61"));
  EXPECT_EQ(window.totalShortfall(), shell::Currency::fromInt(-4));

  // The whole list at once, after clearing.
  picker.MenuItem2Click();
  ASSERT_TRUE(window.waitForReport());
  EXPECT_EQ(window.rowsWritten(), 61);
  EXPECT_EQ(window.totalShortfall(), shell::Currency::fromInt(-2));
  EXPECT_EQ(window.cellText(0, 6), QStringLiteral("Прибыль"));

  const QString path = home.path() + QStringLiteral("/pribyl.csv");
  window.chooseSaveFile = [&](shell::TSaveDialog*) { return path; };
  QTest::mouseClick(window.SpeedButton3, Qt::LeftButton);
  EXPECT_EQ(said.last(), QStringLiteral("Сохранено в ") + path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Windows-1251, the titles and the goods rows, none of the grid's blank rows.
  const QByteArray bytes = file.readAll();
  auto decode = QStringDecoder("windows-1251");
  const QString text = decode(bytes);
  EXPECT_TRUE(bytes.startsWith(catalog::encodeWindows1251(QStringLiteral("Товар;Код;"))));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // The text ends in a line break, so split() leaves an empty last piece; it is taken off before
  // the lines are counted.
  ASSERT_EQ(lines.takeLast(), QString());
  // Proves that the grid does have blank rows below the 62 used ones; otherwise the count that
  // follows would say little.
  ASSERT_GT(window.StringGrid1->model()->rowCount(), 62);
  ASSERT_EQ(lines.size(), 62);
  EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Товар;Код;")));
  // Cost 6, list price 10, sold for 12: profit 12-6=6, expected 10-6=4, shortfall 4-6=-2. Nothing
  // was bought or written off, so those cells read "=0".
  EXPECT_EQ(lines.filter(QStringLiteral("Товар 002;")),
            QStringList{QStringLiteral("Товар 002;2;6;10;=0;1=10;6;4;-2;=0;;")});
  EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^;*$"))).isEmpty());
  EXPECT_FALSE(lines.last().startsWith(u';'));  // the last goods item's name
  picker.close();
}

}  // namespace
