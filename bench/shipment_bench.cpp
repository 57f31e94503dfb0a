// Times the shipment list and the wholesale picker on the shop database: a scanned code to its line shown beside the
// raw indexed look-ups, a 500-line hand-over into the sale, the receipt and a transfer beside filling each target
// with the same lines alone, and the picker's opening and a group's stock (listed, and shown) beside their raw reads.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/scan_timing.h"
#include "bench/shop_data.h"
#include "catalog/goods_list_query.h"
#include "receipt/ui/oprichod.h"
#include "receipt/ui/prichod.h"
#include "sale/sale_context.h"
#include "sale/sale_desk.h"
#include "sale/ui/raschod.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"
#include "shell/ui/cached_frames_style.h"
#include "wholesale/shipment_handover.h"
#include "wholesale/ui/otgruz.h"
#include "wholesale/ui/podbor_opt.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <random>
#include <set>

namespace {

using benchscan::Figures;
using shell::Currency;

constexpr int kScanCodes = 500;
constexpr int kHandoverLines = 500;
// Ten times the figures the list is to stay within: a hand-over 1.5x its
// target filled alone, a group's stock listed 1.5x its raw read; a scan within
// 1 ms of the raw look-ups.
constexpr double kHandoverCeiling = 15.0;
constexpr double kGroupStockCeiling = 15.0;
constexpr double kScanCeilingUs = 10'000.0;

void readAllRows(QSqlQuery&& query) {
  while (query.next()) {
  }
}

void report(const char* kind, const char* what, long long us, const char* raw, long long rawUs) {
  std::printf("[%s] %-44s %9lld us | %-36s %9lld us | x%.2f\n", kind, what, us, raw, rawUs,
              benchtiming::ratio(us, rawUs));
}

// Goods a shipment holds: live, distinct, neither marked nor deleted.
std::vector<int> plainGoods(int count) {
  std::mt19937 random(20261214);
  std::vector<int> goods;
  std::vector<bool> taken(benchdata::kGoods + 1, false);
  while (static_cast<int>(goods.size()) < count) {
    const int key = std::uniform_int_distribution<int>(1, benchdata::kGoods)(random);
    if (key % 3 == 0 || key % 50 == 0 || taken[static_cast<size_t>(key)]) continue;
    taken[static_cast<size_t>(key)] = true;
    goods.push_back(key);
  }
  return goods;
}

struct Desk {
  explicit Desk(shell::Db& db) : services(db) {
    services.logs = shell::Logs(logs.path());
    services.session.rights = 7;
    services.session.user_name = QStringLiteral("Кладовщик-1");
    shell::Settings& s = services.settings;
    s.firm = QStringLiteral("1");
    s.sklad = QStringLiteral("1");
    s.okrug = 2;
    s.nowar = true;
    s.nomess = true;
  }
  QTemporaryDir logs;
  shell::ShellServices services;
  shell::FormEnvironment environment{false, [](const QString&) {}};
};

bool measure(benchdata::ShopRun& run) {
  if (benchscan::skipped(run.kind)) return true;
  shell::Db& db = run.db;
  Desk desk(db);
  shell::ShellServices& services = desk.services;
  sale::Tf_raschod saleWindow{desk.environment, services};
  receipt::Tf_prichod receiptWindow{desk.environment, services};
  receipt::Tf_oprichod postingWindow{desk.environment, services};
  shipment::Tf_otgruz list{desk.environment, services};
  QStringList told;
  shipment::OtgruzNeighbours neighbours;
  neighbours.saleWindow = [&] { return &saleWindow; };
  neighbours.receiptWindow = [&] { return &receiptWindow; };
  neighbours.postingWindow = [&] { return &postingWindow; };
  list.setNeighbours(std::move(neighbours));
  list.tellHook = [&](const QString& text) { told << text; };
  list.askHook = [](const QString&, const QString&) { return false; };
  list.openFromMenu(QPoint(0, 0));
  bool ok = true;

  // A scan: the code to its line shown in the grid.
  const std::vector<QString> codes = benchscan::plainCodes(kScanCodes);
  benchscan::RawScan raw(db);
  const Figures rawScan = benchscan::timeEach(codes, [&](const QString& c) { raw.goodsRow(c); });
  benchscan::PaintWatch painted(nullptr);
  const Figures scan = benchscan::timeEach(codes, [&](const QString& c) {
    list.SHKOD_V(c);
    QApplication::processEvents();
  });
  std::printf("[%s] scan to line shown, %d codes: median %.1f us (raw %.1f), p99 %.1f us (raw %.1f)\n", run.kind,
              kScanCodes, scan.medianUs, rawScan.medianUs, scan.p99Us, rawScan.p99Us);
  std::printf("[%s]   painted a scan: %.1f widgets, %.0f px\n", run.kind, painted.paints / (2.0 * kScanCodes),
              painted.area / (2.0 * kScanCodes));
  if (benchscan::PaintWatch::detailed()) painted.printDetail(2.0 * kScanCodes);
  benchscan::saveScreen("shipment");
  painted.counting = false;
  // Of which the list's own recognition and count, without the window.
  sale::SaleContext context{services, [](const QString&) {}, [](const QString&) { return false; }};
  shipment::ShipmentList core(context, {});
  const Figures coreScan = benchscan::timeEach(codes, [&](const QString& c) { core.SHKOD_V(c); });
  std::printf("[%s]   of which the list without the window: median %.1f us, p99 %.1f us\n", run.kind, coreScan.medianUs,
              coreScan.p99Us);
  const int distinct = static_cast<int>(std::set<QString>(codes.begin(), codes.end()).size());
  const bool scanned = list.list().rowCount() == distinct && scan.medianUs - rawScan.medianUs <= kScanCeilingUs;
  if (!scanned) std::printf("  %d lines of %d codes\n", list.list().rowCount(), distinct);
  ok = ok && scanned;
  if (db.inTransaction()) db.commit();

  // A 500-line list handed over, beside the same lines filled into the target alone.
  while (!list.list().isEmpty()) {
    list.list().currentRow = 0;
    list.list().deleteCurrentRow();
  }
  for (const int goods : plainGoods(kHandoverLines)) list.list().vibor2(Currency::fromInt(1 + goods % 4), goods);
  const int rounds = benchtiming::rounds(5, 1);
  struct Target {
    const char* what;
    std::function<bool()> handOver;
    std::function<bool()> alone;
    std::function<int()> rows;
  };
  const Target targets[] = {
      {"sale", [&] { return list.SpeedButton3Click(); },
       [&] {
         if (!saleWindow.openNewSale()) return false;
         shipment::fillSale(saleWindow.desk(), shipment::checkedLines(db, list.list().rows()));
         saleWindow.refreshLines();
         saleWindow.showTotals();
         return true;
       },
       [&] { return saleWindow.document().rowCount() - 1; }},
      {"receipt", [&] { return list.SpeedButton4Click(); },
       [&] {
         if (!receiptWindow.openNewReceipt()) return false;
         shipment::fillReceiptLines(receiptWindow.document(), shipment::checkedLines(db, list.list().rows()),
                                    receiptWindow.document().SpinEdit1);
         receiptWindow.Itogo();
         return true;
       },
       [&] { return receiptWindow.document().rowCount() - 1; }},
      {"transfer", [&] { return list.SpeedButton6Click(); },
       [&] {
         if (!postingWindow.openNewPosting()) return false;
         shipment::fillReceiptLines(postingWindow.document(), shipment::checkedLines(db, list.list().rows()),
                                    postingWindow.document().SpinEdit1);
         postingWindow.Itogo();
         return true;
       },
       [&] { return postingWindow.document().rowCount() - 1; }},
  };
  for (const Target& target : targets) {
    bool handed = true;
    target.alone();  // the pages both roads read, warmed
    const long long aloneUs = benchtiming::medianMicros(
        [&] {
          handed = target.alone() && handed;
          QApplication::processEvents();
        },
        rounds);
    const long long handOverUs = benchtiming::medianMicros(
        [&] {
          handed = target.handOver() && handed;
          QApplication::processEvents();
        },
        rounds);
    const QString what = QStringLiteral("500-line hand-over into the %1").arg(QLatin1String(target.what));
    report(run.kind, qPrintable(what), handOverUs, "the same lines read and filled alone", aloneUs);
    ok = ok && handed && target.rows() == kHandoverLines && benchtiming::ratio(handOverUs, aloneUs) <= kHandoverCeiling;
    if (!handed || target.rows() != kHandoverLines)
      std::printf("  %d lines: %s\n", target.rows(), qPrintable(told.join(u'|')));
  }
  if (db.inTransaction()) db.commit();

  // The picker: its opening beside the raw first page, a group's stock beside the raw kept balances.
  wholesale::Tf_Podbor_opt picker(desk.environment, services);
  const QString nameOrder = catalog::goodsOrderExpression(QStringLiteral("FDESCR"));
  const long long rawPageUs = benchtiming::medianMicros(
      [&] {
        readAllRows(db.exec(QStringLiteral("select FKOD, FCENAO, FDESCR, FCENAR, FCENAZ, FGROUP, FID from TNOMENKL "
                                           "where FUD=0 order by ") +
                            nameOrder + QStringLiteral(" rows 100")));
      },
      rounds);
  const long long openingUs = benchtiming::medianMicros(
      [&] {
        picker.openFor(wholesale::PickMode::Shipment, std::nullopt, 0, 1920);
        QApplication::processEvents();
      },
      rounds);
  report(run.kind, "picker opening", openingUs, "the first page read raw", rawPageUs);
  const int groupRow = picker.groups().rowCount() / 2;
  const int group = picker.groups().row(groupRow).fid;
  // A group's stock: worked out and in the list when the click returns, shown
  // once the page is painted, which the raw read does not do. The raw read
  // runs in the same rounds, so both meet the machine alike; a click is cheap,
  // so there are more rounds than of the figures above.
  const int groupRounds = benchtiming::rounds(51, 5);
  std::vector<long long> rawGroup, listedGroup, shownGroup;
  for (int i = 0; i < groupRounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    readAllRows(db.exec(QStringLiteral("select K.FTOVAR, sum(K.FITOGO) from TOSTATOK_LAST K join TNOMENKL N on "
                                       "N.FID = K.FTOVAR where N.FGROUP = ? and N.FUD = 0 group by K.FTOVAR"),
                        {group}));
    rawGroup.push_back(timer.nsecsElapsed() / 1000);
    timer.restart();
    picker.DBGrid3RightClick(groupRow);
    listedGroup.push_back(timer.nsecsElapsed() / 1000);
    QApplication::processEvents();
    shownGroup.push_back(timer.nsecsElapsed() / 1000);
  }
  const long long rawGroupUs = benchtiming::median(rawGroup);
  const long long listedUs = benchtiming::median(listedGroup);
  report(run.kind, "picker: a group's stock listed", listedUs, "the group's kept balances read raw", rawGroupUs);
  report(run.kind, "picker: a group's stock shown", benchtiming::median(shownGroup),
         "the group's kept balances read raw", rawGroupUs);
  ok = ok && picker.stockView() && picker.shown().rowCount() > 0 &&
       benchtiming::ratio(listedUs, rawGroupUs) <= kGroupStockCeiling;
  if (db.inTransaction()) db.commit();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  shell::installCachedFramesStyle();  // as the program styles itself
  return benchdata::onEmbeddedAndServer(measure) ? 0 : 1;
}
