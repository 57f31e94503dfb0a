// Times a scan at the desk (SHKOD_V and vibor2 on an ordinary barcode) beside the raw indexed look-up of its goods.
#include "bench/shop_data.h"
#include "sale/barcode_recognition.h"
#include "sale/line_adding.h"
#include "shell/shell_services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr int kCodes = 2000;

struct Figures {
  double medianUs = 0;
  double p99Us = 0;
};

Figures timeEach(const std::vector<QString>& codes, const std::function<void(const QString&)>& work) {
  for (const QString& c : codes) work(c);  // the same pages in memory for both
  std::vector<double> us;
  us.reserve(codes.size());
  for (const QString& c : codes) {
    QElapsedTimer timer;
    timer.start();
    work(c);
    us.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
  }
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// The raw look-up of a scanned code: its extra barcode, else its main
// barcode, then the goods row, each an indexed equality prepared once.
class RawScan {
 public:
  explicit RawScan(shell::Db& db)
      : extra_(db.prepare(QStringLiteral("select FKOD from TSHKOD where FSHKOD = cast(? as varchar(1000))"))),
        main_(db.prepare(QStringLiteral("select FID from TNOMENKL where FSHKOD = cast(? as varchar(1000))"))),
        row_(db.prepare(QStringLiteral("select * from TNOMENKL where FID = ?"))) {}

  void goodsRow(const QString& code) {
    QVariant key = first(extra_, code);
    key = key.isValid() ? QVariant(key.toString().trimmed().toInt()) : first(main_, code);
    if (key.isValid()) first(row_, key);
  }

 private:
  static QVariant first(QSqlQuery& query, const QVariant& value) {
    query.bindValue(0, value);
    if (!query.exec()) return {};
    QVariant result;
    if (query.next()) result = query.value(0);
    while (query.next()) {
    }
    return result;
  }
  QSqlQuery extra_;
  QSqlQuery main_;
  QSqlQuery row_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchdata::ShopDatabase database;
  shell::Db& db = database.db();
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

  // Main barcodes '46' + key in 11 digits; every third goods item is marked
  // and every fiftieth deleted, so those are left out: this is the plain road.
  std::mt19937 random(20261213);
  std::vector<QString> codes;
  while (codes.size() < static_cast<size_t>(kCodes)) {
    const int key = std::uniform_int_distribution<int>(1, benchdata::kGoods)(random);
    if (key % 3 == 0 || key % 50 == 0) continue;
    codes.push_back(QStringLiteral("46") + QStringLiteral("%1").arg(key, 11, 10, QLatin1Char('0')));
  }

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
  return added == 2 * kCodes && scan.p99Us <= rawFigures.p99Us + 50000.0 && farm.p99Us <= rawFarm.p99Us + 50000.0 ? 0
                                                                                                                  : 1;
}
