// Times the service journal of a month (its first page with the count, and the total of each payment kind) and
// the service journal window's listing, each beside a raw read of the month's documents, on the shop with a year
// of service documents added.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "services/service_journal.h"
#include "services/ui/joperu.h"
#include "services/ui/rows_model.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Ten times the ratios measured to the raw read of the month (README): the first page with the count 2.3x to
// 2.8x, the totals 0.6x to 1.1x, the window's listing 4.0x to 4.4x.
constexpr double kListCeiling = 28.0;
constexpr double kTotalsCeiling = 11.0;
constexpr double kWindowCeiling = 44.0;
constexpr int kPage = 100;

bool measureJournal(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  QElapsedTimer loading;
  loading.start();
  benchdata::addServices(db);
  std::printf("%s: %d service documents of a year added in %.1f s\n", run.kind, benchdata::kServiceDocuments,
              loading.nsecsElapsed() / 1e9);
  const int rounds = benchtiming::rounds(9, 3);
  const services::JournalPeriod month{QDate::currentDate().addDays(-30), QDate::currentDate()};

  // The raw read: the month's documents with every column the journal shows, read whole.
  int rawRows = 0;
  const long long rawUs = benchtiming::medianMicros(
      [&] {
        QSqlQuery q = db.exec(QStringLiteral("select a.fid, a.fdate, a.ftime, a.fsum, a.fko, a.fclient from tjusluga a "
                                             "where a.fdate between ? and ?"),
                              {month.from, month.to});
        rawRows = 0;
        while (shell::Db::next(q)) {
          for (int c = 0; c < 6; ++c) q.value(c);
          ++rawRows;
        }
        db.commit();
      },
      rounds);

  int count = 0;
  int listed = 0;
  const long long listUs = benchtiming::medianMicros(
      [&] {
        services::ServiceJournalPages pages(db, month);
        listed = static_cast<int>(pages.page(0, kPage).size());
        count = services::journalCount(db, month);
        db.commit();
      },
      rounds);
  std::optional<shell::Currency> all;
  const long long totalsUs = benchtiming::medianMicros(
      [&] {
        all = services::journalTotal(db, month, -1);
        for (int kind = 0; kind < 3; ++kind) services::journalTotal(db, month, kind);
        db.commit();
      },
      rounds);

  // The window: the period listed by its button (first page, count, the total read behind).
  QTemporaryDir folder;
  shell::ShellServices services(db);
  services.logs = shell::Logs(folder.path());
  services.session.rights = 7;
  QStringList said;
  services::Tf_joperu window(shell::FormEnvironment{false, [&said](const QString& t) { said << t; }}, services);
  window.openFromMenu(QPoint(0, 0), true);
  window.DateEdit1->setDate(month.from);
  window.DateEdit2->setDate(month.to);
  const long long windowUs = benchtiming::medianMicros(
      [&] {
        window.SpeedButton8Click();
        QApplication::processEvents();
      },
      rounds);
  const int windowRows = window.documentModel()->rowCount();
  window.close();
  db.commit();

  std::printf("%s: the month's %d documents (median of %d rounds)\n", run.kind, rawRows, rounds);
  std::printf("  raw read of the month: %.2f ms\n", rawUs / 1000.0);
  std::printf("  first page (%d rows) and the count: %.2f ms (%.2fx the raw read; ceiling %.0fx)\n", listed,
              listUs / 1000.0, benchtiming::ratio(listUs, rawUs), kListCeiling);
  std::printf("  totals of every kind and each of the three: %.2f ms (%.2fx the raw read; ceiling %.0fx)\n",
              totalsUs / 1000.0, benchtiming::ratio(totalsUs, rawUs), kTotalsCeiling);
  std::printf("  the window's listing: %.2f ms (%.2fx the raw read; ceiling %.0fx)\n", windowUs / 1000.0,
              benchtiming::ratio(windowUs, rawUs), kWindowCeiling);
  bool ok = true;
  if (count != rawRows || listed != std::min(kPage, rawRows) || windowRows < listed || !all || !said.isEmpty()) {
    std::printf("FAIL: count %d, listed %d, window %d, total %s; %s\n", count, listed, windowRows,
                all ? "read" : "none", qUtf8Printable(said.join(u'\n')));
    ok = false;
  }
  return ok && benchtiming::ratio(listUs, rawUs) <= kListCeiling &&
         benchtiming::ratio(totalsUs, rawUs) <= kTotalsCeiling && benchtiming::ratio(windowUs, rawUs) <= kWindowCeiling;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  // The default run measures the embedded file; DERADO7RE_FULL_BENCH=1 adds the server and every round.
  if (benchtiming::fullRun()) return benchdata::onEmbeddedAndServer(measureJournal) ? 0 : 1;
  benchdata::ShopDatabase shop;
  benchdata::ShopRun run{"embedded", shop.db()};
  return measureJournal(run) ? 0 : 1;
}
