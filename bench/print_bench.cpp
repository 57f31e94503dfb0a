// Times a thousand-line sale invoice prepared by the print window and written
// as PDF, beside a plain read of the same lines in the same run.
#include "bench_timing.h"
#include "reports/ui/print.h"
#include "reports/ui/report_output.h"
#include "shell/number_locale.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "support/test_database.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Builds one sale of a thousand lines in a test database, has the print window open and prepare
// it, and writes the result as PDF. The window finds its form through the program folder, so the
// forms are copied and the folder set before anything is loaded. Each round of preparation opens
// the queries anew, while the PDF rounds all export the report left by the last one. Times are
// only printed; the exit code depends on the row count, the page count and the success of each
// step.
const int kLines = 1000;

// The header and its lines are tied by document number '1000', and the header names both firms by
// their FOBJECT codes, which the print window's queries look up later. The total matches the
// lines: 1000 * 10.5 = 10500.
void insertSale(shell::Db& db) {
  const char* firm = "insert into TFIRM (FID, FOBJECT, FSHORTNAME, FADDRESS, FINN, FPRIZNAK) values (?, ?, ?, ?, ?, ?)";
  db.exec(firm, {902, "OWN001", "ИП Магазин", "г. Тверь, ул. Садовая, 7", "690200000002", 0});
  db.exec(firm, {903, "BUY001", "ООО Покупатель", "г. Клин, ул. Мира, 5", "5020000003", 2});
  // The loop's limit is written out in the statement and must agree with kLines, or the row check
  // at the end fails.
  db.exec(QStringLiteral(
      "execute block as declare i integer = 1; begin while (i <= 1000) do begin "
      "insert into TDDRASCHOD (FID, FNUMDOC, FNS, FTOVAR, FKOD, FDESCR, FIZM, FUP, FKOL, FCENAR, FSUMRS, FSKIDKAD) "
      "values (1000 + :i, '1000', :i, 101, '000101', 'Товар номер ' || :i, 'шт', 1, 1, 10.5, 10.5, 0); "
      "i = i + 1; end end"));
  db.exec(QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FSUMR, FDATE, FFIRM, FPFIRM) values (1000, '1000', "
                         "10500, ?, 'BUY001', 'OWN001')"),
          {QDate(2024, 3, 6)});
  db.commit();
}

}  // namespace

int main(int argc, char** argv) {
  // Has to be set before QApplication is built, which picks its platform plugin then; offscreen
  // lets the benchmark run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  // The first argument sets the rounds. Text that is no number gives 0 from atoi and is raised to
  // 1, so at least one round runs.
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

  QTemporaryDir folder;
  const QDir forms(QStringLiteral(DERADO7RE_FORMS_DIR));
  QDir(folder.path()).mkpath(QStringLiteral("forms"));
  for (const QString& file : forms.entryList({QStringLiteral("*.lrf")}, QDir::Files))
    QFile::copy(forms.filePath(file), folder.filePath(QStringLiteral("forms/") + file));
  shell::setProgramFolder(folder.path());

  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  insertSale(db);
  shell::ShellServices services(db);
  services.settings = shell::Settings::defaults();
  services.session.rights = 3;
  reports::Tf_print window(
      shell::FormEnvironment{false, [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }},
      services);

  // Used by both the window and the raw read, so the two sides fetch the same rows in the same
  // order.
  const QString lines = QStringLiteral("select * from TDDRASCHOD where FNUMDOC=? order by FNS asc");
  // Opens the header, the lines, the buyer and the seller, in that order, and then loads the form;
  // its result tells whether the form was loaded.
  auto fill = [&] {
    window.SQL_d1.open(QStringLiteral("select * from TDRASCHOD where FNUMDOC=?"), {QStringLiteral("1000")});
    window.SQL_ds1.open(lines, {QStringLiteral("1000")});
    window.SQL_firm1.open(QStringLiteral("select * from TFIRM where FOBJECT=?"), {QStringLiteral("BUY001")});
    window.SQL_firm2.open(QStringLiteral("select * from TFIRM where FOBJECT=?"), {QStringLiteral("OWN001")});
    return window.loadDocument(QStringLiteral("fr_raschods"),
                               shell::resolveProgramPath(services.settings.fraschodreport));
  };

  // The raw database operation: every line read with every column.
  int rawRows = 0;
  const long long rawUs = benchtiming::medianMicros(
      [&] {
        QSqlQuery query = db.exec(lines, {QStringLiteral("1000")});
        rawRows = 0;
        const int columns = query.record().count();
        while (query.next()) {
          for (int column = 0; column < columns; ++column) query.value(column);
          ++rawRows;
        }
      },
      rounds);

  bool ok = true;
  qsizetype pages = 0;
  const QString pdf = folder.filePath(QStringLiteral("thousand.pdf"));
  reports::PreparedReport prepared;
  const long long prepareUs = benchtiming::medianMicros(
      [&] {
        // Opening the queries counts as part of preparing. Once a step fails, ok keeps the later
        // rounds from doing the work, and the run ends as failed.
        ok = ok && fill();
        prepared = {};
        ok = ok && window.prepareReport(&prepared);
        pages = prepared.pages.size();
      },
      rounds);
  // Each round writes the same file again from the report prepared last.
  const long long pdfUs = benchtiming::medianMicros([&] { ok = ok && reports::exportPdf(prepared, pdf); }, rounds);
  shell::setProgramFolder(QString());

  std::printf("sale invoice of %d lines (median of %d rounds)\n", kLines, rounds);
  // Whole milliseconds are printed, cut and not rounded: 1999 microseconds show as 1 ms. The
  // ratios are taken from the microseconds.
  std::printf("  plain read of the %d lines: %lld ms\n", rawRows, rawUs / 1000);
  std::printf("  opened and prepared (%lld pages): %lld ms (%.1fx the plain read)\n", static_cast<long long>(pages),
              prepareUs / 1000, benchtiming::ratio(prepareUs, rawUs));
  std::printf("  written as PDF: %lld ms (%.1fx the plain read)\n", pdfUs / 1000, benchtiming::ratio(pdfUs, rawUs));
  std::printf("  together: %lld ms (%.1fx the plain read)\n", (prepareUs + pdfUs) / 1000,
              benchtiming::ratio(prepareUs + pdfUs, rawUs));
  // A thousand lines must fill more than ten pages, so a report prepared without its lines doesn't
  // count as a success.
  if (!ok || rawRows != kLines || pages <= 10) {
    std::printf("FAIL: the invoice was not prepared and written as it should be\n");
    return 1;
  }
  return 0;
}
