/*
 * Runs the print window Tf_print against a real test database and checks what reaches the preview,
 * the printer, the export file, the template editor and the operator's message box. The
 * PrintWindow fixture gives each test its own program folder, database rows and window, and
 * replaces the window's outputs with hooks that only record. A test opens the window's queries as
 * a caller would, loads a template for a link and presses a button; the captured report is then
 * turned into PDF and read back as text. Queries and template must be in place before a command,
 * because the report is filled when the button is pressed. The parameterised suites repeat this
 * over templates, variables, rights levels and broken templates, and the single tests cover
 * sequences and failures.
 */
#include "reports/ui/print.h"

#include "reports/ui/report_output.h"
#include "reports/ui/template_editor.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "support/qt_printers.h"
#include "support/small_disk.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using reports::PreparedReport;
using reports::Tf_print;

namespace {

// Receipt, sale and print date (1 February, set in SetUp) all differ, so a page showing the wrong
// one fails. Day and month differ too: a swap would turn 05.03.2024 into 03.05.2024.
const QDate kReceiptDate(2024, 3, 5);
const QDate kSaleDate(2024, 3, 6);
const QTime kTime(10, 15, 0);
// A valid template that prints nothing. Tests load it under a chosen path when only the template's
// name matters, as for the variables.
const QString kBlankTemplate = QStringLiteral("template 1\nband title height 5\n");

// A small shop's documents: a receipt with two lines, a sale with two lines,
// a cash receipt order, two cash-book rows, a stocktaking, goods and a
// service sale.
void insertShop(shell::Db& db) {
  // The firms are found in three ways by the tests: by FOBJECT for receipts and sales, by
  // FSHORTNAME for the cash order and by FID for the stocktaking. A change to any of the three
  // keys has to be carried into the document rows below.
  const char* firm =
      "insert into TFIRM (FID, FOBJECT, FSHORTNAME, FADDRESS, FINN, FKPP, FBIK, FBANK, FCORDEP, FRASDEP, FPRIZNAK) "
      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  db.exec(firm, {901, "SUP001", "ООО Поставщик", "г. Тверь, ул. Лесная, 1", "6901000001", "690101001", "042809679",
                 "Тверской банк", "30101810000000000679", "40702810000000000001", 1});
  db.exec(firm, {902, "OWN001", "ИП Магазин", "г. Тверь, ул. Садовая, 7", "690200000002", "", "044525225",
                 "Банк Торговый", "30101810400000000225", "40802810000000000002", 0});
  db.exec(firm,
          {903, "BUY001", "ООО Покупатель", "г. Клин, ул. Мира, 5", "5020000003", "502001001", "", "", "", "", 2});

  // The header sums agree with the two lines that follow: 150 = 90 + 60 and 210 = 125 + 85. The
  // lines hang on FNUMDOC '17', a string, while the header is opened by the number FID 17.
  db.exec(
      "insert into TDPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FRORDER, FOSN, FAVTOR, "
      "FPFIRM, FUD) values (17, '17', 150, 210, ?, ?, 'SUP001', 1, 0, 'Поставка по договору 12', 'Иванова', "
      "'OWN001', 0)",
      {kReceiptDate, kTime});
  const char* receiptLine =
      "insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FKOD, FDESCR, FKOL, FIZM, FKOLUP, FCENAZ, FCENAR, FSUMZS, FSUMRS, "
      "FUP, FNS, FPROZ) values (?, '17', ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 1, ?, 0)";
  // Each line's sums are quantity times price: 10 x 9 = 90 and 10 x 12.5 = 125 here, 2.5 x 24 = 60
  // and 2.5 x 34 = 85 in the next. The fractional quantity shows that 2.5 is not rounded on the
  // page.
  db.exec(receiptLine, {1, 101, "000101", "Молоко 3,2% 1 л", 10, "шт", 9, 12.5, 90, 125, 1});
  db.exec(receiptLine, {2, 102, "000102", "Сахар песок", 2.5, "кг", 24, 34, 60, 85, 2});

  // 147.5 is 50 + 97.5 from the lines, and 96 is 32 + 64. The templates' expected totals rest on
  // these numbers.
  db.exec(
      "insert into TDRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FPORDER, FOSN, FAVTOR, "
      "FPFIRM, FUD) values (42, '42', 96, 147.5, ?, ?, 'BUY001', 1, 0, 'Продажа', 'продавец', 'OWN001', 0)",
      {kSaleDate, kTime});
  const char* saleLine =
      "insert into TDDRASCHOD (FID, FNUMDOC, FNS, FTOVAR, FKOD, FDESCR, FIZM, FUP, FKOL, FCENAR, FSUMRS, FCENAZ, "
      "FSUMZS, FKOLUP, FSKIDKA, FSKIDKAD) values (?, '42', ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 1, 0, ?)";
  // FNS runs against FID: the row with FID 1 has FNS 2 and the row with FID 2 has FNS 1. Ordering
  // by FNS therefore gives another sequence than the order of insertion.
  db.exec(saleLine, {1, 2, 104, "000104", "Чай черный 100 г", "шт", 2, 25, 50, 16, 32, 0});
  db.exec(saleLine, {2, 1, 103, "000103", "Сыр Российский", "кг", 0.75, 130, 97.5, 85.3333, 64, 2.5});

  // This table keeps short names in FFIRM and FPOST, not the codes the cash book below uses, so
  // the cash order's test looks its firms up by FSHORTNAME. FFIO ends in a blank, which the
  // comparison in pdfShows ignores.
  db.exec(
      "insert into TKASSAP (FID, FDOCSCLAD, FNUMDOC, FITOGO, FSUMDOC, FDATE, FTIME, FFIRM, FPOST, FSCLAD, FAVTOR, "
      "FFIO, FUD) values (7, 0, '7', 1234.5, 1234.5, ?, ?, 'ИП Магазин', 'ООО Покупатель', 0, 'Петрова', "
      "'Сидоров И.И. ', 0)",
      {kSaleDate, kTime});
  const char* book =
      "insert into TKASSA (FID, FDOCSCLAD, FNUMDOC, FITOGO, FSUMDOC, FDATE, FTIME, FFIRM, FSCLAD, FAVTOR, FUD, FPOST, "
      "FFIO, FOBOROT) values (?, 0, ?, ?, ?, ?, ?, 'OWN001', 0, 'Петрова', 0, 'BUY001', ?, ?)";
  // FITOGO is the running balance after the row and FSUMDOC the row's own amount: 1234.5 comes in,
  // then 200 goes out and leaves 1034.5, the closing balance the cash book must print.
  db.exec(book, {1, "7", 1234.5, 1234.5, kSaleDate, kTime, "Сидоров И.И.", "Приход"});
  db.exec(book, {2, "8", 1034.5, 200, kSaleDate, kTime, "Инкассация", "Расход"});

  // FFIRM holds the number 902 here, the firm's FID, not its code. FSUMR 327.5 differs from the
  // single line's 112.5, so the page can show 327.50 only from this header.
  db.exec(
      "insert into TINV (FID, FDATE, FTIME, FFIRM, FSKLAD, FOSN, FAVTOR, FSUMD, FSUMR, FSUMZ, FREG) "
      "values (5, ?, ?, 902, 1, 'Плановая ревизия', 'Иванова', -12.5, 327.5, 210, 1)",
      {kSaleDate, kTime});
  // Counted 9 against 10 on the books gives -1; at 12.5 that is a difference of -12.5, and the
  // counted value is 9 x 12.5 = 112.5.
  db.exec(
      "insert into TINVS (FID, FNUMDOC, FNS, FTOVAR, FDESCR, FKOLPC, FKOLF, FKOLD, FCENAR, FSUMRS, FSUMRD, "
      "FCENAZ, FSUMZS) values (1, 5, 1, 101, 'Молоко 3,2% 1 л', 10, 9, -1, 12.5, 112.5, -12.5, 9, 90)");

  // FCENAO is filled with 99 although no template test prints it. The column really exists in the
  // table, which is what gives the case "field outside the fixed fields" its meaning.
  const char* goods =
      "insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FCENAR, FCENAZ, FSHKOD, FOST, FUD, FDEL, FCENAO) "
      "values (?, ?, 1, ?, ?, ?, ?, ?, ?, 0, 0, 99)";
  db.exec(goods, {101, "000101", "Молоко 3,2% 1 л", "шт", 12.5, 9, "4600000000011", 9});
  db.exec(goods, {102, "000102", "Сахар песок", "кг", 34, 24, "4600000000028", 2.5});
  db.exec(goods, {103, "000103", "Сыр Российский", "кг", 130, 85.3333, "4600000000035", 3.25});

  // The time is bound before the date here, the reverse of the other inserts. FCLIENT 1 is the FID
  // of the TVIP row below, and 1234.5 has kopecks so that both parts of the printed amount are
  // exercised.
  db.exec(
      "insert into TJUSLUGA (FID, FFIRM, FCLIENT, FTIME, FDATE, FSUM, FKO, FMAST) values (3, 902, 1, ?, ?, 1234.5, "
      "0, 1)",
      {kTime, kSaleDate});
  db.exec(
      "insert into TVIP (FID, FOBJECT, FSHORTNAME, FSHKOD, FSKIDKA, FUD) values (1, 'V001', 'Клиентка Анна', "
      "'2000000000015', 5, 0)");
}

// Needs the pdftotext program on the search path; the final "-" sends its text to standard output.
// On a timeout or a failed start the result is a marker in angle brackets, which shows up in the
// failed expectation instead of an empty page. simplified() folds line breaks and column gaps into
// single blanks.
QString textOfPdf(const QString& path) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  if (!pdftotext.waitForFinished(30000)) return QStringLiteral("<pdftotext did not finish>");
  return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

// Takes its argument by value because remove() edits the string in place.
QString withoutBlanks(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

// Whether the PDF's text shows `text`. Blanks are left out of the
// comparison: the font's spacing decides where pdftotext sees one.
bool pdfShows(const QString& pdfText, const QString& text) {
  return withoutBlanks(pdfText).contains(withoutBlanks(text));
}

// A print window over a fresh database with the shop's documents, in a
// program folder of its own that holds the delivered templates.
class PrintWindow : public testing::Test {
 public:
  // Works in a fixed order: templates and program folder first, then settings, rights and rows,
  // and the window last, since the editor button already has to reflect the rights when the window
  // has just been created. A fatal failure here makes gtest skip the test body, so the tests may
  // use window without a null check.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    const QDir forms(QStringLiteral(DERADO7RE_FORMS_DIR));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("forms")));
    // Copying lets tests add broken templates to the forms folder while the delivered ones stay
    // untouched.
    for (const QString& file : forms.entryList({QStringLiteral("*.lrf")}, QDir::Files))
      ASSERT_TRUE(QFile::copy(forms.filePath(file), folder.filePath(QStringLiteral("forms/") + file)));
    // This is state outside the fixture: later path lookups go through it, so TearDown has to set
    // it back for the next test.
    shell::setProgramFolder(folder.path());
    services.settings = shell::Settings::defaults();
    services.session.rights = rights();
    insertShop(database.db());

    shell::FormEnvironment environment;
    // Messages are collected instead of opening a box, which would block the run waiting for an
    // operator. Tests count them as well as read them.
    environment.showMessage = [this](const QString& text) { messages.append(text); };
    window = std::make_unique<Tf_print>(environment, services);
    // From here on the window's outputs are replaced after construction, so no preview, printer or
    // file dialog appears. Each hook stores a copy of the report, which stays usable after the
    // window has moved on to another document.
    window->output.preview = [this](const PreparedReport& report) { previews.push_back(report); };
    window->output.print = [this](const PreparedReport& report, const QString& range, int copies, QString*) {
      printed.push_back(report);
      // Keeps page range and copies in one string, for example "1-1 x1" for a single page printed
      // once. Entry n belongs to printed[n].
      printedRanges.append(range + QStringLiteral(" x") + QString::number(copies));
      return true;
    };
    window->output.chooseFile = [this](shell::TSaveDialog& dialog) {
      // An empty chosenFile plays the operator cancelling the dialog, which is also the state a
      // test starts in.
      if (chosenFile.isEmpty()) return false;
      dialog.setFileName(chosenFile);
      return true;
    };
    window->output.design = [this](const QString& path, QString*) {
      // The path is recorded before the result is decided, so a failing editor call is still
      // visible in designed.
      designed.append(path);
      return designerWorks;
    };
    // A fixed day makes the printed date predictable: the cash book must show 01.02.2024 whenever
    // the suite runs.
    window->hooks.today = [] { return QDate(2024, 2, 1); };
  }

  // The window goes first, while the database and the program folder it works with are still
  // there. reset() does no harm when SetUp stopped before creating it.
  void TearDown() override {
    window.reset();
    shell::setProgramFolder({});
  }

  // Called from SetUp, not from a constructor, so the override in PrintRights takes effect: a
  // virtual call made while the base is being constructed would still reach this version. Level 3
  // is the lowest that enables the template editor.
  virtual int rights() const { return 3; }

  // Turns a path as the settings store it, such as forms\prich.lrf with a backslash, into the file
  // in this test's program folder.
  QString path(const QString& stored) const { return shell::resolveProgramPath(stored); }
  // Gives back loadDocument's result so that callers can assert it; a document that did not load
  // would otherwise fail only later, as missing text.
  bool load(const QString& link, const QString& stored) { return window->loadDocument(link, path(stored)); }

  // The callers' steps, with their statements and bound values.
  void fillReceipt(int kind) {
    // Captures the kind by value because the hook runs later, when the report asks for its title,
    // long after this call has returned.
    window->hooks.receiptKind = [kind] { return kind; };
    window->SQL_d.open(QStringLiteral("select * from TDPRICHOD where FID=?"), {17});
    window->SQL_ds.open(QStringLiteral("select * from TDDPRICHOD where FNUMDOC=? order by FNS"),
                        {QStringLiteral("17")});
    window->SQL_firm1.open(QStringLiteral("select * from TFIRM where FOBJECT=?"), {QStringLiteral("SUP001")});
    window->SQL_firm2.open(QStringLiteral("select * from TFIRM where FOBJECT=?"), {QStringLiteral("OWN001")});
  }
  // firm1 is the other party and firm2 the shop when called with BUY001 and OWN001: the delivery
  // note then shows the first as buyer and the second as supplier.
  void fillSale(const QString& number, const QString& firm1, const QString& firm2) {
    window->SQL_d1.open(QStringLiteral("select * from TDRASCHOD where FNUMDOC=?"), {number});
    window->SQL_ds1.open(QStringLiteral("select * from TDDRASCHOD where FNUMDOC=? order by FNS asc"), {number});
    window->SQL_firm1.open(QStringLiteral("select * from TFIRM where FOBJECT=?"), {firm1});
    window->SQL_firm2.open(QStringLiteral("select * from TFIRM where FOBJECT=?"), {firm2});
  }
  // Loading comes before pointLink. The link fr_raschods also serves sales, and loading a document
  // is expected to return it to the sale lines, so a redirection made earlier would be lost. The
  // ASSERT leaves only this helper; the test goes on with the failure recorded.
  void fillCashBook() {
    window->SQL_firm1.open(QStringLiteral("select * from TFIRM where FOBJECT=?"), {QStringLiteral("OWN001")});
    window->SQL_kassa.open(QStringLiteral("select * from TKASSA where FUD=0 order by FID"));
    ASSERT_TRUE(load(QStringLiteral("fr_raschods"), services.settings.fcashbook));
    window->pointLink(QStringLiteral("fr_raschods"), window->SQL_kassa);
  }

  // SpeedButton1 as the operator presses it; what the preview got, as PDF text.
  QString previewText() {
    // Clears what earlier commands left, so the result belongs to this press alone. Tests that
    // count messages over several commands therefore press the button themselves.
    messages.clear();
    previews.clear();
    window->SpeedButton1Click();
    // Failures come back as text in angle brackets. An expected phrase is then not found, and the
    // failed check prints the reason in place of the page.
    if (!messages.isEmpty()) return QStringLiteral("<message: ") + messages.join(u'|') + u'>';
    if (previews.size() != 1) return QStringLiteral("<no preview>");
    return pdfText(previews.back());
  }
  // Uses the same file name on each call and overwrites the earlier PDF; that works because the
  // text is read before returning.
  QString pdfText(const PreparedReport& report) {
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    QString error;
    if (!reports::exportPdf(report, pdf, &error)) return QStringLiteral("<no pdf: ") + error + u'>';
    return textOfPdf(pdf);
  }

  // Order matters: services is initialised from database, and members are destroyed in reverse, so
  // the database outlives both the services and the window declared last.
  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  QTemporaryDir folder;
  QStringList messages;
  std::vector<PreparedReport> previews;
  std::vector<PreparedReport> printed;
  QStringList printedRanges;
  QStringList designed;
  // Empty means the save dialog is cancelled; otherwise it is the name the dialog returns.
  QString chosenFile;
  // Set to false, it makes the design hook report failure.
  bool designerWorks = true;
  std::unique_ptr<Tf_print> window;
};

// ------------------------------------------------------------ templates

struct TemplateCase {
  // Shown by PrintTo when the case fails; it selects nothing.
  const char* name;
  std::function<void(PrintWindow&)> fill;  // fills and loads as the caller does
  std::vector<const char*> expected;       // texts the printed page must show
};
// gtest finds this overload through the parameter's namespace, so it has to stay beside the
// struct. Without it a failed case would be shown as raw bytes.
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }

class TemplatePrint : public PrintWindow, public testing::WithParamInterface<TemplateCase> {};

// An ASSERT inside a fill function ends only that function. The failure is recorded, and the test
// still presses the button and reports the page or message it got.
TEST_P(TemplatePrint, PrintsTheDocumentFromTheQueries) {
  GetParam().fill(*this);
  const QString text = previewText();
  for (const char* expected : GetParam().expected)
    EXPECT_TRUE(pdfShows(text, QString::fromUtf8(expected))) << expected << "\nin: " << text.toStdString();
}

// Each entry repeats a caller's steps for one template and lists texts whose origin is known from
// insertShop or from a hook. The fill functions are lambdas outside the fixture class, which is
// why the fixture's members are public.
const TemplateCase kTemplates[] = {
    {"prich",
     [](PrintWindow& t) {
       // Kind 0 is the plain receipt and yields the title "Приходная накладная №"; the number 17
       // and the date come from the header query.
       t.fillReceipt(0);
       ASSERT_TRUE(t.load(QStringLiteral("fr_prichods"), t.services.settings.fprichodreport));
     },
     {"Приходная накладная № 17 от 05.03.2024", "ООО Поставщик", "ИНН 6901000001", "ИП Магазин",
      "Поставка по договору 12", "Молоко 3,2% 1 л", "Сахар песок", "2.5", "90.00", "85.00", "150.00", "210.00",
      "Всего наименований: 2", "Страница 1 из 1"}},
    {"oprichod",
     [](PrintWindow& t) {
       t.fillReceipt(0);
       // Warehouse and organisation come from the hooks here, so the expected "Склад: Основной
       // склад" appears although no row in insertShop holds that name.
       t.window->hooks.postingWarehouse = [] { return QStringLiteral("Основной склад"); };
       t.window->hooks.postingFirm = [] { return QStringLiteral("ИП Магазин"); };
       ASSERT_TRUE(t.load(QStringLiteral("fr_prichods"), QStringLiteral("forms\\oprichod.lrf")));
     },
     {"Накладная № 17 от 05.03.2024", "Организация: ИП Магазин", "Склад: Основной склад", "Сахар песок",
      "Итого: 150.00 210.00"}},
    {"rasch",
     [](PrintWindow& t) {
       t.fillSale(QStringLiteral("42"), QStringLiteral("BUY001"), QStringLiteral("OWN001"));
       ASSERT_TRUE(t.load(QStringLiteral("fr_raschods"), t.services.settings.fraschodreport));
     },
     {"Расходная накладная № 42 от 06.03.2024", "Поставщик: ИП Магазин", "Покупатель: ООО Покупатель", "Сыр Российский",
      "0.75", "130.00", "2.50", "97.50", "Чай черный 100 г", "Итого: 147.50"}},
    {"tovcheck",
     [](PrintWindow& t) {
       t.fillSale(QStringLiteral("42"), QStringLiteral("BUY001"), QStringLiteral("OWN001"));
       // The hooks answer with plain strings, and the page shows them with two decimals: "200"
       // becomes 200.00 and "52.5" becomes 52.50. The numbers fit the sale, 200 - 147.5 = 52.5.
       t.window->hooks.saleCashReceived = [] { return QStringLiteral("200"); };
       t.window->hooks.saleChange = [] { return QStringLiteral("52.5"); };
       t.window->hooks.saleDiscount = [] { return QStringLiteral("2.5"); };
       ASSERT_TRUE(t.load(QStringLiteral("fr_raschods"), t.services.settings.ftovcheck));
     },
     {"ИП Магазин", "ИНН 690200000002", "Товарный чек № 42 от 06.03.2024", "Покупатель: ООО Покупатель",
      "Сыр Российский", "Итого: 147.50", "Скидка: 2.50", "Внесено: 200.00", "Сдача: 52.50", "Продавец"}},
    {"schet",
     [](PrintWindow& t) {
       t.fillSale(QStringLiteral("42"), QStringLiteral("BUY001"), QStringLiteral("OWN001"));
       ASSERT_TRUE(t.load(QStringLiteral("fr_raschods"), t.services.settings.schet));
     },
     {"Счет на оплату № 42 от 06.03.2024", "Банк Торговый", "044525225", "40802810000000000002",
      "ООО Покупатель, ИНН 5020000003", "Всего к оплате: 147.50", "Всего наименований 2, на сумму 147.50 руб.",
      "Руководитель"}},
    {"schet-factura",
     [](PrintWindow& t) {
       t.fillSale(QStringLiteral("42"), QStringLiteral("BUY001"), QStringLiteral("OWN001"));
       // The buyer's pair 5020000003/502001001 joins FINN and FKPP of BUY001, the firm opened as
       // firm1.
       ASSERT_TRUE(t.load(QStringLiteral("fr_raschods"), t.services.settings.sfactura));
     },
     {"СЧЕТ-ФАКТУРА № 42 от 06.03.2024", "ИП Магазин", "ИНН/КПП покупателя:", "5020000003/502001001", "Сыр Российский",
      "без НДС", "Всего к оплате 147.50", "Главный бухгалтер"}},
    {"order_prich",
     [](PrintWindow& t) {
       // The cash order reads TKASSAP through SQL_kassa, the same query object the cash book fills
       // from TKASSA.
       t.window->SQL_kassa.open(QStringLiteral("select * from TKASSAP where FID=?"), {7});
       t.window->SQL_firm1.open(QStringLiteral("select * from TFIRM where FSHORTNAME=?"),
                                {QStringLiteral("ИП Магазин")});
       t.window->SQL_firm2.open(QStringLiteral("select * from TFIRM where FSHORTNAME=?"),
                                {QStringLiteral("ООО Покупатель")});
       // The amount is taken from this hook, not from the opened row. 1234.5 has to come out both
       // as "1234 руб. 50 коп." and in words, with the kopecks left in digits.
       t.window->hooks.cashReceiptSum = [] { return shell::Currency::fromDouble(1234.5); };
       ASSERT_TRUE(t.load(QStringLiteral("fr_kassa"), t.services.settings.forder_p));
     },
     {"ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР № 7", "от 06.03.2024", "Принято от: ООО Покупатель Сидоров И.И.",
      "Сумма: 1234 руб. 50 коп.", "Одна тысяча двести тридцать четыре рубля 50 копеек", "Петрова",
      "КВИТАНЦИЯ к приходному кассовому ордеру № 7"}},
    {"cashbook",
     [](PrintWindow& t) { t.fillCashBook(); },
     {"Кассовая книга", "ИП Магазин", "Дата печати: 01.02.2024", "Приход", "Сидоров И.И.", "Инкассация", "1234.50",
      "200.00", "Всего записей: 2", "Остаток на конец: 1034.50"}},
    {"invent",
     [](PrintWindow& t) {
       t.window->SQL_inv.open(QStringLiteral("select * from TINV where FID=?"), {5});
       t.window->SQL_invs.open(QStringLiteral("select * from TINVS where FNUMDOC=? order by FNS asc"), {5});
       // TINV stores the firm's number, so this lookup goes by FID where the sales use FOBJECT.
       t.window->SQL_firm1.open(QStringLiteral("select * from TFIRM where FID=?"), {902});
       // Calls loadDocument directly to pass 5, the level used for stocktaking, where load()
       // leaves the argument at its default.
       ASSERT_TRUE(t.window->loadDocument(QStringLiteral("fr_inv"), t.path(t.services.settings.finvent), 5));
     },
     {"Инвентаризационная опись № 5 от 06.03.2024", "ИП Магазин", "Плановая ревизия", "Молоко 3,2% 1 л", "-1", "-12.50",
      "Сумма разницы: -12.50", "Сумма по факту: 327.50", "Председатель комиссии"}},
    {"order_prich_u",
     [](PrintWindow& t) {
       // Unlike the cash order, no amount hook is set: the sum and its wording are worked out from
       // FSUM of this opened service record.
       t.window->SQL_usluga.open(QStringLiteral("select * from TJUSLUGA where FID=?"), {3});
       t.window->SQL_firm1.open(QStringLiteral("select * from TFIRM where FOBJECT=?"), {QStringLiteral("OWN001")});
       t.window->SQL_client.open(QStringLiteral("select * from TVIP where FID=?"), {1});
       ASSERT_TRUE(t.load(QStringLiteral("fr_usluga"), t.services.settings.fuslcheck));
     },
     {"Квитанция об оплате услуг № 3", "от 06.03.2024 10:15", "Клиентка Анна", "2000000000015",
      "Сумма: 1234 руб. 50 коп.", "Одна тысяча двести тридцать четыре рубля 50 копеек"}},
    {"nomenkl",
     [](PrintWindow& t) {
       // The expected count of 3 covers the goods inserted by insertShop; another row there with
       // FUD 0 would change it.
       t.window->SQL_nom.open(QStringLiteral("select * from TNOMENKL where FUD=0 order by FDESCR"));
       ASSERT_TRUE(t.load(QStringLiteral("fr_nomenkl"), t.services.settings.fnomenkl));
     },
     {"Список товаров", "000101", "Молоко 3,2% 1 л", "4600000000011", "3.25", "130.00", "Всего позиций: 3"}},
};

INSTANTIATE_TEST_SUITE_P(TemplateFiles, TemplatePrint, testing::ValuesIn(kTemplates));

// The goods card prints its label without the print window: its record as
// the report's master rows.
TEST_F(PrintWindow, TemplateOfTheGoodsCardLabel) {
  // Builds the report by hand, without Tf_print. The source name SQL_adtovar has to be the one the
  // template's fields use, and setMasterSource makes its rows drive the report, so the single
  // record gives one label page.
  reports::Report label;
  reports::ReportError error;
  ASSERT_TRUE(label.loadFromFile(path(QStringLiteral("forms\\shtrich_new.lrf")), &error)) << error.text().toStdString();
  QSqlQuery record = database.db().exec(QStringLiteral("select * from TNOMENKL where FID=?"), {103});
  label.setDataSource(reports::DataSource::fromQuery(QStringLiteral("SQL_adtovar"), record));
  label.setMasterSource(QStringLiteral("SQL_adtovar"));
  PreparedReport prepared;
  ASSERT_TRUE(label.prepare(&prepared, &error)) << error.text().toStdString();
  // Fatal on purpose of the index below: pages[0] must exist before its width is read.
  ASSERT_EQ(prepared.pages.size(), 1);
  EXPECT_NEAR(prepared.pages[0].size.width(), 58.0, 0.01);
  const QString text = pdfText(prepared);
  for (const char* expected : {"Сыр Российский", "130.00 руб.", "Код 000103", "4600000000035"})
    EXPECT_TRUE(pdfShows(text, QString::fromUtf8(expected))) << expected << "\nin: " << text.toStdString();
}

// ------------------------------------------------------------ variables

struct VariableCase {
  const char* templateFile;  // as the settings write it
  const char* variable;
  const char* value;  // nullptr: unanswered
  // Defaults to 0, so only the title cases have to give it.
  int receiptKind = 0;
};
// Includes the kind because the title cases share template and variable and differ in nothing
// else.
void PrintTo(const VariableCase& c, std::ostream* os) {
  *os << c.templateFile << ' ' << c.variable << " kind " << c.receiptKind;
}

class PrintVariables : public PrintWindow, public testing::WithParamInterface<VariableCase> {};

// Sets every hook first, each with its own value. An unanswered variable then follows from the
// loaded template's name and not from a missing hook, and a mixed-up answer is recognisable: 1000,
// 250 and 15 cannot be confused.
TEST_P(PrintVariables, AnswerByTheLoadedTemplate) {
  // The service and cash-order settings name files of their own here.
  services.settings.fuslcheck = QStringLiteral("forms\\usl_other.lrf");
  // Moving the setting away from order_prich.lrf separates the two possible rules: my_order.lrf
  // must now get the sums and order_prich.lrf must not.
  services.settings.forder_p = QStringLiteral("forms\\my_order.lrf");
  window->SQL_usluga.open(QStringLiteral("select * from TJUSLUGA where FID=?"), {3});
  const int kind = GetParam().receiptKind;
  window->hooks.receiptKind = [kind] { return kind; };
  window->hooks.postingWarehouse = [] { return QStringLiteral("Склад 1"); };
  window->hooks.postingFirm = [] { return QStringLiteral("ИП Магазин"); };
  window->hooks.saleCashReceived = [] { return QStringLiteral("1000"); };
  window->hooks.saleChange = [] { return QStringLiteral("250"); };
  window->hooks.saleDiscount = [] { return QStringLiteral("15"); };
  // Differs from the opened service record's 1234.5, so the result tells which source was used:
  // 1500 for the cash order, 1234 руб. 50 коп. for the service receipt.
  window->hooks.cashReceiptSum = [] { return shell::Currency::fromInt(1500); };

  // The text is the blank template; the path only gives the report its name, and that name decides
  // which variables are answered.
  ASSERT_TRUE(window->frReport1.loadFromText(kBlankTemplate, path(QString::fromUtf8(GetParam().templateFile))));
  QVariant value;
  const bool answered = window->frReport1GetValue(QString::fromUtf8(GetParam().variable), &value);
  // A null expectation means the handler must return false, which is different from answering with
  // an empty text.
  if (!GetParam().value) {
    EXPECT_FALSE(answered) << value.toString().toStdString();
    return;
  }
  ASSERT_TRUE(answered);
  EXPECT_EQ(value.toString(), QString::fromUtf8(GetParam().value));
}

// The two amount templates follow different rules. order_prich_u.lrf is answered although the
// service setting names usl_other.lrf, and that file gets nothing, while the cash order's sums
// follow its setting. A whole sum drops the kopecks in figures but keeps them in words: "1500
// руб." against "рублей 00 копеек". Kind 2 has no title, which AssemblyReceiptPrintsWithoutTitle
// relies on.
INSTANTIATE_TEST_SUITE_P(
    PrintVariableTable, PrintVariables,
    testing::Values(
        VariableCase{"forms\\oprichod.lrf", "sklad", "Склад 1"},
        VariableCase{"forms\\oprichod.lrf", "firm", "ИП Магазин"},
        VariableCase{"forms\\order_prich_u.lrf", "SumZ", "1234 руб. 50 коп."},
        VariableCase{"forms\\order_prich_u.lrf", "SumProp", "Одна тысяча двести тридцать четыре рубля 50 копеек"},
        // the service setting names another file: no amounts
        VariableCase{"forms\\usl_other.lrf", "SumZ", nullptr},
        // the cash order gets them for whatever file its setting names
        VariableCase{"forms\\my_order.lrf", "SumZ", "1500 руб."},
        VariableCase{"forms\\my_order.lrf", "SumProp", "Одна тысяча пятьсот рублей 00 копеек"},
        VariableCase{"forms\\order_prich.lrf", "SumZ", nullptr},
        VariableCase{"forms\\cashbook.lrf", "currdate", "01.02.2024"},
        VariableCase{"forms\\prich.lrf", "zagolovok", "Приходная накладная №", 0},
        VariableCase{"forms\\prich.lrf", "zagolovok", "Накладная на списание №", 1},
        VariableCase{"forms\\prich.lrf", "zagolovok", nullptr, 2},
        VariableCase{"forms\\prich.lrf", "zagolovok", "Накладная на возврат №", 3},
        VariableCase{"forms\\prich.lrf", "zagolovok", "Накладная на перемещение №", 4},
        VariableCase{"forms\\tovcheck.lrf", "vneseno", "1000"}, VariableCase{"forms\\tovcheck.lrf", "sdacha", "250"},
        VariableCase{"forms\\tovcheck.lrf", "skidka", "15"},
        // another template gets none of them
        VariableCase{"forms\\rasch.lrf", "sklad", nullptr}, VariableCase{"forms\\rasch.lrf", "zagolovok", nullptr},
        VariableCase{"forms\\rasch.lrf", "vneseno", nullptr}, VariableCase{"forms\\rasch.lrf", "currdate", nullptr},
        VariableCase{"forms\\oprichod.lrf", "SumZ", nullptr}));

TEST_F(PrintWindow, VariablesOfWindowsNotYetThereStayUnanswered) {
  // Removes the hooks, including the fixed date. The loaded names are ones that normally do get
  // answers, so the handler has to notice the missing hook and return false.
  window->hooks = {};
  for (const char* file :
       {"forms\\oprichod.lrf", "forms\\tovcheck.lrf", "forms\\order_prich.lrf", "forms\\prich.lrf"}) {
    ASSERT_TRUE(window->frReport1.loadFromText(kBlankTemplate, path(QString::fromUtf8(file))));
    for (const char* variable : {"sklad", "firm", "vneseno", "sdacha", "skidka", "SumZ", "SumProp", "zagolovok"}) {
      QVariant value;
      EXPECT_FALSE(window->frReport1GetValue(QString::fromUtf8(variable), &value)) << file << ' ' << variable;
    }
  }
}

// One file named by two settings answers the variables of both.
TEST_F(PrintWindow, ATemplateNamedByTwoSettingsGetsBothAnswers) {
  // The cash-book setting brings currdate and the cash-order setting brings SumZ. A handler that
  // stopped at the first setting matching the file would leave one of the two unanswered.
  services.settings.fcashbook = services.settings.forder_p;
  window->hooks.cashReceiptSum = [] { return shell::Currency::fromInt(2); };
  ASSERT_TRUE(window->frReport1.loadFromText(kBlankTemplate, path(services.settings.forder_p)));
  QVariant date;
  QVariant sum;
  EXPECT_TRUE(window->frReport1GetValue(QStringLiteral("currdate"), &date));
  EXPECT_TRUE(window->frReport1GetValue(QStringLiteral("SumZ"), &sum));
  EXPECT_EQ(date.toString(), QStringLiteral("01.02.2024"));
  EXPECT_EQ(sum.toString(), QStringLiteral("2 руб."));
}

// ------------------------------------------------------------ the window

TEST_F(PrintWindow, CreatedAsOneRowOfButtons) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Печать документов"));
  ASSERT_NE(window->languageWindow(), nullptr) << "the printform language file must find the window";
  EXPECT_EQ(window->objectName(), QStringLiteral("f_print"));
  EXPECT_EQ(window->SpeedButton1->text(), QStringLiteral("Просмотр/Печать"));
  EXPECT_EQ(window->SpeedButton3->text(), QStringLiteral("Редактор шаблона"));
  EXPECT_TRUE(window->SpeedButton3->isEnabled());
  // Asks isHidden() because the window has not been shown yet: isVisible() would be false for
  // every button and would prove nothing.
  for (QWidget* hidden : {window->SpeedButton2, window->SpeedButton4, window->SpeedButton5})
    EXPECT_TRUE(hidden->isHidden());
  EXPECT_EQ(window->SaveDialog1->filter(), QStringLiteral("HTM-формат для Word|*.htm"));
  // The casts give the braced list a single element type.
  for (const QWidget* edit : {static_cast<QWidget*>(window->Edit1), static_cast<QWidget*>(window->e_inn2)})
    EXPECT_TRUE(edit->isHidden()) << "out of sight";
}

// The window opened at 224 x 76 with clipped buttons lying over each other:
// each shown button now gets at least the size its caption needs, apart
// from the others and inside the window, also once the export buttons
// show or a language file gives a longer caption.
TEST_F(PrintWindow, ButtonsShowTheirWholeCaptionsAndDoNotOverlap) {
  // The string names the stage, so a failure tells which of the three layouts broke.
  const auto checkButtons = [this](const std::string& when) {
    // Applies a pending layout at once. A changed caption or a newly shown button otherwise takes
    // effect only when events are processed, and the old geometry would be measured.
    window->layout()->activate();
    QVector<QWidget*> shown;
    for (QWidget* button :
         std::initializer_list<QWidget*>{window->SpeedButton1, window->SpeedButton3, window->SpeedButton7,
                                         window->SpeedButton2, window->SpeedButton4, window->SpeedButton5})
      if (button->isVisible()) shown.append(button);
    for (QWidget* button : shown) {
      const std::string name = when + ": " + button->objectName().toStdString();
      EXPECT_GE(button->width(), button->sizeHint().width()) << name;
      EXPECT_GE(button->height(), button->sizeHint().height()) << name;
      // geometry() is relative to the parent widget, so comparing it with the window's rect()
      // works for buttons placed directly in the window.
      EXPECT_TRUE(window->rect().contains(button->geometry())) << name;
      for (QWidget* other : shown) {
        if (other == button) continue;
        EXPECT_FALSE(button->geometry().intersects(other->geometry())) << name;
      }
    }
  };
  // Shown first, because the check picks its buttons by isVisible(), which is false for children
  // of a window not on screen.
  window->show();
  checkButtons("as created");
  for (QWidget* button : {window->SpeedButton2, window->SpeedButton4, window->SpeedButton5}) button->show();
  checkButtons("export buttons shown");
  window->SpeedButton3->setText(QStringLiteral("Открыть шаблон документа в редакторе"));
  checkButtons("longer caption");
}

TEST_F(PrintWindow, AssemblyReceiptPrintsWithoutTitle) {
  // Kind 2 leaves the title variable unanswered. The page must still print, starting from the
  // number, so an unanswered variable is not treated as a template fault here.
  fillReceipt(2);
  ASSERT_TRUE(load(QStringLiteral("fr_prichods"), services.settings.fprichodreport));
  const QString text = previewText();
  EXPECT_TRUE(pdfShows(text, QStringLiteral("17 от 05.03.2024"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("накладная"), Qt::CaseInsensitive)) << text.toStdString();
}

TEST_F(PrintWindow, InvoiceThenClosedWindowThenReceiptShowsNoOfficeButtons) {
  fillSale(QStringLiteral("42"), QStringLiteral("BUY001"), QStringLiteral("OWN001"));
  ASSERT_TRUE(load(QStringLiteral("fr_raschods"), services.settings.schet));
  window->show();
  window->SpeedButton4->show();
  window->SpeedButton5->show();
  // Closing also closes the window's queries, so the next document has to open its own again and
  // cannot pick up rows of the previous one.
  window->SpeedButton7Click();
  EXPECT_FALSE(window->isVisible());
  for (const auto* query : window->queries()) EXPECT_FALSE(query->isOpen()) << query->name().toStdString();

  fillReceipt(0);
  ASSERT_TRUE(load(QStringLiteral("fr_prichods"), services.settings.fprichodreport));
  window->show();
  // The buttons were shown by hand for the invoice. isVisible() is meaningful here because the
  // window has just been shown again.
  EXPECT_FALSE(window->SpeedButton4->isVisible());
  EXPECT_FALSE(window->SpeedButton5->isVisible());
}

// Both documents use the link fr_raschods. The cash book redirects it to SQL_kassa, and nothing in
// the second half redirects it back, so loading the sale has to do that or the page would list
// cash rows.
TEST_F(PrintWindow, CashBookThenSaleListsTheSaleLines) {
  fillCashBook();
  ASSERT_TRUE(pdfShows(previewText(), QStringLiteral("Инкассация")));
  EXPECT_EQ(window->linkQuery(QStringLiteral("fr_raschods")), QStringLiteral("SQL_kassa"));

  fillSale(QStringLiteral("42"), QStringLiteral("BUY001"), QStringLiteral("OWN001"));
  ASSERT_TRUE(load(QStringLiteral("fr_raschods"), services.settings.fraschodreport));
  const QString text = previewText();
  EXPECT_TRUE(pdfShows(text, QStringLiteral("Сыр Российский"))) << text.toStdString();
  EXPECT_TRUE(pdfShows(text, QStringLiteral("Чай черный 100 г"))) << text.toStdString();
  EXPECT_TRUE(pdfShows(text, QStringLiteral("Всего наименований: 2"))) << text.toStdString();
  EXPECT_FALSE(pdfShows(text, QStringLiteral("Инкассация"))) << text.toStdString();
}

// Runs the fixture once per level; SetUp reads the override before it creates the window.
class PrintRights : public PrintWindow, public testing::WithParamInterface<int> {
 public:
  int rights() const override { return GetParam(); }
};

TEST_P(PrintRights, TemplateEditorFollowsTheRightsLevel) {
  EXPECT_EQ(window->SpeedButton3->isEnabled(), GetParam() >= 3);
  // what the callers do: 3 for documents, 5 for stocktaking
  window->enableEditor(3);
  // The levels passed by callers must not change the outcome: rights 2 stay without the editor,
  // and rights 3 keep it even after a call with 5.
  window->enableEditor(5);
  EXPECT_EQ(window->SpeedButton3->isEnabled(), GetParam() >= 3);
  // Closing the window resets other state, but the button has to keep following the rights.
  window->SpeedButton7Click();
  EXPECT_EQ(window->SpeedButton3->isEnabled(), GetParam() >= 3);
}

// 2 and 3 stand on either side of the limit; 5, 7 and 12 show that higher levels keep the editor.
INSTANTIATE_TEST_SUITE_P(PrintRightsLevels, PrintRights, testing::Values(0, 1, 2, 3, 5, 7, 12));

// ------------------------------------------------------------ failures

struct BrokenTemplate {
  // Names the case in gtest's output through PrintTo.
  const char* name;
  const char* text;
  int line;  // the line the message must name
};
void PrintTo(const BrokenTemplate& c, std::ostream* os) { *os << c.name; }

class PrintBrokenTemplate : public PrintWindow, public testing::WithParamInterface<BrokenTemplate> {};

// A template that cannot be filled is never printed blank: every command
// names the template and the line, and nothing reaches the preview, the
// printer or the file.
TEST_P(PrintBrokenTemplate, NamesTheTemplateAndLineInEveryCommand) {
  const QString file = folder.filePath(QStringLiteral("forms/broken.lrf"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(GetParam().text);
  // Closed before loading, so the buffered text is on disk when the template is read.
  out.close();
  // The queries are opened with valid rows, so that the fault in the template is the only thing
  // left to report.
  fillSale(QStringLiteral("42"), QStringLiteral("BUY001"), QStringLiteral("OWN001"));
  window->SQL_nom.open(QStringLiteral("select * from TNOMENKL"));
  reports::ReportError loadError;
  // The result is not checked: whether a fault is noticed on loading or on filling, each command
  // below has to report it.
  window->loadDocument(QStringLiteral("fr_raschods"), file, 3, &loadError);

  const QString where = QStringLiteral("broken.lrf, строка %1").arg(GetParam().line);
  // Pressed directly, since previewText would clear messages and the counts here run on from one
  // command to the next.
  window->SpeedButton1Click();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(where)) << messages[0].toStdString();
  EXPECT_TRUE(previews.empty());

  // A name is chosen so that the export is not simply cancelled; only then does the missing file
  // show that the fault stopped it.
  chosenFile = folder.filePath(QStringLiteral("out.htm"));
  window->SpeedButton2Click();
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[1].contains(where)) << messages[1].toStdString();
  EXPECT_FALSE(QFile::exists(chosenFile));

  QString error;
  // This command hands its reason back through the string, where the buttons use the message box.
  EXPECT_FALSE(window->printWithoutPreview(&error));
  EXPECT_TRUE(error.contains(where)) << error.toStdString();
  EXPECT_TRUE(printed.empty());
}

INSTANTIATE_TEST_SUITE_P(
    PrintTemplateFaults, PrintBrokenTemplate,
    testing::Values(BrokenTemplate{"unknown field",
                                   "template 1\nband data height 5\n  text 0 0 50 5 \"[SQL_ds1.FKOLL]\"\n", 3},
                    BrokenTemplate{"field outside the fixed fields",
                                   "template 1\n\nband data height 5\n  text 0 0 50 5 \"[SQL_nom.FCENAO]\"\n", 4},
                    BrokenTemplate{"syntax error", "template 1\nband data heigth 5\n", 2},
                    BrokenTemplate{"unterminated expression",
                                   "template 1\nband title height 5\n  text 0 0 50 5 \"[SQL_d1.FNUMDOC\"\n", 3}));

TEST_F(PrintWindow, PreviewOfAMasterQueryThatFailsSaysReportError) {
  // After this load the link's rows come from SQL_ds1, so the failing statement below hits the
  // very query the report runs over.
  ASSERT_TRUE(load(QStringLiteral("fr_raschods"), services.settings.fraschodreport));
  // a closed master is opened with its statement, which fails here
  EXPECT_THROW(window->SQL_ds1.open(QStringLiteral("select * from NO_SUCH_TABLE")), shell::DbError);
  window->SpeedButton1Click();
  EXPECT_EQ(messages, QStringList{QStringLiteral("Report error")});
  EXPECT_TRUE(previews.empty());
}

TEST_F(PrintWindow, TemplateEditorFailureSaysReportErrorWithBang) {
  // Without a template the editor is not even called: designed holds a single path at the end,
  // from the second press, while both presses give a message. The text ends in "!", unlike the
  // preview's "Report error".
  window->SpeedButton3Click();  // nothing loaded
  designerWorks = false;
  ASSERT_TRUE(load(QStringLiteral("fr_nomenkl"), services.settings.fnomenkl));
  window->SpeedButton3Click();
  EXPECT_EQ(messages, (QStringList{QStringLiteral("Report error!"), QStringLiteral("Report error!")}));
  EXPECT_EQ(designed, QStringList{path(services.settings.fnomenkl)});
}

// A line that fails to arrive stops the print: a document with lines
// missing is never printed as if it were whole.
TEST_F(PrintWindow, ALineFailingToArrivePrintsNothing) {
  fillSale(QStringLiteral("42"), QStringLiteral("OWN001"), QStringLiteral("BUY001"));
  ASSERT_TRUE(load(QStringLiteral("fr_raschods"), services.settings.ftovcheck));
  // The first line reads, the second fails in the middle of the fetch.
  EXPECT_THROW(window->SQL_ds1.open(QStringLiteral("select FNS, FDESCR, cast(v as integer) as FKOL from (select "
                                                   "FNS, FDESCR, iif(FID = 2, '1', 'x') as v from TDDRASCHOD "
                                                   "where FNUMDOC=?)"),
                                    {QStringLiteral("42")}),
               shell::DbError);
  // A failed fetch must leave the query closed and without rows. If the lines already read stayed
  // behind, the next command could print them as a complete document.
  EXPECT_FALSE(window->SQL_ds1.isOpen());
  EXPECT_TRUE(window->SQL_ds1.source().rows.isEmpty());

  QString error;
  // Both commands stop on the same failure but tell it differently: this one returns the reading
  // error's text, the preview button shows only "Report error".
  EXPECT_FALSE(window->printWithoutPreview(&error));
  EXPECT_TRUE(error.contains(QStringLiteral("Ошибка чтения строк запроса"))) << error.toStdString();
  EXPECT_TRUE(printed.empty());
  window->SpeedButton1Click();
  EXPECT_EQ(messages, QStringList{QStringLiteral("Report error")});
  EXPECT_TRUE(previews.empty());
}

// Behind "Редактор шаблона" with the real editor: its preview reads the rows
// "Просмотр/Печать" reads, and a template the editor refuses gives one box.
TEST_F(PrintWindow, TheTemplateEditorPreviewsThePrintedRowsAndRefusesOnce) {
  shell::FormEnvironment environment;
  environment.showMessage = [this](const QString& text) { messages.append(text); };
  // A second window is needed because the fixture's one has its design hook replaced. This one
  // keeps its own outputs and shares the services and the message list.
  Tf_print plain(environment, services);
  plain.SQL_d1.open(QStringLiteral("select * from TDRASCHOD where FNUMDOC=?"), {QStringLiteral("42")});
  plain.SQL_ds1.open(QStringLiteral("select * from TDDRASCHOD where FNUMDOC=? order by FNS asc"),
                     {QStringLiteral("42")});
  const QString sales = path(services.settings.fraschodreport);
  ASSERT_TRUE(plain.loadDocument(QStringLiteral("fr_raschods"), sales));
  // The commit closes the queries, as the assertion after it confirms, so the editor's preview has
  // to show the sale lines without relying on an open query.
  database.db().commit();  // as after a posting: every query closed
  ASSERT_FALSE(plain.SQL_ds1.isOpen());

  plain.SpeedButton3Click();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  reports::TemplateEditor* editor = nullptr;
  // The click does not hand back the editor, so it is looked up among the top-level windows by the
  // template path it shows.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<reports::TemplateEditor*>(widget); found && found->templatePath() == sales)
      editor = found;
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->previewShowsPage()) << editor->previewMessage().toStdString();
  QStringList texts;
  // pages[0] is valid because previewShowsPage() was asserted above.
  for (const reports::PreparedItem& item : editor->preparedPreview().pages[0].items) texts.append(item.text);
  EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("Сыр Российский"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("Чай черный 100 г"))) << texts.join(u'|').toStdString();

  // "Чек" in Windows-1251: refused by the print and by the editor, told once.
  const QString legacy = folder.filePath(QStringLiteral("forms/legacy.lrf"));
  // These bytes are not valid UTF-8: 0xD7 opens a two-byte sequence, but 0xE5 cannot continue it.
  const QByteArray bytes("template 1\nband title height 5\n  text 0 0 10 5 \"\xd7\xe5\xea\"\n");
  QFile file(legacy);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
  file.close();
  EXPECT_FALSE(plain.loadDocument(QStringLiteral("fr_raschods"), legacy));
  plain.SpeedButton3Click();
  // Counted after both the load and the press, so one message in total is allowed for the two
  // refusals.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("UTF-8"))) << messages[0].toStdString();
  // The editor already open must keep the sales template, and the refused file must keep its
  // bytes: a rewrite after a wrong decoding would destroy the text.
  EXPECT_EQ(editor->templatePath(), sales);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), bytes);
}

TEST_F(PrintWindow, HtmlExportWritesTheChosenFile) {
  window->SQL_nom.open(QStringLiteral("select * from TNOMENKL order by FID"));
  ASSERT_TRUE(load(QStringLiteral("fr_nomenkl"), services.settings.fnomenkl));

  // chosenFile is still empty, so the dialog counts as cancelled, which has to pass without a
  // message.
  window->SpeedButton2Click();  // cancelled
  EXPECT_TRUE(messages.isEmpty());

  // Given without an extension; the export has to add .htm, and the file is looked for under that
  // name.
  chosenFile = folder.filePath(QStringLiteral("goods"));
  window->SpeedButton2Click();
  QFile html(chosenFile + QStringLiteral(".htm"));
  ASSERT_TRUE(html.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(html.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("Сахар песок")));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

  // The folder does not exist, so writing fails. The message has to give the reason after its
  // fixed first line.
  chosenFile = folder.filePath(QStringLiteral("no/such/folder/goods.htm"));
  window->SpeedButton2Click();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Не корректно заданы параметры экспорта!\n")))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("не найдена"))) << messages[0].toStdString();
}

// The web page exported over an older one on a full disk: the older page
// stays, and the operator is told the disk is full, not that it was saved.
TEST_F(PrintWindow, HtmlExportOnAFullDiskKeepsTheOlderPage) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  window->SQL_nom.open(QStringLiteral("select * from TNOMENKL order by FID"));
  ASSERT_TRUE(load(QStringLiteral("fr_nomenkl"), services.settings.fnomenkl));
  disk.fillHolding(QStringLiteral("goods.htm"));
  // Points at the page already on the full disk, so the export is an attempt to replace it.
  chosenFile = disk.file(QStringLiteral("goods.htm"));
  window->SpeedButton2Click();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(disk.keptOlder(QStringLiteral("goods.htm"), messages[0]));
}

TEST_F(PrintWindow, GoodsReceiptPrintsWithoutPreviewThroughTmpFrp) {
  const QString stored = shell::programFolder() + QStringLiteral("tmp.frp");
  QFile old(stored);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // This text is not a stored report. Reading the file back below succeeds only if the print
  // replaced it.
  old.write("an older print");
  old.close();

  fillSale(QStringLiteral("42"), QStringLiteral("OWN001"), QStringLiteral("BUY001"));
  ASSERT_TRUE(load(QStringLiteral("fr_raschods"), services.settings.ftovcheck));
  QString error;
  ASSERT_TRUE(window->printWithoutPreview(&error)) << error.toStdString();
  EXPECT_TRUE(previews.empty());
  ASSERT_EQ(printed.size(), 1U);
  // One page, one copy: the range is built from the prepared report's page count.
  EXPECT_EQ(printedRanges, QStringList{QStringLiteral("1-1 x1")});
  EXPECT_TRUE(pdfShows(pdfText(printed[0]), QStringLiteral("Товарный чек № 42")));
  PreparedReport reread;
  // Reads the stored file back as a report, which shows that it holds the printed document in a
  // loadable form.
  ASSERT_TRUE(reread.load(stored, &error)) << error.toStdString();
  EXPECT_EQ(reread.pages.size(), 1);
}

// A thousand lines prepared and written as PDF; the time is printed for the
// reader, never asserted (a loaded machine must not fail the suite).
TEST_F(PrintWindow, ThousandLineDocumentPreparedAndExportedAsPdf) {
  database.db().exec(QStringLiteral(
      "execute block as declare i integer = 1; begin while (i <= 1000) do begin "
      "insert into TDDRASCHOD (FID, FNUMDOC, FNS, FTOVAR, FKOD, FDESCR, FIZM, FUP, FKOL, FCENAR, FSUMRS, FSKIDKAD) "
      "values (1000 + :i, '1000', :i, 101, '000101', 'Товар номер ' || :i, 'шт', 1, 1, 10.5, 10.5, 0); "
      "i = i + 1; end end"));
  database.db().exec(QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FSUMR, FDATE, FFIRM, FPFIRM) values (1000, "
                                    "'1000', 10500, ?, 'BUY001', 'OWN001')"),
                     {kSaleDate});
  fillSale(QStringLiteral("1000"), QStringLiteral("BUY001"), QStringLiteral("OWN001"));
  ASSERT_TRUE(load(QStringLiteral("fr_raschods"), services.settings.fraschodreport));

  // The time it takes is measured by bench/print_bench.
  PreparedReport prepared;
  reports::ReportError error;
  // Prepares the report without a button, so neither preview nor printer hook is involved.
  ASSERT_TRUE(window->prepareReport(&prepared, &error)) << error.text().toStdString();
  QString pdfError;
  ASSERT_TRUE(reports::exportPdf(prepared, folder.filePath(QStringLiteral("thousand.pdf")), &pdfError))
      << pdfError.toStdString();
  EXPECT_GT(prepared.pages.size(), 10);
  // The last line's text is looked for, so a document cut off before its end would fail.
  EXPECT_TRUE(pdfShows(textOfPdf(folder.filePath(QStringLiteral("thousand.pdf"))), QStringLiteral("Товар номер 1000")));
}

}  // namespace
