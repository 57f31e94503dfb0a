// Measures the resident memory the margin, goods report and consolidated report windows add while they show a
// period's report, and what they keep after closing, beside the same rows held as the report's plain result.
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "reports/goods_reports.h"
#include "reports/ui/marga.h"
#include "reports/ui/svod2.h"
#include "shell/shell_services.h"

#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <functional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The process's resident set, from the kernel's page count.
double residentMiB() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  if (fields.size() < 2) return 0;
  return static_cast<double>(fields[1].toLongLong()) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The starting point of each figure: what earlier figures freed handed back,
// so that a figure does not fill the holes another one left.
double baseline() {
  settle();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  return residentMiB();
}

struct Figure {
  double rawAdded = 0;  // the report's rows held as the plain call returns them
  double shownAdded = 0;
  double keptAfterClose = 0;
  std::size_t rows = 0;
  std::size_t rawRows = 0;
  long long ms = 0;
};

// The group reports' build: every group ticked, "Выборка".
template <typename Window>
void buildGroupReport(Window& window) {
  window.SpeedButton5Click();
  window.SpeedButton2Click();
}
template <typename Window>
std::size_t groupReportRows(const Window& window) {
  return window.report() ? window.report()->rows.size() : 0;
}

// The consolidated report's: every group ticked, "Сформировать отчет" and its question answered.
void buildConsolidated(reports::Tf_svod2& window) {
  window.askOkCancel = [](const QString&, const QString&) { return true; };
  window.SpeedButton5Click();
  window.BitBtn1Click();
}
std::size_t consolidatedRows(const reports::Tf_svod2& window) {
  return static_cast<std::size_t>(window.gridRows()->rowCount());
}

// One build of the report as a person does it: the window opened from the
// menu, the period set, the build, the grid painted.
template <typename Window>
bool showReport(Window& window, const reports::Period& period, const std::function<void(Window&)>& build) {
  window.openFromMenu(QPoint(0, 0));
  window.DateEdit1->setDate(period.from);
  window.DateEdit2->setDate(period.to);
  build(window);
  if (!window.waitForReport(30 * 60 * 1000)) return false;
  settle();
  window.grab();  // the grid asks for its visible rows, as on a screen
  return true;
}

template <typename Window, typename Report>
bool measureWindow(const char* what, shell::ShellServices& services, const reports::Period& period,
                   const std::function<Report()>& plain,
                   const std::function<void(Window&)>& build = buildGroupReport<Window>,
                   const std::function<std::size_t(const Window&)>& shownRows = groupReportRows<Window>) {
  Figure f;
  // The windows are made once, at start-up. A first build, untimed, reads the
  // period's pages into the engine's cache and opens the window's own
  // connection: what stays of it is not the report's.
  Window window(shell::FormEnvironment{}, services);
  if (!showReport(window, period, build)) {
    std::printf("%s: the report did not finish\n", what);
    return false;
  }
  window.close();
  {
    const double before = baseline();
    const Report held = plain();
    f.rawRows = held.rows.size();
    // Only the rows: what the call used besides them is handed back first, as the windows do.
    f.rawAdded = baseline() - before;
  }
  const double before = baseline();
  QElapsedTimer shown;
  shown.start();
  if (!showReport(window, period, build)) {
    std::printf("%s: the report did not finish\n", what);
    return false;
  }
  f.ms = shown.elapsed();
  f.rows = shownRows(window);
  f.shownAdded = residentMiB() - before;
  window.close();
  settle();
  f.keptAfterClose = residentMiB() - before;
  std::printf(
      "%-36s %7zu rows shown in %6lld ms | window shown +%6.1f MiB, after closing +%6.1f MiB | raw: the same rows held "
      "as the report's plain result +%6.1f MiB | ratio %5.2f\n",
      what, f.rows, f.ms, f.shownAdded, f.keptAfterClose, f.rawAdded,
      f.rawAdded > 0.1 ? f.shownAdded / f.rawAdded : 0.0);
  std::fflush(stdout);
  return f.rows == f.rawRows && f.rows > 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const bool full = benchtiming::fullRun();
  benchdata::ShopDatabase shop;
  shell::Db& db = shop.db();
  const int days = full ? 365 : 31;
  const int sales = full ? benchdata::kDocumentSales : benchdata::kDocumentSales / 12;
  const int receipts = full ? benchdata::kDocumentReceipts : benchdata::kDocumentReceipts / 12;
  const QDate first = QDate::currentDate().addDays(-days);
  const reports::Period period{first, first.addDays(days - 1)};
  QElapsedTimer setUp;
  setUp.start();
  benchdata::addDocuments(db, sales, receipts, first, days);
  std::printf("%s run: %d sales, %d receipts over %d days, added in %lld ms; RSS %.1f MiB\n", full ? "full" : "default",
              sales, receipts, days, setUp.elapsed(), residentMiB());

  // The consolidated report's window lists the groups of its warehouse.
  db.exec(QStringLiteral("update TPGROUP set FSKLAD = 1"));
  db.commit();
  shell::ShellServices services(db);
  services.settings.sklad = QStringLiteral("1");
  services.settings.firm = QStringLiteral("1");
  std::vector<int> groups;
  for (const reports::GroupItem& g : reports::liveGroups(db)) groups.push_back(g.key);
  const reports::GroupFilter all(groups);

  bool ok = measureWindow<reports::TF_marga, reports::MarginReport>(
      "margin, warehouse 1", services, period, [&] { return reports::marginReport(db, 1, period, all); });
  ok = measureWindow<reports::TF_prodagi, reports::MovementReport>(
           "goods report, sales of warehouse 1", services, period,
           [&] { return reports::movementReport(db, reports::MovementKind::Sales, 1, period, all); }) &&
       ok;
  ok = measureWindow<reports::Tf_svod2, reports::ConsolidatedReport>(
           "consolidated report, warehouse 1", services, period,
           [&] {
             return reports::consolidatedReport(db, reports::ConsolidatedRequest{period, 1, groups, false});
           },
           buildConsolidated, consolidatedRows) &&
       ok;
  return ok ? 0 : 1;
}
