// Times the stock balances list on the shop database: one warehouse's selection at random warehouses, today and about
// a year back, beside counting the warehouse's ledger rows: the first page and the totals the window shows first, and
// the whole selection it reads meanwhile, the latter also beside the plain read of the same rows fetched whole,
// the totals and sorts on the rows held beside plain loops and sorts over them, the memory the held list takes, and the
// spreadsheet and the exchange file of 80,000 rows beside the catalogue reads they need.
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "bench/shop_fills.h"
#include "shell/number_locale.h"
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
#include <numeric>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using benchtiming::medianMicros;
using benchtiming::Paired;
using benchtiming::paired;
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
  shell::keepPointInNumbers();
  try {
    benchdata::ShopDatabase shop;
    shell::Db& db = shop.db();
    std::printf("stock balances list, %d goods, %d ledger rows, %d warehouses\n", benchdata::kGoods,
                benchdata::kLedgerRows, benchdata::kWarehouses);
    const int rounds = benchtiming::rounds(5, 1);
    // The goal's baseline: counting the warehouse's ledger rows.
    const QString count = QStringLiteral("select count(*) from TOSTATOK where FSCLAD = ?");
    // The same rows read plainly: each goods item's newest ledger row dated up to the date (max(FID) grouped by goods
    // over the warehouse's ledger rows up to the date, read by its key), with the ledger's columns the list shows;
    // fetched whole, in no order. The list's catalogue columns come with the procedure's kept rows and its group
    // names from one read of the groups, by no join: the plain read joins nothing either.
    const QString raw = QStringLiteral(
        "select T.FTOVAR, T.FUP, T.FCENAZ, T.FCENAR, T.FITOGO, T.FITOGO * T.FCENAZ, T.FITOGO * T.FCENAR, T.FDATE, "
        "T.FSCLAD from (select max(FID) as FID from TOSTATOK where FSCLAD = ? and FDATE <= ? group by FTOVAR) L "
        "join TOSTATOK T on T.FID = L.FID");
    const quint32 seed = benchtiming::targetSeed();
    std::printf(
        "raw side: counting the warehouse's ledger rows (select count(*) from TOSTATOK where FSCLAD = ?), the goal's "
        "baseline for the first page with the totals and for the whole selection; and the plain read of the same rows, "
        "each goods item's newest ledger row up to the date by "
        "max(FID) grouped by goods over the warehouse's rows, read by its key with the ledger's columns the list "
        "shows, no join, in no order; the totals and sorts beside plain loops and sorts over the rows held; random "
        "warehouses today and about a year back, seed %u\n",
        seed);
    QRandomGenerator random(seed);
    const QDate today = QDate::currentDate();
    bool ok = true;
    std::vector<double> countedToday, countedYear, plainToday, plainYear, firstToday, firstYear;
    constexpr int kFirstRows = 100;  // as the window shows them
    // One untimed read of the ledger's and the catalogue's rows first: their pages come from the disk once, and the
    // engine's page cache is full before the first list is held.
    db.scalar(QStringLiteral("select count(*) from TOSTATOK"));
    db.scalar(QStringLiteral("select count(*) from TNOMENKL"));
    db.scalar(QStringLiteral("select count(*) from TOSTATOK_LAST"));
    // The first target's list is held for the totals, sorts and files; the process's growth while it is selected the
    // first time is the memory it takes.
    stock::BalanceList held;
    double heldMiB = -1;
    int warehouse = 0;
    // Four warehouses' pairs in the full run, two in the test run.
    for (int target = 0; target < benchtiming::rounds(8, 2); ++target) {
      // Each warehouse today, then about a year back.
      const bool yearBack = target % 2 == 1;
      if (!yearBack) warehouse = random.bounded(1, benchdata::kWarehouses + 1);
      const QDate date = yearBack ? today.addYears(-1).addDays(random.bounded(-15, 16)) : today;
      const stock::BalanceSelection selection{QStringLiteral("1"), warehouse, date, std::nullopt, false};
      stock::BalanceList list;
      int rawRows = 0;
      const auto select = [&] {
        const double before = residentMiB();
        list = stock::selectBalances(db, selection);
        if (heldMiB < 0) heldMiB = residentMiB() - before;
      };
      const Paired counted = paired(
          select,
          [&] {
            QSqlQuery q = db.exec(count, {warehouse});
            shell::Db::next(q);
          },
          rounds);
      stock::BalancePage page;
      const Paired first = paired([&] { page = stock::selectFirstBalances(db, selection, true, kFirstRows); },
                                  [&] {
                                    QSqlQuery q = db.exec(count, {warehouse});
                                    shell::Db::next(q);
                                  },
                                  rounds);
      const Paired plain = paired(
          select,
          [&] {
            rawRows = fetchAll(db, raw, {warehouse, date});
          },
          rounds);
      const QString where = QStringLiteral("warehouse %1, %2 %3")
                                .arg(warehouse)
                                .arg(yearBack ? QStringLiteral("a year back") : QStringLiteral("today"))
                                .arg(date.toString(Qt::ISODate));
      print(qPrintable(QStringLiteral("first page and totals, ") + where), first.us, page.list.heldRows(), first.rawUs,
            first.ratio);
      print(qPrintable(QStringLiteral("whole selection, ") + where), counted.us, list.heldRows(), counted.rawUs,
            counted.ratio);
      print("  beside the plain read of the same rows", plain.us, rawRows, plain.rawUs, plain.ratio);
      (yearBack ? countedYear : countedToday).push_back(counted.ratio);
      (yearBack ? plainYear : plainToday).push_back(plain.ratio);
      (yearBack ? firstYear : firstToday).push_back(first.ratio);
      // The first page is the whole list's first rows, its totals the whole list's.
      {
        list.setHideZero(true);
        page.list.setHideZero(true);
        bool same = page.totals && page.totals->purchase == list.totals().purchase &&
                    page.totals->retail == list.totals().retail &&
                    page.list.size() >= std::min(kFirstRows, list.size());
        for (int i = 0; same && i < std::min(kFirstRows, list.size()); ++i)
          same = page.list.at(i).goods == list.at(i).goods;
        if (!same) std::printf("  the first page differs from the whole list's first rows or totals\n");
        ok = ok && same;
        list.setHideZero(false);
      }
      ok = ok && list.heldRows() == rawRows && std::max(counted.worstUs, plain.worstUs) < 60'000'000;
      if (target == 0) held = std::move(list);
    }
    for (const auto& [what, ratios] :
         {std::pair{"first page and totals / counting the ledger rows (the goal), today", &firstToday},
          std::pair{"first page and totals / counting the ledger rows, a year back", &firstYear},
          std::pair{"whole selection / counting the ledger rows, today", &countedToday},
          std::pair{"whole selection / counting the ledger rows, a year back", &countedYear},
          std::pair{"selection / plain read of the same rows, today", &plainToday},
          std::pair{"selection / plain read of the same rows, a year back", &plainYear}}) {
      const benchtiming::Spread s = benchtiming::spread(*ratios);
      std::printf("  %-66s median %5.2f, worst %5.2f over %zu targets\n", what, s.median, s.worst, ratios->size());
    }
    std::printf("  %-56s %8.1f MiB for %d rows\n", "the first target's list held", heldMiB, held.heldRows());
    // The totals beside a plain loop over the same rows held, price times balance summed.
    double plainSum = 0;
    const Paired totals = paired([&] { held.totals(); },
                                 [&] {
                                   double purchase = 0;
                                   double retail = 0;
                                   for (int i = 0; i < held.size(); ++i) {
                                     const stock::BalanceRow& row = held.at(i);
                                     purchase += row.cost.toDouble() * row.balance.toDouble();
                                     retail += row.price.toDouble() * row.balance.toDouble();
                                   }
                                   plainSum = purchase + retail;
                                 },
                                 std::max(rounds, 5));
    print("totals on the rows held", totals.us, held.size(), totals.rawUs, totals.ratio);
    // Two sorts, by balance and by name, beside stable sorts of the rows' places by the same values.
    std::vector<shell::Currency> balances;
    std::vector<QString> names;
    for (int i = 0; i < held.size(); ++i) {
      balances.push_back(held.at(i).balance);
      names.push_back(held.at(i).name);
    }
    const Paired sorted = paired(
        [&] {
          held.sortBy(stock::BalanceColumn::Balance);
          held.sortBy(stock::BalanceColumn::Name);
        },
        [&] {
          std::vector<int> places(balances.size());
          std::iota(places.begin(), places.end(), 0);
          std::stable_sort(places.begin(), places.end(), [&](int a, int b) {
            return balances[static_cast<size_t>(a)] < balances[static_cast<size_t>(b)];
          });
          std::stable_sort(places.begin(), places.end(),
                           [&](int a, int b) { return names[static_cast<size_t>(a)] < names[static_cast<size_t>(b)]; });
        },
        std::max(rounds, 5));
    print("two sorts on the rows held", sorted.us, held.size(), sorted.rawUs, sorted.ratio);
    // The "Товар" title after another column's sort (the grid's usual case),
    // beside the raw side of an in-memory sort: the rows' goods keys, as
    // many ints, sorted stably by value.
    {
      std::vector<long long> times;
      std::vector<long long> rawTimes;
      std::vector<double> ratios;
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
        ratios.push_back(ratio(times.back(), rawTimes.back()));
      }
      std::sort(times.begin(), times.end());
      const benchtiming::Spread s = benchtiming::spread(ratios);
      std::printf(
          "  %-48s median %8.3f ms, worst %8.3f ms over %zu rounds; raw (a stable sort of as many int keys) "
          "%8.3f ms; ratio median %5.2f, worst %5.2f\n",
          "the \"Товар\" title sort on the rows held", benchtiming::median(times) / 1e3, times.back() / 1e3,
          times.size(), benchtiming::median(rawTimes) / 1e3, s.median, s.worst);
      ok = ok && times.back() < 1'000'000 && plainSum != 0;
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

    // The sparse shape (every goods item kept in each warehouse, four rows a pair): with
    // DERADO7RE_SPARSE_SHAPE=1 or in the full run; its ledger is written once per build folder.
    if (benchtiming::fullRun() || qEnvironmentVariableIntValue("DERADO7RE_SPARSE_SHAPE") == 1) {
      benchdata::ShopDatabase sparseShop;
      shell::Db& sparse = sparseShop.db();
      benchdata::makeSparseLedger(sparse);
      std::printf("sparse shape: %lld ledger rows, %lld kept pairs; the same raw side\n",
                  sparse.scalar(QStringLiteral("select count(*) from TOSTATOK")).toLongLong(),
                  sparse.scalar(QStringLiteral("select count(*) from TOSTATOK_LAST")).toLongLong());
      std::vector<double> sparseFirstToday, sparseFirstYear, sparseWholeToday, sparseWholeYear;
      for (int target = 0; target < benchtiming::rounds(6, 6); ++target) {
        const bool yearBack = target % 2 == 1;
        const int at = target / 2 % benchdata::kWarehouses + 1;
        const QDate date = yearBack ? today.addYears(-1).addDays(random.bounded(-15, 16)) : today;
        const stock::BalanceSelection selection{QStringLiteral("1"), at, date, std::nullopt, false};
        const auto counting = [&] {
          QSqlQuery q = sparse.exec(count, {at});
          shell::Db::next(q);
        };
        stock::BalancePage page;
        stock::BalanceList list;
        const Paired first =
            paired([&] { page = stock::selectFirstBalances(sparse, selection, true, kFirstRows); }, counting, rounds);
        const Paired whole = paired([&] { list = stock::selectBalances(sparse, selection); }, counting, rounds);
        const QString where = QStringLiteral("sparse, warehouse %1, %2 %3")
                                  .arg(at)
                                  .arg(yearBack ? QStringLiteral("a year back") : QStringLiteral("today"))
                                  .arg(date.toString(Qt::ISODate));
        print(qPrintable(QStringLiteral("first page and totals, ") + where), first.us, page.list.heldRows(),
              first.rawUs, first.ratio);
        print(qPrintable(QStringLiteral("whole selection, ") + where), whole.us, list.heldRows(), whole.rawUs,
              whole.ratio);
        (yearBack ? sparseFirstYear : sparseFirstToday).push_back(first.ratio);
        (yearBack ? sparseWholeYear : sparseWholeToday).push_back(whole.ratio);
        list.setHideZero(true);
        page.list.setHideZero(true);
        bool same = page.totals && page.totals->purchase == list.totals().purchase &&
                    page.totals->retail == list.totals().retail &&
                    page.list.size() >= std::min(kFirstRows, list.size());
        for (int i = 0; same && i < std::min(kFirstRows, list.size()); ++i)
          same = page.list.at(i).goods == list.at(i).goods;
        if (!same) std::printf("  the first page differs from the whole list's first rows or totals\n");
        ok = ok && same;
      }
      for (const auto& [what, ratios] :
           {std::pair{"sparse: first page and totals / counting the ledger rows, today", &sparseFirstToday},
            std::pair{"sparse: first page and totals / counting the ledger rows, a year back", &sparseFirstYear},
            std::pair{"sparse: whole selection / counting the ledger rows, today", &sparseWholeToday},
            std::pair{"sparse: whole selection / counting the ledger rows, a year back", &sparseWholeYear}}) {
        const benchtiming::Spread s = benchtiming::spread(*ratios);
        std::printf("  %-66s median %5.2f, worst %5.2f over %zu targets\n", what, s.median, s.worst, ratios->size());
      }
    }
    return ok ? 0 : 1;
  } catch (const shell::DbError& error) {
    std::fprintf(stderr, "stock_balances_bench: %s\n", qPrintable(error.text()));
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "stock_balances_bench: %s\n", error.what());
    return 1;
  }
}
