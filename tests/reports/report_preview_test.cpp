/*
 * Checks the text search over a prepared report, then a real preview window driven through its
 * actions and widgets. Most window tests start from the same three-page report. A fixture swaps
 * the window's file dialog, printing and messages for lambdas that record each call and answer
 * from fixture fields, so a test sets the answer, triggers an action and reads the records.
 * Exported and saved files do reach a temporary folder and are read back, the PDF with the
 * external pdftotext program. The separator test also needs a Russian locale on the machine.
 */
#include "reports/ui/report_preview.h"

#include "reports/report.h"
#include "shell/code_pages.h"
#include "support/locale_for.h"
#include "support/process_locale.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

using reports::ExportFormat;
using reports::PreparedItem;
using reports::PreparedPage;
using reports::PreparedReport;
using reports::ReportPlace;
using reports::ReportPreview;

// Expects the literal's bytes to be UTF-8, so the Cyrillic texts below depend on the source being
// compiled with that encoding.
QString u8(const char* text) { return QString::fromUtf8(text); }

PreparedItem textItem(const QRectF& rect, const QString& text) {
  PreparedItem item;
  item.rect = rect;
  item.text = text;
  return item;
}

// Three pages: a heading, and on the third page a total above its line
// (given in reverse order, so reading order is not the items' order).
PreparedReport threePages() {
  // Places count from zero as {page, item}. "сахар" therefore stands at {1, 1}, {2, 1} and {2, 2},
  // and the tests spell out these indices, so adding or moving an item here changes their expected
  // values.
  PreparedReport report;
  report.title = u8("Накладная");
  for (int number = 1; number <= 3; ++number) {
    PreparedPage page;
    page.items = {textItem({20, 20, 100, 8}, u8("Страница %1").arg(number))};
    report.pages.append(page);
  }
  report.pages[1].items.append(textItem({20, 40, 100, 8}, u8("Сахар песок")));
  report.pages[2].items.append(textItem({20, 60, 100, 8}, u8("Итого сахар: 2 кг")));
  report.pages[2].items.append(textItem({20, 40, 100, 8}, u8("Сахар рафинад")));
  // Landscape, unlike the other pages, which keep the default size. The paging test relies on this
  // to see the picture grow wider, and the save test to see that a page's size survives the file.
  report.pages[2].size = {297, 210};
  return report;
}

// --- Finding a text (core) ---------------------------------------------------

struct FindCase {
  const char* name;
  const char* text;
  // The search goes on past this place. An empty place starts it at the top of the report.
  ReportPlace after;
  // An empty place means that nothing was found.
  ReportPlace expected;
};
// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the
// struct. Failures then show the case name instead of raw bytes.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class ReportFind : public testing::TestWithParam<FindCase> {};

TEST_P(ReportFind, FindsTheNextItemInReadingOrder) {
  const FindCase c = GetParam();
  EXPECT_EQ(reports::findText(threePages(), u8(c.text), c.after), c.expected);
}

// From {1, 1} the search leaves page 1 and meets item 2 of the last page first, since it lies at
// 40 mm and item 1 at 60 mm. After {2, 1} it wraps round to {1, 1}. A text with a single place
// finds that same place again, so the round includes the starting item. Letter case is ignored,
// and a blank text matches nothing.
INSTANTIATE_TEST_SUITE_P(
    , ReportFind,
    testing::Values(FindCase{"FromTheStart", "сахар", {}, {1, 1}}, FindCase{"CaseAside", "САХАР ПЕСОК", {}, {1, 1}},
                    FindCase{"NextAfterAPlace", "сахар", {1, 1}, {2, 2}},  // above the total on its page
                    FindCase{"ThenDownThePage", "сахар", {2, 2}, {2, 1}},
                    FindCase{"RoundToTheFirstPage", "сахар", {2, 1}, {1, 1}},
                    FindCase{"TheOnlyPlaceAgain", "Страница 2", {1, 0}, {1, 0}},
                    FindCase{"NowhereInTheReport", "мука", {}, {}}, FindCase{"BlankFindsNothing", "  ", {}, {}}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// --- The window --------------------------------------------------------------

// The preview over a report, its dialogs and messages recorded.
class PreviewWindow : public testing::Test {
 public:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs without its folder.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    makePreview(threePages());
  }

  // Replaces the window, so a test may call it again with another report. The devices are set
  // before any action can be triggered. The recorded lists are not cleared: a test that counts
  // messages after a second call must clear them itself.
  void makePreview(const PreparedReport& report) {
    preview = std::make_unique<ReportPreview>(report);
    preview->devices.chooseFile = [this](const QString&, const QString& filter, bool forSaving) {
      // The direction is joined to the filter, so a single string shows both what was offered and
      // whether the dialog was for saving or opening.
      filters.append(filter + (forSaving ? QStringLiteral(" save") : QStringLiteral(" open")));
      return chosenFile;
    };
    // Reports success without a printer and keeps just the page count, which is enough to see that
    // the whole report was handed over.
    preview->devices.print = [this](const PreparedReport& report, QString*) {
      printedPages.append(static_cast<int>(report.pages.size()));
      return true;
    };
    preview->devices.say = [this](const QString& text) { messages.append(text); };
  }

  QTemporaryDir folder;
  std::unique_ptr<ReportPreview> preview;
  // The fake dialog's answer, read at the moment of the call. Empty stands for a cancelled dialog.
  QString chosenFile;
  QStringList filters;
  QStringList messages;
  QList<int> printedPages;
};

TEST_F(PreviewWindow, ShowsThePagesAndMovesThroughThem) {
  EXPECT_EQ(preview->windowTitle(), u8("Накладная"));
  EXPECT_EQ(preview->pageCountLabel->text().trimmed(), u8("из 3"));
  ASSERT_FALSE(preview->pageView->pixmap().isNull());
  // Width of the portrait first page at the starting zoom, the measure for both the landscape page
  // and the zoom steps below.
  const int width = preview->pageView->pixmap().width();
  EXPECT_FALSE(preview->previousPageAction->isEnabled());

  preview->nextPageAction->trigger();
  EXPECT_EQ(preview->currentPage(), 1);
  preview->lastPageAction->trigger();
  EXPECT_EQ(preview->currentPage(), 2);
  EXPECT_FALSE(preview->nextPageAction->isEnabled());
  EXPECT_GT(preview->pageView->pixmap().width(), width) << "the landscape page is wider";
  // The box counts from one and currentPage() from zero, so 2 in the box is page 1.
  preview->pageBox->setValue(2);
  EXPECT_EQ(preview->currentPage(), 1);
  preview->firstPageAction->trigger();
  EXPECT_EQ(preview->currentPage(), 0);

  preview->zoomInAction->trigger();
  EXPECT_GT(preview->pageView->pixmap().width(), width);
  // Back on the first page, so the widths compare like with like. Twenty steps are more than
  // enough to reach the smallest zoom, where the action must turn itself off.
  for (int step = 0; step < 20; ++step) preview->zoomOutAction->trigger();
  EXPECT_LT(preview->pageView->pixmap().width(), width);
  EXPECT_FALSE(preview->zoomOutAction->isEnabled());

  preview->printAction->trigger();
  EXPECT_EQ(printedPages, QList<int>{3});
}

TEST_F(PreviewWindow, FindMovesToThePageHoldingTheText) {
  preview->findEdit->setText(u8("сахар"));
  preview->findNextAction->trigger();
  EXPECT_EQ(preview->currentPage(), 1);
  preview->findNextAction->trigger();
  EXPECT_EQ(preview->currentPage(), 2);
  // Item 2, not item 1: the window follows reading order, as findText does.
  EXPECT_EQ(preview->foundPlace(), (ReportPlace{2, 2}));

  // A new text starts from the top again.
  preview->findEdit->setText(u8("Страница 1"));
  preview->findNextAction->trigger();
  EXPECT_EQ(preview->currentPage(), 0);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

  // A miss leaves the shown page alone and gives exactly one message that quotes the text.
  preview->findEdit->setText(u8("мука"));
  preview->findNextAction->trigger();
  EXPECT_EQ(preview->currentPage(), 0);
  EXPECT_EQ(messages, QStringList{u8("Текст «мука» не найден")});
}

TEST_F(PreviewWindow, SavedReportLoadsBackWithTheSamePages) {
  chosenFile = folder.filePath(QStringLiteral("накладная"));  // the suffix is added
  preview->saveAction->trigger();
  ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  ASSERT_TRUE(QFile::exists(chosenFile + QStringLiteral(".frp")));

  // A fresh window over one blank page, so that whatever is compared after loading must have come
  // from the file.
  PreparedReport other;
  other.pages.resize(1);
  makePreview(other);
  // The dialog now returns the full name, since this is the file the save created by adding the
  // suffix.
  chosenFile += QStringLiteral(".frp");
  preview->loadAction->trigger();
  ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  const PreparedReport& loaded = preview->report();
  const PreparedReport original = threePages();
  ASSERT_EQ(loaded.pages.size(), original.pages.size());
  EXPECT_EQ(reports::exportText(loaded), reports::exportText(original));
  EXPECT_EQ(loaded.pages[2].size, original.pages[2].size);
  EXPECT_EQ(loaded.title, original.title);
  EXPECT_EQ(preview->windowTitle(), u8("Накладная"));
  EXPECT_EQ(preview->pageCountLabel->text().trimmed(), u8("из 3"));
  // Both entries are here because the filter list outlives the first window.
  EXPECT_EQ(filters, (QStringList{u8("Подготовленный отчёт (*.frp) save"), u8("Подготовленный отчёт (*.frp) open")}));
}

TEST_F(PreviewWindow, AFileThatIsNoReportLeavesTheShownOneAndSaysWhy) {
  chosenFile = folder.filePath(QStringLiteral("broken.frp"));
  QFile broken(chosenFile);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a report");
  // Closing flushes the bytes to the disk before the window reads the file.
  broken.close();
  // Away from the first page, so that a failed load that jumped back to the start would be
  // noticed.
  preview->lastPageAction->trigger();
  preview->loadAction->trigger();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(u8("не является подготовленным отчётом"))) << messages[0].toStdString();
  EXPECT_EQ(preview->report().pages.size(), 3);
  EXPECT_EQ(preview->currentPage(), 2);

  // A cancelled dialog does nothing at all.
  chosenFile.clear();
  preview->loadAction->trigger();
  preview->saveAction->trigger();
  EXPECT_EQ(messages.size(), 1);
}

struct ExportCase {
  const char* name;
  ExportFormat format;
  // A pointer to a member, because the case table is built before any window exists. The test
  // applies it to its own preview.
  QAction* ReportPreview::*action;
  const char* file;  // as chosen; the format's suffix is added when it has none
  const char* written;
  // An empty text accepts any beginning.
  const char* starts;
  // nullptr skips the check, as for the PDF, whose page text is not searched in the raw bytes.
  const char* holds;
};
void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

// Adds the case parameter to the window fixture, so the fake dialog and the message records work
// here unchanged.
class PreviewExport : public PreviewWindow, public testing::WithParamInterface<ExportCase> {};

TEST_P(PreviewExport, WritesTheReportInItsFormat) {
  const ExportCase c = GetParam();
  chosenFile = folder.filePath(u8(c.file));
  (preview.get()->*c.action)->trigger();
  // The operator is told where the file went.
  EXPECT_EQ(messages, QStringList{u8("Сохранено в ") + folder.filePath(u8(c.written))});
  // A list of one entry also proves that the dialog was asked just once.
  EXPECT_EQ(filters, QStringList{reports::exportFilter(c.format) + QStringLiteral(" save")});
  QFile file(folder.filePath(u8(c.written)));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.written;
  const QByteArray bytes = file.readAll();
  // The CSV goes out in the code page of the other report CSVs.
  const QString text = c.format == ExportFormat::Csv ? shell::decodeWindows1251(bytes) : QString::fromUtf8(bytes);
  EXPECT_TRUE(text.startsWith(u8(c.starts))) << bytes.left(40).toStdString();
  if (c.holds) {
    EXPECT_TRUE(text.contains(u8(c.holds))) << c.holds;
  }
}

// The HTML case is chosen with its suffix and must not get a second one. The others are chosen
// bare, and "отчёт" becomes for example "отчёт.csv".
INSTANTIATE_TEST_SUITE_P(, PreviewExport,
                         testing::Values(ExportCase{"Pdf", ExportFormat::Pdf, &ReportPreview::exportPdfAction, "отчёт",
                                                    "отчёт.pdf", "%PDF", nullptr},
                                         ExportCase{"Csv", ExportFormat::Csv, &ReportPreview::exportCsvAction, "отчёт",
                                                    "отчёт.csv", "Страница 1", "Итого сахар: 2 кг"},
                                         ExportCase{"Html", ExportFormat::Html, &ReportPreview::exportHtmlAction,
                                                    "отчёт.html", "отчёт.html", "<!DOCTYPE html>", "Сахар рафинад"},
                                         ExportCase{"Text", ExportFormat::Text, &ReportPreview::exportTextAction,
                                                    "отчёт", "отчёт.txt", "", "Сахар песок"}),
                         [](const testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

TEST_F(PreviewWindow, AnExportThatCannotBeWrittenSaysWhy) {
  for (QAction* action : {preview->exportPdfAction, preview->exportCsvAction}) {
    // Cleared for each action, so the count of one below belongs to the export just tried.
    messages.clear();
    chosenFile = folder.filePath(QStringLiteral("no/such/folder/report"));
    action->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("no/such/folder"))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(u8("Сохранено"))) << messages[0].toStdString();
  }
}

// The stock list printed from a template in a Russian shop and under C: its
// preview's PDF and CSV, read back, carry the figures as the screens of that
// locale show them.
TEST_F(PreviewWindow, ThePdfAndCsvCarryTheShopsSeparator) {
  const std::string russian = testsupport::russianLocale();
  ASSERT_FALSE(russian.empty()) << "no Russian locale, and none could be compiled";
  reports::DataSource balances;
  balances.name = QStringLiteral("SQLot_ost");
  balances.fields = {QStringLiteral("FDESCR"), QStringLiteral("FCENAR"), QStringLiteral("FITOGO"),
                     QStringLiteral("FSUMRS")};
  // 14.82 × 54.5 = 807.69. The first row has decimals in each figure, while the second has whole
  // numbers, which show what each format does with trailing zeros.
  balances.rows.append({u8("Сыр"), 14.82, 54.5, 807.69});
  balances.rows.append({u8("Чай"), 90.0, 10.0, 900.0});
  // "0.###" prints up to three decimals and drops zeros, so 90.0 becomes 90. "0.00" keeps two, so
  // 900.0 becomes 900.00. FITOGO has no format and prints 54.5 and 10.
  const QString text = QStringLiteral(
      "template 1\n"
      "page A4 portrait margins 10 10 10 10\n"
      "band data height 6\n"
      "  text 0 0 60 5 \"[SQLot_ost.FDESCR]\"\n"
      "  text 60 0 30 5 \"[SQLot_ost.FCENAR:0.###]\" align right\n"
      "  text 90 0 30 5 \"[SQLot_ost.FITOGO]\" align right\n"
      "  text 120 0 30 5 \"[SQLot_ost.FSUMRS:0.00]\" align right\n");
  struct Case {
    bool russian;
    const char* csv;
    const char* pdfLine;
  };
  // The CSV parts its fields with semicolons, so a decimal comma such as 14,82 stays inside one
  // field.
  const Case cases[] = {{false, "Сыр;14.82;54.5;807.69\r\nЧай;90;10;900.00\r\n", "14.82 54.5 807.69"},
                        {true, "Сыр;14,82;54,5;807,69\r\nЧай;90;10;900,00\r\n", "14,82 54,5 807,69"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.russian ? "ru_RU" : "C");
    // The C library's locale is set first, then the QLocale. Both objects live for one pass of the
    // loop, and the report must be prepared while they stand.
    const testsupport::ProcessLocale process(c.russian ? russian : std::string("C"));
    ASSERT_TRUE(process.set());
    const testsupport::LocaleFor shop(c.russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
    reports::Report report;
    reports::ReportError failure;
    ASSERT_TRUE(report.loadFromText(text, QStringLiteral("forms/ostatki.lrf"), &failure))
        << failure.text().toStdString();
    report.setDataSource(balances);
    report.setMasterSource(balances.name);
    PreparedReport prepared;
    ASSERT_TRUE(report.prepare(&prepared, &failure)) << failure.text().toStdString();
    makePreview(prepared);
    // makePreview() keeps the old messages, and the exact list of two below would fail on those of
    // the first pass.
    messages.clear();

    chosenFile = folder.filePath(c.russian ? QStringLiteral("ru") : QStringLiteral("c"));
    preview->exportCsvAction->trigger();
    preview->exportPdfAction->trigger();
    EXPECT_EQ(messages, (QStringList{u8("Сохранено в ") + chosenFile + QStringLiteral(".csv"),
                                     u8("Сохранено в ") + chosenFile + QStringLiteral(".pdf")}));

    QFile csv(chosenFile + QStringLiteral(".csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray csvBytes = csv.readAll();
    EXPECT_EQ(shell::decodeWindows1251(csvBytes), u8(c.csv));
    // Three letters in three bytes; UTF-8 would take six. This check does not depend on the
    // decoder used above.
    EXPECT_EQ(csvBytes.left(3), QByteArray("\xD1\xFB\xF0")) << "Сыр in Windows-1251";

    QProcess pdftotext;
    // "-layout" keeps the cells of a row on one line, and the final "-" sends the text to standard
    // output.
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), chosenFile + QStringLiteral(".pdf"), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    ASSERT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    // Runs of blanks between the columns shrink to one space, so the row can be compared as "14.82
    // 54.5 807.69".
    const QString pdf = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    EXPECT_TRUE(pdf.contains(u8(c.pdfLine))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(c.russian ? u8("900,00") : u8("900.00"))) << pdf.toStdString();
  }
}

TEST_F(PreviewWindow, AReportWithoutPagesOffersNothingToDo) {
  // Loading stays enabled, since it is the way from an empty window to a report, and a text takes
  // the place of the page picture.
  makePreview(PreparedReport{});
  for (QAction* action : {preview->printAction, preview->saveAction, preview->findNextAction, preview->exportPdfAction,
                          preview->nextPageAction})
    EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
  EXPECT_TRUE(preview->loadAction->isEnabled());
  EXPECT_EQ(preview->pageView->text(), u8("В отчёте нет страниц"));
}

}  // namespace
