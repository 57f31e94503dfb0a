// Measures the resident memory the margin, goods report, consolidated report, profitability and stock-by-property
// windows add while they show a period's report, and what they keep after closing, beside the same rows held as the
// report's plain result.
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "pricing/repricing_picker.h"
#include "reports/goods_reports.h"
#include "reports/goods_stock_reports.h"
#include "reports/profitability.h"
#include "reports/ui/marga.h"
#include "reports/ui/oem_ost.h"
#include "reports/ui/pribyl.h"
#include "reports/ui/svod2.h"
#include "shell/number_locale.h"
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
  double keptAfterDiscard = 0;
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

// The profitability's: the picker's "Рассчитать для группы" over the list
// it shows (the whole catalogue once the group is left).
std::function<void(reports::Tf_pribyl&)> buildProfit(const catalog::GoodsListQuery& list) {
  return [list](reports::Tf_pribyl& window) { window.groupComputation(list); };
}
std::size_t profitRows(const reports::Tf_pribyl& window) { return static_cast<std::size_t>(window.rowsWritten()); }
// Its table stays while it is closed; "Очистить отчет" discards it.
void clearProfit(reports::Tf_pribyl& window) { window.SpeedButton2Click(); }

// The stock by property's: the group filter on, every group ticked, "Выборка".
void buildPropertyStock(reports::Tf_oem_ost& window) {
  window.chbx_grp->setChecked(true);
  window.SpeedButton6->click();
  window.SpeedButton2Click();
}
std::size_t propertyRows(const reports::Tf_oem_ost& window) {
  return static_cast<std::size_t>(window.gridRows()->rowCount());
}
// Its rows stay while it is closed; a scan of a code no goods item has
// empties the list.
void discardPropertyStock(reports::Tf_oem_ost& window) {
  window.Edit2->setText(QStringLiteral("no such code"));
  window.scan();
}

template <typename Report>
std::size_t heldRows(const Report& report) {
  if constexpr (requires { report.rows; })
    return report.rows.size();
  else
    return report.size();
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

// The stock by property has no period and reads while the button is down.
bool showReport(reports::Tf_oem_ost& window, const reports::Period&,
                const std::function<void(reports::Tf_oem_ost&)>& build) {
  window.openFromMenu(QPoint(0, 0));
  build(window);
  settle();
  window.grab();
  return true;
}

template <typename Window, typename Report>
bool measureWindow(const char* what, shell::ShellServices& services, const reports::Period& period,
                   const std::function<Report()>& plain,
                   const std::function<void(Window&)>& build = buildGroupReport<Window>,
                   const std::function<std::size_t(const Window&)>& shownRows = groupReportRows<Window>,
                   const std::function<void(Window&)>& discard = {}) {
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
  // A window that keeps its rows while closed starts the measured build empty.
  if (discard) discard(window);
  {
    const double before = baseline();
    const Report held = plain();
    f.rawRows = heldRows(held);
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
  QString discarded;
  if (discard) {
    discard(window);
    settle();
    f.keptAfterDiscard = residentMiB() - before;
    discarded = QStringLiteral(", after discarding +%1 MiB").arg(f.keptAfterDiscard, 6, 'f', 1);
  }
  std::printf(
      "%-36s %7zu rows shown in %6lld ms | window shown +%6.1f MiB, after closing +%6.1f MiB%s | raw: the same rows "
      "held as the report's plain result +%6.1f MiB | ratio %5.2f\n",
      what, f.rows, f.ms, f.shownAdded, f.keptAfterClose, qPrintable(discarded), f.rawAdded,
      f.rawAdded > 0.1 ? f.shownAdded / f.rawAdded : 0.0);
  std::fflush(stdout);
  return f.rows == f.rawRows && f.rows > 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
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

  // The shop's goods carry no OEM codes: each gets one it shares with three
  // others, behind what its extra property holds. The default run gives them
  // to every tenth goods item, and both windows below list those alone.
  db.exec(full ? QStringLiteral("update TNOMENKL set FSROK = trim(FSROK) || ' oem=' || mod(FID, 50000)")
               : QStringLiteral("update TNOMENKL set FSROK = trim(FSROK) || ' oem=' || mod(FID, 50000) "
                                "where mod(FID, 10) = 0"));
  db.commit();

  // The profitability of the whole catalogue (the default run: of the goods
  // with an OEM code): the firm and warehouse the window opens with.
  const catalog::GoodsListQuery catalogue = full ? stock::pickerAllGoods() : [] {
    catalog::GoodsListQuery oem;
    oem.rows = catalog::GoodsRows::Property;
    oem.text = QStringLiteral("oem=");
    return oem;
  }();
  const reports::ProfitFilter profitFilter{period, services.settings.firm, 1, reports::goodsListGroup(catalogue)};
  ok = measureWindow<reports::Tf_pribyl, std::vector<reports::ProfitRow>>(
           full ? "profitability, whole catalogue" : "profitability, goods with an OEM code", services, period,
           [&] { return reports::groupProfit(db, reports::profitGoodsList(db, catalogue), profitFilter); },
           buildProfit(catalogue), profitRows, clearProfit) &&
       ok;

  reports::PropertyRequest property;
  property.prefix = QStringLiteral("oem=");
  property.groups = all;
  property.warehouse = 1;
  ok = measureWindow<reports::Tf_oem_ost, std::vector<reports::PropertyRow>>(
           "stock by property, every group", services, period, [&] { return reports::propertyStock(db, property); },
           buildPropertyStock, propertyRows, discardPropertyStock) &&
       ok;
  return ok ? 0 : 1;
}
