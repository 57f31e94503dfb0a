/*
 * Exercises the report engine from template text to finished output. Layout tests go through
 * prepare(), which loads a template, hands over data sources, master source and variable handler,
 * and returns laid-out pages or an error; textsOf, findText and findKind then pick items off the
 * pages. Tables of cases drive page breaks, formats, template errors and picture paths. Export and
 * save tests start from pages built by hand in sampleReport(), so they do not depend on layout.
 * The program folder and the locale reach beyond a single call, so tests change them for a short
 * stretch and put them back.
 */
#include "reports/report.h"
#include "reports/report_expression.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "support/locale_for.h"
#include "support/process_locale.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <iostream>

using reports::DataSource;
using reports::PreparedItem;
using reports::PreparedReport;
using reports::Report;
using reports::ReportError;

namespace {

// Lines of a sale: number, name (padded as a CHAR column comes), sum.
DataSource saleLines(int count) {
  // The sum is 10.5 times the row number, so row 3 prints as 31.50 and row 1000 as 10500.00. A
  // count of 0 gives a source that has its fields but no rows, which is still a valid master.
  DataSource lines;
  lines.name = QStringLiteral("SQL_ds1");
  lines.fields = {QStringLiteral("FNS"), QStringLiteral("FDESCR"), QStringLiteral("FSUMRS")};
  for (int i = 1; i <= count; ++i) lines.rows.append({i, QStringLiteral("Товар %1   ").arg(i), 10.5 * i});
  return lines;
}

// One row of document data that the title and the summary read. It is never the master source
// here, so no band repeats over it. The number is padded as a CHAR column would be, and prints as
// "17".
DataSource saleHeader() {
  DataSource header;
  header.name = QStringLiteral("SQL_d1");
  header.fields = {QStringLiteral("FNUMDOC"), QStringLiteral("FDATE"), QStringLiteral("FSUMR")};
  header.rows.append({QStringLiteral("17       "), QDate(2024, 3, 5), 1234.5});
  return header;
}

// A 100 x 60 mm page with 5 mm margins: 50 mm of height, 5 of them the page
// footer. Page 1 holds title, page header and three rows; later pages four.
const char* const kSaleTemplate = R"(template 1
# a small sale document
page 100x60 margins 5 5 5 5
font "DejaVu Sans" 8
band title height 10
  text 0 0 90 5 "[zagolovok] [SQL_d1.FNUMDOC] от [SQL_d1.FDATE]" size 12 bold align center
  picture 80 0 10 10 "images/logo.jpg"
band pageheader height 5
  text 0 0 10 5 "№" frame
  text 10 0 60 5 "Товар" frame
band data height 10
  text 0 0 10 5 "[#ROW]" align right
  text 10 0 60 5 "[SQL_ds1.FDESCR]"
  text 70 0 20 5 "[SQL_ds1.FSUMRS:0.00]" align right
  line 0 9.5 90 9.5 linewidth 0.1
band pagefooter height 5
  text 0 0 90 5 "[#PAGE]/[#PAGES] до [#ROW] [SQL_ds1.FDESCR]" align right
band summary height 10
  box 0 0 90 10
  text 0 0 60 5 "Итого [SQL_d1.FSUMR:# ##0.00], строк [#ROW], последняя [SQL_ds1.FNS]"
  barcode 60 0 30 10 EAN13 "[SQL_d1.FNUMDOC]" notext
)";

// Outcome of prepare(). While ok is false, error tells why and report holds no pages.
struct Prepared {
  bool ok = false;
  PreparedReport report;
  ReportError error;
};

// Runs a template through the whole engine. The text is loaded first, then sources, master and
// handler are set on the same Report, and its prepare() fills the pages last. The name
// forms/test.lrf is not opened; it serves to identify the template in error messages. Without a
// master each data band has to name its own source.
Prepared prepare(const QString& text, const QVector<DataSource>& sources, const QString& master = QString(),
                 Report::VariableHandler handler = nullptr) {
  Report report;
  Prepared result;
  // ok is still false here, so a template that does not load looks to the caller like one that
  // does not fill.
  if (!report.loadFromText(text, QStringLiteral("forms/test.lrf"), &result.error)) return result;
  for (const DataSource& source : sources) report.setDataSource(source);
  report.setMasterSource(master);
  report.setVariableHandler(std::move(handler));
  result.ok = report.prepare(&result.report, &result.error);
  return result;
}

// Gives the texts in the order the items lie in the page's list. An empty bandKind switches the
// band filter off.
QStringList textsOf(const reports::PreparedPage& page, const QString& bandKind = QString()) {
  QStringList texts;
  for (const PreparedItem& item : page.items)
    if (item.kind == PreparedItem::Kind::Text && (bandKind.isEmpty() || item.bandKind == bandKind))
      texts.append(item.text);
  return texts;
}

// The whole text must match. The pointer leads into page.items and holds only while that page
// lives unchanged; a text that is missing gives nullptr.
const PreparedItem* findText(const reports::PreparedPage& page, const QString& text) {
  for (const PreparedItem& item : page.items)
    if (item.kind == PreparedItem::Kind::Text && item.text == text) return &item;
  return nullptr;
}

const PreparedItem* findKind(const reports::PreparedPage& page, PreparedItem::Kind kind) {
  for (const PreparedItem& item : page.items)
    if (item.kind == kind) return &item;
  return nullptr;
}

// Answering false leaves the variable empty in the output and is no error.
bool answerTitle(const QString& name, QVariant* value) {
  if (name != QLatin1String("zagolovok")) return false;
  *value = QStringLiteral("Товарный чек №");
  return true;
}

TEST(ReportEngineLayout, PlacesEveryBandAndObjectAndBreaksPages) {
  QTemporaryDir folder;
  // The folder is needed only while the picture path is resolved during preparation, so it is
  // cleared before the first assertion can leave the test. The logo file does not exist: the path
  // is built without needing it.
  shell::setProgramFolder(folder.path());
  const Prepared p =
      prepare(QString::fromUtf8(kSaleTemplate), {saleHeader(), saleLines(7)}, QStringLiteral("SQL_ds1"), answerTitle);
  shell::setProgramFolder(QString());
  ASSERT_TRUE(p.ok) << p.error.text().toStdString();
  const auto& pages = p.report.pages;
  // Of 60 mm, 10 go to margins and 5 to the footer, leaving 45. Page 1 uses 10 + 5 + 3 * 10 and
  // page 2 uses 5 + 4 * 10; both are full, so the summary moves on.
  ASSERT_EQ(pages.size(), 3);  // 3 rows, 4 rows, then the summary alone
  EXPECT_EQ(pages[0].size, QSizeF(100, 60));

  // Title on page 1 only, with the header source's padded CHAR trimmed.
  const PreparedItem* title = findText(pages[0], QStringLiteral("Товарный чек № 17 от 05.03.2024"));
  ASSERT_NE(title, nullptr);
  // A position on the page is the band's top plus the object's own offset, with the 5 mm margins
  // added: (0, 0) in the title becomes (5, 5).
  EXPECT_EQ(title->rect, QRectF(5, 5, 90, 5));
  EXPECT_EQ(title->fontFamily, QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(title->fontSize, 12.0);
  EXPECT_TRUE(title->bold);
  EXPECT_EQ(title->alignment, Qt::AlignHCenter | Qt::AlignTop);
  EXPECT_TRUE(textsOf(pages[1], QStringLiteral("title")).isEmpty());
  const PreparedItem* logo = findKind(pages[0], PreparedItem::Kind::Picture);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->text, QDir(folder.path()).filePath(QStringLiteral("images/logo.jpg")));

  // The page header follows the title on page 1 and opens every later page.
  EXPECT_EQ(findText(pages[0], QStringLiteral("Товар"))->rect, QRectF(15, 15, 60, 5));
  EXPECT_EQ(findText(pages[1], QStringLiteral("Товар"))->rect, QRectF(15, 5, 60, 5));
  EXPECT_TRUE(findText(pages[1], QStringLiteral("№"))->frame);

  // Rows: names without their padding, numbered, with the page break after row 3.
  EXPECT_EQ(textsOf(pages[0], QStringLiteral("data")),
            (QStringList{"1", "Товар 1", "10.50", "2", "Товар 2", "21.00", "3", "Товар 3", "31.50"}));
  EXPECT_EQ(textsOf(pages[1], QStringLiteral("data")).mid(0, 3), (QStringList{"4", "Товар 4", "42.00"}));
  EXPECT_EQ(textsOf(pages[1], QStringLiteral("data")).size(), 12);
  const PreparedItem* row4 = findText(pages[1], QStringLiteral("Товар 4"));
  EXPECT_EQ(row4->rect, QRectF(15, 10, 60, 5));
  // bandRow counts from 0, while [#ROW] prints from 1: the row printed as 4 has bandRow 3.
  EXPECT_EQ(row4->bandRow, 3);
  const PreparedItem* row1 = findText(pages[0], QStringLiteral("Товар 1"));
  EXPECT_EQ(row1->rect, QRectF(15, 20, 60, 5));
  int lines = 0;
  for (const PreparedItem& item : pages[0].items) {
    if (item.kind != PreparedItem::Kind::Line) continue;
    // A line's rect is spanned by its two end points, so its height is 0. Rows start at 20, 30 and
    // 40, and the line lies 9.5 below each start: 29.5, 39.5, 49.5.
    EXPECT_EQ(item.rect, QRectF(QPointF(5, 29.5 + 10 * lines), QPointF(95, 29.5 + 10 * lines))) << lines;
    EXPECT_EQ(item.lineWidth, 0.1);
    ++lines;
  }
  EXPECT_EQ(lines, 3);

  // Page footers at the foot of every page; the summary reads the last row.
  const QStringList footers = {"1/3 до 3 Товар 3", "2/3 до 7 Товар 7", "3/3 до 7 Товар 7"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(textsOf(pages[i], QStringLiteral("pagefooter")), QStringList{footers[i]}) << i;
    const PreparedItem* footer = findText(pages[i], footers[i]);
    ASSERT_NE(footer, nullptr) << i;
    EXPECT_EQ(footer->rect.top(), 50.0);
  }
  EXPECT_EQ(textsOf(pages[2], QStringLiteral("summary")),
            QStringList{QStringLiteral("Итого 1 234.50, строк 7, последняя 7")});
  const PreparedItem* box = findKind(pages[2], PreparedItem::Kind::Box);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->rect, QRectF(5, 10, 90, 10));
  const PreparedItem* barcode = findKind(pages[2], PreparedItem::Kind::Barcode);
  ASSERT_NE(barcode, nullptr);
  EXPECT_EQ(barcode->text, QStringLiteral("17"));
  EXPECT_EQ(barcode->barcodeType, QStringLiteral("EAN13"));
  EXPECT_FALSE(barcode->barcodeShowText);
}

struct BreakCase {
  int rows;
  int pages;
  double summaryTop;  // on the last page
};
// GoogleTest finds PrintTo by the argument's type and shows its text in failures; without it the
// bytes of the struct would be printed.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.rows << " rows"; }

class ReportEngineBreaks : public testing::TestWithParam<BreakCase> {};

TEST_P(ReportEngineBreaks, SummaryFollowsTheLastRow) {
  const Prepared p =
      prepare(QString::fromUtf8(kSaleTemplate), {saleHeader(), saleLines(GetParam().rows)}, QStringLiteral("SQL_ds1"));
  ASSERT_TRUE(p.ok) << p.error.text().toStdString();
  ASSERT_EQ(p.report.pages.size(), GetParam().pages);
  const auto& last = p.report.pages.last();
  const PreparedItem* box = findKind(last, PreparedItem::Kind::Box);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->rect.top(), GetParam().summaryTop);
  int rows = 0;
  // Each data row draws one line, so counting lines in data bands counts rows over all pages and
  // would show one lost or doubled at a break.
  for (const auto& page : p.report.pages)
    for (const PreparedItem& item : page.items)
      rows += item.bandKind == QLatin1String("data") && item.kind == PreparedItem::Kind::Line;
  EXPECT_EQ(rows, GetParam().rows);
}

// Page 1 takes 3 rows, later pages 4. With 2 rows the summary fills 40 to 50 and just touches the
// footer; a third row pushes it to page 2, where it starts at 5 + 5 = 10. 30 rows are 3 + 6 * 4 +
// 3, so page 8 has 3 rows and the summary at 10 + 30 = 40. Without rows it follows the page header
// at 20.
INSTANTIATE_TEST_SUITE_P(ReportEngine, ReportEngineBreaks,
                         testing::Values(BreakCase{0, 1, 20}, BreakCase{2, 1, 40}, BreakCase{3, 2, 10},
                                         BreakCase{6, 2, 40}, BreakCase{7, 3, 10}, BreakCase{30, 8, 40}));

TEST(ReportEngineLayout, HeadersFootersColumnsAndSeveralDataBands) {
  // There is no page footer, so the usable height runs from 5 to 55. Source A takes two lines of
  // cells, 10 to 30, and the header and b1 go down to 50.
  const QString text = QStringLiteral(R"(template 1
page 100x60 margins 5 5 5 5
band pageheader height 5
  text 0 0 90 5 "шапка"
band data source A height 10 columns 3
  text 0 0 30 10 "[A.NAME]"
band header height 10
  text 0 0 90 10 "Возвраты"
band data source B height 10
  text 0 0 90 10 "[B.NAME] #[#ROW]"
band footer height 5
  text 0 0 90 5 "Всего [#ROW]"
)");
  DataSource a{QStringLiteral("A"), {QStringLiteral("NAME")}, {}};
  for (int i = 1; i <= 4; ++i) a.rows.append({QStringLiteral("a%1").arg(i)});
  DataSource b{QStringLiteral("B"), {QStringLiteral("NAME")}, {}};
  for (int i = 1; i <= 4; ++i) b.rows.append({QStringLiteral("b%1").arg(i)});
  const Prepared p = prepare(text, {a, b});
  ASSERT_TRUE(p.ok) << p.error.text().toStdString();
  ASSERT_EQ(p.report.pages.size(), 2);
  const auto& first = p.report.pages[0];
  // Three cells across 90 mm, then the next line of cells.
  EXPECT_EQ(findText(first, QStringLiteral("a1"))->rect.topLeft(), QPointF(5, 10));
  EXPECT_EQ(findText(first, QStringLiteral("a3"))->rect.topLeft(), QPointF(65, 10));
  EXPECT_EQ(findText(first, QStringLiteral("a4"))->rect.topLeft(), QPointF(5, 20));
  // Header at 30, rows at 40 and ... 50 does not fit above the bottom at 55.
  EXPECT_EQ(findText(first, QStringLiteral("Возвраты"))->rect.top(), 30.0);
  // [#ROW] starts anew for each data band: b1 is number 1 although four rows of A came before it.
  EXPECT_EQ(textsOf(first).filter(QStringLiteral("b")), QStringList{QStringLiteral("b1 #1")});
  // The band goes on after the page header and its own header.
  const auto& second = p.report.pages[1];
  // From 20 three rows reach 50 and the 5 mm footer ends exactly at 55, so it still fits.
  EXPECT_EQ(textsOf(second), (QStringList{"шапка", "Возвраты", "b2 #2", "b3 #3", "b4 #4", "Всего 4"}));
  EXPECT_EQ(findText(second, QStringLiteral("b2 #2"))->rect.top(), 20.0);
}

TEST(ReportEngineLayout, HeaderMovesWithItsFirstRow) {
  // The title ends at 45 and the header would end at 50, above the bottom at 55. A 6 mm row after
  // it would reach 56, so the header is held back and opens page 2 together with that row.
  const QString text = QStringLiteral(R"(template 1
page 100x60 margins 5 5 5 5
band title height 40
  text 0 0 90 5 "титул"
band header height 5
  text 0 0 90 5 "шапка"
band data source A height 6
  text 0 0 90 5 "[A.N]"
)");
  const Prepared p = prepare(text, {DataSource{QStringLiteral("A"), {QStringLiteral("N")}, {{1}, {2}}}});
  ASSERT_TRUE(p.ok) << p.error.text().toStdString();
  ASSERT_EQ(p.report.pages.size(), 2);
  EXPECT_EQ(textsOf(p.report.pages[0]), QStringList{QStringLiteral("титул")});
  EXPECT_EQ(textsOf(p.report.pages[1]), (QStringList{"шапка", "1", "2"}));
}

// One value, the format as written after the colon in a template, and the text that must come out;
// an empty format stands for the default of the value's type.
struct FormatCase {
  const char* name;
  QVariant value;
  const char* format;
  const char* expected;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ReportEngineFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(ReportEngineFormat, PrintsValue) {
  EXPECT_EQ(reports::formatReportValue(GetParam().value, QString::fromUtf8(GetParam().format)),
            QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    ReportEngine, ReportEngineFormat,
    testing::Values(
        FormatCase{"plain_fraction", 1234.5, "", "1234.5"}, FormatCase{"plain_whole", 1500.0, "", "1500"},
        // A decimal field without a format prints as "0.##".
        FormatCase{"plain_whole_small", 3.0, "", "3"}, FormatCase{"plain_one_place", 3.5, "", "3.5"},
        FormatCase{"plain_rounds_to_two_places", 3.456, "", "3.46"}, FormatCase{"plain_zero", 0.0, "", "0"},
        FormatCase{"plain_binary_half_rounds_up", 2.345, "", "2.35"},
        FormatCase{"plain_negative_half", -0.125, "", "-0.13"}, FormatCase{"plain_rounds_to_zero", -0.001, "", "0"},
        FormatCase{"plain_weight", 0.125, "", "0.13"}, FormatCase{"money", 1234.5, "0.00", "1234.50"},
        // The separator written stands for the shop's: a point under this locale.
        FormatCase{"comma", 1234.5, "0,00", "1234.50"}, FormatCase{"grouped", 1234567.891, "# ##0.00", "1 234 567.89"},
        FormatCase{"grouped_negative", -1234.5, "# ##0.00", "-1 234.50"},
        FormatCase{"whole_rounds_half_up", 1234.5, "0", "1235"},
        FormatCase{"binary_half_rounds_up", 1.005, "0.00", "1.01"}, FormatCase{"negative_zero", -0.001, "0.00", "0.00"},
        FormatCase{"optional_decimals", 2.0, "0.##", "2"}, FormatCase{"optional_decimals_kept", 2.345, "0.##", "2.35"},
        FormatCase{"no_leading_zero", 0.5, "#.00", ".50"}, FormatCase{"padded", 7, "000", "007"},
        FormatCase{"integer", 42, "", "42"}, FormatCase{"integer_as_money", 42, "0.00", "42.00"},
        FormatCase{"date", QDate(2024, 3, 5), "", "05.03.2024"},
        FormatCase{"date_words", QDate(2024, 3, 5), "d MMMM yyyy 'г.'", "5 марта 2024 г."},
        FormatCase{"time", QTime(9, 5), "", "09:05:00"},
        FormatCase{"date_time", QDateTime(QDate(2024, 3, 5), QTime(9, 5)), "", "05.03.2024 09:05:00"},
        FormatCase{"date_with_number_format", QDate(2024, 3, 5), "0.00", "05.03.2024"},
        FormatCase{"padded_char", QStringLiteral("ABC   "), "", "ABC"},
        FormatCase{"leading_blanks_stay", QStringLiteral("  A "), "", "  A"},
        FormatCase{"text_amount", QStringLiteral("1234,5"), "0.00", "1234.50"},
        FormatCase{"text_not_a_number", QStringLiteral("abc"), "0.00", "abc"},
        FormatCase{"null", QVariant(), "0.00", ""},
        FormatCase{"null_double", QVariant(QMetaType(QMetaType::Double)), "", ""}));

// The same formats in a Russian shop: whatever separator a format writes, the
// number prints with the shop's, as the screens show it; a backslash keeps the
// character written.
struct LocaleFormatCase {
  // Also becomes part of the test's name below, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  bool russian;
  QVariant value;
  const char* format;
  const char* expected;
};
void PrintTo(const LocaleFormatCase& c, std::ostream* os) { *os << c.name; }

class ReportEngineFormatInLocale : public testing::TestWithParam<LocaleFormatCase> {};

TEST_P(ReportEngineFormatInLocale, PrintsTheShopsSeparator) {
  const LocaleFormatCase& c = GetParam();
  // Has to be a named object: a temporary would end with its own statement, before the value is
  // formatted.
  const testsupport::LocaleFor locale(c.russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
  EXPECT_EQ(reports::formatReportValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected));
}

// Point and comma in a format mean the same separator unless a backslash stands before them: under
// the Russian locale "0.00" and "0,00" both give 14,82, while the escaped point gives 14.82.
// Grouping by thousands works with either. Text with a point, "1234.5", is still read as a number
// and printed with a comma.
INSTANTIATE_TEST_SUITE_P(
    ReportEngine, ReportEngineFormatInLocale,
    testing::Values(LocaleFormatCase{"ru_plain", true, 54.5, "", "54,5"},
                    LocaleFormatCase{"ru_money", true, 14.82, "0.00", "14,82"},
                    LocaleFormatCase{"ru_comma", true, 14.82, "0,00", "14,82"},
                    LocaleFormatCase{"ru_grouped", true, 1234567.891, "# ##0.00", "1 234 567,89"},
                    LocaleFormatCase{"ru_optional", true, 807.69, "0.###", "807,69"},
                    LocaleFormatCase{"ru_whole", true, 900.0, "0.00", "900,00"},
                    LocaleFormatCase{"ru_text_amount", true, QStringLiteral("1234.5"), "0.00", "1234,50"},
                    LocaleFormatCase{"ru_integer", true, 42, "0.00", "42,00"},
                    LocaleFormatCase{"ru_forced_point", true, 14.82, "0\\.00", "14.82"},
                    LocaleFormatCase{"ru_forced_grouped", true, 1234.5, "# ##0\\.00", "1 234.50"},
                    LocaleFormatCase{"c_forced_comma", false, 14.82, "0\\,00", "14,82"},
                    LocaleFormatCase{"c_money", false, 14.82, "0.00", "14.82"},
                    LocaleFormatCase{"ru_date_untouched", true, QDate(2024, 3, 5), "dd.MM.yyyy", "05.03.2024"}),
    [](const testing::TestParamInfo<LocaleFormatCase>& info) { return std::string(info.param.name); });

TEST(ReportEngineFormat, AnEscapeOutsideTheSeparatorIsNoFormat) {
  QString error;
  reports::TextExpression expression;
  // A doubled backslash is the C++ spelling of one. The three formats escape a digit, end in a
  // backslash, and hold a second separator after an escaped one.
  for (const char* text : {"[SQL_ds1.FSUM:0\\0]", "[SQL_ds1.FSUM:0.00\\]", "[SQL_ds1.FSUM:0\\.0\\,0]"}) {
    EXPECT_FALSE(reports::parseTextExpression(QString::fromUtf8(text), &expression, &error)) << text;
    EXPECT_TRUE(error.contains(QStringLiteral("неверный формат числа"))) << error.toStdString();
  }
  // The escaped separator alone is a valid format, so the refusals above are about the place of
  // the backslash and not about the backslash itself.
  EXPECT_TRUE(reports::parseTextExpression(QStringLiteral("[SQL_ds1.FSUM:0\\.00]"), &expression, &error));
}

// A shipped template, the stock list's, printed in a Russian shop and under
// C: every figure with the separator of the locale it was printed under, as
// the stock window shows it.
TEST(ReportEngineFormat, AShippedTemplatePrintsTheShopsSeparator) {
  DataSource balances;
  balances.name = QStringLiteral("SQLot_ost");
  balances.fields = {QStringLiteral("FKOD"),   QStringLiteral("FDESCR"), QStringLiteral("FSHKOD2"),
                     QStringLiteral("FCENAR"), QStringLiteral("FITOGO"), QStringLiteral("FSUMRS")};
  balances.rows.append({QStringLiteral("101"), QStringLiteral("Сыр"), QString(), 14.82, 54.5, 807.69});
  balances.rows.append({QStringLiteral("102"), QStringLiteral("Чай"), QString(), 90.0, 10.0, 900.0});
  QFile file(QStringLiteral(DERADO7RE_FORMS_DIR "/ostatki.lrf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  const auto printed = [&] {
    const Prepared p = prepare(text, {balances}, balances.name, [](const QString&, QVariant* value) {
      *value = QStringLiteral("05.03.2024");
      return true;
    });
    EXPECT_TRUE(p.ok) << p.error.text().toStdString();
    return p.ok ? textsOf(p.report.pages[0], QStringLiteral("data")) : QStringList();
  };
  const QStringList underC = printed();
  // The price 90 and the amount 10 print without decimals, the sum 900 with two, as the template's
  // formats differ by column. The empty value still yields a text item, so each row gives six.
  EXPECT_EQ(underC, (QStringList{"101", "Сыр", "", "14.82", "54.5", "807.69", "102", "Чай", "", "90", "10", "900.00"}));

  const std::string russian = testsupport::russianLocale();
  ASSERT_FALSE(russian.empty()) << "no Russian locale, and none could be compiled";
  // Both locales are switched, the C library's and Qt's, since a number may pass through either.
  // The second printed() loads the template again, so its sizes are also parsed under a decimal
  // comma.
  const testsupport::ProcessLocale process(russian);
  ASSERT_TRUE(process.set());
  const testsupport::LocaleFor shop(QLocale(QLocale::Russian, QLocale::Russia));
  EXPECT_EQ(printed(),
            (QStringList{"101", "Сыр", "", "14,82", "54,5", "807,69", "102", "Чай", "", "90", "10", "900,00"}));
}

TEST(ReportEngineVariables, HandlerAnswersOncePerNameAndSilenceLeavesEmpty) {
  // A doubled "[[" prints one bracket, and a closing bracket with nothing open prints as it is. So
  // "[[[zagolovok]]" is a literal bracket, the variable and a literal bracket.
  const QString text = QStringLiteral(R"(template 1
band title height 10
  text 0 0 90 5 "[[[zagolovok]] [missing]|[SumZ:0.00]"
band data source L height 5
  text 0 0 90 5 "[zagolovok]"
)");
  DataSource lines{QStringLiteral("L"), {QStringLiteral("X")}, {{1}, {2}, {3}}};
  QStringList asked;
  const Prepared p = prepare(text, {lines}, QString(), [&](const QString& name, QVariant* value) {
    // Records each call. The variable zagolovok stands in the title and in three rows but may be
    // listed once, so its answer must be kept for the whole preparation.
    asked.append(name);
    if (name == QLatin1String("zagolovok")) *value = QStringLiteral("Накладная");
    // The answer is text, yet the format 0.00 applies to it and gives 1500.00.
    if (name == QLatin1String("SumZ")) *value = QStringLiteral("1500");
    return name != QLatin1String("missing");
  });
  ASSERT_TRUE(p.ok) << p.error.text().toStdString();
  EXPECT_EQ(textsOf(p.report.pages[0]), (QStringList{"[Накладная] |1500.00", "Накладная", "Накладная", "Накладная"}));
  asked.sort();
  EXPECT_EQ(asked, (QStringList{"SumZ", "missing", "zagolovok"}));

  const Prepared none = prepare(text, {lines});
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(textsOf(none.report.pages[0]).first(), QStringLiteral("[] |"));
}

struct ErrorCase {
  const char* name;
  const char* body;  // after "template 1" on line 1
  int line;
  const char* message;  // a part of the message
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ReportEngineErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ReportEngineErrors, NameTheTemplateAndLine) {
  const QString text = QStringLiteral("template 1\n") + QString::fromUtf8(GetParam().body);
  DataSource lines{QStringLiteral("SQL_ds1"), {QStringLiteral("FDESCR")}, {{QStringLiteral("x")}}};
  const Prepared p = prepare(text, {lines}, QStringLiteral("SQL_ds1"));
  ASSERT_FALSE(p.ok);
  EXPECT_EQ(p.error.templatePath, QStringLiteral("forms/test.lrf"));
  EXPECT_EQ(p.error.line, GetParam().line) << p.error.text().toStdString();
  EXPECT_TRUE(p.error.message.contains(QString::fromUtf8(GetParam().message))) << p.error.text().toStdString();
  const QString prefix = GetParam().line > 0 ? QStringLiteral("Шаблон forms/test.lrf, строка %1: ").arg(GetParam().line)
                                             : QStringLiteral("Шаблон forms/test.lrf: ");
  EXPECT_TRUE(p.error.text().startsWith(prefix)) << p.error.text().toStdString();
  EXPECT_TRUE(p.report.pages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    ReportEngine, ReportEngineErrors,
    testing::Values(
        ErrorCase{"unknown_keyword", "band data height 5\n  txt 0 0 10 5 \"a\"\n", 3, "неизвестное слово \"txt\""},
        ErrorCase{"unknown_band", "band body height 5\n", 2, "неизвестный вид полосы"},
        ErrorCase{"unknown_option", "band data height 5\n  text 0 0 10 5 \"a\" blink\n", 3, "blink"},
        ErrorCase{"unterminated_bracket", "band data height 5\n\n  text 0 0 10 5 \"[SQL_ds1.FDESCR\"\n", 4,
                  "не закрыта скобка"},
        ErrorCase{"bracket_inside_bracket", "band data height 5\n  text 0 0 10 5 \"[a [b]\"\n", 3, "не закрыта скобка"},
        ErrorCase{"unterminated_quote", "band data height 5\n  text 0 0 10 5 \"abc\n", 3, "не закрыта кавычка"},
        ErrorCase{"empty_expression", "band data height 5\n  text 0 0 10 5 \"[]\"\n", 3, "пустое выражение"},
        ErrorCase{"bad_number_format", "band data height 5\n  text 0 0 10 5 \"[x:0.0.0]\"\n", 3, "формат числа"},
        ErrorCase{"unknown_special", "band data height 5\n  text 0 0 10 5 \"[#ROWS]\"\n", 3, "#ROWS"},
        ErrorCase{"bad_number", "band data height 5\n  text 0 0 1,5 5 \"a\"\n", 3, "неверное число \"1,5\""},
        ErrorCase{"missing_height", "band data\n", 2, "высота"},
        ErrorCase{"object_before_band", "text 0 0 10 5 \"a\"\n", 2, "вне полосы"},
        ErrorCase{"object_outside_band", "band data height 5\n  text 0 0 10 6 \"a\"\n", 3, "выходит за полосу"},
        ErrorCase{"object_wider_than_cell", "band data height 5 columns 2\n  text 0 0 100 5 \"a\"\n", 3,
                  "выходит за полосу"},
        ErrorCase{"picture_outside_folder", "band data height 5\n  picture 0 0 5 5 \"../../etc/passwd\"\n", 3,
                  "папке программы"},
        ErrorCase{"bad_barcode", "band data height 5\n  barcode 0 0 5 5 QR \"1\"\n", 3, "штрихкода"},
        ErrorCase{"second_title", "band title height 5\nband title height 5\n", 3, "повторяется"},
        ErrorCase{"header_without_data", "band data height 5\nband header height 5\n", 3, "нет полосы data"},
        ErrorCase{"band_taller_than_page", "page A6\nband pagefooter height 10\nband data height 130\n", 4,
                  "не помещается"},
        ErrorCase{"page_after_band", "band data height 5\npage A4\n", 3, "до первой полосы"},
        ErrorCase{"no_bands", "# empty\n", 0, "нет ни одной полосы"},
        ErrorCase{"control_character", "band data height 5\n  text 0 0 10 5 \"a\x01\"\n", 3, "недопустимый символ"},
        // Found when the report is filled: the line of the object or band.
        ErrorCase{"unknown_field", "band data height 5\n  text 0 0 10 5 \"ok\"\n  text 0 0 10 5 \"[SQL_ds1.FKOLL]\"\n",
                  4, "нет поля FKOLL"},
        ErrorCase{"unknown_source", "band title height 5\n  text 0 0 10 5 \"[SQL_d9.FNUMDOC]\"\nband data height 5\n",
                  3, "неизвестный источник данных SQL_d9"},
        ErrorCase{"unknown_band_source", "band data source SQL_x height 5\n", 2, "SQL_x"}));

// The format document is what the program's templates are written from: its
// examples must stay valid templates.
TEST(ReportEngineFormatDocument, ExamplesLoad) {
  const QString path = QStringLiteral(DERADO7RE_FORMS_DIR "/../../docs/report-templates.md");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  const QString document = QString::fromUtf8(file.readAll());
  int examples = 0;
  for (qsizetype at = document.indexOf(QStringLiteral("```\ntemplate 1\n")); at >= 0;
       at = document.indexOf(QStringLiteral("```\ntemplate 1\n"), at + 1)) {
    // Skips the three backticks and the line break, so the example starts at "template 1" and runs
    // to the next fence.
    const qsizetype begin = at + 4;
    const QString example = document.mid(begin, document.indexOf(QStringLiteral("```"), begin) - begin);
    Report report;
    ReportError error;
    EXPECT_TRUE(report.loadFromText(example, QStringLiteral("example"), &error)) << error.text().toStdString();
    ++examples;
  }
  // Guards against a search that finds nothing and so passes; an example added to the document has
  // to be counted here.
  EXPECT_EQ(examples, 2);
}

TEST(ReportEngineErrors, NotATemplateMissingFileAndNoMaster) {
  Report report;
  ReportError error;
  EXPECT_FALSE(
      report.loadFromText(QStringLiteral("<?xml version=\"1.0\"?>\n<report/>"), QStringLiteral("a.lrf"), &error));
  EXPECT_EQ(error.line, 1);
  EXPECT_TRUE(error.message.contains(QStringLiteral("template 1")));
  EXPECT_FALSE(
      report.loadFromText(QStringLiteral("template 2\nband data height 5\n"), QStringLiteral("a.lrf"), &error));
  EXPECT_TRUE(error.message.contains(QStringLiteral("версия")));

  EXPECT_FALSE(report.loadFromFile(QStringLiteral("/nonexistent/forms/prich.lrf"), &error));
  EXPECT_EQ(error.text(), QStringLiteral("Шаблон /nonexistent/forms/prich.lrf: файл шаблона не найден"));

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("latin1.lrf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // These bytes are not valid UTF-8: 0xd2 opens a two-byte sequence and 0xee cannot continue it.
  file.write("template 1\nband title height 5\n  text 0 0 10 5 \"\xd2\xee\xe2\xe0\xf0\"\n");
  file.close();
  EXPECT_FALSE(report.loadFromFile(path, &error));
  EXPECT_TRUE(error.message.contains(QStringLiteral("UTF-8")));

  // A data band needs its source: named, or the report's master.
  ASSERT_TRUE(report.loadFromText(QStringLiteral("template 1\n\nband data height 5\n"), QStringLiteral("b.lrf")));
  PreparedReport prepared;
  EXPECT_FALSE(report.prepare(&prepared, &error));
  EXPECT_EQ(error.line, 3);
  report.setMasterSource(QStringLiteral("SQL_ds1"));
  EXPECT_FALSE(report.prepare(&prepared, &error));
  EXPECT_TRUE(error.message.contains(QStringLiteral("SQL_ds1")));
  // Source names match whatever their case: sql_DS1 serves the master SQL_ds1.
  report.setDataSource(DataSource{QStringLiteral("sql_DS1"), {}, {{}, {}}});
  EXPECT_TRUE(report.prepare(&prepared, &error)) << error.text().toStdString();
}

// The first word ends at any whitespace, as everywhere else in a template.
TEST(ReportEngineErrors, TheFirstLineMaySeparateItsWordsByATab) {
  Report report;
  ReportError error;
  EXPECT_TRUE(
      report.loadFromText(QStringLiteral("template\t1\nband\ttitle height 5\n"), QStringLiteral("a.lrf"), &error))
      << error.text().toStdString();
  EXPECT_FALSE(
      report.loadFromText(QStringLiteral("template\t2\nband title height 5\n"), QStringLiteral("a.lrf"), &error));
  EXPECT_TRUE(error.message.contains(QStringLiteral("версия"))) << error.text().toStdString();
  // The first word is compared whole; a test of its beginning alone would let "templates" pass.
  EXPECT_FALSE(
      report.loadFromText(QStringLiteral("templates 1\nband title height 5\n"), QStringLiteral("a.lrf"), &error));
  EXPECT_TRUE(error.message.contains(QStringLiteral("не шаблон"))) << error.text().toStdString();
}

TEST(ReportEngineErrors, AFailedLoadLeavesNothingToPrint) {
  Report report;
  // The same object first holds a good template. After the failed load it must not print that old
  // one, and the error that prepare() gives must name new.lrf.
  ASSERT_TRUE(report.loadFromText(QStringLiteral("template 1\nband title height 5\n  text 0 0 10 5 \"old\"\n"),
                                  QStringLiteral("old.lrf")));
  ReportError error;
  EXPECT_FALSE(report.loadFromText(QStringLiteral("template 1\nband title height 5\n  txt\n"),
                                   QStringLiteral("new.lrf"), &error));
  PreparedReport prepared;
  // Marks the output so that the test can see prepare() leave it alone when it fails.
  prepared.title = QStringLiteral("kept");
  EXPECT_FALSE(report.prepare(&prepared, &error));
  EXPECT_EQ(error.templatePath, QStringLiteral("new.lrf"));
  EXPECT_EQ(prepared.title, QStringLiteral("kept"));

  // The angle brackets show that the message has gone through the translator, which can be set on
  // the report after a failed load as well.
  report.setTranslator([](const QString& text) { return QStringLiteral("<%1>").arg(text); });
  EXPECT_FALSE(report.prepare(&prepared, &error));
  EXPECT_EQ(error.message, QStringLiteral("<шаблон не загружен>"));
}

TEST(ReportEngineData, ReadsEveryRowOfAQueryFromTheFirst) {
  testsupport::TestDatabase database;
  // rdb$database has one row, so the union gives two. The null in the first row checks that its
  // column still gets a name and prints as empty text.
  QSqlQuery query = database.db().exec(QStringLiteral(
      "select cast('AB' as char(5)) as fname, cast(1.5 as double precision) as fsum, cast(null as integer) as fnull, "
      "cast('2024-03-05' as date) as fdate from rdb$database union all "
      "select cast('CD' as char(5)), 2.25, 7, cast('2024-03-06' as date) from rdb$database"));
  ASSERT_TRUE(query.next());  // a caller that already looked at the first row
  const DataSource source = DataSource::fromQuery(QStringLiteral("SQL_ds"), query);
  // Unquoted names come back from Firebird in capitals; the template below asks for SQL_ds.fname
  // and finds it, so field names match whatever their case.
  EXPECT_EQ(source.fields, (QStringList{"FNAME", "FSUM", "FNULL", "FDATE"}));
  ASSERT_EQ(source.rows.size(), 2);
  // CHAR columns come padded (to the column's byte length in UTF-8).
  EXPECT_TRUE(source.rows[0][0].toString().startsWith(QStringLiteral("AB   ")));
  EXPECT_EQ(source.rows[0][0].toString().trimmed(), QStringLiteral("AB"));
  EXPECT_TRUE(source.rows[0][2].isNull());
  EXPECT_EQ(source.rows[1][3].toDate(), QDate(2024, 3, 6));

  const Prepared p = prepare(QStringLiteral("template 1\nband data height 5\n  text 0 0 90 5 "
                                            "\"[SQL_ds.fname]|[SQL_ds.FSUM:0.00]|[SQL_ds.FNULL]|[SQL_ds.FDATE]\"\n"),
                             {source}, QStringLiteral("SQL_ds"));
  ASSERT_TRUE(p.ok) << p.error.text().toStdString();
  EXPECT_EQ(textsOf(p.report.pages[0]), (QStringList{"AB|1.50||05.03.2024", "CD|2.25|7|06.03.2024"}));
}

// What the print window reads: only its fixed fields (one the statement
// lacks reads as null), DOUBLE columns rounded to four places.
TEST(ReportEngineData, FixedFieldsAndDoublesRoundedToFourPlaces) {
  testsupport::TestDatabase database;
  QSqlQuery query = database.db().exec(
      QStringLiteral("select cast(1.23456789 as double precision) as fsum, cast(-2.00004 as double precision) as fkol, "
                     "cast('AB' as varchar(5)) as fname from rdb$database"));
  // The list sets both which columns are read and their order, here different from the
  // statement's. FNONE keeps its place, with an invalid value, so the columns after it do not
  // shift.
  const DataSource source = DataSource::fromQuery(QStringLiteral("SQL_ds"), query, {"FNAME", "FNONE", "FSUM", "FKOL"});
  EXPECT_EQ(source.fields, (QStringList{"FNAME", "FNONE", "FSUM", "FKOL"}));
  ASSERT_EQ(source.rows.size(), 1);
  EXPECT_EQ(source.rows[0][0].toString(), QStringLiteral("AB"));
  EXPECT_FALSE(source.rows[0][1].isValid());
  // 1.23456789 becomes 1.2346, and -2.00004 becomes -2. The exact comparison holds only if
  // rounding gives the double that the literal itself stands for.
  EXPECT_EQ(source.rows[0][2].toDouble(), 1.2346);
  EXPECT_EQ(source.rows[0][3].toDouble(), -2.0);
}

// Rows that cannot all be read are never handed out as the document: a fetch
// failing on the second row, and rows a forward-only query has already
// passed, throw instead of giving fewer rows.
TEST(ReportEngineData, RowsThatCannotAllBeReadThrow) {
  testsupport::TestDatabase database;
  // The statement itself runs: 'one' fails to convert only when its row is fetched. The end of the
  // rows and a failed fetch both make next() return false, so the error has to be asked for
  // separately.
  QSqlQuery failing = database.db().exec(
      QStringLiteral("select cast(v as integer) as fkol from (select '1' as v from rdb$database union all "
                     "select 'one' from rdb$database)"));
  EXPECT_THROW(DataSource::fromQuery(QStringLiteral("SQL_ds"), failing), shell::DbError);

  // After two next() calls the first row is gone for good, while a query standing on its first
  // row, as in the test further up, can still be read in full.
  QSqlQuery walked = database.db().exec(QStringLiteral(
      "select 1 as fns from rdb$database union all select 2 from rdb$database union all select 3 from rdb$database"));
  ASSERT_TRUE(walked.next());
  ASSERT_TRUE(walked.next());
  EXPECT_THROW(DataSource::fromQuery(QStringLiteral("SQL_ds"), walked), shell::DbError);
}

// One rule for a picture's file, in the three places that meet it: the
// template's text, the value its expression gives when filled, and the
// prepared page (refused: empty).
struct PictureCase {
  const char* name;
  const char* path;      // "%1": the program folder
  const char* resolved;  // under the program folder; nullptr: refused
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class ReportEnginePicture : public testing::TestWithParam<PictureCase> {};

TEST_P(ReportEnginePicture, StaysUnderTheProgramFolder) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  shell::setProgramFolder(folder.path());
  // Read back after the folder is set. It ends in a slash even though folder.path() has none, so a
  // relative path can be joined to it directly.
  const QString base = shell::programFolder();
  const QString path = QString::fromUtf8(GetParam().path).replace(QStringLiteral("%1"), base);
  const QString expected = GetParam().resolved ? base + QString::fromUtf8(GetParam().resolved) : QString();

  const QString helper = reports::pictureUnderProgramFolder(path);
  Report literal;
  const bool parsed = literal.loadFromText(
      QStringLiteral("template 1\nband title height 5\n  picture 0 0 5 5 \"%1\"\n").arg(path), QStringLiteral("t"));
  // Here the path is unknown while the template loads, so a refused one cannot be a load error:
  // the report is prepared all the same, and the picture is left out or has an empty path.
  const Prepared filled = prepare(QStringLiteral("template 1\nband title height 5\n  picture 0 0 5 5 \"[pic]\"\n"), {},
                                  {}, [&](const QString& name, QVariant* value) {
                                    if (name != QLatin1String("pic")) return false;
                                    *value = path;
                                    return true;
                                  });
  // Cleared before the checks, as a failing ASSERT would leave the test with the folder still set.
  shell::setProgramFolder(QString());

  EXPECT_EQ(helper, expected);
  EXPECT_EQ(parsed, GetParam().resolved != nullptr);
  ASSERT_TRUE(filled.ok) << filled.error.text().toStdString();
  ASSERT_EQ(filled.report.pages.size(), 1);
  const PreparedItem* picture = findKind(filled.report.pages[0], PreparedItem::Kind::Picture);
  EXPECT_EQ(picture ? picture->text : QString(), expected);
}

// A link inside the program folder that leads out of it is outside.
TEST(ReportEnginePictureLink, ALinkLeadingOutOfTheProgramFolderIsRefused) {
  QTemporaryDir folder;
  QTemporaryDir elsewhere;
  ASSERT_TRUE(folder.isValid() && elsewhere.isValid());
  QFile outside(elsewhere.filePath(QStringLiteral("secret.jpg")));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.close();
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("images")));
  // Neither path asked for below has dots in it, so its text alone shows nothing unusual;
  // following the links reveals the place outside. One link is a file, the other a folder on the
  // way to a file.
  ASSERT_TRUE(QFile::link(outside.fileName(), folder.filePath(QStringLiteral("images/linked.jpg"))));
  ASSERT_TRUE(QFile::link(elsewhere.path(), folder.filePath(QStringLiteral("out"))));
  // A real file beside the link must still be accepted, or refusing the whole images folder would
  // pass the test.
  QFile inside(folder.filePath(QStringLiteral("images/own.jpg")));
  ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
  inside.close();
  shell::setProgramFolder(folder.path());
  const QString linkedFile = reports::pictureUnderProgramFolder(QStringLiteral("images/linked.jpg"));
  const QString linkedFolder = reports::pictureUnderProgramFolder(QStringLiteral("out/secret.jpg"));
  const QString own = reports::pictureUnderProgramFolder(QStringLiteral("images\\own.jpg"));
  const QString base = shell::programFolder();
  shell::setProgramFolder(QString());
  EXPECT_EQ(linkedFile, QString());
  EXPECT_EQ(linkedFolder, QString());
  EXPECT_EQ(own, base + QStringLiteral("images/own.jpg"));
}

// Dots are judged by where the path ends: images/../logo.jpg comes back to logo.jpg and is
// accepted, images/../../logo.jpg ends one level above and is refused. The path images/.. names
// the folder itself and no file in it. A backslash counts as a separator, so a climb written with
// backslashes is seen as leaving the folder too.
INSTANTIATE_TEST_SUITE_P(ReportEngine, ReportEnginePicture,
                         testing::Values(PictureCase{"Relative", "images/logo.jpg", "images/logo.jpg"},
                                         PictureCase{"Backslashes", "images\\logo.jpg", "images/logo.jpg"},
                                         PictureCase{"DotsThatStayInside", "images/../logo.jpg", "logo.jpg"},
                                         PictureCase{"AbsoluteInside", "%1images/logo.jpg", "images/logo.jpg"},
                                         PictureCase{"Parent", "../logo.jpg", nullptr},
                                         PictureCase{"DotsThatLeave", "images/../../logo.jpg", nullptr},
                                         PictureCase{"BackslashParent", "..\\..\\etc\\passwd", nullptr},
                                         PictureCase{"AbsoluteOutside", "/etc/passwd", nullptr},
                                         PictureCase{"DriveLetter", "C:\\images\\logo.jpg", nullptr},
                                         PictureCase{"FolderItself", "images/..", nullptr},
                                         PictureCase{"Blank", "  ", nullptr}),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// The items lie out of reading order, the amount before the name to its left and both before the
// heading above them, so the exports have to sort. The texts hold quotes, a semicolon, a line
// break and markup characters, which each output has to treat in its own way.
PreparedReport sampleReport() {
  PreparedReport report;
  report.title = QStringLiteral("Печать <документа>");
  reports::PreparedPage page;
  auto text = [](double x, double y, const QString& t, Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop) {
    PreparedItem item;
    item.rect = QRectF(x, y, 20, 5);
    item.text = t;
    item.alignment = a;
    return item;
  };
  page.items.append(text(30, 20, QStringLiteral("10.50"), Qt::AlignRight | Qt::AlignVCenter));
  // Lies 0.3 mm lower than the amount at 20, and still makes one line with it in the exports.
  page.items.append(text(10, 20.3, QStringLiteral("Молоко; 1 л")));
  page.items.append(text(10, 10, QStringLiteral("Чек \"<b>&\"")));
  PreparedItem line;
  line.kind = PreparedItem::Kind::Line;
  line.rect = QRectF(QPointF(10, 30), QPointF(50, 30));
  line.lineWidth = 0.3;
  page.items.append(line);
  PreparedItem code;
  code.kind = PreparedItem::Kind::Barcode;
  code.rect = QRectF(10, 40, 40, 10);
  code.text = QStringLiteral("4600000000008");
  code.barcodeType = QStringLiteral("EAN13");
  // A font name goes into an HTML attribute, where an unescaped quote would close the value and
  // let the tag through.
  code.fontFamily = QStringLiteral("Evil\"><script>");
  code.bandRow = 4;
  code.bandKind = QStringLiteral("data");
  page.items.append(code);
  report.pages.append(page);
  reports::PreparedPage second;
  second.size = QSizeF(297, 210);
  second.items.append(text(0, 0, QStringLiteral("стр. 2\nконец")));
  report.pages.append(second);
  return report;
}

TEST(ReportEnginePrepared, SavedPagesLoadBackExactly) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("tmp.frp"));
  const PreparedReport original = sampleReport();
  QString error;
  ASSERT_TRUE(original.save(path, &error)) << error.toStdString();
  PreparedReport loaded;
  ASSERT_TRUE(loaded.load(path, &error)) << error.toStdString();
  EXPECT_EQ(loaded.title, original.title);
  ASSERT_EQ(loaded.pages.size(), 2);
  EXPECT_EQ(loaded.pages[1].size, QSizeF(297, 210));
  ASSERT_EQ(loaded.pages[0].items.size(), original.pages[0].items.size());
  for (int i = 0; i < original.pages[0].items.size(); ++i) {
    const PreparedItem& a = original.pages[0].items[i];
    const PreparedItem& b = loaded.pages[0].items[i];
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.fontFamily, b.fontFamily);
    EXPECT_EQ(a.alignment, b.alignment);
    EXPECT_EQ(a.lineWidth, b.lineWidth);
    EXPECT_EQ(a.barcodeType, b.barcodeType);
    EXPECT_EQ(a.bandRow, b.bandRow);
    EXPECT_EQ(a.bandKind, b.bandKind);
  }
  EXPECT_EQ(exportText(loaded), exportText(original));
}

TEST(ReportEnginePrepared, DamagedFilesFailAndLeaveTheReportAsItWas) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("tmp.frp"));
  ASSERT_TRUE(sampleReport().save(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray good = file.readAll();
  file.close();

  // One bit is changed and the length kept, so it takes a check over the content to notice it.
  QByteArray flipped = good;
  flipped[flipped.size() - 10] = static_cast<char>(flipped[flipped.size() - 10] ^ 0x20);
  QByteArray newer = good;
  newer[newer.indexOf('\n') + 4] = 9;  // the version number
  const QVector<QPair<const char*, QByteArray>> damaged = {
      {"empty", QByteArray()}, {"cut", good.left(good.size() - 7)},       {"flipped", flipped}, {"longer", good + "x"},
      {"newer", newer},        {"other file", QByteArray("template 1\n")}};
  for (const auto& [name, bytes] : damaged) {
    const QString damagedPath = folder.filePath(QString::fromUtf8(name));
    QFile out(damagedPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    PreparedReport report;
    // The mark shows whether a failed load has touched the report: title and pages must both stay
    // as they were before the call.
    report.title = QStringLiteral("kept");
    QString error;
    EXPECT_FALSE(report.load(damagedPath, &error)) << name;
    EXPECT_TRUE(error.contains(damagedPath)) << name;
    EXPECT_EQ(report.title, QStringLiteral("kept")) << name;
    EXPECT_TRUE(report.pages.isEmpty()) << name;
  }
  PreparedReport report;
  QString error;
  EXPECT_FALSE(report.load(folder.filePath(QStringLiteral("none.frp")), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(ReportEngineExport, TextAndCsvInReadingOrder) {
  // In plain text 2 mm make one character: x = 10 gives 5 blanks, and the cell from 30 to 50 ends
  // at column 25, where "10.50" ends too. A form feed opens page 2, and the break inside a text
  // becomes a blank.
  const PreparedReport report = sampleReport();
  // Right-aligned amount ends at the right edge of its 20 mm (10-character) cell.
  EXPECT_EQ(exportText(report), QStringLiteral("     Чек \"<b>&\"\n"
                                               "     Молоко; 1 л    10.50\n"
                                               "\fстр. 2 конец\n"));
  // CSV has a field per text and no page mark. A field with a semicolon, quote or line break is
  // quoted and its quotes doubled; the amount stays bare. The line and the barcode are in neither
  // output.
  EXPECT_EQ(exportCsv(report), QStringLiteral("\"Чек \"\"<b>&\"\"\"\n"
                                              "\"Молоко; 1 л\";10.50\n"
                                              "\"стр. 2\nконец\"\n"));
}

TEST(ReportEngineExport, HtmlIsEscapedAndPlacesEveryPage) {
  const QString html = exportHtml(sampleReport());
  EXPECT_TRUE(html.contains(QStringLiteral("<title>Печать &lt;документа&gt;</title>")));
  EXPECT_TRUE(html.contains(QStringLiteral("Чек &quot;&lt;b&gt;&amp;&quot;")));
  // Covers the font name of the barcode as well, which would otherwise open a script element.
  EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
  EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
  EXPECT_TRUE(html.contains(QStringLiteral("стр. 2<br>конец")));
  EXPECT_EQ(html.count(QStringLiteral("class=\"page\"")), 2);
  EXPECT_TRUE(html.contains(QStringLiteral("width:297.00mm;height:210.00mm")));
  EXPECT_TRUE(html.contains(QStringLiteral("left:30.00mm;top:20.00mm;width:20.00mm;height:5.00mm")));
  EXPECT_TRUE(html.contains(QStringLiteral("text-align:right;justify-content:center;")));
  EXPECT_TRUE(html.contains(QStringLiteral("<line x1=\"10\" y1=\"30\" x2=\"50\" y2=\"30\"")));
  EXPECT_TRUE(html.contains(QStringLiteral(">4600000000008<")));
}

// A shop's locale gives the C library a decimal comma: the files for other
// programs and the saved pages come out the same under it as under C.
TEST(ReportEngineExport, FilesAreTheSameUnderARussianLocale) {
  const std::string russian = testsupport::russianLocale();
  ASSERT_FALSE(russian.empty()) << "no Russian locale, and none could be compiled";
  QTemporaryDir folder;
  const PreparedReport report = sampleReport();
  // Saves, reads back and exports the report under the locale in force. The file's bytes go in as
  // base64, since the list holds text.
  const auto files = [&](const char* name) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(report.save(path));
    QFile saved(path);
    EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
    PreparedReport loaded;
    EXPECT_TRUE(loaded.load(path));
    return QStringList{exportText(report), exportCsv(report), exportHtml(report),
                       QString::fromLatin1(saved.readAll().toBase64()), exportText(loaded)};
  };
  // Must run before the switch, as the yardstick for the second run. The two file names differ, so
  // the content may not depend on the path.
  const QStringList underC = files("c.frp");
  const testsupport::ProcessLocale locale(russian);
  ASSERT_TRUE(locale.set());
  // Without a decimal comma really in force the comparison would pass for nothing.
  EXPECT_EQ(locale.localePoint(), ",");
  EXPECT_EQ(files("ru.frp"), underC);
}

// The times are printed for the reader, never asserted.
TEST(ReportEngineScale, ThousandRowsPrepareIntoPagesAndExport) {
  QString text = QString::fromUtf8(kSaleTemplate);
  // Of A4's 297 mm, 282 are left after margins and footer. Title and page header take 15 on page
  // 1, leaving 267 for 26 rows; later pages have 277 for 27. 1000 - 26 = 974 = 36 * 27 + 2, so
  // page 38 has two rows and room for the summary.
  text.replace(QStringLiteral("100x60"), QStringLiteral("A4"));
  DataSource lines = saleLines(1000);
  QElapsedTimer timer;
  timer.start();
  const Prepared p = prepare(text, {saleHeader(), lines}, QStringLiteral("SQL_ds1"), answerTitle);
  const qint64 prepareMs = timer.elapsed();
  ASSERT_TRUE(p.ok) << p.error.text().toStdString();
  EXPECT_EQ(p.report.pages.size(), 38);  // 26 rows on page 1, 27 on the others
  timer.restart();
  const QString csv = exportCsv(p.report);
  const qint64 exportMs = timer.elapsed();
  EXPECT_TRUE(csv.contains(QStringLiteral("1000;Товар 1000;10500.00")));
  RecordProperty("prepare_ms", static_cast<int>(prepareMs));
  std::cout << "1000 rows: prepare " << prepareMs << " ms, CSV export " << exportMs << " ms\n";
}

}  // namespace
