// Times a scan at the sale window: from the Enter of a scanned code typed into the entry line to the line shown and the
// totals updated, beside the raw indexed look-up of its goods.
#include "bench/connection_kinds.h"
#include "bench/scan_timing.h"
#include "bench/shop_data.h"
#include "sale/ui/raschod.h"
#include "sale/ui/sale_lines_model.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void send(QWidget* widget, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  QTemporaryDir logs;
  shell::ShellServices services(db);
  services.logs = shell::Logs(logs.path());
  services.session.rights = 7;
  services.settings.sklad = QStringLiteral("1");
  services.settings.nomess = true;

  sale::Tf_raschod window({}, services);
  window.tellHook = [](const QString&) {};
  window.askHook = [](const QString&, const QString&) { return false; };
  window.resize(1024, 700);
  window.openNewSale();
  QApplication::processEvents();

  const std::vector<QString> codes = benchscan::plainCodes();
  benchscan::RawScan raw(db);
  const benchscan::Figures rawFigures = benchscan::timeEach(codes, [&](const QString& c) { raw.goodsRow(c); });

  // The digits go in untimed; the Enter, the line, the totals and painting
  // the grid are timed. A sale holds a few lines, not thousands.
  int shown = 0;
  const auto typeDigits = [&](const QString& c) {
    window.document().clearLines();
    window.refreshLines();
    for (const QChar digit : c) send(window.Edit2, digit.unicode(), QString(digit));
  };
  const benchscan::Figures scan = benchscan::timeEach(
      codes,
      [&](const QString&) {
        send(window.Edit2, Qt::Key_Return, QStringLiteral("\r"));
        window.StringGrid2->viewport()->repaint();
        if (window.linesModel()->rowCount() == 1 && !window.e_sum_r->text().isEmpty()) ++shown;
      },
      typeDigits);
  std::printf("scan at the sale window, %d codes on %d goods:\n", benchscan::kCodes, benchdata::kGoods);
  std::printf(
      "Enter to line and totals shown         median %8.1f us (raw %6.1f, +%6.1f), p99 %8.1f us (raw %6.1f, +%6.1f)\n",
      scan.medianUs, rawFigures.medianUs, scan.medianUs - rawFigures.medianUs, scan.p99Us, rawFigures.p99Us,
      scan.p99Us - rawFigures.p99Us);
  std::printf("lines shown: %d of %d\n", shown / 2, benchscan::kCodes);
  // The ceiling leaves more than ten times the measured time, also through
  // the server under load (p99 up to about 7 ms).
  return shown == 2 * benchscan::kCodes && scan.p99Us <= rawFigures.p99Us + 100000.0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return benchdata::onEmbeddedAndServer(measure) ? 0 : 1;
}
