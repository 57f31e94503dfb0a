// The turnover, register and services windows as an operator drives them: openers by level, runs, files, errors.
#include "reports/report.h"
#include "shell/number_text.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "support/goods_rows.h"
#include "support/small_disk.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"
#include "turnover/ui/cursor_model.h"
#include "turnover/ui/docs.h"
#include "turnover/ui/otch.h"
#include "turnover/ui/otchu.h"

#include <gtest/gtest.h>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using turnovertest::DocumentRow;
using turnovertest::LineRow;

namespace {

// Where a person trial wants to see a window: DERADO7RE_SCREENSHOTS names a folder.
void keepScreenshot(QWidget& window, const QString& name) {
  // With the variable unset or empty nothing is saved. The result of save is ignored, so a folder
  // that does not exist produces no picture and no failure.
  const QString folder = qEnvironmentVariable("DERADO7RE_SCREENSHOTS");
  if (!folder.isEmpty()) window.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

// Each test gets a fresh database with one warehouse, two firms, one item and three documents
// dated today. Messages the windows would show are collected in a list, so no dialog blocks a run
// and tests can check the wording.
class ReportWindows : public testing::Test {
 protected:
  ReportWindows() {
    shell::Db& db = database.db();
    services.settings.sklad = QStringLiteral("1");
    services.settings.firm = QStringLiteral("F1");
    services.settings.pokup = QStringLiteral("P1");
    db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (1, '1', 'Магазин', '')"));
    testsupport::addFirm(db, 11, QStringLiteral("F1"), QStringLiteral("Наша фирма"), 0, 0);
    testsupport::addFirm(db, 12, QStringLiteral("P1"), QStringLiteral("Покупатель"));
    testsupport::addGoods(db, testsupport::GoodsRow(1, QStringLiteral("Чай"), 15).withCost(10).withWarehouse(1));
    // Builds a document of one line for item 1 at cost 10 and price 15. The tests' expected
    // figures follow from these two prices and the quantities below.
    const auto doc = [](int kind, double quantity, double discount = 0) {
      DocumentRow d;
      d.date = QDate::currentDate();
      d.kind = kind;
      d.lines = {LineRow{1, quantity, 10, 15, discount, {}}};
      return d;
    };
    // Ten pieces received, four sold with a discount of 2, one returned. At cost the receipt is
    // 100. At price the three documents are 150, 60 and 15.
    turnovertest::addReceipt(db, doc(0, 10));
    turnovertest::addSale(db, doc(0, 4, 2));
    turnovertest::addSale(db, doc(1, 1));
    db.commit();  // the reports read on a connection of their own
  }

  // Declared before the services, which are built from its connection. Members are initialised in
  // this order and destroyed in reverse, so the database outlives them.
  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  QStringList said;
  // The size a file has when a message is shown (a message box waits for
  // its OK: what it announces must be on disk by then).
  QString watchedFile;
  // Stays -1 until a message arrives while a file is being watched, which keeps "no message" apart
  // from "message shown while the file was empty".
  qint64 watchedSizeWhenSaid = -1;
  // The handler runs while the window is announcing something, so the size it takes is that of the
  // file at that very moment, not after the export has ended.
  shell::FormEnvironment environment{false, [this](const QString& t) {
                                       said << t;
                                       if (!watchedFile.isEmpty()) watchedSizeWhenSaid = QFileInfo(watchedFile).size();
                                     }};
};

TEST_F(ReportWindows, OpenersByLevel) {
  turnover::Tf_otch otch(environment, services);
  // Level 1 is turned away with a message and the window stays hidden. Level 3 opens it with
  // CheckBox2 off and locked, and level 5 unlocks that box.
  otch.openFromMenu(1, QPoint(0, 0));
  EXPECT_FALSE(otch.isVisible());
  EXPECT_EQ(said, QStringList{services.messages.mainform(13)});
  otch.openFromMenu(3, QPoint(0, 0));
  EXPECT_TRUE(otch.isVisible());
  EXPECT_FALSE(otch.CheckBox2->isChecked());
  EXPECT_FALSE(otch.CheckBox2->isEnabled());
  EXPECT_EQ(otch.DBEdit1->text(), QStringLiteral("Магазин"));
  EXPECT_EQ(otch.DateEdit1->date(), QDate::currentDate());
  otch.openFromMenu(5, QPoint(0, 0));
  EXPECT_TRUE(otch.CheckBox2->isEnabled());

  turnover::Tf_docs docs(environment, services);
  // A date far in the past shows that the opener resets the field to today even when level 2 is
  // refused and the window stays hidden.
  docs.DateEdit1->setDate(QDate(2000, 1, 1));
  docs.openFromMenu(2, QPoint(0, 0));
  EXPECT_FALSE(docs.isVisible());
  EXPECT_EQ(docs.DateEdit1->date(), QDate::currentDate());
  docs.openFromMenu(3, QPoint(0, 0));
  EXPECT_TRUE(docs.isVisible());
  EXPECT_FALSE(docs.RadioGroup1->isEnabled());
  // At level 3 the choice is fixed on the second entry, as the group is disabled. Level 4 is the
  // lowest one tried here that may change it.
  EXPECT_EQ(docs.RadioGroup1->itemIndex(), 1);
  EXPECT_EQ(docs.DBEdit3->text(), QStringLiteral("Наша фирма"));
  docs.openFromMenu(4, QPoint(0, 0));
  EXPECT_TRUE(docs.RadioGroup1->isEnabled());
}

TEST_F(ReportWindows, TotalsMarginAndTheBalanceMessages) {
  turnover::Tf_otch otch(environment, services);
  otch.openFromMenu(5, QPoint(0, 0));
  otch.CheckBox2->setChecked(false);
  QTest::mouseClick(otch.SpeedButton1, Qt::LeftButton);
  ASSERT_TRUE(otch.waitForReport());
  // The fields count at price: 10 x 15 = 150 received, 4 x 15 = 60 sold, 1 x 15 = 15 returned,
  // then the discount of 2, and 60 - 15 = 45 for sales less returns.
  EXPECT_EQ(otch.Edit6->text(), QStringLiteral("150"));
  EXPECT_EQ(otch.Edit7->text(), QStringLiteral("60"));
  EXPECT_EQ(otch.Edit12->text(), QStringLiteral("15"));
  EXPECT_EQ(otch.Edit16->text(), QStringLiteral("2"));
  EXPECT_EQ(otch.Edit22->text(), QStringLiteral("45"));
  QTest::mouseClick(otch.Button2, Qt::LeftButton);
  // The margin is 15: net sales of 45 less the cost of the three pieces that stayed sold, 3 x 10 =
  // 30. The discount of 2 is not taken off.
  EXPECT_EQ(otch.Edit20->text(), QStringLiteral("15"));
  // The totals run is what enables this button, so the balance can be clicked only after the
  // totals have finished.
  ASSERT_TRUE(otch.SpeedButton6->isEnabled());
  QStringList steps;
  otch.tellStep = [&](const QString& m) { steps << m; };
  QTest::mouseClick(otch.SpeedButton6, Qt::LeftButton);
  ASSERT_TRUE(otch.waitForReport());
  EXPECT_EQ(steps.size(), 9);
  EXPECT_EQ(otch.Edit24->text(), QStringLiteral("150"));
  EXPECT_TRUE(otch.SpeedButton7->isEnabled());

  // The printed totals and balance say what the fields say.
  QStringList printed;
  // Replaces the preview window by a collector of the report's text. It has to be set before the
  // print buttons are clicked.
  otch.preview = [&](const reports::PreparedReport& report) { printed << reports::exportText(report); };
  QTemporaryDir home;
  // The report forms are looked up under the program folder, so the test points it at a temporary
  // directory and copies the forms there before anything prints.
  shell::setProgramFolder(home.path() + u'/');
  QDir().mkpath(home.path() + QStringLiteral("/forms"));
  for (const char* name : {"svodo.lrf", "balans.lrf"})
    QFile::copy(QStringLiteral(DERADO7RE_FORMS_DIR "/") + QString::fromLatin1(name),
                home.path() + QStringLiteral("/forms/") + QString::fromLatin1(name));
  QTest::mouseClick(otch.SpeedButton2, Qt::LeftButton);
  QTest::mouseClick(otch.SpeedButton7, Qt::LeftButton);
  // The texts arrive in the order of the clicks: totals first, balance second. If a form could not
  // be loaded, the collected messages tell why.
  ASSERT_EQ(printed.size(), 2) << said.join(u'\n').toStdString();
  EXPECT_TRUE(printed[0].contains(QStringLiteral("по магазину-складу Магазин")));
  EXPECT_TRUE(printed[0].contains(QStringLiteral("15")));
  EXPECT_TRUE(printed[1].contains(QStringLiteral("Баланс за период с")));
}

// "Навар" on paper is the margin of the figures shown, "=" pressed or not:
// the text "=" then shows in its field.
TEST_F(ReportWindows, TheTotalsPrintoutCarriesTheMarginBeforeEqualsIsPressed) {
  shell::Db& db = database.db();
  testsupport::addGoods(db, testsupport::GoodsRow(2, QStringLiteral("Кофе"), 17.6).withCost(10.13).withWarehouse(1));
  DocumentRow sale;
  sale.date = QDate::currentDate();
  // One piece at cost 10.13 and price 17.60 adds 7.47 to the margin of 15 from the prepared
  // documents, which gives 22.47. The fraction also exercises the decimal sign.
  sale.lines = {LineRow{2, 1, 10.13, 17.6, 0, {}}};
  turnovertest::addSale(db, sale);
  db.commit();
  QTemporaryDir home;
  shell::setProgramFolder(home.path() + u'/');
  QDir().mkpath(home.path() + QStringLiteral("/forms"));
  QFile::copy(QStringLiteral(DERADO7RE_FORMS_DIR "/svodo.lrf"), home.path() + QStringLiteral("/forms/svodo.lrf"));
  turnover::Tf_otch otch(environment, services);
  otch.openFromMenu(5, QPoint(0, 0));
  otch.CheckBox2->setChecked(false);
  QTest::mouseClick(otch.SpeedButton1, Qt::LeftButton);
  ASSERT_TRUE(otch.waitForReport());
  QStringList printed;
  otch.preview = [&](const reports::PreparedReport& report) { printed << reports::exportText(report); };
  QTest::mouseClick(otch.SpeedButton2, Qt::LeftButton);
  ASSERT_EQ(printed.size(), 1) << said.join(u'\n').toStdString();
  QString marginLine;
  // The printed line pads its columns with spaces. simplified() reduces each run of them to one,
  // so the line can be compared with plain text.
  for (const QString& line : printed[0].split(u'\n'))
    if (line.contains(QStringLiteral("Навар"))) marginLine = line.simplified();
  // Pressed only after the printout was taken. Pressing it earlier would fill the field and hide a
  // printout that depends on it.
  QTest::mouseClick(otch.Button2, Qt::LeftButton);
  // The field uses the locale's decimal sign, so it is brought to a point for the fixed figure.
  // The printed line is compared with the field as shown, because both should carry the same sign.
  EXPECT_EQ(shell::numberWithPoint(otch.Edit20->text(), u'.'), QStringLiteral("22.47"));
  EXPECT_EQ(marginLine, QStringLiteral("Навар ") + otch.Edit20->text()) << printed[0].toStdString();
  // The program folder is not tied to this fixture, so it is cleared before the temporary
  // directory goes away.
  shell::setProgramFolder({});
}

TEST_F(ReportWindows, ABadPeriodRunsNothing) {
  turnover::Tf_otch otch(environment, services);
  otch.openFromMenu(5, QPoint(0, 0));
  // Moving the start to tomorrow puts it after the end of the period. The marker text in the
  // totals field then shows that a refused run does not even clear the old figures.
  otch.DateEdit1->setDate(QDate::currentDate().addDays(1));
  otch.Edit6->setText(QStringLiteral("keep"));
  QTest::mouseClick(otch.SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(said.last(), QStringLiteral("Неверный период"));
  EXPECT_EQ(otch.Edit6->text(), QStringLiteral("keep"));
  otch.DateEdit5->setText(QString());
  QTest::mouseClick(otch.SpeedButton5, Qt::LeftButton);
  EXPECT_EQ(said.last(), QStringLiteral("Неверный период"));
}

// The new database's own warehouse has the key 0: the register, the
// totals, the grid and the balance run on it, and refuse only a warehouse
// that is not there.
TEST_F(ReportWindows, RegisterAndBalanceRunOnTheWarehouseWithKeyZero) {
  // Key "0" is a real warehouse and must run. Key "77" has no row and must be refused. Treating
  // zero as "nothing chosen" would fail the first pair.
  for (const auto& [sklad, runs] : {std::pair{"0", true}, std::pair{"77", false}}) {
    SCOPED_TRACE(sklad);
    services.settings.sklad = QString::fromLatin1(sklad);
    turnover::Tf_docs docs(environment, services);
    docs.openFromMenu(5, QPoint(0, 0));
    // Cleared after opening, so that what is collected next comes from the button alone. For the
    // register, silence means that it ran.
    said.clear();
    QTest::mouseClick(docs.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(said.isEmpty(), runs) << said.join(u'\n').toStdString();
    EXPECT_EQ(docs.goodsModel()->isOpen(), runs);
    // The reference balance takes the same warehouse.
    turnover::Tf_otch otch(environment, services);
    otch.openFromMenu(5, QPoint(0, 0));
    said.clear();
    const QString none = QStringLiteral("Не выбран склад: щелкните по полю склада и выберите его");
    // Called directly because the button is still disabled before a totals run, and a click on a
    // disabled button would do nothing.
    otch.SpeedButton6Click();  // "Рассчитать", enabled by the totals run
    ASSERT_TRUE(otch.waitForReport());
    EXPECT_EQ(said.contains(none), !runs) << said.join(u'\n').toStdString();
    // And so do the totals and the grid, with the warehouse filter on.
    said.clear();
    QTest::mouseClick(otch.SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(otch.waitForReport());
    QTest::mouseClick(otch.SpeedButton5, Qt::LeftButton);
    ASSERT_TRUE(otch.waitForReport());
    // With the missing warehouse the totals and the grid each refuse once, which makes two
    // messages. With key 0 there is none.
    EXPECT_EQ(said.count(none), runs ? 0 : 2) << said.join(u'\n').toStdString();
  }
}

TEST_F(ReportWindows, ADatabaseErrorBlanksTheFieldsAndShowsTheError) {
  turnover::Tf_otch otch(environment, services);
  otch.openFromMenu(5, QPoint(0, 0));
  // Two day totals of purchases whose sum leaves the range of their integer
  // column: the server refuses the sum.
  shell::Db& db = database.db();
  // Each value of 9 x 10^18 fits a signed 64-bit integer, whose limit is about 9.22 x 10^18, but
  // two of them do not. The stripes 900 and 901 keep the two rows distinct.
  for (int i = 0; i < 2; ++i)
    db.exec(QStringLiteral("insert into TJOURNAL_DAYS (JDAY_SIDE, JDAY_DATE, JDAY_SKLAD, JDAY_REG1, JDAY_REG2, "
                           "JDAY_UD, JDAY_STRIPE, JDAY_COUNT, JDAY_SUMZ, JDAY_SUMR) "
                           "values (1, ?, 1, 1, 0, 0, ?, 1, 9000000000000000000, 9000000000000000000)"),
            {QDate::currentDate(), 900 + i});
  db.commit();
  said.clear();
  QTest::mouseClick(otch.SpeedButton1, Qt::LeftButton);
  ASSERT_TRUE(otch.waitForReport());
  ASSERT_FALSE(said.isEmpty());
  EXPECT_FALSE(said.last().isEmpty());
  // After a failed run the fields must be blank, not hold partial or older figures, and the
  // balance button stays off because no totals were completed.
  EXPECT_TRUE(otch.Edit6->text().isEmpty());
  EXPECT_TRUE(otch.Edit7->text().isEmpty());
  EXPECT_FALSE(otch.SpeedButton6->isEnabled());
}

TEST_F(ReportWindows, GridByMonthsToCsvAndCancelWritesNothing) {
  turnover::Tf_otch otch(environment, services);
  otch.openFromMenu(5, QPoint(0, 0));
  otch.ComboBox1->setCurrentIndex(1);
  QTest::mouseClick(otch.SpeedButton5, Qt::LeftButton);
  ASSERT_TRUE(otch.waitForReport());
  // One column of row names plus one month. Row 0 is the heading, so cell (1, 1) is the first
  // value row: ten pieces at cost 10 give 100.
  ASSERT_EQ(otch.StringGrid1->columnCount(), 2);
  EXPECT_EQ(otch.StringGrid1->item(1, 1)->text(), QStringLiteral("100"));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("grid.csv"));
  // An empty path is how the save dialog reports that the operator cancelled.
  otch.chooseSaveFile = [](shell::TSaveDialog*) { return QString(); };
  QTest::mouseClick(otch.SpeedButton3, Qt::LeftButton);
  EXPECT_FALSE(QFile::exists(path));
  otch.chooseSaveFile = [&](shell::TSaveDialog*) { return path; };
  QTest::mouseClick(otch.SpeedButton3, Qt::LeftButton);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  auto decode = QStringDecoder("windows-1251");
  const QString text = decode(file.readAll());
  EXPECT_TRUE(text.startsWith(QStringLiteral("дата;") + QDate::currentDate().toString(QStringLiteral("MM.yyyy"))));
  // With a single month the line break follows the value at once, so this also shows that no
  // separator trails the row.
  EXPECT_TRUE(text.contains(QStringLiteral("\"закупки (зак.ц)\";100\r\n")));
  EXPECT_EQ(said.last(), QStringLiteral("Сохранено в ") + path);
}

TEST_F(ReportWindows, RegisterSelectionItemTurnoverAndCsv) {
  turnover::Tf_docs docs(environment, services);
  docs.openFromMenu(5, QPoint(0, 0));
  QTest::mouseClick(docs.SpeedButton2, Qt::LeftButton);
  // Only the sale and the return are listed. The receipt is not part of this selection.
  ASSERT_EQ(docs.goodsModel()->rowCount(), 2) << said.join(u'\n').toStdString();
  EXPECT_FALSE(docs.codeHighlighted(0));
  // The item turnover is worked out for the current row, so a row has to be selected before the
  // button is clicked.
  docs.DBGrid1->setCurrentIndex(docs.goodsModel()->index(0, 0));
  QTest::mouseClick(docs.SpeedButton5, Qt::LeftButton);
  // Ten received, four sold and one returned leave 10 - 4 + 1 = 7 in the last field. Edit2 has
  // nothing to show and stays empty rather than reading 0.
  EXPECT_EQ(docs.Edit1->text(), QStringLiteral("10"));
  EXPECT_EQ(docs.Edit3->text(), QStringLiteral("4"));
  EXPECT_EQ(docs.Edit4->text(), QStringLiteral("1"));
  EXPECT_EQ(docs.Edit2->text(), QString());
  EXPECT_EQ(docs.Edit5->text(), QStringLiteral("7"));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("reestr.csv"));
  // Set before the export starts, so the message handler can measure the file at the instant
  // success is announced.
  watchedFile = path;
  docs.chooseSaveFile = [&](shell::TSaveDialog*) { return path; };
  QTest::mouseClick(docs.SpeedButton7, Qt::LeftButton);
  // Checked before waiting: the click returns while the export is still running, and the other
  // export button must already be off.
  EXPECT_FALSE(docs.SpeedButton9->isEnabled()) << "the exports wait for the one running";
  ASSERT_TRUE(docs.waitForExport());
  EXPECT_EQ(said.last(), QStringLiteral("Выгружено в ") + path);
  EXPECT_EQ(watchedSizeWhenSaid, QFileInfo(path).size()) << "the file was whole when the message showed";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().count("\r\n"), 3);
  EXPECT_FALSE(docs.SpeedButton7->isEnabled());

  // The print reads the lines in the background too, then previews them.
  QTemporaryDir home;
  shell::setProgramFolder(home.path() + u'/');
  QDir().mkpath(home.path() + QStringLiteral("/forms"));
  QFile::copy(QStringLiteral(DERADO7RE_FORMS_DIR "/reestr.lrf"), home.path() + QStringLiteral("/forms/reestr.lrf"));
  // Reports are stored whole and turned into text later. Nothing may be read from this list until
  // waitForExport has returned, since the preview follows the background reading.
  std::vector<reports::PreparedReport> previews;
  docs.preview = [&](const reports::PreparedReport& report) { previews.push_back(report); };
  QTest::mouseClick(docs.SpeedButton3, Qt::LeftButton);
  ASSERT_TRUE(docs.waitForExport());
  ASSERT_EQ(previews.size(), 1U) << said.join(u'\n').toStdString();
  EXPECT_TRUE(reports::exportText(previews[0]).contains(QStringLiteral("Товар 1")));
}

TEST_F(ReportWindows, RegisterTypeAheadFindsTheRowInTheDatabaseAndReadsPagesOnlyUpToIt) {
  DocumentRow sale;
  sale.date = QDate::currentDate();
  for (int i = 0; i < 250; ++i) sale.lines.push_back(LineRow{1, 1, 10, 15, 0, {}});
  // The only line with code 777 and the only one with quantity 2, placed after 250 others so that
  // it lies beyond the first page the model reads.
  sale.lines.push_back(LineRow{1, 2, 10, 15, 0, QStringLiteral("777")});
  turnovertest::addSale(database.db(), sale);
  database.db().commit();
  turnover::Tf_docs docs(environment, services);
  docs.openFromMenu(5, QPoint(0, 0));
  QTest::mouseClick(docs.SpeedButton2, Qt::LeftButton);
  turnover::CursorModel* model = docs.goodsModel();
  ASSERT_EQ(model->rowCount(), turnover::CursorModel::kPage) << said.join(u'\n').toStdString();
  // Reads the given column of whichever row is current, so the code can be checked even when the
  // search ran in the quantity column.
  const auto at = [&](int column) { return docs.DBGrid1->currentIndex().siblingAtColumn(column).data().toString(); };
  const int code = 3;
  const int quantity = 5;
  struct Case {
    int column;
    const char* typed;
    const char* codeFound;  // empty: the current row stays
  };
  // "77" finds 777 by its beginning and "2" finds the same line by quantity. "9" matches nothing,
  // and the long run of ones checks that input far beyond any number's range is simply not found.
  for (const Case& c : {Case{code, "77", "777"}, Case{code, "9", ""}, Case{quantity, "2", "777"},
                        Case{code, "1111111111111111111111111111111111111111", ""}}) {
    SCOPED_TRACE(c.typed);
    docs.DBGrid1->setCurrentIndex(model->index(0, c.column));
    // Escape drops what was typed before, so the characters of one case do not continue the search
    // of the previous one.
    QTest::keyClick(docs.DBGrid1, Qt::Key_Escape);
    // Taken anew for each case, because a successful search has already read further pages and the
    // count no longer equals one page.
    const int rowsBefore = model->rowCount();
    QTest::keyClicks(docs.DBGrid1, QString::fromUtf8(c.typed));
    if (*c.codeFound) {
      EXPECT_EQ(at(code).trimmed(), QString::fromUtf8(c.codeFound));
      EXPECT_GE(docs.DBGrid1->currentIndex().row(), turnover::CursorModel::kPage);
    } else {
      EXPECT_EQ(docs.DBGrid1->currentIndex().row(), 0);
      EXPECT_EQ(model->rowCount(), rowsBefore) << "no page is read for a row that is not there";
    }
  }
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}

// A title click lists the lines in the column's order, scrolled page by page
// as the one sorted statement gives them.
TEST_F(ReportWindows, RegisterTitleClickSortsThePagesAsTheStatement) {
  for (int d = 0; d < 3; ++d) {
    DocumentRow sale;
    sale.date = QDate::currentDate();
    // Quantities cycle through 0 to 4, for example 0, 2, 4, 1, 3 in the first sale, so each value
    // recurs 72 times over the three sales and sorting has to gather lines scattered through them.
    for (int i = 0; i < 120; ++i) sale.lines.push_back(LineRow{1, double((i * 7 + d) % 5), 10, 15, 0, {}});
    turnovertest::addSale(database.db(), sale);
  }
  database.db().commit();
  turnover::Tf_docs docs(environment, services);
  docs.openFromMenu(5, QPoint(0, 0));
  docs.show();
  QTest::mouseClick(docs.SpeedButton2, Qt::LeftButton);
  turnover::CursorModel* model = docs.goodsModel();
  ASSERT_EQ(model->rowCount(), turnover::CursorModel::kPage) << said.join(u'\n').toStdString();
  // The time and the name: every line shares one value, a run longer than a page.
  for (const int column : {0, 1, 2, 4, 5, 9}) {
    const QString field = turnover::goodsColumns()[static_cast<std::size_t>(column)].field;
    SCOPED_TRACE(qPrintable(field));
    docs.titleClick(docs.DBGrid1, column);
    keepScreenshot(docs, QStringLiteral("register-by-") + field);
    while (model->canFetchMore({})) model->fetchMore({});
    // The reference is built from the window's own request and the same sort field, then read in
    // one go. The limit of 10000 is far above the 362 lines present, so nothing is cut off.
    shell::KeyedCursor sorted(database.db(), turnover::goodsSource(docs.request(), field));
    const std::vector<shell::CursorRow> expected = sorted.first(10000);
    ASSERT_EQ(model->rowCount(), static_cast<int>(expected.size()));
    for (int row = 0; row < model->rowCount(); ++row)
      for (const int shown : {0, 5})
        ASSERT_EQ(model->value(row, shown), expected[static_cast<std::size_t>(row)].values[shown]) << row;
  }
  // Checked after this column and others have been sorted by: sorting must leave the title's text
  // as it was.
  EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Товар"));
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}

TEST_F(ReportWindows, ServicesWebPageIsUploadedOnlyOnceWritten) {
  shell::Db& db = database.db();
  db.exec(QStringLiteral("insert into TUSLUGA (FID, FDESCR, FGROUP, FCENA, FUD) values (11, 'Стрижка', 7, 300, 0)"));
  db.exec(QStringLiteral("insert into TJUSLUGA (FID, FCLIENT, FDATE, FTIME, FSUM, FKO, FMAST) values (1, 0, ?, "
                         "'09:00:00', 300, 1, 0)"),
          {QDate::currentDate()});
  db.exec(QStringLiteral("insert into TDDUSLUGA (FID, FNUMDOC, FUSLUGA, FDATE, FDESCR, FCENA) values (1, 1, 11, ?, "
                         "'Стрижка', 300)"),
          {QDate::currentDate()});
  db.commit();
  QTemporaryDir home;
  shell::setProgramFolder(home.path() + u'/');
  QDir().mkpath(home.path() + QStringLiteral("/forms"));
  QFile::copy(QStringLiteral(DERADO7RE_FORMS_DIR "/usluga1.lrf"), home.path() + QStringLiteral("/forms/usluga1.lrf"));

  turnover::Tf_otchu otchu(environment, services);
  otchu.openFromMenu(QPoint(0, 0));
  QTest::mouseClick(otchu.SpeedButton2, Qt::LeftButton);
  ASSERT_TRUE(otchu.waitForReport());
  EXPECT_EQ(otchu.Edit1->text(), QStringLiteral("300"));
  EXPECT_EQ(otchu.Edit2->text(), QStringLiteral("1"));
  QStringList uploaded;
  // Records the name in place of a transfer, so the test can tell whether and with what an upload
  // was requested.
  otchu.Sendftp = [&](const QString& name) { uploaded << name; };
  // The answer is yes throughout, so a missing upload in the first attempt is due to the failed
  // write and not to the operator declining.
  otchu.askYesNo = [](const QString&, const QString&) { return true; };
  // A folder that cannot be written: no "Выгружено", nothing uploaded.
  otchu.chooseSaveFile = [](shell::TSaveDialog*) { return QStringLiteral("/nonexistent/folder/page.htm"); };
  otchu.MenuItem1Click();
  EXPECT_FALSE(said.last().startsWith(QStringLiteral("Выгружено")));
  EXPECT_TRUE(uploaded.isEmpty());
  QTemporaryDir exchange;
  const QString path = exchange.filePath(QStringLiteral("page.htm"));
  otchu.chooseSaveFile = [&](shell::TSaveDialog*) { return path; };
  otchu.MenuItem1Click();
  EXPECT_EQ(said.last(), QStringLiteral("Выгружено в ") + path);
  // The upload receives the bare file name without its folder, and exactly once, although two
  // exports were attempted.
  EXPECT_EQ(uploaded, QStringList{QStringLiteral("page.htm")});
  QFile page(path);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  // The search runs over raw bytes, so the page has to hold the word in the same encoding as this
  // source literal.
  EXPECT_TRUE(page.readAll().contains("Стрижка"));
}

// Each export written over an older file on a full disk: the older file
// stays byte for byte, nothing is left beside it, and the operator is told
// the file and the full disk instead of "Выгружено".
TEST_F(ReportWindows, ExportsOnAFullDiskKeepTheOlderFileAndSaySo) {
  shell::Db& db = database.db();
  db.exec(QStringLiteral("insert into TUSLUGA (FID, FDESCR, FGROUP, FCENA, FUD) values (11, 'Стрижка', 7, 300, 0)"));
  db.exec(QStringLiteral("insert into TJUSLUGA (FID, FCLIENT, FDATE, FTIME, FSUM, FKO, FMAST) values (1, 0, ?, "
                         "'09:00:00', 300, 1, 0)"),
          {QDate::currentDate()});
  db.commit();
  QTemporaryDir home;
  shell::setProgramFolder(home.path() + u'/');
  QDir().mkpath(home.path() + QStringLiteral("/forms"));
  for (const char* form : {"usluga1.lrf", "reestr.lrf"})
    QFile::copy(QStringLiteral(DERADO7RE_FORMS_DIR "/") + QLatin1String(form),
                home.path() + QStringLiteral("/forms/") + QLatin1String(form));

  struct Case {
    const char* name;
    const char* file;
    // An ASSERT inside such a function leaves only that function. The loop below still goes on to
    // its own checks, so one broken step can show as two failures.
    std::function<void(const QString& path)> save;  // the operator's steps up to the saved file
  };
  const Case cases[] = {
      {"turnover grid CSV", "grid.csv",
       [&](const QString& path) {
         turnover::Tf_otch otch(environment, services);
         otch.openFromMenu(5, QPoint(0, 0));
         QTest::mouseClick(otch.SpeedButton5, Qt::LeftButton);
         ASSERT_TRUE(otch.waitForReport());
         otch.chooseSaveFile = [&](shell::TSaveDialog*) { return path; };
         QTest::mouseClick(otch.SpeedButton3, Qt::LeftButton);
       }},
      {"register CSV", "reestr.csv",
       [&](const QString& path) {
         turnover::Tf_docs docs(environment, services);
         docs.openFromMenu(5, QPoint(0, 0));
         QTest::mouseClick(docs.SpeedButton2, Qt::LeftButton);
         // This export follows an item turnover, so a row is selected and SpeedButton5 clicked
         // first. The web page below needs neither.
         docs.DBGrid1->setCurrentIndex(docs.goodsModel()->index(0, 0));
         QTest::mouseClick(docs.SpeedButton5, Qt::LeftButton);
         docs.chooseSaveFile = [&](shell::TSaveDialog*) { return path; };
         QTest::mouseClick(docs.SpeedButton7, Qt::LeftButton);
         ASSERT_TRUE(docs.waitForExport());
       }},
      {"register web page", "reestr.htm",
       [&](const QString& path) {
         turnover::Tf_docs docs(environment, services);
         docs.openFromMenu(5, QPoint(0, 0));
         QTest::mouseClick(docs.SpeedButton2, Qt::LeftButton);
         docs.chooseSaveFile = [&](shell::TSaveDialog*) { return path; };
         docs.SpeedButton9Click();
         ASSERT_TRUE(docs.waitForExport());
       }},
      {"services web page", "page.htm",
       [&](const QString& path) {
         turnover::Tf_otchu otchu(environment, services);
         otchu.openFromMenu(QPoint(0, 0));
         QTest::mouseClick(otchu.SpeedButton2, Qt::LeftButton);
         ASSERT_TRUE(otchu.waitForReport());
         otchu.askYesNo = [](const QString&, const QString&) { return true; };
         // Any call fails the test: a page that could not be written must not be sent.
         otchu.Sendftp = [](const QString& name) { ADD_FAILURE() << "uploaded " << name.toStdString(); };
         otchu.chooseSaveFile = [&](shell::TSaveDialog*) { return path; };
         otchu.MenuItem1Click();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new disk for each case, so the files and free space left by one export cannot influence
    // the next.
    testsupport::SmallDisk disk;
    DERADO7RE_NEED_SMALL_DISK(disk);
    const QString name = QString::fromLatin1(c.file);
    disk.fillHolding(name);
    // Messages of the previous case are dropped, so the last one judged below belongs to this
    // export.
    said.clear();
    c.save(disk.file(name));
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(disk.keptOlder(name, said.last())) << said.join(u'\n').toStdString();
  }
}

// "Услуги за период" lists the report's period and its fields say so: a
// "Выбрать" pressed there lists the same period again, not today.
TEST_F(ReportWindows, ServicesInPeriodShowsTheReportsPeriod) {
  turnover::Tf_otchu otchu(environment, services);
  turnover::Tf_uslzaper period(environment, services);
  // The hook hands out a window that lives on the test's stack, so the caller may use the pointer
  // but must not delete it.
  otchu.periodWindow = [&period] { return &period; };
  otchu.openFromMenu(QPoint(0, 0));
  // Set after opening, to a month other than the default one, so the dates found later can only
  // have come from these fields.
  otchu.DateEdit1->setDate(QDate(2025, 12, 1));
  otchu.DateEdit2->setDate(QDate(2025, 12, 31));
  otchu.SpeedButton8Click();
  // The period window starts its report by itself when opened this way; no button is pressed in it
  // here.
  ASSERT_TRUE(period.waitForReport());
  EXPECT_EQ(period.DateEdit1->date(), QDate(2025, 12, 1));
  EXPECT_EQ(period.DateEdit2->date(), QDate(2025, 12, 31));
}

}  // namespace
