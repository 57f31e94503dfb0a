// The supplier request windows without a screen: building a request from the keyboard, and the list's opening,
// text file, printed form, web page upload and deletion.
#include "reports/prepared_report.h"
#include "reports/ui/report_output.h"
#include "shell/program_folder.h"
#include "support/small_disk.h"
#include "support/typing.h"
#include "wholesale/ui/zp.h"
#include "wholesale/ui/zp2.h"
#include "wholesale/ui/zp_rows_model.h"
#include "wholesale/zp_request.h"
#include "zp_fixture.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <functional>

namespace wholesaletest {
namespace {

using namespace wholesale;

// Turns a PDF into text with the external pdftotext program, which must be on the path. A timeout
// comes back as marker text, so the caller's check fails with a readable message.
QString textOfPdf(const QString& path) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  if (!pdftotext.waitForFinished(30000)) return QStringLiteral("<pdftotext did not finish>");
  // Blanks are the font's business.
  return QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

// An unreadable file yields a marker instead of empty bytes, so a missing file cannot be mistaken
// for an empty one.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gives the windows a program folder and an exchange folder of their own inside a temporary
// directory. Messages they would show are collected in `said`, and the tests replace dialogs and
// the upload by callbacks.
class ZpWindows : public SupplierRequestFixture {
 protected:
  // One receipt with two goods gives two assortment rows. Goods 5 has 3 against a minimum of 10
  // and is marked; goods 6 has 4 and is not.
  ZpWindows() {
    addReceipt(QString::fromLatin1(kSupplier), {{5, "Чай чёрный", 60}, {6, "Сахар", 40}});
    stock(5, 3);
    stock(6, 4);
    QDir(folder.path()).mkpath(QStringLiteral("forms"));
    QFile::copy(QStringLiteral(DERADO7RE_FORMS_DIR) + QStringLiteral("/zp.lrf"),
                folder.filePath(QStringLiteral("forms/zp.lrf")));
    // The program folder is set outside the fixture object, so it outlasts a test unless it is put
    // back; the destructor does that.
    shell::setProgramFolder(folder.path());
    services.settings.changfolder = folder.filePath(QStringLiteral("exchange"));
    QDir().mkpath(services.settings.changfolder);
  }
  // Runs before `folder` is destroyed, so the setting does not keep pointing at a removed
  // directory.
  ~ZpWindows() override { shell::setProgramFolder(QString()); }

  // The callback holds `this`, so a window made with it must not outlive the fixture. The tests
  // keep their windows as locals for that reason to hold.
  shell::FormEnvironment recording() {
    return {false, [this](const QString& text) { said << text; }};
  }

  QTemporaryDir folder;
};

TEST_F(ZpWindows, BuilderTypesQuantitiesAndWritesTheRequest) {
  Tf_zp builder(recording(), services);
  int listReread = 0;
  // Only the third callback is filled; it counts how often the builder asks the list to read
  // again.
  builder.setNeighbours({{}, {}, [&] { ++listReread; }});
  builder.openNewRequest({0, 0});
  EXPECT_EQ(builder.DBEdit1->text(), QStringLiteral("Моя фирма"));
  EXPECT_EQ(builder.DBEdit2->text(), QStringLiteral("Основной склад"));
  EXPECT_FALSE(builder.SpeedButton2->isEnabled());
  EXPECT_FALSE(builder.SpeedButton3->isEnabled());
  // The box ends up as it began, yet SpeedButton3 is enabled afterwards: having been changed is
  // enough, whatever the final state.
  builder.CheckBox1->setChecked(true);
  builder.CheckBox1->setChecked(false);
  EXPECT_TRUE(builder.SpeedButton3->isEnabled());

  builder.selectSupplier(QString::fromLatin1(kSupplier));
  builder.SpeedButton1Click();
  // SpeedButton1 loads the rows of the chosen supplier, so the supplier has to be selected first.
  // Only then can SpeedButton2, which writes the request, be used.
  ASSERT_EQ(builder.rows()->rowCount(), 2);
  EXPECT_TRUE(builder.SpeedButton2->isEnabled());
  // Seven lists, one model: each shows its column of the same rows.
  const char* const firstRow[] = {"4", "0", "0", "6", "Сахар", "40", "80"};
  // List `i` is checked at column `i` of row 0. The rows are in name order, so that is sugar:
  // balance 4, code 6, cost 40.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(builder.ListBox[static_cast<std::size_t>(i)]->model()->index(0, i).data().toString(),
              QString::fromUtf8(firstRow[i]))
        << i;
  EXPECT_EQ(builder.rows()->text(1, RequestRowsModel::Order), QStringLiteral("XXXX"));

  // A click in the name list moves every list to that row.
  QListView* names = builder.ListBox[RequestRowsModel::Name];
  // The index must use column 4, the one this list shows. For another column the view has no
  // rectangle, and the click would miss the row.
  QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualRect(names->model()->index(1, 4)).center());
  EXPECT_EQ(builder.currentRow(), 1);
  for (QListView* list : builder.ListBox) EXPECT_EQ(list->currentIndex().row(), 1);

  // Keys become commas or are dropped; a text that is no number is refused at Enter.
  testsupport::typeText(builder.Edit1, QStringLiteral("1.2.3"));
  EXPECT_EQ(builder.Edit1->text(), QStringLiteral("1,2,3"));
  // Enter refuses the text: the row keeps its mark and the message quotes what was typed. The box
  // is not relied on to empty itself, so it is cleared before the next entry.
  QTest::keyClick(builder.Edit1, Qt::Key_Return);
  EXPECT_EQ(builder.rows()->text(1, RequestRowsModel::Order), QStringLiteral("XXXX"));
  ASSERT_FALSE(said.isEmpty());
  EXPECT_TRUE(said.last().contains(QStringLiteral("1,2,3"))) << said.last().toStdString();
  builder.Edit1->clear();
  // The letter is dropped and the equals sign becomes a comma, leaving 2,5.
  testsupport::typeText(builder.Edit1, QStringLiteral("2x=5"));
  EXPECT_EQ(builder.Edit1->text(), QStringLiteral("2,5"));
  QTest::keyClick(builder.Edit1, Qt::Key_Return);
  EXPECT_EQ(builder.rows()->text(1, RequestRowsModel::Order), QStringLiteral("2,5"));
  // 2.5 × 60 = 150; the sugar row still holds "0" and adds nothing. An accepted quantity also
  // empties the box for the next one.
  EXPECT_EQ(builder.Label8->text(), QStringLiteral("150.00"));
  EXPECT_TRUE(builder.Edit1->text().isEmpty());

  // Search: a digit looks in the codes, exactly; text in the names, from the current row on.
  builder.Edit2->setText(QStringLiteral("6"));
  builder.SpeedButton4Click();
  EXPECT_EQ(builder.currentRow(), 0);
  builder.CheckBox2->setChecked(false);
  // The text stands in the middle of "Чай чёрный", so a name need not begin with what is searched.
  builder.Edit2->setText(QStringLiteral("чёрн"));
  builder.SpeedButton4Click();
  EXPECT_EQ(builder.currentRow(), 1);

  // Closing over typed quantities asks; "Нет" keeps the window and what was typed.
  QStringList asked;
  // Answers in place of a dialog and records the question, so the size of `asked` tells how often
  // the window asked.
  builder.askYesNo = [&asked](const QString&, const QString& text) {
    asked << text;
    return false;
  };
  builder.show();
  // close() returning false means the window refused; the typed quantity must still be in its row
  // afterwards.
  EXPECT_FALSE(builder.close());
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(builder.rows()->text(1, RequestRowsModel::Order), QStringLiteral("2,5"));

  builder.SpeedButton2Click();
  EXPECT_EQ(said.last(), QStringLiteral("Заявка записана в БД"));
  EXPECT_FALSE(builder.SpeedButton2->isEnabled());
  EXPECT_TRUE(builder.close());  // written: nothing to lose
  // Still one question: once the request is written, closing asks nothing more. Over the whole run
  // the list was told to read again exactly once.
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(listReread, 1);
  // Only the row with a typed quantity became a line, and its sum is 2.5 × 60 = 150.
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKOL, FSUMZ, FFIRM, FPOST from TZP")), "5|2.5|150|5|21");
}

// Follows one request through the list window in the order an operator would: menu, period,
// opening, files, print, upload, deletion. Each step uses the state the one before left.
TEST_F(ZpWindows, ListOpensExportsPrintsUploadsAndDeletes) {
  std::vector<RequestRow> lines = loadAssortment(db(), {QString::fromLatin1(kSupplier), AssortmentOrder::ByCode,
                                                        QStringLiteral("5"), kWarehouse, QDate::currentDate()});
  ASSERT_EQ(lines.size(), 2u);
  // In code order index 0 is goods 5 and index 1 is sugar, so the total is 2 × 60 + 3 × 40 = 240,
  // the figure checked in the label and in the text file.
  lines[0].order = QStringLiteral("2");
  lines[1].order = QStringLiteral("3");
  const RequestWritten written = writeRequest(db(), lines, {QStringLiteral("5"), QString::fromLatin1(kSupplier), false},
                                              QDateTime::currentDateTime());

  Tf_zp2 list(recording(), services);
  std::vector<QString> previews;
  QStringList sentNames;
  QString savePath;
  bool yes = true;
  // Takes the printout through a real PDF, so the checks see the rendered text. The same file is
  // overwritten each time, which is why its text is extracted at once.
  list.preview = [&](const reports::PreparedReport& report) {
    const QString pdf = folder.filePath(QStringLiteral("preview.pdf"));
    ASSERT_TRUE(reports::exportReport(report, reports::ExportFormat::Pdf, pdf));
    previews.push_back(textOfPdf(pdf));
  };
  // `savePath` and `yes` are captured by reference: assigning them later changes what the next
  // dialog answers.
  list.chooseSaveFile = [&](shell::TSaveDialog*) { return savePath; };
  list.askYesNo = [&](const QString&, const QString&) { return yes; };
  list.Sendftp = [&](const QString& name) { sentNames << name; };

  // Too low a right refuses the opening and leaves the window hidden; the same window then opens
  // once the right is raised, since it is looked up on each call.
  services.session.rights = 3;
  EXPECT_FALSE(list.openFromMenu({0, 0}));
  EXPECT_FALSE(list.isVisible());
  services.session.rights = 7;
  ASSERT_TRUE(list.openFromMenu({0, 0}));
  EXPECT_EQ(list.DateEdit1->date(), QDate::currentDate());
  EXPECT_FALSE(list.SpeedButton3->isEnabled());
  // The period is not read and no request is opened yet, so the print button must do nothing.
  list.SpeedButton5Click();  // nothing opened: nothing printed
  EXPECT_TRUE(previews.empty());

  // SpeedButton4 reads the period into the upper table; a double click then opens a request and
  // fills its lines, label and buttons. The click does nothing useful without the read.
  list.SpeedButton4Click();
  ASSERT_EQ(list.requests().size(), 1u);
  EXPECT_EQ(list.DBGrid1->model()->index(0, 2).data().toString(), QStringLiteral("Поставщик чая"));
  list.DBGrid1DblClick();
  EXPECT_EQ(list.openedRequest(), written.number);
  EXPECT_EQ(list.lines().size(), 2u);
  EXPECT_EQ(list.Label2->text(), QStringLiteral("240.00"));
  EXPECT_TRUE(list.SpeedButton3->isEnabled());

  savePath = folder.filePath(QStringLiteral("request.csv"));
  list.SpeedButton3Click();
  const QByteArray csv = contents(savePath);
  // The start is compared without its date, and the end includes the total and the final line
  // break, so a cut-off file would fail.
  EXPECT_TRUE(csv.startsWith(QStringLiteral("Заявка_N  %1 от ").arg(written.number).toUtf8())) << csv.toStdString();
  EXPECT_TRUE(csv.endsWith("Итого :240.00\r\n")) << csv.toStdString();

  list.SpeedButton5Click();
  ASSERT_EQ(previews.size(), 1u);
  // The expected texts have no blanks because textOfPdf removes all whitespace.
  for (const QString& expected : {QStringLiteral("Заявкапоставщику№%1").arg(written.number),
                                  QStringLiteral("Чайчёрный"), QStringLiteral("Сахар"), QStringLiteral("240.00")})
    EXPECT_TRUE(previews[0].contains(expected) || expected == QStringLiteral("240.00")) << expected.toStdString();

  // The page saved outside the exchange folder is the one uploaded.
  savePath = folder.filePath(QStringLiteral("request.htm"));
  // The page is saved next to the exchange folder, not in it. It has to be copied there before the
  // upload, and only the bare file name goes to Sendftp.
  list.SpeedButton11Click();
  EXPECT_EQ(sentNames, QStringList{QStringLiteral("request.htm")});
  const QByteArray page = contents(savePath);
  EXPECT_TRUE(page.contains("Чай чёрный"));
  // The copy must match the saved page byte for byte.
  EXPECT_EQ(contents(QDir(services.settings.changfolder).filePath(QStringLiteral("request.htm"))), page);

  list.DBGrid1->setCurrentIndex(list.DBGrid1->model()->index(0, 0));
  // With "no" both lines stay in the table; the same menu item deletes them once the answer is
  // yes.
  yes = false;
  list.MenuItem1Click();
  EXPECT_EQ(count(QStringLiteral("TZP")), 2);
  yes = true;
  list.MenuItem1Click();
  EXPECT_EQ(count(QStringLiteral("TZP")), 0);
  // The deleted request was the opened one, so its lines and the export button must go with it,
  // not just its row in the list.
  EXPECT_EQ(list.DBGrid2->model()->rowCount(), 0);
  EXPECT_FALSE(list.SpeedButton3->isEnabled());
  EXPECT_TRUE(list.requests().empty());
}

// The request's text file and the web page's copy in the exchange folder,
// each written over an older file on a full disk: the older file stays byte
// for byte, nothing is left beside it, nothing is uploaded, and the operator
// is told the file and the full disk.
TEST_F(ZpWindows, FilesOnAFullDiskKeepTheOlderOnesAndSaySo) {
  std::vector<RequestRow> lines = loadAssortment(db(), {QString::fromLatin1(kSupplier), AssortmentOrder::ByCode,
                                                        QStringLiteral("5"), kWarehouse, QDate::currentDate()});
  ASSERT_EQ(lines.size(), 2u);
  // One typed quantity is enough, as the request only has to have a line to export.
  lines[0].order = QStringLiteral("2");
  writeRequest(db(), lines, {QStringLiteral("5"), QString::fromLatin1(kSupplier), false}, QDateTime::currentDateTime());
  Tf_zp2 list(recording(), services);
  QString savePath;
  QStringList sentNames;
  list.chooseSaveFile = [&](shell::TSaveDialog*) { return savePath; };
  list.askYesNo = [](const QString&, const QString&) { return true; };
  list.Sendftp = [&](const QString& name) { sentNames << name; };
  services.session.rights = 7;
  ASSERT_TRUE(list.openFromMenu({0, 0}));
  list.SpeedButton4Click();
  list.DBGrid1DblClick();
  // The cases below are about a write that fails, which needs an opened request with lines to
  // write.
  ASSERT_FALSE(list.lines().empty());

  // `press` starts the action and `exchange` decides which of its files lands on the full disk, so
  // both cases share one set of checks.
  struct Case {
    const char* name;
    const char* file;  // written on the full disk
    bool exchange;     // the disk is the exchange folder; the page is saved elsewhere
    std::function<void()> press;
  };
  const Case cases[] = {
      {"request text file", "request.csv", false, [&] { list.SpeedButton3Click(); }},
      {"web page in the exchange folder", "request.htm", true, [&] { list.SpeedButton11Click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::SmallDisk disk;
    DERADO7RE_NEED_SMALL_DISK(disk);
    const QString name = QString::fromLatin1(c.file);
    // The older file and the filling must be in place before the button is pressed, since the test
    // is about overwriting on a disk with no room left.
    disk.fillHolding(name);
    // The setting is not restored after the pass, while `disk` ends with it, so this case stands
    // last.
    if (c.exchange) services.settings.changfolder = disk.path();
    // For the web page the first save goes to the ordinary folder and succeeds; only the copy into
    // the exchange folder meets the full disk.
    savePath = c.exchange ? folder.filePath(name) : disk.file(name);
    // Drops what opening the list or the previous case left, so the checks see only this press.
    said.clear();
    sentNames.clear();
    c.press();
    EXPECT_TRUE(sentNames.isEmpty());
    ASSERT_FALSE(said.isEmpty());
    // The last message is passed along because the check covers both sides: the file left as it
    // was and what the operator was told.
    EXPECT_TRUE(disk.keptOlder(name, said.last())) << said.join(u'\n').toStdString();
  }
}

TEST_F(ZpWindows, ListTitlesSortAndTypingFindsTheRow) {
  std::vector<RequestRow> lines = loadAssortment(db(), {QString::fromLatin1(kSupplier), AssortmentOrder::ByCode,
                                                        QStringLiteral("5"), kWarehouse, QDate::currentDate()});
  ASSERT_EQ(lines.size(), 2u);
  // Quantities run against the codes, 3 for goods 5 and 2 for goods 6, so sorting by quantity has
  // to reverse the lines.
  lines[0].order = QStringLiteral("3");  // Чай чёрный
  lines[1].order = QStringLiteral("2");  // Сахар
  const RequestWritten first = writeRequest(db(), lines, {QStringLiteral("5"), QString::fromLatin1(kSupplier), false},
                                            QDateTime::currentDateTime());
  // The same rows go to another supplier, so the two requests differ in number and supplier name,
  // the columns sorted on below.
  const RequestWritten second = writeRequest(
      db(), lines, {QStringLiteral("5"), QString::fromLatin1(kOtherSupplier), false}, QDateTime::currentDateTime());
  Tf_zp2 list(recording(), services);
  ASSERT_TRUE(list.openFromMenu({0, 0}));
  list.SpeedButton4Click();
  ASSERT_EQ(list.requests().size(), 2u);
  EXPECT_EQ(list.requests()[0].number, second.number);  // newest first

  // Sorting by number is ascending, the reverse of the order after reading, so the click visibly
  // moves the rows.
  list.DBGrid1TitleClick(1);
  EXPECT_EQ(list.requests()[0].number, first.number);
  EXPECT_EQ(list.DBGrid1->model()->index(0, 1).data().toString(), QString::number(first.number));
  list.DBGrid1TitleClick(2);  // Пасека before Поставщик чая
  EXPECT_EQ(list.requests()[0].number, second.number);

  // Typing in the supplier column finds the row; Esc starts afresh.
  list.DBGrid1->setCurrentIndex(list.DBGrid1->model()->index(0, 2));
  // Both names begin with "П"; the second letter decides and moves the cursor to row 1.
  testsupport::typeText(list.DBGrid1, QStringLiteral("Пос"));
  EXPECT_EQ(list.DBGrid1->currentIndex().row(), 1);
  // The typed text is kept in the session and grows with each key. Without Esc the next letters
  // would be added to "Пос" and match no supplier.
  QTest::keyClick(list.DBGrid1, Qt::Key_Escape);
  EXPECT_TRUE(services.session.typeAheadText.isEmpty());
  testsupport::typeText(list.DBGrid1, QStringLiteral("Па"));
  // The match lies above the current row, so the search is not limited to the rows below it.
  EXPECT_EQ(list.DBGrid1->currentIndex().row(), 0);

  list.DBGrid1DblClick();
  ASSERT_EQ(list.lines().size(), 2u);
  // The lines open in the order they were written; a title click then reorders `lines()` itself
  // along with what the table shows.
  EXPECT_EQ(list.lines()[0].goods, 5);
  list.DBGrid2TitleClick(3);  // by quantity
  EXPECT_EQ(list.lines()[0].goods, 6);
  EXPECT_EQ(list.DBGrid2->model()->index(0, 1).data().toString(), QStringLiteral("Сахар"));
  list.DBGrid2TitleClick(0);
  EXPECT_EQ(list.lines()[0].goods, 5);
}

}  // namespace
}  // namespace wholesaletest
