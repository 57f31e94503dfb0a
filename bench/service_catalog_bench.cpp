// Times the services catalogue window opened and filtered on 20,000 services, each beside a raw read of the first
// page, and 5,000 service labels prepared and written as PDF beside a plain read of the same rows.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "reports/report.h"
#include "reports/ui/report_output.h"
#include "services/service_labels.h"
#include "services/ui/rows_model.h"
#include "services/ui/usluga.h"
#include "shell/number_locale.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Ten times the ratios measured to the raw first page (README): the opening 0.8x to 0.9x, the filter 2.5x to 4.4x.
constexpr double kOpeningCeiling = 9.0;
constexpr double kFilterCeiling = 44.0;
// Keys 1 to 5,000 are used both for the labels and for the plain read, so the services must hold
// each of these ids; a gap shows as rawRows below kLabels and fails the run.
constexpr int kLabels = 5'000;
// The labels may take some hundred times the plain read (a page drawn per few labels); the test fails at ten
// times the measured ratio.
constexpr double kLabelsCeiling = 2'500.0;

// `where` is pasted into the SQL text as a finished condition, not bound, so it must be valid SQL
// by itself. The median covers running the query, fetching up to 100 rows and the commit.
long long rawFirstPage(shell::Db& db, const QString& where, int rounds) {
  return benchtiming::medianMicros(
      [&] {
        QSqlQuery q = db.exec(QStringLiteral("select first 100 fid, fdescr, fcena, fmaxskidka, fshkod, ffirm, fgroup "
                                             "from tusluga where ") +
                              where + QStringLiteral(" order by fdescr asc, fid asc"));
        // The values are dropped, but asking for all seven columns puts the cost of handing them
        // over into the raw time.
        while (shell::Db::next(q))
          for (int c = 0; c < 7; ++c) q.value(c);
        // The window's rounds commit inside the timed part too, so both sides of the ratio carry
        // that cost.
        db.commit();
      },
      rounds);
}

// 5,000 labels through the barcode label template: the rows read, the report prepared, the PDF written.
bool measureLabels(shell::Db& db, int rounds) {
  // Holds the copied templates and the PDF, and is deleted with its contents when the function
  // returns.
  QTemporaryDir folder;
  const QDir forms(QStringLiteral(DERADO7RE_FORMS_DIR));
  // QFile::copy does not create directories, so forms must exist before the templates are copied.
  QDir(folder.path()).mkpath(QStringLiteral("forms"));
  for (const char* name : {"shkod.lrf", "cennik2.lrf"})
    QFile::copy(forms.filePath(QString::fromLatin1(name)),
                folder.filePath(QStringLiteral("forms/") + QString::fromLatin1(name)));
  shell::setProgramFolder(folder.path());
  QList<int> keys;
  for (int key = 1; key <= kLabels; ++key) keys << key;

  int rawRows = 0;
  const long long rawUs = benchtiming::medianMicros(
      [&] {
        QSqlQuery q = db.exec(QStringLiteral("select fid, fdescr, fshkod, fcena, fdate from tusluga "
                                             "where fid between 1 and ?"),
                              {kLabels});
        // Started again each round, so that it ends as one round's count: three rounds would
        // otherwise add up to 15,000 and fail the comparison with kLabels.
        rawRows = 0;
        while (shell::Db::next(q)) {
          for (int c = 0; c < 5; ++c) q.value(c);
          ++rawRows;
        }
        db.commit();
      },
      rounds);

  // Shared by all the runs: once one fails, the && in oneRun skips preparing and writing in the
  // later ones. Their times then mean little, but the result is already a failure.
  bool ok = true;
  long long readUs = 0;
  qsizetype pages = 0;
  const QString pdf = folder.filePath(QStringLiteral("labels.pdf"));
  reports::Report report;
  // One whole run over a template. It hands back its gathering time and page count through readUs
  // and pages, which the next run overwrites.
  const auto oneRun = [&](const QString& templatePath) {
    QElapsedTimer timer;
    timer.start();
    services::ServiceLabelList list;
    list.add(db, keys, u'.');
    db.commit();
    // Taken in the middle of the run, so this gathering time is also part of the total that
    // medianMicros measures around oneRun.
    readUs = timer.nsecsElapsed() / 1000;
    reports::PreparedReport prepared;
    QString message;
    // Order matters here: the list must hold all the labels before the report is prepared, and
    // only a prepared report goes on to the PDF.
    ok = ok && list.size() == kLabels &&
         services::prepareServiceLabels(report, templatePath, list, {QStringLiteral("Салон"), {}, {}}, &prepared,
                                        &message) &&
         reports::exportPdf(prepared, pdf);
    if (!message.isEmpty()) std::printf("%s\n", qUtf8Printable(message));
    pages = prepared.pages.size();
  };
  const long long labelsUs = benchtiming::medianMicros([&] { oneRun(QStringLiteral("forms\\shkod.lrf")); }, rounds);
  // Pages and gathering time are copied now, from the last barcode round, because the price tag
  // run below overwrites both.
  const qsizetype labelPages = pages;
  const long long readOnlyUs = readUs;
  // The price tags' time is only printed, not held to a ceiling, yet a failure in this run still
  // clears `ok`.
  const long long tagsUs = benchtiming::medianMicros([&] { oneRun(QStringLiteral("forms\\cennik2.lrf")); }, 1);
  // Set back before `folder` is destroyed, so the program folder does not go on naming a deleted
  // directory.
  shell::setProgramFolder(QString());

  const double ratio = benchtiming::ratio(labelsUs, rawUs);
  std::printf("%d service labels (median of %d rounds)\n", kLabels, rounds);
  std::printf("  plain read of the %d rows: %.2f ms\n", rawRows, rawUs / 1000.0);
  std::printf("  the print list gathered (one read per service, as the window adds them): %.1f ms (%.1fx)\n",
              readOnlyUs / 1000.0, benchtiming::ratio(readOnlyUs, rawUs));
  std::printf(
      "  barcode labels gathered, prepared (%lld pages) and written as PDF: %.0f ms (%.0fx the plain read; "
      "ceiling %.0fx)\n",
      static_cast<long long>(labelPages), labelsUs / 1000.0, ratio, kLabelsCeiling);
  std::printf("  big price tags the same way, one round: %.0f ms (%.0fx)\n", tagsUs / 1000.0,
              benchtiming::ratio(tagsUs, rawUs));
  if (!ok || rawRows != kLabels || labelPages < 1) {
    std::printf("FAIL: the labels were not prepared and written as they should be\n");
    return false;
  }
  // Only the barcode labels decide: with a plain read of 4 ms they may take up to 10 s.
  return ratio <= kLabelsCeiling;
}

// Returns true when the window showed the right rows without a message and both ratios kept to
// their ceilings; on the embedded run the labels must pass as well.
bool measureCatalogue(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  QElapsedTimer loading;
  loading.start();
  benchdata::addServices(db);
  std::printf("%s: %d services added in %.1f s\n", run.kind, benchdata::kServices, loading.nsecsElapsed() / 1e9);
  const int rounds = benchtiming::rounds(9, 3);

  // Declared before the services and the window, as `said` is before the window, so that each
  // outlives what uses it: locals are destroyed in reverse order.
  QTemporaryDir folder;
  shell::ShellServices services(db);
  services.logs = shell::Logs(folder.path());
  services.session.rights = 5;
  QStringList said;
  services::Tf_usluga window(shell::FormEnvironment{false, [&said](const QString& t) { said << t; }}, services);
  // Answers the window's question in place of a user. The text must stay the same as in the raw
  // filter's like pattern below, or the two would time different searches.
  window.dialogs.askText = [](const QString&, const QString&) { return std::optional<QString>(QStringLiteral("f-3")); };

  const long long rawUs = rawFirstPage(db, QStringLiteral("fud = 0"), rounds);
  const long long openUs = benchtiming::medianMicros(
      [&] {
        // Pending events are handled inside the timed part, so work the opening leaves to the
        // event loop is counted; hiding the window lets the next round open it again.
        window.openFromMenu(QPoint(0, 0), 5);
        QApplication::processEvents();
        window.hide();
        db.commit();
      },
      rounds);
  const int opened = window.serviceModel()->rowCount();
  const long long rawFilterUs = rawFirstPage(db, QStringLiteral("fud = 0 and fdopf like '%f-3%' escape '\\'"), rounds);
  const long long filterUs = benchtiming::medianMicros(
      [&] {
        window.MenuItem2Click();
        window.MenuItem14Click();
        QApplication::processEvents();
        db.commit();
      },
      rounds);
  // Counted before fetchAll, this is what the filter itself loaded; the count after it is the
  // whole result.
  const int filtered = window.serviceModel()->rowCount();
  window.serviceModel()->fetchAll();
  const int allFiltered = window.serviceModel()->rowCount();
  window.close();
  db.commit();

  std::printf("%s: the catalogue of %d services (median of %d rounds)\n", run.kind, benchdata::kServices, rounds);
  std::printf("  raw first page: %.2f ms; the window opened (%d rows shown): %.2f ms (%.1fx)\n", rawUs / 1000.0, opened,
              openUs / 1000.0, benchtiming::ratio(openUs, rawUs));
  std::printf(
      "  raw first page of the filter: %.2f ms; the extra-property filter (%d of %d rows): %.2f ms (%.1fx); "
      "ceilings %.0fx and %.0fx\n",
      rawFilterUs / 1000.0, filtered, allFiltered, filterUs / 1000.0, benchtiming::ratio(filterUs, rawFilterUs),
      kOpeningCeiling, kFilterCeiling);
  // One service in ten must match f-3: 2,000 of the 20,000. A message from the window also fails
  // the run.
  bool ok = opened > 0 && allFiltered == benchdata::kServices / 10 && said.isEmpty();
  if (!ok) std::printf("FAIL: opened %d, filtered %d; %s\n", opened, allFiltered, qUtf8Printable(said.join(u'\n')));
  // Each time is held against its own raw read: with both raw reads at 2 ms, the opening may take
  // 18 ms and the filter 88 ms.
  ok = ok && benchtiming::ratio(openUs, rawUs) <= kOpeningCeiling &&
       benchtiming::ratio(filterUs, rawFilterUs) <= kFilterCeiling;
  // The labels are the report layer's work, not the connection's: the embedded run alone.
  if (QByteArray(run.kind) == "embedded") ok = measureLabels(db, benchtiming::rounds(3, 1)) && ok;
  // measureLabels stands left of the &&, so the labels are measured and printed even when the
  // catalogue has failed.
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin when constructed; offscreen
  // lets the window run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  // The default run measures the embedded file; DERADO7RE_FULL_BENCH=1 adds the server and every round.
  if (benchtiming::fullRun()) return benchdata::onEmbeddedAndServer(measureCatalogue) ? 0 : 1;
  benchdata::ShopDatabase shop;
  // The kind is more than a label for the printout: measureCatalogue compares it with "embedded"
  // to decide whether the labels are measured.
  benchdata::ShopRun run{"embedded", shop.db()};
  return measureCatalogue(run) ? 0 : 1;
}
