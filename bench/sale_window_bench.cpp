// Times a scan at the sale window: from the Enter of a scanned code typed into the entry line to the line shown, the
// totals updated and what changed painted, beside the raw indexed look-up of its goods.
#include "bench/connection_kinds.h"
#include "bench/scan_timing.h"
#include "bench/shop_data.h"
#include "sale/ui/raschod.h"
#include "sale/ui/sale_lines_model.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"
#include "shell/ui/cached_frames_style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Codes timed a run: enough for a stable p99 by default, the full count on request.
int scans() { return benchscan::timedCodes(500); }

void send(QWidget* widget, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

double percentile(std::vector<double> us, int p) {
  std::sort(us.begin(), us.end());
  return us[std::min(us.size() - 1, us.size() * p / 100)];
}

bool measure(benchdata::ShopRun& run) {
  if (benchscan::skipped(run.kind)) return true;
  shell::Db& db = run.db;
  QTemporaryDir logs;
  shell::ShellServices services(db);
  services.logs = shell::Logs(logs.path());
  services.session.rights = 7;
  services.settings.sklad = QStringLiteral("1");
  services.settings.nomess = true;  // the same code again raises its line

  sale::Tf_raschod window({}, services);
  window.tellHook = [](const QString&) {};
  window.askHook = [](const QString&, const QString&) { return false; };
  window.resize(1024, 700);
  window.openNewSale();
  QApplication::processEvents();
  benchscan::PaintWatch grid(window.StringGrid2->viewport());
  benchscan::PaintWatch whole(nullptr);

  const std::vector<QString> codes = benchscan::plainCodes(scans());
  benchscan::RawScan raw(db);
  const benchscan::Figures rawFigures = benchscan::timeEach(codes, [&](const QString& c) { raw.goodsRow(c); });

  // The digits go in untimed and painted; the Enter, the line, the totals
  // and painting what they changed are timed. A sale holds a few lines, not
  // thousands. `again`: the code is scanned once before, so that its line is
  // raised instead of added.
  const auto typeDigits = [&](const QString& c, bool again) {
    whole.counting = false;  // what a scan paints, not its typing
    window.document().clearLines();
    window.refreshLines();
    // The cleared grid is laid out on a timer, and the repaint that layout
    // asks for comes at the next turn: both go before the timing, or the
    // whole grid's repaint of the last sale's end is counted in the scan.
    QApplication::processEvents();
    QApplication::processEvents();
    if (again) {
      for (const QChar digit : c) send(window.Edit2, digit.unicode(), QString(digit));
      send(window.Edit2, Qt::Key_Return, QStringLiteral("\r"));
    }
    for (const QChar digit : c) send(window.Edit2, digit.unicode(), QString(digit));
    QApplication::processEvents();
    grid.clear();
    whole.clear();
    whole.counting = true;
  };
  qint64 gridPaints = 0, gridArea = 0, windowPaints = 0, windowArea = 0;
  int shown = 0;
  std::vector<double> readyUs;  // the Enter handled: the line and the totals set, nothing painted yet
  const auto enter = [&](bool again) {
    QElapsedTimer timer;
    timer.start();
    send(window.Edit2, Qt::Key_Return, QStringLiteral("\r"));
    readyUs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    QApplication::processEvents();  // the updates the scan asked for are painted
    const QString quantity = again ? QStringLiteral("2") : QStringLiteral("1");
    if (window.linesModel()->rowCount() == 1 && window.document().cell(1, sale::ColQuantity) == quantity &&
        !window.e_sum_r->text().isEmpty() && grid.paints > 0)
      ++shown;
    gridPaints += grid.paints;
    gridArea += grid.area;
    windowPaints += whole.paints;
    windowArea += whole.area;
  };
  const QRect viewport = window.StringGrid2->viewport()->rect();
  std::printf("scan at the sale window, %d codes on %d goods:\n", scans(), benchdata::kGoods);
  bool within = true;
  for (const bool again : {false, true}) {
    gridPaints = gridArea = windowPaints = windowArea = 0;
    shown = 0;
    readyUs.clear();
    whole.clearDetail();
    const benchscan::Figures scan = benchscan::timeEach(
        codes, [&](const QString&) { enter(again); }, [&](const QString& c) { typeDigits(c, again); });
    const double scanned = 2.0 * scans();
    std::printf("%s median %8.1f us (raw %6.1f, +%6.1f), p99 %8.1f us (raw %6.1f, +%6.1f)\n",
                again ? "Enter to its line raised, painted   " : "Enter to a new line shown, painted  ", scan.medianUs,
                rawFigures.medianUs, scan.medianUs - rawFigures.medianUs, scan.p99Us, rawFigures.p99Us,
                scan.p99Us - rawFigures.p99Us);
    // The first pass only warms up.
    readyUs.erase(readyUs.begin(), readyUs.begin() + scans());
    std::printf("  of which the line and the totals ready: median %8.1f us, p99 %8.1f us\n", percentile(readyUs, 50),
                percentile(readyUs, 99));
    std::printf("  painted a scan: the grid %.1f times, %.1f%% of its %dx%d view; in all %.1f widgets, %.0f px\n",
                gridPaints / scanned, 100.0 * gridArea / scanned / (viewport.width() * viewport.height()),
                viewport.width(), viewport.height(), windowPaints / scanned, windowArea / scanned);
    if (benchscan::PaintWatch::detailed()) whole.printDetail(scanned);
    benchscan::saveScreen(again ? "sale-raised" : "sale-new");
    std::printf("  lines shown: %d of %d\n", shown / 2, scans());
    // The ceiling leaves more than ten times the measured time, also through
    // the server under load (p99 up to about 7 ms).
    within = within && shown == 2 * scans() && scan.p99Us <= rawFigures.p99Us + 100000.0;
  }
  return within;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  shell::installCachedFramesStyle();  // as the program styles itself
  return benchdata::onEmbeddedAndServer(measure) ? 0 : 1;
}
