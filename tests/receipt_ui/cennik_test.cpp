// The price tags window offscreen: the openers' goods, the scanner and code fields, the print list's commands and
// each template printed to PDF and read back.
#include "receipt/ui/cennik.h"

#include "catalog/picker_callers.h"

#include "reports/ui/report_output.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

namespace {

using testsupport::GoodsRow;

// Exports the report to the given path, has pdftotext write its text to standard output ("-") and
// returns it as UTF-8 with the whitespace taken out. The PDF's column spacing then cannot split a
// searched string, but a caller must search for text without blanks. A failure comes back as a
// message in angle brackets, so the caller's contains() check fails and prints the reason.
QString pdfText(const reports::PreparedReport& report, const QString& path) {
  QString error;
  if (!reports::exportPdf(report, path, &error)) return QStringLiteral("<no pdf: ") + error + QLatin1Char('>');
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  // False covers both a process that ran over 30 seconds and one that could not be started, such
  // as when pdftotext is not installed.
  if (!pdftotext.waitForFinished(30000)) return QStringLiteral("<pdftotext did not finish>");
  return QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

// Runs the window on a test database and a temporary program folder holding the real templates.
// What would open a dialog goes into members instead: messages into said, printed reports into
// previews, and a question is answered with typed. The services are built from the database and
// the window from the services, so those members must stay declared in this order.
class Cennik : public testing::Test {
 protected:
  Cennik() {
    shell::setProgramFolder(folder.path());
    // The templates are copied under forms/ because the settings below name them relative to the
    // program folder, with a backslash as the stored settings have it.
    for (const char* name : {"cennik2.lrf", "cennik2m.lrf", "shkod.lrf"}) {
      QFile file(QStringLiteral(DERADO7RE_FORMS_DIR "/") + QString::fromLatin1(name));
      EXPECT_TRUE(file.open(QIODevice::ReadOnly));
      folder.write(QStringLiteral("forms/") + QString::fromLatin1(name), file.readAll());
    }
    shell::Settings& s = services.settings;
    // R1 is the FOBJECT of the firm inserted below; this key is how the window finds the firm
    // whose texts it shows.
    s.firm = QStringLiteral("R1");
    s.fcennik = QStringLiteral("forms\\cennik2.lrf");
    s.fcennik2 = QStringLiteral("forms\\cennik2m.lrf");
    s.fShkod = QStringLiteral("forms\\shkod.lrf");
    db().exec(
        QStringLiteral("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS, FPRIZNAK) "
                       "values (901, 'R1', 'Ромашка', 'Магазин Ромашка', 'ул. Мира, 1', 0)"));
    testsupport::addGoods(db(), GoodsRow(5, QStringLiteral("Чай"), 125.5).withBarcode(QStringLiteral("4600000000022")));
    testsupport::addGoods(db(), GoodsRow(6, QStringLiteral("Кофе"), 99).withBarcode(QStringLiteral("4600000000035")));
    // Document 12 holds two of the tea (5) and one of the coffee (6). Openers add one entry per
    // line, while the command that asks for a document number adds one tag per piece, so the same
    // rows give 2 entries there and 3 tags here.
    db().exec(QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FKOL) values (1, '12', 5, 2)"));
    db().exec(QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FKOL) values (2, '12', 6, 1)"));
    window.output.preview = [this](const reports::PreparedReport& report) { previews.push_back(report); };
    // Accepts the question at once; a test sets typed before the command that asks.
    window.output.ask = [this](const QString&, const QString&, QString* answer) {
      *answer = typed;
      return true;
    };
  }
  // The program folder is set outside this object, so it is cleared here, or the next test would
  // start with this one's temporary folder.
  ~Cennik() override { shell::setProgramFolder({}); }
  shell::Db& db() { return database.db(); }
  // Acts as a scanner does: the digits arrive as keystrokes and Enter ends the code.
  void scan(const QString& code) {
    QTest::keyClicks(window.Edit3, code);
    QTest::keyClick(window.Edit3, Qt::Key_Return);
  }

  testsupport::TestDatabase database;
  testsupport::TemporaryProgramFolder folder{false};
  shell::ShellServices services{database.db()};
  QStringList said;
  receipt::Tf_cennik window{shell::FormEnvironment{false, [this](const QString& text) { said << text; }}, services};
  std::vector<reports::PreparedReport> previews;
  QString typed;
};

// Two openers called one after the other on the same document append, so its 2 goods give 4
// entries, duplicates kept, and the current row is the last one, 3.
TEST_F(Cennik, OpenersAppendTheirGoodsAndFirm) {
  window.openForDocument(QStringLiteral("12"), pricetags::DocumentOpener::Receipt, 3, QPoint(10, 60));
  window.openForDocument(QStringLiteral("12"), pricetags::DocumentOpener::Posting, 3, QPoint(10, 60));
  ASSERT_EQ(window.selectionItems().size(), 4);
  EXPECT_TRUE(window.selectionItems()[0].startsWith(QStringLiteral("5  Чай")));
  EXPECT_EQ(window.CheckListBox1->currentRow(), 3);
  EXPECT_FALSE(window.SpeedButton1->isEnabled());  // designer closed below rights 4
  // The firm's fixed-width texts without the blanks that pad them, each field from its start.
  EXPECT_EQ(window.DBEdit1->text(), QStringLiteral("Ромашка"));
  EXPECT_EQ(window.DBEdit2->text(), QStringLiteral("Магазин Ромашка"));
  EXPECT_EQ(window.DBEdit3->text(), QStringLiteral("ул. Мира, 1"));
  EXPECT_EQ(window.DBEdit3->cursorPosition(), 0);
  // With the last argument true the list is replaced: the four entries above give way to this one.
  window.openWith({QStringLiteral("6  Кофе")}, 4, QPoint(10, 60), true);
  EXPECT_EQ(window.selectionItems(), QStringList{QStringLiteral("6  Кофе")});
}

// Follows the list's size through each way of adding: 1 after the known barcode, still 1 after the
// quoted one, 2 after code 5 is typed, 3 after code 6 is added directly.
TEST_F(Cennik, ScannerAndCodeFieldAddGoods) {
  window.openWith({}, 4, QPoint());
  scan(QStringLiteral("9999999999999"));  // unknown: nothing added, said in the status line
  EXPECT_TRUE(window.selectionItems().isEmpty());
  EXPECT_TRUE(window.StatusLabel->text().contains(QStringLiteral("9999999999999")));
  scan(QStringLiteral("4600000000035"));  // the unknown code does not block this one
  ASSERT_EQ(window.selectionItems().size(), 1);
  EXPECT_TRUE(window.selectionItems()[0].startsWith(QStringLiteral("6  Кофе")));
  EXPECT_TRUE(window.Edit3->text().isEmpty());
  scan(QStringLiteral("4600'0"));  // a quote is plain text
  EXPECT_EQ(window.selectionItems().size(), 1);

  // The letters and the blank are refused as they are typed, so only the 5 is left for Enter to
  // look up.
  QTest::keyClicks(window.Edit2, QStringLiteral("5a b"));
  EXPECT_EQ(window.Edit2->text(), QStringLiteral("5"));
  QTest::keyClick(window.Edit2, Qt::Key_Return);
  EXPECT_EQ(window.selectionItems().size(), 2);
  // The coffee is already in the list from its barcode; adding it again succeeds and makes a
  // second entry, while 77 is no known goods code.
  EXPECT_TRUE(window.addByCode(QStringLiteral("6")));
  EXPECT_FALSE(window.addByCode(QStringLiteral("77")));
  EXPECT_EQ(window.selectionItems().size(), 3);
}

// Typing in the print list finds by the start of the current column; a title
// orders it; the firm field asks the counterparty picker under code 38, whose
// choice lands in the three firm fields.
TEST_F(Cennik, PrintListTypeAheadSortAndTheFirmChosen) {
  window.openWith({QStringLiteral("5  Чай"), QStringLiteral("6  Кофе")}, 4, QPoint());
  window.MenuItem5Click();
  window.MenuItem6Click();
  ASSERT_EQ(window.printList().size(), 2);
  EXPECT_EQ(window.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
  // The search looks in the current column, so the name column is made current before typing. "Ко"
  // then moves from the tea in row 0 to the coffee in row 1.
  window.DBGrid1->setCurrentIndex(window.DBGrid1->model()->index(0, 1));
  testsupport::typeText(window.DBGrid1, QStringLiteral("Ко"));
  EXPECT_EQ(window.DBGrid1->currentIndex().row(), 1);
  // Whole rows are selected while a search is on; Escape ends it and goes back to single cells.
  EXPECT_EQ(window.DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
  QTest::keyClick(window.DBGrid1, Qt::Key_Escape);
  EXPECT_EQ(window.DBGrid1->selectionBehavior(), QAbstractItemView::SelectItems);
  testsupport::typeText(window.DBGrid1, QStringLiteral("Хлеб"));  // nothing begins so: the row stays
  EXPECT_EQ(window.DBGrid1->currentIndex().row(), 1);
  // Emits the header's own signal, as a click on the title would. By name Кофе comes before Чай,
  // so the coffee takes row 0 from the tea.
  window.DBGrid1->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(window.printList().rows()[0].name().trimmed(), QStringLiteral("Кофе"));

  db().exec(
      QStringLiteral("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS, FPRIZNAK) "
                     "values (902, 'R2', 'Лютик', 'Магазин Лютик', 'ул. Луговая, 2', 0)"));
  int asked = 0;
  // Only counts the requests; no picker opens, and its answer is given by hand further down.
  window.output.chooseFirm = [&asked](QWidget*) { ++asked; };
  window.DBEdit1Click();
  EXPECT_EQ(asked, 0) << "one warehouse: the firm is the settings'";
  services.settings.msklad = true;
  window.DBEdit1Click();
  EXPECT_EQ(asked, 1);
  // The picker returns its choice through the shared register of callers, so the test takes the
  // window's entry from there and plays the picker.
  const std::optional<catalog::PostCaller> caller =
      catalog::PostCallers::shared().find(receipt::Tf_cennik::kFirmCaller);
  ASSERT_TRUE(caller.has_value());
  // Only the key and the short name are filled in. The full name and address expected below must
  // therefore come from the TFIRM row of R2.
  catalog::PickedFirm firm;
  firm.fobject = QStringLiteral("R2");
  firm.fshortname = QStringLiteral("Лютик");
  caller->writeBack(firm);
  EXPECT_EQ(window.DBEdit1->text(), QStringLiteral("Лютик"));
  EXPECT_EQ(window.DBEdit2->text(), QStringLiteral("Магазин Лютик"));
  EXPECT_EQ(window.DBEdit3->text(), QStringLiteral("ул. Луговая, 2"));
  // Opened again with several warehouses: the settings' firm among the own ones, trimmed too.
  window.openWith({}, 4, QPoint());
  EXPECT_EQ(window.DBEdit1->text(), QStringLiteral("Ромашка"));
  EXPECT_EQ(window.DBEdit2->text(), QStringLiteral("Магазин Ромашка"));
}

TEST_F(Cennik, PrintListCommandsAndEachTemplateAsPdf) {
  window.openWith({QStringLiteral("5  Чай"), QStringLiteral("6  Кофе")}, 4, QPoint());
  EXPECT_FALSE(window.SpeedButton2->isEnabled());
  window.MenuItem5Click();
  window.MenuItem6Click();
  ASSERT_EQ(window.printList().size(), 2);
  EXPECT_TRUE(window.SpeedButton2->isEnabled());
  // The document number for the question: its 2 + 1 pieces bring the list from 2 tags to 5.
  typed = QStringLiteral("12");
  window.MenuItem13Click();  // two of the tea, one of the coffee
  EXPECT_EQ(window.printList().size(), 5);
  // Row 0 is copied as many times as the spin field says, 5 + 2 = 7. A copy's key differs from its
  // source's by a multiple of 100000, so a key of 100005 would lead back to 5.
  window.DBGrid1->selectRow(0);
  window.SpinEdit1->setValue(2);
  window.SpeedButton9Click();
  EXPECT_EQ(window.printList().rows().back().key() % 100000, window.printList().rows()[0].key());
  EXPECT_EQ(window.printList().size(), 7);
  // Escape in the spin field empties the whole print list and puts the count back from 2 to 1.
  QTest::keyClick(window.SpinEdit1, Qt::Key_Escape);
  EXPECT_TRUE(window.printList().isEmpty());
  EXPECT_EQ(window.SpinEdit1->value(), 1);
  window.MenuItem2Click();  // nothing to delete
  window.SpeedButton9Click();
  window.MenuItem10Click();

  window.CheckListBox1->setChecked(1, false);
  window.MenuItem6Click();  // the tea alone
  // The template's index in the radio group and a text its PDF must hold: the price for the first
  // two, the barcode for the third. The price 125.5 is checked as "125" and "50" apart, since a
  // tag may print the kopecks separately from the roubles.
  const char* parts[][2] = {{"0", "125"}, {"1", "125"}, {"2", "4600000000022"}};
  for (const auto& [kind, shown] : parts) {
    window.RadioGroup1->setItemIndex(QString::fromLatin1(kind).toInt());
    // Emptied each round, so a size of 1 means this template was printed once; if it was not, the
    // failure shows what the window said instead.
    previews.clear();
    window.SpeedButton2Click();
    ASSERT_EQ(previews.size(), 1u) << kind << said.join(QLatin1Char('|')).toStdString();
    const QString text = pdfText(previews[0], folder.file(QStringLiteral("tags.pdf")));
    EXPECT_TRUE(text.contains(QString::fromLatin1(shown))) << kind << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("50"))) << kind << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ромашка"))) << kind << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Чай"))) << kind << text.toStdString();
  }

  // A template name of blanks counts as not set: the second template is refused with a message and
  // no report is made. value() gives an empty string if nothing was said, so the comparison fails
  // without reading out of range.
  services.settings.fcennik2 = QStringLiteral("  ");
  window.RadioGroup1->setItemIndex(1);
  previews.clear();
  window.SpeedButton2Click();
  EXPECT_TRUE(previews.empty());
  EXPECT_EQ(said.value(said.size() - 1), QStringLiteral("Не задан в Сервис/Система шаблон для печати"));
}

}  // namespace
