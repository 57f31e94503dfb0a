/*
 * Checks how report pages are painted, exported and printed, and how the template editor previews
 * and saves. Painting is judged from pixels: a page is drawn into an image, and dark pixels, runs
 * and columns are counted in rectangles converted from millimetres. Output is written to PDF and
 * read back with the external programs pdftotext and pdfinfo, which must be installed. The editor
 * is given a function that turns template text into pages, either a small fake or one calling the
 * real engine, and is then driven through its methods and buttons against files in a temporary
 * folder.
 */
#include "reports/ui/report_renderer.h"
#include "reports/report.h"
#include "reports/ui/report_output.h"
#include "reports/ui/template_editor.h"
#include "shell/program_folder.h"
#include "support/qt_printers.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <ostream>

namespace {

using reports::PreparedItem;
using reports::PreparedPage;
using reports::PreparedReport;
using Kind = reports::PreparedItem::Kind;

QString fromU8(const char* text) { return QString::fromUtf8(text); }

PreparedItem renderedTextItem(const QRectF& rect, const QString& text) {
  PreparedItem item;
  item.kind = Kind::Text;
  item.rect = rect;
  item.text = text;
  return item;
}

// The text means different things by kind: a file path for a picture, the data to encode for a
// barcode, and nothing for lines and boxes.
PreparedItem shapeItem(Kind kind, const QRectF& rect, const QString& text = {}) {
  PreparedItem item = renderedTextItem(rect, text);
  item.kind = kind;
  return item;
}

PreparedItem barcodeItem(const QString& type, const QString& data, const QRectF& rect = {10, 10, 40, 20}) {
  PreparedItem item = shapeItem(Kind::Barcode, rect, data);
  item.barcodeType = type;
  return item;
}

// The PDF's text, page by page.
QStringList pdfPages(const QString& path) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  // An empty list on a timeout or a failed run, so a caller comparing pages fails instead of
  // passing on missing output.
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  // pdftotext ends each page with a form feed, so two pages split into three parts. The empty tail
  // is dropped, or the page count would be one too high.
  QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// The middle of the grey scale, so the soft edges of smoothed lines fall on either side. A strong
// colour can count as dark too: pure red has a grey value of 87.
bool isDark(QRgb pixel) { return qGray(pixel) < 128; }

// Both ends are included, because QRect's right() and bottom() name the last pixel inside. The
// area must lie within the image.
int darkPixels(const QImage& image, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += isDark(image.pixel(x, y));
  return count;
}

// Dark runs along one row: the bars a scanner would see there.
int darkRuns(const QImage& image, int y, int left, int right) {
  int runs = 0;
  bool inside = false;
  for (int x = left; x <= right; ++x) {
    const bool dark = isDark(image.pixel(x, y));
    // A run is counted when light turns dark. Light, dark, dark, light, dark gives two.
    if (dark && !inside) ++runs;
    inside = dark;
  }
  return runs;
}

// Columns dark over most of the place's height: bars, or a frame's sides.
int tallColumns(const QImage& image, const QRect& area) {
  int columns = 0;
  for (int x = area.left(); x <= area.right(); ++x) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) dark += isDark(image.pixel(x, y));
    // At least 60% of the height, in whole numbers: a column in a place 200 pixels high needs 120
    // dark ones. The comparison adds 1 or 0.
    columns += dark * 10 >= area.height() * 6;
  }
  return columns;
}

// The smallest rectangle around the dark pixels. It grows from a null rectangle, which is also the
// result for a page with nothing dark on it.
QRect darkBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (isDark(image.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// Rounds outwards to whole pixels, so no part of the place is lost. {10, 10, 40, 20} at 10 dots
// per millimetre gives 400 by 200 pixels starting at (100, 100).
QRect pixelsOf(const QRectF& mm, double dotsPerMm) {
  return QRectF(mm.topLeft() * dotsPerMm, mm.size() * dotsPerMm).toAlignedRect();
}

// --- Painting --------------------------------------------------------------

struct BarcodeCase {
  const char* name;
  const char* type;
  const char* data;
  const char* problem;  // a part of barcodeProblem(); "" for a good code
  int bars;             // dark runs across the bars; 0: not counted
};
void PrintTo(const BarcodeCase& c, std::ostream* os) { *os << c.name; }

class ReportRenderBarcode : public testing::TestWithParam<BarcodeCase> {};

TEST_P(ReportRenderBarcode, GoodDataDrawsBarsBadDataAMarker) {
  const BarcodeCase c = GetParam();
  // The check of the data and the drawing are tested together, so that a code reported as good has
  // bars and one reported as bad does not.
  const QString problem = reports::barcodeProblem(fromU8(c.type), fromU8(c.data));
  if (*c.problem)
    EXPECT_TRUE(problem.contains(fromU8(c.problem))) << problem.toStdString();
  else
    EXPECT_EQ(problem, QString());

  // The 60 by 40 mm page becomes 600 by 400 pixels, fine enough to tell narrow bars apart.
  constexpr double kDots = 10.0;
  PreparedPage page;
  page.size = {60, 40};
  page.items = {barcodeItem(fromU8(c.type), fromU8(c.data), {10, 10, 40, 20})};
  const QImage image = reports::renderPageImage(page, kDots);
  const QRect place = pixelsOf(page.items[0].rect, kDots);
  // Nothing strays outside the item's place.
  EXPECT_EQ(darkPixels(image, image.rect()), darkPixels(image, place.adjusted(-2, -2, 2, 2)));
  const int dark = darkPixels(image, place);
  if (*c.problem) {
    // The marker: a frame and words, no field of bars.
    EXPECT_GT(dark, 0);
    // A frame gives a few tall columns at its two sides, while a real code gives more than 40.
    EXPECT_LT(tallColumns(image, place), 10);
    EXPECT_TRUE(reports::barcodeMarkerText(fromU8(c.type), fromU8(c.data)).contains(fromU8(c.data).trimmed()));
  } else {
    // Between a quarter and three quarters of the 80,000 pixels of the place: bars and gaps share
    // it, so neither an almost empty place nor a solid block passes.
    EXPECT_GT(dark, place.width() * place.height() / 4);
    EXPECT_LT(dark, place.width() * place.height() * 3 / 4);
    EXPECT_GT(tallColumns(image, place), 40);
    // One row, a quarter of the way down the place, is enough to count the bars.
    const int runs = darkRuns(image, place.top() + place.height() / 4, place.left(), place.right());
    if (c.bars)
      EXPECT_EQ(runs, c.bars);
    else
      EXPECT_GT(runs, 20);
  }
}

// The 30 bars are two for each of the three guards and two for each of the twelve digits drawn as
// bars; the first digit is carried by the pattern of the others. The check digit of 460123456789:
// 4+0+2+4+6+8 = 24, plus three times 6+1+3+5+7+9 = 31, makes 117, and 3 brings it to 120. So
// 4601234567893 is right and the same code ending in 0 is refused. Blanks around the data are no
// error.
INSTANTIATE_TEST_SUITE_P(, ReportRenderBarcode,
                         testing::Values(
                             // An EAN-13 has 30 bars whatever its digits.
                             BarcodeCase{"Ean13Of12DigitsGetsItsCheckDigit", "EAN13", "460123456789", "", 30},
                             BarcodeCase{"Ean13WithRightCheckDigit", "EAN13", "4601234567893", "", 30},
                             BarcodeCase{"Ean13PaddedByAFixedWidthColumn", "EAN13", " 4601234567893   ", "", 30},
                             BarcodeCase{"Code128Text", "CODE128", "ABC-123/45", "", 0},
                             BarcodeCase{"Ean13WrongCheckDigit", "EAN13", "4601234567890", "контрольная цифра", 0},
                             BarcodeCase{"Ean13WithALetter", "EAN13", "46012345678A", "только цифры", 0},
                             BarcodeCase{"Ean13TooShortIsNotPaddedIntoAnotherCode", "EAN13", "1234567", "12 или 13", 0},
                             BarcodeCase{"Ean13TooLong", "EAN13", "46012345678931", "12 или 13", 0},
                             BarcodeCase{"Code128Cyrillic", "CODE128", "Штрих", "недопустимые символы", 0},
                             BarcodeCase{"UnknownType", "QR", "123", "неизвестный тип", 0}),
                         [](const testing::TestParamInfo<BarcodeCase>& info) { return std::string(info.param.name); });

// Blank data is neither drawn nor marked as bad. The area is the whole page, 60 by 40 mm at 8
// dots, so a stray marker frame anywhere would show.
TEST(ReportRenderBarcodeEmpty, GoodsWithoutABarcodePrintNothing) {
  PreparedPage page;
  page.size = {60, 40};
  page.items = {barcodeItem("EAN13", "   "), barcodeItem("CODE128", "")};
  EXPECT_EQ(darkPixels(reports::renderPageImage(page, 8.0), QRect(0, 0, 480, 320)), 0);
}

struct ScaleCase {
  const char* name;
  double dotsPerMm;       // the scale asked for
  int imageDotsPerMeter;  // the device's own resolution (0: as asked)
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ReportRenderScale : public testing::TestWithParam<ScaleCase> {};

// The same page at any resolution: shapes land on their millimetres and the
// letters keep their size in millimetres, also when the scale is not the
// device's own (the editor's preview paints on a screen at its own zoom).
TEST_P(ReportRenderScale, MillimetresAndPointsHoldAtAnyResolution) {
  const ScaleCase c = GetParam();
  // Builds the image by hand so that its own resolution can differ from the scale passed to
  // paintPage(). Text sized from the device's resolution instead of that scale would then come out
  // wrong.
  auto render = [&c](const PreparedPage& page) {
    QImage image(qRound(page.size.width() * c.dotsPerMm), qRound(page.size.height() * c.dotsPerMm),
                 QImage::Format_RGB32);
    // Zero takes the resolution from the scale: 12 dots per millimetre become 12,000 per metre.
    const int dpm = c.imageDotsPerMeter ? c.imageDotsPerMeter : qRound(c.dotsPerMm * 1000);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    reports::paintPage(painter, page, {c.dotsPerMm, c.dotsPerMm, {}});
    return image;
  };
  PreparedPage boxPage;
  boxPage.size = {100, 80};
  boxPage.items = {shapeItem(Kind::Box, {10, 20, 50, 30})};
  boxPage.items[0].lineWidth = 0.5;
  const QRect box = darkBounds(render(boxPage));
  const QRect expected = pixelsOf({10, 20, 50, 30}, c.dotsPerMm);
  // At 12 dots per millimetre this allows 4.5 pixels: 3 for the outer half of the 0.5 mm pen and
  // 1.5 for rounding and smoothing.
  const double slack = 0.25 * c.dotsPerMm + 1.5;  // half the pen lies outside the line
  EXPECT_NEAR(box.left(), expected.left(), slack);
  EXPECT_NEAR(box.top(), expected.top(), slack);
  EXPECT_NEAR(box.right(), expected.right(), slack);
  EXPECT_NEAR(box.bottom(), expected.bottom(), slack);

  // 36 points are 12.7 mm; a capital of DejaVu or Arial stands about 0.72 of that.
  PreparedPage textPage;
  textPage.size = {100, 80};
  // The letter H has a flat top and foot and nothing below the line, so the height of its dark
  // pixels is the height of a capital.
  textPage.items = {renderedTextItem({5, 5, 90, 40}, "HHH")};
  textPage.items[0].fontSize = 36;
  const QRect text = darkBounds(render(textPage));
  // About 9.1 mm, give or take one. The tolerance covers the different fonts a machine may have.
  EXPECT_NEAR(text.height() / c.dotsPerMm, 12.7 * 0.72, 1.0);
}

// 3780 dots per metre is a 96 dpi screen and 23622 a 600 dpi printer. The last two cases paint at
// 6 dots per millimetre where the device has about 3.8, and at 2.5 where it has about 23.6.
INSTANTIATE_TEST_SUITE_P(, ReportRenderScale,
                         testing::Values(ScaleCase{"Screen", 96 / 25.4, 0}, ScaleCase{"Fine", 12.0, 0},
                                         ScaleCase{"ZoomedOnAScreen", 6.0, 3780},
                                         ScaleCase{"ShrunkOnAPrinter", 2.5, 23622}),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(ReportRenderPicture, APictureFillsItsPlaceAMissingOrOutsideOneLeavesAnEmptyFrame) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(QDir(folder.path()).mkpath("program/pictures"));
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(folder.filePath("program/pictures/logo.png")));
  ASSERT_TRUE(red.save(folder.filePath("outside.png")));
  // The program folder is shared by the whole process, so it must be put back. The ASSERTs that
  // could leave the test early come before it is changed.
  const QString oldFolder = shell::programFolder();
  shell::setProgramFolder(folder.filePath("program"));

  PreparedPage page;
  page.size = {100, 100};
  // Under the program folder, written as the settings write it.
  page.items = {shapeItem(Kind::Picture, {10, 10, 40, 20}, "pictures\\logo.png"),
                shapeItem(Kind::Picture, {60, 10, 30, 30}, "pictures/none.png"),
                shapeItem(Kind::Picture, {10, 50, 30, 30}, "../outside.png"),
                shapeItem(Kind::Picture, {60, 50, 30, 30}, folder.filePath("outside.png"))};
  // At 5 dots per millimetre the pen is 3 pixels wide, the width that the strips below are cut
  // for.
  for (PreparedItem& item : page.items) item.lineWidth = 0.6;
  const QImage image = reports::renderPageImage(page, 5.0);
  // Restored as soon as the picture is painted, before the checks, so that later tests see the old
  // folder whatever these find.
  shell::setProgramFolder(oldFolder);

  // The file is 40 by 20 pixels and the place 200 by 100, so a red centre shows the picture was
  // scaled up or centred in it.
  EXPECT_EQ(image.pixel(pixelsOf(page.items[0].rect, 5.0).center()), qRgb(255, 0, 0));
  // The three that must stay empty: a missing file, a path that climbs out of the program folder
  // with "..", and an absolute path outside it. The last two files do exist, so an empty frame
  // means that they were refused.
  for (int index = 1; index < page.items.size(); ++index) {
    const QRect empty = pixelsOf(page.items[index].rect, 5.0);
    EXPECT_EQ(darkPixels(image, empty.adjusted(3, 3, -3, -3)), 0) << index;
    // A strip five pixels wide over the left edge, two outside the place and three inside. The
    // next one covers the right edge in the same way.
    const QRect left = empty.adjusted(-2, 0, -(empty.width() - 3), 0);
    const QRect right = empty.adjusted(empty.width() - 3, 0, 2, 0);
    EXPECT_GE(tallColumns(image, left), 2) << index;  // the frame's sides
    EXPECT_GE(tallColumns(image, right), 2) << index;
  }
}

struct FitCase {
  const char* name;
  const char* text;
  bool wordWrap;
  Qt::Alignment alignment;
  QRectF rect;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class ReportRenderText : public testing::TestWithParam<FitCase> {};

// The text the PDF shows inside a rectangle of the page (millimetres).
QString pdfTextIn(const QString& path, const QRectF& mm) {
  // pdftotext takes its crop in dots at 72 per inch unless told otherwise, which are points. 10 mm
  // becomes 28.
  const auto points = [](double value) { return QString::number(qRound(value * 72.0 / 25.4)); };
  QProcess process;
  process.start("pdftotext", {"-enc", "UTF-8", "-x", points(mm.x()), "-y", points(mm.y()), "-W", points(mm.width()),
                              "-H", points(mm.height()), path, "-"});
  if (!process.waitForFinished(30000)) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Takes a copy, so the caller's text stays as it was.
QString noBlanks(QString text) { return text.remove(QRegularExpression("\\s")); }

// A text bigger than its place is fitted into it, neither cut nor spilled
// over its neighbours: every digit of a sum stays on paper, in its cell.
TEST_P(ReportRenderText, ATextTooBigForItsPlaceStaysWholeInsideIt) {
  const FitCase c = GetParam();
  QTemporaryDir folder;
  PreparedReport report;
  report.pages.resize(1);
  report.pages[0].items = {renderedTextItem(c.rect, fromU8(c.text))};
  report.pages[0].items[0].wordWrap = c.wordWrap;
  report.pages[0].items[0].alignment = c.alignment;
  // 12 points are about 4.2 mm, so even two lines need some 8.5 mm, more than the 8 mm of the cell
  // with the wrapped name. Without fitting, the texts would not go in.
  report.pages[0].items[0].fontSize = 12;
  const QString path = folder.filePath("fit.pdf");
  ASSERT_TRUE(reports::exportPdf(report, path));
  // Text outside the cropped cell does not come back from pdftotext, so a character cut off or
  // spilled over makes the two differ. The half millimetre on each side allows for rounding the
  // crop to whole points.
  EXPECT_EQ(noBlanks(pdfTextIn(path, c.rect.adjusted(-0.5, -0.5, 0.5, 0.5))), noBlanks(fromU8(c.text)));
}

INSTANTIATE_TEST_SUITE_P(
    , ReportRenderText,
    testing::Values(
        FitCase{"SumInANarrowCell", "1 234 567,89", false, Qt::AlignRight | Qt::AlignVCenter, {50, 10, 12, 6}},
        FitCase{"NameInANarrowCell", "Молоко пастеризованное", false, Qt::AlignLeft | Qt::AlignTop, {10, 20, 20, 6}},
        FitCase{"WrappedNameInAShortCell",
                "Молоко пастеризованное 3,2% 1 л в пакете",
                true,
                Qt::AlignLeft | Qt::AlignTop,
                {10, 30, 30, 8}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// --- Output ----------------------------------------------------------------

PreparedReport numberedReport(int pages) {
  PreparedReport report;
  report.title = fromU8("Проба");
  // Page numbers start at one, as in print ranges, so the text of each page says which page was
  // printed.
  for (int number = 1; number <= pages; ++number) {
    PreparedPage page;
    page.items = {renderedTextItem({20, 20, 100, 10}, fromU8("Страница №%1").arg(number))};
    report.pages.append(page);
  }
  return report;
}

// Reduces each page to its number, "Страница №3" to "3". Anything else on the page would stay in
// the result and fail the comparison.
QStringList pageNumbers(const QStringList& pages) {
  QStringList numbers;
  // Without blanks: a font may make pdftotext read "№ 1" for "№1".
  for (const QString& page : pages) numbers.append(noBlanks(page).remove(fromU8("Страница№")));
  return numbers;
}

// All kinds go on one page, together with a missing picture and a bad barcode, so neither of these
// may stop the export.
TEST(ReportRenderPdf, EveryItemKindReachesThePdfAndItsTextsStayText) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  PreparedReport report;
  report.title = fromU8("Товарный чек");
  PreparedPage first;
  first.items = {renderedTextItem({10, 10, 190, 8}, fromU8("Товарный чек № 15 от 13.08.2018"))};
  first.items[0].bold = true;
  first.items[0].fontSize = 14;
  first.items[0].alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  PreparedItem wrapped = renderedTextItem({10, 25, 40, 20}, fromU8("Молоко пастеризованное 3,2% 1 л"));
  wrapped.wordWrap = true;
  wrapped.frame = true;
  wrapped.italic = true;
  PreparedItem sum = renderedTextItem({150, 25, 50, 6}, "1234,50");
  sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
  sum.underline = true;
  first.items += {wrapped,
                  sum,
                  shapeItem(Kind::Line, {10, 50, 190, 0}),
                  shapeItem(Kind::Box, {10, 55, 190, 40}),
                  shapeItem(Kind::Picture, {10, 100, 30, 30}, "no/such/picture.png"),
                  barcodeItem("EAN13", "460123456789", {10, 140, 50, 25}),
                  barcodeItem("CODE128", "ABC-123", {70, 140, 60, 25}),
                  barcodeItem("EAN13", "46012345678A", {140, 140, 60, 25})};
  PreparedPage second;
  second.size = {297, 210};  // landscape
  second.items = {renderedTextItem({10, 10, 100, 8}, fromU8("Итого: одна тысяча"))};
  report.pages = {first, second};

  // A Cyrillic file name, so the export and the external program must both cope with one.
  const QString path = folder.filePath(fromU8("чек.pdf"));
  QString error;
  ASSERT_TRUE(reports::exportPdf(report, path, &error)) << error.toStdString();
  const QStringList pages = pdfPages(path);
  // Fatal, because both pages are read by index below. The searched "601234" and "567893" are the
  // two groups of digits of the EAN-13: the code was given twelve digits, so the final 3 is the
  // check digit the renderer added.
  ASSERT_EQ(pages.size(), 2);
  // Blanks are left out of the comparison: how a font spaces its glyphs
  // decides where pdftotext sees one ("1л" or "1 л"), not the report.
  for (const char* text : {"Товарный чек № 15 от 13.08.2018", "1234,50", "601234", "567893", "ABC-123", "не печатается",
                           "46012345678A", "Молоко пастеризованное 3,2% 1 л"})
    EXPECT_TRUE(noBlanks(pages[0]).contains(noBlanks(fromU8(text)))) << text << "\nin: " << pages[0].toStdString();
  EXPECT_TRUE(noBlanks(pages[1]).contains(noBlanks(fromU8("Итого: одна тысяча")))) << pages[1].toStdString();

  QProcess info;
  // With a first and a last page given, pdfinfo lists the size of each page, so a change of
  // orientation within one file can be seen.
  info.start("pdfinfo", {"-f", "1", "-l", "2", path});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QString sizes = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(sizes.contains("595 x 842 pts")) << sizes.toStdString();  // A4
  EXPECT_TRUE(sizes.contains("842 x 595 pts")) << sizes.toStdString();  // A4 landscape
}

// A report without pages is refused before a file appears. A folder that does not exist must be
// named in the error.
TEST(ReportRenderPdf, NothingToWriteOrNowhereToWriteItIsAnError) {
  QTemporaryDir folder;
  QString error;
  EXPECT_FALSE(reports::exportPdf({}, folder.filePath("empty.pdf"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(folder.filePath("empty.pdf")));
  error.clear();
  EXPECT_FALSE(reports::exportPdf(numberedReport(1), folder.filePath("no/such/folder/a.pdf"), &error));
  EXPECT_TRUE(error.contains("no/such/folder")) << error.toStdString();
}

struct PrintCase {
  const char* name;
  // Pages count from one. An empty range means the whole report.
  const char* range;
  int copies;
  bool collate;
  const char* pages;  // the page numbers printed, in order; nullptr: refused
};
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class ReportRenderPrint : public testing::TestWithParam<PrintCase> {};

TEST_P(ReportRenderPrint, PrintsTheRangeInItsCopies) {
  const PrintCase c = GetParam();
  QTemporaryDir folder;
  const QString path = folder.filePath("printed.pdf");
  // Prints into a PDF file, so the test needs no real printer and can read back which pages came
  // out.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setCollateCopies(c.collate);
  QString error;
  // The copies go in as an argument, while their order is taken from the printer's collate
  // setting.
  const bool printed = reports::printReport(numberedReport(5), printer, fromU8(c.range), c.copies, &error);
  // A refused range or number of copies must give a reason and leave no file behind.
  if (!c.pages) {
    EXPECT_FALSE(printed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    return;
  }
  ASSERT_TRUE(printed) << error.toStdString();
  EXPECT_EQ(pageNumbers(pdfPages(path)).join(','), fromU8(c.pages));
}

// The list "5, 2" prints as 2, 5: pages come in report order, not in the order asked. "4-9" is cut
// to the five pages there are, but "7-9" has no page at all and is refused. Two collated copies of
// 1-2 give 1,2,1,2, and two uncollated ones of 2-3 give 2,2,3,3.
INSTANTIATE_TEST_SUITE_P(
    , ReportRenderPrint,
    testing::Values(PrintCase{"AllAsTheSaleWindowAsks", "1-5", 1, true, "1,2,3,4,5"},
                    PrintCase{"EmptyMeansAll", "", 1, true, "1,2,3,4,5"}, PrintCase{"Middle", "2-3", 1, true, "2,3"},
                    PrintCase{"OpenEnd", "4-", 1, true, "4,5"}, PrintCase{"OpenStart", "-2", 1, true, "1,2"},
                    PrintCase{"List", "5, 2", 1, true, "2,5"}, PrintCase{"BeyondTheLastPage", "4-9", 1, true, "4,5"},
                    PrintCase{"CollatedCopies", "1-2", 2, true, "1,2,1,2"},
                    PrintCase{"UncollatedCopies", "2-3", 2, false, "2,2,3,3"},
                    PrintCase{"NoPageOfTheReport", "7-9", 1, true, nullptr},
                    PrintCase{"NotARange", "1-x", 1, true, nullptr}, PrintCase{"Backwards", "3-1", 1, true, nullptr},
                    PrintCase{"NoCopies", "1-5", 0, true, nullptr}),
    [](const testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

// --- The template editor ---------------------------------------------------

// Prepares a page showing the template's first line; a template holding
// "ошибка" fails as the engine does, with its file and line.
bool fakePrepare(const QString& text, PreparedReport* prepared, QString* error) {
  // A failure leaves the prepared report untouched and gives its reason in the error, which the
  // editor must show word for word.
  if (text.contains(fromU8("ошибка"))) {
    *error = fromU8("Шаблон chek.lrf, строка 2: неизвестное слово «ошибка»");
    return false;
  }
  PreparedPage page;
  page.size = {80, 120};
  // Just the first line is put on the page, so changing it, as from "Чек v1" to "Чек v2", shows
  // which text was last previewed.
  page.items = {renderedTextItem({5, 5, 70, 10}, text.section(u'\n', 0, 0))};
  prepared->pages = {page, page};
  return true;
}

// Empty when there is no page or no item, so a check on a failed preview does not read past the
// end.
QString previewedText(const reports::TemplateEditor& editor) {
  const auto& pages = editor.preparedPreview().pages;
  return pages.isEmpty() || pages[0].items.isEmpty() ? QString() : pages[0].items[0].text;
}

// A file that is missing or cannot be opened reads as empty, which differs from each template text
// these tests expect.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure. The file is closed when the function returns, so its bytes
// are there for the next reader.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Shares its name with the class under test, which is why that one is written with its namespace
// here.
class TemplateEditor : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    path = folder.filePath("chek.lrf");
    ASSERT_TRUE(writeFile(path, fromU8("Чек v1\nстрока\n").toUtf8()));
    // Set before the editor is built from this environment, so that messages are recorded from the
    // start.
    environment.showMessage = [this](const QString& text) { messages.append(text); };
    editor = std::make_unique<reports::TemplateEditor>(environment);
    // Reads the answer when the question is asked, so a test can still choose it after SetUp().
    editor->setQuestion([this](const QString&, bool) { return answer; });
  }

  QTemporaryDir folder;
  QString path;
  QStringList messages;
  shell::FormEnvironment environment;
  // Cancel by default, the answer that neither saves nor drops a change.
  shell::Answer answer = shell::Answer::Cancel;
  std::unique_ptr<reports::TemplateEditor> editor;
};

TEST_F(TemplateEditor, PreviewsAfterAPauseSavesWholeAndReloads) {
  // Opening shows the window and its first preview at once; the pause applies to later changes of
  // the text.
  ASSERT_TRUE(editor->openTemplate(path, fakePrepare));
  EXPECT_EQ(editor->windowTitle(), fromU8("Редактор шаблона"));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->templateText(), fromU8("Чек v1\nстрока\n"));
  EXPECT_TRUE(editor->previewShowsPage());
  EXPECT_EQ(previewedText(*editor), fromU8("Чек v1"));

  editor->setTemplateText(fromU8("Чек v2\nстрока\n"));
  EXPECT_TRUE(editor->isModified());
  EXPECT_EQ(previewedText(*editor), fromU8("Чек v1"));  // not on every key
  // Runs the event loop, without which the delayed preview could not come. The wait ends as soon
  // as the new text appears, or fails after five seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return previewedText(*editor) == fromU8("Чек v2"); }, 5000));

  // The spy must exist before the click, since it records just the signals sent after it is made.
  QSignalSpy saved(editor.get(), &reports::TemplateEditor::templateSaved);
  editor->component<shell::TSpeedButton>(u"SpeedButton1")->click();
  EXPECT_EQ(QString::fromUtf8(fileBytes(path)), fromU8("Чек v2\nстрока\n"));
  ASSERT_EQ(saved.count(), 1);
  EXPECT_EQ(saved.at(0).at(0).toString(), path);
  EXPECT_FALSE(editor->isModified());

  ASSERT_TRUE(writeFile(path, fromU8("Чек v3\n").toUtf8()));  // changed on disk meanwhile
  // Reloading takes the file's text and refreshes the preview at once, with no wait.
  editor->component<shell::TSpeedButton>(u"SpeedButton2")->click();
  EXPECT_EQ(editor->templateText(), fromU8("Чек v3\n"));
  EXPECT_EQ(previewedText(*editor), fromU8("Чек v3"));
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(TemplateEditor, ABrokenTemplateShowsTheEnginesErrorInPlaceOfThePage) {
  ASSERT_TRUE(editor->openTemplate(path, fakePrepare));
  editor->setTemplateText(fromU8("Чек\nошибка\n"));
  // Previews now instead of after the pause, so these tests need no event loop.
  editor->updatePreview();
  EXPECT_FALSE(editor->previewShowsPage());
  EXPECT_EQ(editor->previewMessage(), fromU8("Шаблон chek.lrf, строка 2: неизвестное слово «ошибка»"));
  // The earlier page must go, or the operator would see an old page beside the error of the new
  // text.
  EXPECT_TRUE(editor->preparedPreview().pages.isEmpty());

  editor->setTemplateText(fromU8("Чек исправлен\n"));
  editor->updatePreview();
  EXPECT_TRUE(editor->previewShowsPage());
  EXPECT_EQ(previewedText(*editor), fromU8("Чек исправлен"));
}

// With the engine itself: what the print window hands the editor.
TEST_F(TemplateEditor, TheEnginesPreviewAndItsErrorNamingTheLine) {
  reports::DataSource lines{"SQL_ds1", {"FDESCR"}, {{fromU8("Молоко")}, {fromU8("Хлеб")}}};
  // Holds the data lines by reference, so the editor may call it only while this test body is
  // running.
  auto prepare = [&](const QString& text, PreparedReport* prepared, QString* error) {
    reports::Report report;
    report.setDataSource(lines);
    report.setMasterSource("SQL_ds1");
    reports::ReportError failure;
    // Preparing is tried only when loading succeeded, so the one error object describes the step
    // that failed.
    if (report.loadFromText(text, path, &failure) && report.prepare(prepared, &failure)) return true;
    *error = failure.text();
    return false;
  };
  ASSERT_TRUE(writeFile(path, "template 1\nband data height 6\n  text 0 0 80 6 \"[SQL_ds1.FDESCR]\"\n"));
  ASSERT_TRUE(editor->openTemplate(path, prepare));
  ASSERT_TRUE(editor->previewShowsPage()) << editor->previewMessage().toStdString();
  QStringList printed;
  for (const PreparedItem& item : editor->preparedPreview().pages[0].items) printed.append(item.text);
  EXPECT_EQ(printed, QStringList({fromU8("Молоко"), fromU8("Хлеб")}));

  // The template loads with this unknown field on its third line, and the message must give both
  // that line and the field's name.
  editor->setTemplateText("template 1\nband data height 6\n  text 0 0 80 6 \"[SQL_ds1.FNONE]\"\n");
  editor->updatePreview();
  EXPECT_FALSE(editor->previewShowsPage());
  EXPECT_TRUE(editor->previewMessage().contains(fromU8("строка 3"))) << editor->previewMessage().toStdString();
  EXPECT_TRUE(editor->previewMessage().contains("FNONE")) << editor->previewMessage().toStdString();
}

TEST_F(TemplateEditor, AFailedSaveKeepsTheTextAndSaysWhy) {
  ASSERT_TRUE(editor->openTemplate(path, fakePrepare));
  editor->setTemplateText(fromU8("Чек v2\n"));
  QSignalSpy saved(editor.get(), &reports::TemplateEditor::templateSaved);
  // With its folder gone the file cannot be written, which makes the save fail on any machine.
  ASSERT_TRUE(QDir(folder.path()).removeRecursively());
  EXPECT_FALSE(editor->save());
  EXPECT_EQ(saved.count(), 0);
  // Still marked as modified, so the text is not taken for saved and closing would ask about it.
  EXPECT_TRUE(editor->isModified());
  EXPECT_EQ(editor->templateText(), fromU8("Чек v2\n"));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(path)) << messages[0].toStdString();
}

// A template saved on a full disk: the one on the disk stays whole, the text
// stays in the editor unsaved, and the message says the disk is full.
TEST_F(TemplateEditor, ASaveOnAFullDiskKeepsTheTemplateOnTheDisk) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  const QByteArray old = fromU8("Чек v1\nстрока\n").toUtf8();
  disk.fillHolding(QStringLiteral("chek.lrf"), old);
  ASSERT_TRUE(editor->openTemplate(disk.file(QStringLiteral("chek.lrf")), fakePrepare));
  // Over 4,000 bytes against the 23 of the old template, so the new text cannot fit in the room
  // the old one takes up.
  editor->setTemplateText(fromU8("Чек v2\n") + QString(4000, u'x'));
  QSignalSpy saved(editor.get(), &reports::TemplateEditor::templateSaved);
  EXPECT_FALSE(editor->save());
  EXPECT_EQ(saved.count(), 0);
  EXPECT_TRUE(editor->isModified());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(disk.keptOlder(QStringLiteral("chek.lrf"), messages[0], old));
}

// The failure gives one message naming the file, and the window does not appear.
TEST_F(TemplateEditor, AMissingFileIsNotOpened) {
  EXPECT_FALSE(editor->openTemplate(folder.filePath("none.lrf"), fakePrepare));
  EXPECT_FALSE(editor->isVisible());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("none.lrf"));
}

// The editor reads a template under the engine's rules: what the engine
// refuses is not opened, so "Сохранить" can never write it back with its
// letters turned into replacement characters.
struct TemplateFileCase {
  const char* name;
  // Raw bytes, since a case may hold something that is not valid text.
  QByteArray bytes;
  const char* opened;  // the text shown; nullptr: refused
  const char* reason;  // part of the message when refused
};
void PrintTo(const TemplateFileCase& c, std::ostream* os) { *os << c.name; }

class TemplateEditorFile : public TemplateEditor, public testing::WithParamInterface<TemplateFileCase> {};

TEST_P(TemplateEditorFile, OpensOnlyWhatTheEngineReads) {
  const TemplateFileCase& c = GetParam();
  // A template is opened first so that a refusal has something to leave in place.
  ASSERT_TRUE(editor->openTemplate(path, fakePrepare));  // another template in hand
  const QString other = folder.filePath("other.lrf");
  ASSERT_TRUE(writeFile(other, c.bytes));

  // No reason is asked for here, so a refusal goes to the message list.
  const bool opened = editor->openTemplate(other, fakePrepare);
  EXPECT_EQ(opened, c.opened != nullptr);
  if (c.opened) {
    EXPECT_EQ(editor->templatePath(), other);
    EXPECT_EQ(editor->templateText(), fromU8(c.opened));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    return;
  }
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(other)) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(fromU8(c.reason))) << messages[0].toStdString();
  // The template in hand stays, and saving it writes there, not over the refused file.
  EXPECT_EQ(editor->templatePath(), path);
  EXPECT_EQ(editor->templateText(), fromU8("Чек v1\nстрока\n"));
  editor->setTemplateText(fromU8("Чек v2\n"));
  EXPECT_TRUE(editor->save());
  // Compares raw bytes, since decoding would hide a change in text that is not UTF-8.
  EXPECT_EQ(fileBytes(other), c.bytes);
  EXPECT_EQ(QString::fromUtf8(fileBytes(path)), fromU8("Чек v2\n"));

  // Asked for the reason, the editor hands it over instead of showing it.
  QString reason;
  // With somewhere to put the reason, the same wording goes there, and the number of messages
  // stays at one.
  EXPECT_FALSE(editor->openTemplate(other, fakePrepare, &reason));
  EXPECT_EQ(reason, messages[0]);
  EXPECT_EQ(messages.size(), 1);
}

// The Windows-1251 bytes break the rules of UTF-8 from the first letter. The big file is one byte
// over 4 MiB of plain "a", valid text, so its size alone is the reason. The three bytes of a byte
// order mark are dropped and do not show in the text.
INSTANTIATE_TEST_SUITE_P(
    , TemplateEditorFile,
    testing::Values(
        // "Чек\nстрока\n" in Windows-1251
        TemplateFileCase{"Windows1251", QByteArray("\xd7\xe5\xea\n\xf1\xf2\xf0\xee\xea\xe0\n"), nullptr, "UTF-8"},
        TemplateFileCase{"TooBig", QByteArray(4 * 1024 * 1024 + 1, 'a'), nullptr, "слишком велик"},
        TemplateFileCase{"ByteOrderMarkDropped", QByteArray("\xef\xbb\xbf") + fromU8("Чек\n").toUtf8(), "Чек\n",
                         nullptr}),
    [](const testing::TestParamInfo<TemplateFileCase>& info) { return std::string(info.param.name); });

struct CloseCase {
  const char* name;
  shell::Answer answer;
  // Whether the window goes away. Cancel must keep it open with the change still in it.
  bool closes;
  const char* file;  // the file's text afterwards
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class TemplateEditorClose : public TemplateEditor, public testing::WithParamInterface<CloseCase> {};

TEST_P(TemplateEditorClose, UnsavedChangesAreAskedAbout) {
  const CloseCase c = GetParam();
  ASSERT_TRUE(editor->openTemplate(path, fakePrepare));
  editor->setTemplateText(fromU8("Чек v2\n"));
  // Set before closing, because the question comes while close() is running.
  answer = c.answer;
  editor->close();
  EXPECT_EQ(editor->isVisible(), !c.closes);
  EXPECT_EQ(QString::fromUtf8(fileBytes(path)), fromU8(c.file));
}

// Yes writes the new text and closes, No closes and leaves the file as it was, and Cancel changes
// neither the file nor the window.
INSTANTIATE_TEST_SUITE_P(, TemplateEditorClose,
                         testing::Values(CloseCase{"Save", shell::Answer::Yes, true, "Чек v2\n"},
                                         CloseCase{"Drop", shell::Answer::No, true, "Чек v1\nстрока\n"},
                                         CloseCase{"StayOpen", shell::Answer::Cancel, false, "Чек v1\nстрока\n"}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
