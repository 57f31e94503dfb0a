// Times a scan at the desk (SHKOD_V and vibor2 on an ordinary barcode) beside the raw indexed look-up of its goods.
#include "bench/connection_kinds.h"
#include "bench/scan_timing.h"
#include "bench/shop_data.h"
#include "sale/barcode_recognition.h"
#include "sale/line_adding.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <vector>

using benchscan::Figures;
using benchscan::kCodes;
using benchscan::RawScan;
using benchscan::timeEach;

namespace {

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  QTemporaryDir logs;
  shell::ShellServices services(db);
  services.logs = shell::Logs(logs.path());
  sale::SaleContext context{services, [](const QString&) {}, [](const QString&) { return false; }};
  sale::SaleDocument document;
  document.setVle(sale::VleWarehouseKey, QStringLiteral("sklad1"), QStringLiteral("1"));
  sale::DeskState state;
  sale::DeskHooks hooks;
  // In pharmacy mode the seller picks the first goods in stock.
  hooks.choose = [](const std::vector<sale::StockCandidate>& rows) -> std::optional<size_t> {
    if (rows.empty()) return std::nullopt;
    return 0;
  };
  sale::LineAdder adder(context, document, state, hooks);
  sale::BarcodeRecognition recognition(adder);

  const std::vector<QString> codes = benchscan::plainCodes();

  RawScan raw(db);
  const Figures rawFigures = timeEach(codes, [&](const QString& c) { raw.goodsRow(c); });
  int added = 0;
  const Figures scan = timeEach(codes, [&](const QString& c) {
    document.clearLines();  // a sale of a few lines, not one of thousands
    if (recognition.SHKOD_V(c).added.outcome == sale::AddOutcome::Added) ++added;
  });
  std::printf("scan of an ordinary barcode, %d codes on %d goods:\n", kCodes, benchdata::kGoods);
  std::printf(
      "SHKOD_V + vibor2 (line, stock, totals)  median %8.1f us (x%5.1f raw %6.1f), p99 %8.1f us (x%5.1f raw %6.1f)\n",
      scan.medianUs, scan.medianUs / rawFigures.medianUs, rawFigures.medianUs, scan.p99Us,
      scan.p99Us / rawFigures.p99Us, rawFigures.p99Us);
  std::printf("lines added: %d of %d\n", added / 2, kCodes);

  // Pharmacy mode: the goods' kept balances in every warehouse, picked by the
  // chooser, beside the raw look-up plus the same kept rows.
  services.settings.farm = true;
  QSqlQuery kept = db.prepare(QStringLiteral("select FSCLAD, FITOGO from TOSTATOK_LAST where FTOVAR = ?"));
  const Figures rawFarm = timeEach(codes, [&](const QString& c) {
    raw.goodsRow(c);
    kept.bindValue(0, c.mid(2).toInt());
    if (kept.exec())
      while (kept.next()) {
      }
  });
  int addedFarm = 0;
  const Figures farm = timeEach(codes, [&](const QString& c) {
    document.clearLines();
    if (recognition.SHKOD_V(c).added.outcome == sale::AddOutcome::Added) ++addedFarm;
  });
  std::printf(
      "the same with farm on (stock chooser)   median %8.1f us (x%5.1f raw %6.1f), p99 %8.1f us (x%5.1f raw %6.1f)\n",
      farm.medianUs, farm.medianUs / rawFarm.medianUs, rawFarm.medianUs, farm.p99Us, farm.p99Us / rawFarm.p99Us,
      rawFarm.p99Us);
  std::printf("lines added with farm on (goods in stock): %d of %d\n", addedFarm / 2, kCodes);
  // A scan must stay well under what a seller notices; the ceiling leaves
  // far more than ten times the measured time.
  return added == 2 * kCodes && scan.p99Us <= rawFigures.p99Us + 50000.0 && farm.p99Us <= rawFarm.p99Us + 50000.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServer(measure) ? 0 : 1;
}
