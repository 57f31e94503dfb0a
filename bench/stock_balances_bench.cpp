// Times the stock balances list on the shop database: one warehouse's selection at random warehouses and dates beside
// the plain read of the same rows and columns fetched whole, the totals and a sort on the rows held beside that raw
// read, the memory the held list takes, and the spreadsheet and the exchange file of 80,000 rows beside the catalogue
// reads they need.
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "stock/ost_balances.h"
#include "stock/ost_exports.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRandomGenerator>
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
    // The list's columns for one warehouse on a date, read plainly: each goods item's newest ledger row dated up to
    // the date (max(FID) grouped by goods over the warehouse's ledger rows up to the date, read by its key), its
    // catalogue row and its group's name; fetched whole, in no order.
    const QString raw = QStringLiteral(
        "select T.FTOVAR, N.FKOD, N.FDESCR, T.FUP, T.FCENAZ, T.FCENAR, T.FITOGO, T.FITOGO * T.FCENAZ, "
        "T.FITOGO * T.FCENAR, T.FDATE, N.FGROUP, G.FDESCR, N.FSHKOD2, T.FSCLAD "
        "from (select max(FID) as FID from TOSTATOK where FSCLAD = ? and FDATE <= ? group by FTOVAR) L "
        "join TOSTATOK T on T.FID = L.FID left join TNOMENKL N on N.FID = T.FTOVAR "
        "left join TPGROUP G on G.FID = N.FGROUP");
    const quint32 seed = benchtiming::targetSeed();
    std::printf(
        "raw side: the same columns read plainly, each goods item's newest ledger row up to the date by max(FID) "
        "grouped by goods over the warehouse's ledger rows, with its catalogue row and group name, in no order; "
        "random warehouses and dates over two years, seed %u\n",
        seed);
    QRandomGenerator random(seed);
    bool ok = true;
    std::vector<double> ratios;
    long long rawRead = 0;
    // One untimed read of the ledger's and the catalogue's rows first: their pages come from the disk once, and the
    // engine's page cache is full before the first list is held.
    db.scalar(QStringLiteral("select count(*) from TOSTATOK"));
    db.scalar(QStringLiteral("select count(*) from TNOMENKL"));
    db.scalar(QStringLiteral("select count(*) from TOSTATOK_LAST"));
    // The first target's list is held for the totals, sorts and files; the process's growth while it is selected the
    // first time is the memory it takes.
    stock::BalanceList held;
    double heldMiB = -1;
    for (int target = 0; target < benchtiming::rounds(7, 2); ++target) {
      const int warehouse = random.bounded(1, benchdata::kWarehouses + 1);
      const QDate date = QDate::currentDate().addDays(-random.bounded(benchdata::kLedgerDays));
      const stock::BalanceSelection selection{QStringLiteral("1"), warehouse, date, std::nullopt, false};
      stock::BalanceList list;
      int rawRows = 0;
      const Paired selected = paired(
          [&] {
            const double before = residentMiB();
            list = stock::selectBalances(db, selection);
            if (heldMiB < 0) heldMiB = residentMiB() - before;
          },
          [&] {
            rawRows = fetchAll(db, raw, {warehouse, date});
          },
          rounds);
      rawRead = std::max(rawRead, selected.rawUs);
      print(qPrintable(QStringLiteral("selection, warehouse %1, %2").arg(warehouse).arg(date.toString(Qt::ISODate))),
            selected.us, list.heldRows(), selected.rawUs, selected.ratio);
      ratios.push_back(selected.ratio);
      ok = ok && list.heldRows() == rawRows && selected.us < 60'000'000;
      if (target == 0) held = std::move(list);
    }
    const benchtiming::Spread selections = benchtiming::spread(ratios);
    std::printf("  %-48s median %5.2f, worst %5.2f over %zu targets\n", "selection / plain read", selections.median,
                selections.worst, ratios.size());
    std::printf("  %-48s %8.1f MiB for %d rows\n", "the first target's list held", heldMiB, held.heldRows());
    // Beside the slowest plain read of the targets.
    const long long totals = medianMicros([&] { held.totals(); }, rounds);
    print("totals on the rows held", totals, held.size(), rawRead);
    const long long sorted = medianMicros(
        [&] {
          held.sortBy(stock::BalanceColumn::Balance);
          held.sortBy(stock::BalanceColumn::Name);
        },
        rounds);
    print("two sorts on the rows held", sorted / 2, held.size(), rawRead);
    // The "Товар" title after another column's sort (the grid's usual case),
    // beside the raw side of an in-memory sort: the rows' goods keys, as
    // many ints, sorted stably by value.
    {
      std::vector<long long> times;
      std::vector<long long> rawTimes;
      std::vector<int> keys;
      for (int i = 0; i < held.heldRows(); ++i) keys.push_back(held.at(i).goods);
      for (int round = 0; round < std::max(rounds, 5); ++round) {
        held.sortBy(round % 2 == 0 ? stock::BalanceColumn::Balance : stock::BalanceColumn::Code);
        times.push_back(medianMicros([&] { held.sortBy(stock::BalanceColumn::Name); }, 1));
        rawTimes.push_back(medianMicros(
            [&] {
              std::vector<int> copy = keys;
              std::stable_sort(copy.begin(), copy.end());
            },
            1));
      }
      std::sort(times.begin(), times.end());
      std::sort(rawTimes.begin(), rawTimes.end());
      const long long median = times[times.size() / 2];
      std::printf(
          "  %-48s median %8.3f ms, worst %8.3f ms over %zu rounds; raw (a stable sort of as many int keys) "
          "%8.3f ms\n",
          "the \"Товар\" title sort on the rows held", median / 1e3, times.back() / 1e3, times.size(),
          rawTimes[rawTimes.size() / 2] / 1e3);
      ok = ok && times.back() < 1'000'000;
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
