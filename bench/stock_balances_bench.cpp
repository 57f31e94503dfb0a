// Times the stock balances list on the shop database: one warehouse's selection today and a year back beside
// SP_GETOSTATOK_A fetched whole, the totals and a sort on the rows held beside that raw read, the memory the held
// list takes, and the spreadsheet and the exchange file of 80,000 rows beside the catalogue reads they need.
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "stock/ost_balances.h"
#include "stock/ost_exports.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using benchtiming::medianMicros;
using benchtiming::ratio;

int fetchAll(shell::Db& db, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q = db.exec(sql, values);
  const int columns = q.record().count();
  int rows = 0;
  while (shell::Db::next(q)) {
    for (int i = 0; i < columns; ++i) q.value(i);
    ++rows;
  }
  return rows;
}

void print(const char* what, long long us, int rows, long long rawUs, double r) {
  std::printf("  %-48s %8.3f s %7d rows; raw %8.3f s; ratio %5.2f\n", what, us / 1e6, rows, rawUs / 1e6, r);
  std::fflush(stdout);
}

void print(const char* what, long long us, int rows, long long rawUs) {
  print(what, us, rows, rawUs, ratio(us, rawUs));
}

// A figure and its raw read timed in turns, round by round, so that a load
// that comes and goes on a shared machine falls on both: the medians of each
// and the median of the rounds' ratios.
struct Paired {
  long long us = 0;
  long long rawUs = 0;
  double ratio = 0;
};

Paired paired(const std::function<void()>& work, const std::function<void()>& raw, int rounds) {
  std::vector<long long> times;
  std::vector<long long> rawTimes;
  std::vector<double> ratios;
  for (int i = 0; i < rounds; ++i) {
    const bool rawFirst = i % 2 == 1;
    long long rawUs = 0;
    if (rawFirst) rawUs = medianMicros(raw, 1);
    const long long us = medianMicros(work, 1);
    if (!rawFirst) rawUs = medianMicros(raw, 1);
    times.push_back(us);
    rawTimes.push_back(rawUs);
    ratios.push_back(ratio(us, rawUs));
  }
  std::sort(times.begin(), times.end());
  std::sort(rawTimes.begin(), rawTimes.end());
  std::sort(ratios.begin(), ratios.end());
  const size_t mid = static_cast<size_t>(rounds) / 2;
  return {times[mid], rawTimes[mid], ratios[mid]};
}

// Resident memory of the process, MiB.
double residentMiB() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024.0 * 1024.0) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  try {
    benchdata::ShopDatabase shop;
    shell::Db& db = shop.db();
    std::printf("stock balances list, %d goods, %d ledger rows, %d warehouses\n", benchdata::kGoods,
                benchdata::kLedgerRows, benchdata::kWarehouses);
    const int rounds = benchtiming::rounds(5, 1);
    const QString raw = QStringLiteral("select * from SP_GETOSTATOK_A('1', 1, ?)");
    bool ok = true;
    stock::BalanceList held;
    for (const QDate& date : {QDate::currentDate(), QDate::currentDate().addYears(-1)}) {
      const stock::BalanceSelection selection{QStringLiteral("1"), 1, date, std::nullopt, false};
      // One untimed read first: the copy's pages come from the disk once, for
      // whichever of the two is timed first.
      fetchAll(db, raw, {date});
      stock::BalanceList list;
      int rawRows = 0;
      const Paired selected = paired([&] { list = stock::selectBalances(db, selection); },
                                     [&] { rawRows = fetchAll(db, raw, {date}); }, rounds);
      const long long rawRead = selected.rawUs;
      print(date == QDate::currentDate() ? "selection, warehouse 1, today" : "selection, warehouse 1, a year back",
            selected.us, list.heldRows(), rawRead, selected.ratio);
      ok = ok && list.heldRows() == rawRows && selected.us < 60'000'000;
      if (date == QDate::currentDate()) {
        held = std::move(list);
        const long long totals = medianMicros([&] { held.totals(); }, rounds);
        print("totals on the rows held", totals, held.size(), rawRead);
        const long long sorted = medianMicros(
            [&] {
              held.sortBy(stock::BalanceColumn::Balance);
              held.sortBy(stock::BalanceColumn::Name);
            },
            rounds);
        print("two sorts on the rows held", sorted / 2, held.size(), rawRead);
      }
    }
    {
      const double before = residentMiB();
      stock::BalanceList again = stock::selectBalances(
          db, stock::BalanceSelection{QStringLiteral("1"), 1, QDate::currentDate(), std::nullopt, false});
      std::printf("  %-48s %8.1f MiB for %d rows\n", "the full list held", residentMiB() - before, again.heldRows());
    }

    // 80,000 rows of the list, as a shop exports them.
    std::vector<stock::BalanceRow> rows;
    for (int i = 0; i < held.heldRows() && static_cast<int>(rows.size()) < 80'000; ++i) rows.push_back(held.at(i));
    const stock::BalanceList part(std::move(rows), stock::BalanceKind::All);
    QTemporaryDir dir;
    const auto rawFileRead = [&] {
      fetchAll(db, QStringLiteral("select FID, FSHKOD, FSHKOD2, FDESCR, FIZM, FKOLUP, FSTRANA, FGROUP from TNOMENKL"));
      fetchAll(db, QStringLiteral("select FID, FDESCR from TPGROUP"));
      fetchAll(db, QStringLiteral("select FKOD, FSHKOD from TSHKOD order by FID"));
    };
    const Paired exchange = paired(
        [&] {
          const stock::Catalogue catalogue = stock::readCatalogue(db, part);
          stock::writeWholeFile(dir.filePath(QStringLiteral("x.csv")), stock::exchangeFileText(part, catalogue, u','));
        },
        rawFileRead, rounds);
    print("exchange file, 80,000 rows", exchange.us, part.size(), exchange.rawUs, exchange.ratio);
    const Paired sheet = paired(
        [&] {
          const stock::Catalogue catalogue = stock::readCatalogue(db, part);
          const QString error = stock::writeSpreadsheet(dir.filePath(QStringLiteral("x.xlsx")),
                                                        stock::spreadsheetTable(part, catalogue, u','));
          if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
        },
        rawFileRead, rounds);
    print(".xlsx, 80,000 rows", sheet.us, part.size(), sheet.rawUs, sheet.ratio);
    ok = ok && exchange.us < 60'000'000 && sheet.us < 60'000'000;
    return ok ? 0 : 1;
  } catch (const shell::DbError& error) {
    std::fprintf(stderr, "stock_balances_bench: %s\n", qPrintable(error.text()));
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "stock_balances_bench: %s\n", error.what());
    return 1;
  }
}
