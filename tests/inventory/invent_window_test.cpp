// The stocktaking windows on the offscreen platform: a count filled, scanned, typed and posted into a real database,
// the "Справка" PDF, the exchange file through the window, and the list opened from the main menu.
#include "app/main_window.h"
#include "inventory/stocktaking_file.h"
#include "inventory/stocktaking_fixture.h"
#include "inventory/stocktaking_posting.h"
#include "inventory/ui/inv_all.h"
#include "inventory/ui/invent.h"
#include "inventory/ui/stocktaking_lines_model.h"
#include "reports/prepared_report.h"
#include "reports/ui/report_output.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "stock/ui/invent_u.h"
#include "support/program_folder.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace inventorytest {
namespace {

// Runs the external pdftotext on the file, with "-" as the output name so that the text arrives on
// standard output. All white space is stripped from the result, so a caller can look only for
// strings without blanks: "Накладная" can match, a two-word heading with its space cannot.
QString textOfPdf(const QString& path) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  // False comes back both when the program could not be started and when it ran over 30 seconds.
  // The marker text then fails the caller's contains checks and appears in their messages, so the
  // cause can be told from a wrong PDF.
  if (!pdftotext.waitForFinished(30000)) return QStringLiteral("<pdftotext did not finish>");
  // Blanks are the font's business.
  return QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

// Opens a real document window for each test with its surroundings replaced: messages land in
// said, sounds in sounds, and questions, file choices and the scales answer from members. A test
// sets chosenFile before the step that reads it, and clears said or sounds before a step whose own
// output it wants to compare.
class InventWindow : public StocktakingFixture {
 protected:
  InventWindow() {
    // QFile::copy does not create directories, so forms has to exist before the report form is
    // copied into it.
    QDir(folder.path()).mkpath(QStringLiteral("forms"));
    QFile::copy(QStringLiteral(DERADO7RE_FORMS_DIR) + QStringLiteral("/ost_invent.lrf"),
                folder.file(QStringLiteral("forms/ost_invent.lrf")));
    // The program folder is set before the window is built, so nothing the window does can run
    // against an earlier folder.
    shell::setProgramFolder(folder.path());
    services.settings.firm = QStringLiteral("1");
    services.settings.sklad = QStringLiteral("0");
    services.settings.s_warn = true;
    // The two sounds get different names so that a test can tell a found code from an unknown one.
    // The sound callback only records the name, and neither file has to exist.
    services.settings.fsound1 = QStringLiteral("sounds/none.wav");
    services.settings.fsound2 = QStringLiteral("sounds/found.wav");
    window = std::make_unique<stock::Tf_invent>(shell::FormEnvironment{}, services);
    stock::InventDialogs dialogs;
    dialogs.say = [this](const QString& text) { said << text; };
    dialogs.ask = [this](const QString&, const QString&) { return answer; };
    // The flag passed in is ignored: saving and loading both receive chosenFile as it stands at
    // that moment, so one test can point it first at the output and then at the input.
    dialogs.chooseFile = [this](bool) { return chosenFile; };
    window->setDialogs(dialogs);
    stock::InventNeighbours neighbours;
    neighbours.sound = [this](const QString& file) { sounds << file; };
    neighbours.weigh = [this] { return weight; };
    window->setNeighbours(neighbours);
    // Opening comes last, when settings, dialogs and neighbours are all in place, so that even a
    // message raised while opening is caught in said.
    window->openNew();
  }
  // Sends real key events through the entry line and ends with Return, as a scanner would. Up to
  // four digits are taken as a goods key; five or more, or a leading "!", as a barcode.
  void scan(const QString& code) {
    testsupport::typeText(window->Edit2, code);
    QTest::keyClick(window->Edit2, Qt::Key_Return);
  }
  // Null means the goods have no line. The pointer goes into the document's own vector, so fetch
  // it again after anything that may add, refill or clear lines instead of keeping it.
  const stock::StocktakingLine* lineOf(int goods) {
    const int index = window->document().findGoods(goods);
    return index < 0 ? nullptr : &window->document().lines[static_cast<std::size_t>(index)];
  }

  testsupport::TemporaryProgramFolder folder{false};
  std::unique_ptr<stock::Tf_invent> window;
  QStringList sounds;
  QString chosenFile;
  QString weight = QStringLiteral("1.250");
};

TEST_F(InventWindow, GroupListSearchMarksAndFilter) {
  ASSERT_EQ(window->CheckListBox1->count(), 2);  // "1 Бакалея", "2 Напитки"
  // The search takes part of a name in any case.
  window->Edit1->setText(QStringLiteral("напит"));
  // "напит" in lower case has to find "2 Напитки", which is row 1 counting from zero.
  window->BitBtn1->click();
  EXPECT_EQ(window->CheckListBox1->currentRow(), 1);
  // One button ticks every group and the other clears them. The second check joins the rows with
  // "or" under EXPECT_FALSE, so a single tick left behind fails it.
  window->SpeedButton8->click();
  EXPECT_TRUE(window->CheckListBox1->checked(0) && window->CheckListBox1->checked(1));
  window->SpeedButton9->click();
  EXPECT_FALSE(window->CheckListBox1->checked(0) || window->CheckListBox1->checked(1));

  // The filter keeps the marked group's goods only.
  window->CheckListBox1->setChecked(1, true);
  // Ticks alone do not narrow the fill; this box switches the filter on. Of the three goods with a
  // balance, tea and sugar belong to group 1, which leaves coffee as the only line.
  window->CheckBox1->setChecked(true);
  window->SpeedButton5Click();
  ASSERT_EQ(window->linesModel()->rowCount(), 1);
  EXPECT_NE(lineOf(kCoffee), nullptr);
}

// Takes one document through its whole life, and the steps build on each other: the amounts
// checked after posting come from the scans, the typed count and the weighing before it. Changing
// a count in the middle changes the expected ledger rows at the end.
TEST_F(InventWindow, FillScanTypeWeighAndPost) {
  ASSERT_TRUE(window->isVisible());
  EXPECT_EQ(window->DBEdit3->text(), QStringLiteral("Плановое мероприятие"));
  EXPECT_EQ(window->DBEdit2->text(), QStringLiteral("Основной склад"));
  EXPECT_EQ(window->CheckListBox1->count(), 2);  // the live groups
  window->SpeedButton5Click();
  ASSERT_EQ(window->linesModel()->rowCount(), 3);
  EXPECT_TRUE(window->SpeedButton11->isEnabled());

  // Summing on: the barcode three times raises the count by three.
  window->CheckBox2->setChecked(true);
  // The fill has already set the count to the book balance of 10, so three scans with summing on
  // give 10 + 3 = 13.
  for (int i = 0; i < 3; ++i) scan(QStringLiteral("4600000000028"));
  EXPECT_EQ(lineOf(kTea)->counted, money("13"));
  // The mark is put on once, however often the goods are scanned.
  EXPECT_EQ(lineOf(kTea)->name, QStringLiteral("_Чай"));
  EXPECT_EQ(sounds, QStringList(3, QStringLiteral("sounds/found.wav")));
  EXPECT_TRUE(window->Edit2->text().isEmpty());

  // Goods key 8 has no row in the warehouse: nothing added. An unknown barcode: the sound and the status.
  sounds.clear();
  // A single digit goes the goods key way. The one sound expected below belongs to the barcode
  // after it, so this refusal has to be silent.
  scan(QStringLiteral("8"));
  // The "!" only forces the barcode route and is cut off before the search, which is why the title
  // shows the bare digits.
  scan(QStringLiteral("!9999999999999"));
  EXPECT_EQ(window->linesModel()->rowCount(), 3);
  EXPECT_EQ(sounds, QStringList{QStringLiteral("sounds/none.wav")});
  EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("не найден товар с кодом 9999999999999")));

  // Counts typed into the cell: letters and a negative are refused there.
  const int coffeeRow = window->document().findGoods(kCoffee);
  // An index found in the document serves directly as the model row, since both keep the lines in
  // the same order.
  const QModelIndex coffeeCount = window->linesModel()->index(coffeeRow, stock::ColCounted);
  said.clear();
  // A refused value returns false and gives one message, so two refusals make exactly two entries
  // in said.
  EXPECT_FALSE(window->linesModel()->setData(coffeeCount, QStringLiteral("abc")));
  EXPECT_FALSE(window->linesModel()->setData(coffeeCount, QStringLiteral("-2")));
  EXPECT_EQ(said.size(), 2);
  EXPECT_TRUE(window->linesModel()->setData(coffeeCount, QStringLiteral("1")));

  // A weighed count from the scales into the current line.
  const int sugarRow = window->document().findGoods(kSugar);
  // The weighing goes to the grid's current line, so sugar must be made current before the key is
  // pressed.
  window->DBGrid1->setCurrentIndex(window->linesModel()->index(sugarRow, stock::ColCounted));
  window->DBGrid1->setFocus();
  // The keypad minus asks the scales, whose "1.250" replaces the filled 8.5 and is not added to
  // it.
  QTest::keyClick(window->DBGrid1, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(lineOf(kSugar)->counted, money("1.25"));
  // Page Up hands the keys to the entry line.
  window->DBGrid1->setFocus();
  QTest::keyClick(window->DBGrid1, Qt::Key_PageUp);
  // Without an active window Qt may report no focus widget at all, so that outcome is accepted
  // too.
  EXPECT_TRUE(window->Edit2->hasFocus() || QApplication::focusWidget() == nullptr);

  EXPECT_FALSE(window->SpeedButton3->isEnabled());
  // Posting stays disabled until this handler has run on the document.
  window->SpeedButton4Click();
  EXPECT_TRUE(window->SpeedButton3->isEnabled());
  said.clear();
  window->SpeedButton3Click();
  EXPECT_TRUE(said.contains(stock::kPostedText)) << said.join(u'|').toStdString();
  EXPECT_TRUE(window->SpeedButton10->isEnabled());
  // The query has no condition, so the single "1" also shows that only one header was stored.
  EXPECT_EQ(rows(QStringLiteral("select FREG from TINV")), "1");
  // Posting writes the difference without a sign, and FKODOB tells its direction. Tea 13 against
  // 10 gives 1 and 3; coffee 1 against 4 gives 2 and 3; sugar 1.25 against 8.5 gives 2 and 7.25.
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKODOB, FKOL from TOSTATOK where FCODEDOC = 3 order by FTOVAR")),
            "5|1|3; 6|2|3; 7|2|7.25");
  EXPECT_EQ(stockOf(kSugar), money("1.25"));
  said.clear();
  // Comparing the whole list makes sure that the second attempt says only this and does not report
  // a posting again.
  window->SpeedButton3Click();
  EXPECT_EQ(said, QStringList{stock::kPostedBeforeText});
}

// A count beyond the limit refuses the save: the lines stay as typed and
// the operator is put on the refused one.
TEST_F(InventWindow, ARefusedSaveKeepsTheLinesOnTheRefusedOne) {
  window->SpeedButton5Click();
  ASSERT_EQ(window->linesModel()->rowCount(), 3);
  const int coffeeRow = window->document().findGoods(kCoffee);
  // Written straight into the document, past the cell's check. That check accepts 100000 as well,
  // so the refusal has to come from the save.
  window->document().lines[static_cast<std::size_t>(coffeeRow)].counted = money("100000");
  // The cursor is parked on another line first, otherwise finding it on coffee afterwards would
  // prove nothing. The remainder wraps from the last row to row 0.
  window->DBGrid1->setCurrentIndex(window->linesModel()->index((coffeeRow + 1) % 3, stock::ColName));
  said.clear();
  window->SpeedButton6Click();
  EXPECT_FALSE(said.isEmpty());
  EXPECT_TRUE(said.join(u'|').contains(stock::kNotSavedText)) << said.join(u'|').toStdString();
  EXPECT_EQ(window->linesModel()->rowCount(), 3);
  EXPECT_EQ(window->DBGrid1->currentIndex().row(), coffeeRow);
  // Not even the header may remain from a refused save.
  EXPECT_EQ(rows(QStringLiteral("select count(*) from TINV")), "0");
}

// Goes the full way from the filled lines through the prepared report to a PDF and back to text,
// so a break in any of these stages shows here.
TEST_F(InventWindow, SummaryPrintsTheLinesInTheWindow) {
  window->SpeedButton5Click();
  reports::PreparedReport prepared;
  QString error;
  ASSERT_TRUE(window->prepareSummary(&prepared, &error)) << error.toStdString();
  const QString pdf = folder.file(QStringLiteral("summary.pdf"));
  ASSERT_TRUE(reports::exportPdf(prepared, pdf, &error)) << error.toStdString();
  const QString text = textOfPdf(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Накладная"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Сахар"))) << text.toStdString();
}

TEST_F(InventWindow, ExchangeFileThroughTheWindowAndARefusedOneLoadsNothing) {
  window->SpeedButton5Click();
  // A fraction is needed so that the decimal separator appears in the file: with the comma set
  // below, 7.5 is written as "7,5" between semicolons.
  window->document().lines[0].counted = money("7.5");
  // Given without an extension, since the window has to add ".CSV" itself on saving.
  chosenFile = folder.file(QStringLiteral("count"));
  services.settings.mydelimitter = u',';  // the regional separator
  window->SpeedButton2Click();
  EXPECT_EQ(said.last(), QStringLiteral("Выгружено в ") + chosenFile + QStringLiteral(".CSV"));
  const QByteArray written = folder.read(QStringLiteral("count.CSV"));
  EXPECT_TRUE(written.contains(";7,5;")) << written.toStdString();

  // Emptied so that the three lines counted below can only have come from the file.
  window->document().clear();
  chosenFile += QStringLiteral(".CSV");
  window->SpeedButton12Click();
  ASSERT_EQ(window->linesModel()->rowCount(), 3);
  EXPECT_EQ(window->document().lines[0].counted, money("7.5"));
  // Writing the loaded lines again has to give the same bytes, which covers every exported field
  // and not just the count.
  EXPECT_EQ(stock::exchangeFileText(window->document().lines, u','), written);

  // The first row is good and the second starts with a letter where a number belongs. The good row
  // must not be loaded either: a file is taken whole or not at all, and the message names the row
  // counting from 1.
  ASSERT_TRUE(folder.write(QStringLiteral("bad.csv"), "1;5;Tea;1;1;0;1;1;0;1;1;\r\nx;6;Coffee;1;1;0;1;1;0;1;1;\r\n"));
  chosenFile = folder.file(QStringLiteral("bad.csv"));
  window->SpeedButton12Click();
  EXPECT_TRUE(said.last().startsWith(stock::kBadParametersText));
  EXPECT_TRUE(said.last().contains(QStringLiteral("строка 2")));
  EXPECT_EQ(window->linesModel()->rowCount(), 3);  // the lines before stay
}

// ------------------------------------------------------------ the list's lines

class StocktakingLinesList : public StocktakingFixture {};

// Views rely on each begun model reset being ended, even when the query throws between the two.
// The signal counts are therefore compared after the failure and again after a successful opening
// of the same model.
TEST_F(StocktakingLinesList, ARefusedListingLeavesTheLinesClosedAndTheGridWhole) {
  stock::StocktakingLinesListModel lines(db());
  QSignalSpy begun(&lines, &QAbstractItemModel::modelAboutToBeReset);
  QSignalSpy ended(&lines, &QAbstractItemModel::modelReset);
  const QDate today = QDate::currentDate();
  // A valid source with only its table name spoiled, so the failure comes from the database when
  // the query runs.
  shell::CursorSource refused = stock::stocktakingLinesSource(std::nullopt, today, today);
  refused.table = QStringLiteral("NO_SUCH_TABLE");
  EXPECT_THROW(lines.open(refused), shell::DbError);
  EXPECT_FALSE(lines.isOpen());
  EXPECT_EQ(lines.source(), nullptr);
  EXPECT_EQ(lines.rowCount(), 0);
  EXPECT_EQ(begun.count(), ended.count());

  lines.open(stock::stocktakingLinesSource(std::nullopt, today, today));
  EXPECT_TRUE(lines.isOpen());
  ASSERT_NE(lines.source(), nullptr);
  EXPECT_NE(lines.source()->table, refused.table);
  EXPECT_EQ(begun.count(), ended.count());
}

// ------------------------------------------------------------ the list, opened from the main menu

class StocktakingOpener : public testing::Test {
 protected:
  // Rights must be set before a menu handler runs, and they differ per test, so the start is a
  // method and not part of SetUp. The settings file and the database are put in the folder before
  // the main form is created, and the session is filled in after its windows exist.
  void start(int rights) {
    ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"),
                             "[DB]\r\nHostName=localhost\r\n[User]\r\nnomess=1\r\ns_warn=0\r\nnowar=1\r\nupak=1\r\n"));
    ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.path() + QStringLiteral("derado7re.fdb")));
    form = std::make_unique<app::TForm1>(db, [this](const QString& text) { messages << text; });
    form->show();
    form->FormCreate();
    form->createWindows();
    form->services().session.rights = rights;
    form->services().session.user_name = QStringLiteral("admin");
    // Both pointers belong to the form's windows and are valid only as long as form is.
    list = form->windows().get<stock::Tf_inv_all>();
    document = form->windows().get<stock::Tf_invent>();
    ASSERT_TRUE(list && document);
  }

  testsupport::TemporaryProgramFolder folder{false};
  shell::Db db;
  QStringList messages;
  std::unique_ptr<app::TForm1> form;
  stock::Tf_inv_all* list = nullptr;
  stock::Tf_invent* document = nullptr;
};

// Rights of 3 are refused without the list ever being shown.
TEST_F(StocktakingOpener, BelowRightsFiveNothingOpens) {
  start(3);
  form->runHandler(QStringLiteral("m_oper_invClick"));
  EXPECT_FALSE(list->isVisible());
}

TEST_F(StocktakingOpener, MenuOpensTheListNewOpensTheDocumentAndClosingGivesThePeriodBack) {
  start(7);
  form->runHandler(QStringLiteral("m_oper_invClick"));
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->DateEdit1->date(), QDate::currentDate());
  EXPECT_EQ(list->DateEdit2->date(), QDate::currentDate());
  EXPECT_TRUE(list->Btn_upak->isVisible());
  ASSERT_TRUE(list->Btn_upak->isEnabled());
  list->Btn_upak->click();
  auto* packages = form->windows().get<stock::Tf_invent_u>();
  ASSERT_TRUE(packages);
  EXPECT_TRUE(packages->isVisible());
  packages->close();
  EXPECT_TRUE(list->SpeedButton8->isEnabled());  // "Последние" opens the last stocktakings

  // While the new document is open, the list's period button is off; closing the document has to
  // turn it on again.
  list->SpeedButton1Click();
  ASSERT_TRUE(document->isVisible());
  EXPECT_FALSE(list->SpeedButton3->isEnabled());
  EXPECT_EQ(document->DBEdit7->text(), QStringLiteral("admin"));
  // Fills the lines and stores the document, so that the list has one stocktaking to show for
  // today.
  document->SpeedButton5Click();
  document->SpeedButton4Click();
  document->SpeedButton6Click();
  document->close();
  EXPECT_TRUE(list->SpeedButton3->isEnabled());

  list->SpeedButton3Click();
  ASSERT_EQ(list->headers()->rowCount(), 1);
  // A copy of it opens as a new document; the saved one is deleted from the list.
  list->DBGrid1->setCurrentIndex(list->headers()->index(0, 0));
  list->MenuItem2Click();
  // An id of 0 means the copy has no record yet, so saving it could not overwrite the original.
  EXPECT_EQ(document->document().header.id, 0);
  document->close();
  // Only the question callback is given, and it answers yes, which lets the deletion below go
  // through.
  list->setDialogs({{}, [](const QString&, const QString&) { return true; }, {}});
  list->MenuItem1Click();
  EXPECT_EQ(list->headers()->rowCount(), 0);
}

}  // namespace
}  // namespace inventorytest
