// Times stock on a date from the kept balances on the shop database at random warehouses, today and about a year
// back, counted in the engine beside counting the warehouse's ledger rows and beside the plain grouped read of the
// ledger rows up to the date, and fetched by the program beside the plain read of the same rows; the ledger insert
// trigger's cost per insert against the trigger before the kept balances; and the catalogue reload with and without
// the goods' names carried into the kept rows; on the same database in the same run.
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "catalog/barcode_store.h"
#include "catalog/catalog_reload.h"
#include "shell/number_locale.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using benchtiming::medianMicros;
using benchtiming::ratio;

// Unprepared: the blocks' ":name" variables are no placeholders.
void execBlock(shell::Db& db, const QString& sql) {
  QSqlQuery query(db.connection());
  if (!query.exec(sql)) throw std::runtime_error(query.lastError().text().toStdString());
}

// Every column of every row, as a reader of rows would take them.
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

void print(const char* what, long long us, int rows, long long rawUs) {
  std::printf("  %-62s %8.3f s %7d rows; raw %8.3f s; ratio %5.2f\n", what, us / 1e6, rows, rawUs / 1e6,
              ratio(us, rawUs));
  std::fflush(stdout);
}

// The plain read of stock on a date: each goods item's newest ledger row dated up to the date (of one warehouse
// when `oneWarehouse`, else of each warehouse), found by a grouped read of the ledger rows and read by its key.
// `columns` are of that row T.
QString plainStock(bool oneWarehouse, const QString& columns) {
  return QStringLiteral(
             "select %1 from (select max(FID) as FID from TOSTATOK where %2 FDATE <= ? group by %3) L "
             "join TOSTATOK T on T.FID = L.FID")
      .arg(columns, oneWarehouse ? QStringLiteral("FSCLAD = ? and") : QString(),
           oneWarehouse ? QStringLiteral("FTOVAR") : QStringLiteral("FSCLAD, FTOVAR"));
}

// The columns the procedures give of the ledger row, as they give them. Their goods' catalogue columns come with
// their kept rows, read by no join; the ledger row has none, and the plain read joins no catalogue for them.
const char* const kPlainColumns =
    "T.FID, T.FNUMDOC, T.FDATE, T.FTIME, T.FTOVAR, T.FKOL, T.FUP, T.FCENAZ, T.FCENAR, T.FITOGO * T.FCENAZ, "
    "T.FITOGO * T.FCENAR, T.FNS, T.FSCLAD, T.FPFIRM, T.FKODOB, T.FITOGO";

// One target: a warehouse (0: the procedure of every warehouse) and a date, today or about a year back.
struct Target {
  int warehouse = 0;
  QDate date;
};

// The targets' ratios: counted and summed in the engine beside counting the ledger rows (the goal's baseline) and
// beside the plain grouped read, fetched through Qt beside the plain read of the same rows.
struct Ratios {
  std::vector<double> counted;
  std::vector<double> grouped;
  std::vector<double> fetched;
  long long worstUs = 0;
};

void printSpread(const char* what, const std::vector<double>& ratios) {
  if (ratios.empty()) return;
  const benchtiming::Spread s = benchtiming::spread(ratios);
  std::printf("    %-62s median %5.2f, worst %5.2f over %zu targets\n", what, s.median, s.worst, ratios.size());
}

// The procedure on each target both ways: counted and summed in the engine (what the procedure itself costs) and,
// when `fetch`, fetched through Qt; each beside its raw side, the two timed in turns. Returns false when a target's
// rows differ in number from the plain read's.
bool timeTargets(shell::Db& db, const std::vector<Target>& targets, const QDate& today, bool fetch, Ratios& now,
                 Ratios& yearBack) {
  bool same = true;
  for (const Target& t : targets) {
    Ratios& out = t.date == today ? now : yearBack;
    const bool one = t.warehouse > 0;
    const QString call = one ? QStringLiteral("SP_GETOSTATOK_A('1', ?, ?)") : QStringLiteral("SP_GETOSTATOK_O(?)");
    const QVariantList values = one ? QVariantList{t.warehouse, t.date} : QVariantList{t.date};
    const QVariantList countValues = one ? QVariantList{t.warehouse} : QVariantList{};
    const QString count = one ? QStringLiteral("select count(*) from TOSTATOK where FSCLAD = ?")
                              : QStringLiteral("select count(*) from TOSTATOK");
    int rows = 0;
    int plainRows = 0;
    const int rounds = benchtiming::rounds(3, 1);
    const auto engine = [&] {
      QSqlQuery q = db.exec(QStringLiteral("select count(*), sum(FSUMRS) from ") + call, values);
      shell::Db::next(q);
      rows = q.value(0).toInt();
    };
    const benchtiming::Paired counted = benchtiming::paired(
        engine,
        [&] {
          QSqlQuery q = db.exec(count, countValues);
          shell::Db::next(q);
        },
        rounds);
    const benchtiming::Paired grouped = benchtiming::paired(
        engine,
        [&] {
          QSqlQuery q = db.exec(plainStock(one, QStringLiteral("count(*), sum(T.FITOGO * T.FCENAR)")), values);
          shell::Db::next(q);
          plainRows = q.value(0).toInt();
        },
        rounds);
    std::printf("  %s, %s %s: %d rows (plain read %d)\n",
                one ? qPrintable(QStringLiteral("warehouse %1").arg(t.warehouse)) : "every warehouse",
                t.date == today ? "today" : "a year back", qPrintable(t.date.toString(Qt::ISODate)), rows, plainRows);
    print(one ? "    in the engine, beside counting the warehouse's ledger rows"
              : "    in the engine, beside counting the ledger rows",
          counted.us, rows, counted.rawUs);
    print("    in the engine, beside the plain grouped read", grouped.us, rows, grouped.rawUs);
    out.counted.push_back(counted.ratio);
    out.grouped.push_back(grouped.ratio);
    out.worstUs = std::max({out.worstUs, counted.worstUs, grouped.worstUs});
    same = same && rows == plainRows;
    if (fetch) {
      int fetched = 0;
      const benchtiming::Paired read =
          benchtiming::paired([&] { fetched = fetchAll(db, QStringLiteral("select * from ") + call, values); },
                              [&] { fetchAll(db, plainStock(one, QLatin1String(kPlainColumns)), values); }, rounds);
      print("    fetched, beside the plain read of the same rows", read.us, fetched, read.rawUs);
      out.fetched.push_back(read.ratio);
    }
  }
  return same;
}

// The insert trigger as it was before the kept balances: the running balance only.
const char* const kOldTrigger =
    "CREATE TRIGGER TOSTATOK_BI_BEFORE FOR TOSTATOK INACTIVE BEFORE INSERT POSITION 0 AS "
    "DECLARE VARIABLE PREV DOUBLE PRECISION; "
    "BEGIN "
    "IF (NEW.FID IS NULL) THEN NEW.FID = GEN_ID(GEN_TOSTATOK_ID, 1); "
    "PREV = NULL; "
    "SELECT FIRST 1 T.FITOGO FROM TOSTATOK T WHERE T.FTOVAR = NEW.FTOVAR AND T.FSCLAD = NEW.FSCLAD "
    "AND T.FID < NEW.FID ORDER BY T.FTOVAR DESC, T.FSCLAD DESC, T.FID DESC INTO :PREV; "
    "PREV = COALESCE(PREV, 0); "
    "IF (NEW.FKODOB = 1) THEN NEW.FITOGO = PREV + COALESCE(NEW.FKOL, 0); "
    "ELSE IF (NEW.FKODOB = 2) THEN NEW.FITOGO = PREV - COALESCE(NEW.FKOL, 0); "
    "ELSE NEW.FITOGO = PREV; "
    "END";

void useOldTrigger(shell::Db& db, bool old) {
  for (const char* trigger : {"TOSTATOK_BI", "TOSTATOK_AU", "TOSTATOK_AD"})
    db.exec(QStringLiteral("alter trigger %1 %2").arg(QLatin1String(trigger), old ? "inactive" : "active"));
  db.exec(QStringLiteral("alter trigger TOSTATOK_BI_BEFORE %1").arg(old ? "active" : "inactive"));
  db.commit();
}

// The inserts of one round: 5,000 in the full run, 1,000 in the test run (the trigger's cost a row shows as well).
const int kInserts = benchtiming::rounds(5000, 1000);

// kInserts sale lines dated today in the goods' home warehouses, in one block, rolled back after the clock stops.
// A shop's day: four lines in five of 500 popular goods, the rest of any goods; or every line of any goods.
long long timeInserts(shell::Db& db, bool shopDay) {
  const QString goods = shopDay ? QStringLiteral(
                                      "iif(mod(:i, 5) > 0, mod(:i * 7, 500) * 397 + 1, "
                                      "mod(:i * 7919, %1) + 1)")
                                      .arg(benchdata::kGoods)
                                : QStringLiteral("mod(:i * 7919, %1) + 1").arg(benchdata::kGoods);
  QElapsedTimer timer;
  timer.start();
  execBlock(db, QStringLiteral("execute block as declare i integer = 1; declare g integer; begin "
                               "while (i <= %2) do begin g = %1; "
                               "insert into TOSTATOK (FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, "
                               "FSUMZS, FSUMRS, FNS, FSCLAD, FPFIRM, FKODOB, FCODEDOC) values ('B', current_date, "
                               "'12:00', :g, 1, 1, 10, 15, 10, 15, 1, mod(:g, 3) + 1, '1', 2, 2); i = i + 1; end end")
                    .arg(goods)
                    .arg(kInserts));
  const long long us = timer.nsecsElapsed() / 1000;
  db.rollback();
  return us;
}

// Rounds alternate between the kept balances' triggers and the old trigger alone; the medians compared.
void compareInserts(shell::Db& db, bool shopDay) {
  std::vector<long long> kept;
  std::vector<long long> old;
  for (int round = 0; round < benchtiming::rounds(3, 1); ++round) {
    useOldTrigger(db, false);
    kept.push_back(timeInserts(db, shopDay));
    useOldTrigger(db, true);
    old.push_back(timeInserts(db, shopDay));
  }
  useOldTrigger(db, false);
  std::sort(kept.begin(), kept.end());
  std::sort(old.begin(), old.end());
  std::printf(
      "  %d inserts, %-28s kept balances %7.3f s (%5.1f us each); old trigger alone %7.3f s; ratio "
      "%.2f\n",
      kInserts, shopDay ? "a shop's day of sales:" : "goods at random:", kept[kept.size() / 2] / 1e6,
      kept[kept.size() / 2] / static_cast<double>(kInserts), old[old.size() / 2] / 1e6,
      ratio(kept[kept.size() / 2], old[old.size() / 2]));
}

// The catalogue reload of the first `goods` goods, every name changed, with the trigger that carries the names into
// the kept rows and with it inactive (as before the kept names); rounds alternate, each renaming every row again.
void compareReloads(shell::Db& db, const QString& folder, int goods) {
  const QStringList& columns = catalog::goodsSnapshotColumns();
  const qsizetype descrAt = columns.indexOf(QStringLiteral("FDESCR"));
  catalog::DatasetFile file{columns, {}};
  QSqlQuery q =
      db.exec(QStringLiteral("select %1 from TNOMENKL where FID <= ? order by FID").arg(columns.join(", ")), {goods});
  while (shell::Db::next(q)) {
    QVariantList row;
    for (qsizetype c = 0; c < columns.size(); ++c) row << q.value(static_cast<int>(c));
    file.rows.push_back(row);
  }
  QStringList paths;
  for (const char* mark : {" *", " #"}) {
    catalog::DatasetFile renamed = file;
    for (QVariantList& row : renamed.rows) row[descrAt] = row[descrAt].toString().trimmed() + QLatin1String(mark);
    paths << QDir(folder).filePath(QStringLiteral("sn-bench%1.bbd").arg(paths.size()));
    const QString error = catalog::writeDatasetFile(paths.back(), renamed);
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
  }
  std::vector<long long> kept;
  std::vector<long long> before;
  for (int round = 0; round < benchtiming::rounds(6, 2); ++round) {
    const bool withTrigger = round % 2 == 0;
    db.exec(QStringLiteral("alter trigger TNOMENKL_KEPT %1").arg(withTrigger ? "active" : "inactive"));
    db.commit();
    QElapsedTimer timer;
    timer.start();
    const catalog::ReloadResult result = catalog::reloadGoods(db, paths[round % 2]);
    (withTrigger ? kept : before).push_back(timer.nsecsElapsed() / 1000);
    if (!result.error.isEmpty() || result.updated != static_cast<int>(file.rows.size()))
      throw std::runtime_error("the reload did not rename every goods row: " + result.error.toStdString());
  }
  db.exec(QStringLiteral("alter trigger TNOMENKL_KEPT active"));
  db.commit();
  std::sort(kept.begin(), kept.end());
  std::sort(before.begin(), before.end());
  std::printf(
      "  catalogue reload, %d goods renamed: names kept in the stock rows %7.3f s; trigger inactive %7.3f s; ratio "
      "%.2f\n",
      static_cast<int>(file.rows.size()), kept[kept.size() / 2] / 1e6, before[before.size() / 2] / 1e6,
      ratio(kept[kept.size() / 2], before[before.size() / 2]));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  try {
    benchdata::ShopDatabase shop;
    shell::Db& db = shop.db();
    if (argc > 1) {
      // A page cache other than the database's own, for comparison.
      db.close();
      QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-buffers"), QString::fromLocal8Bit(argv[1]),
                                                 QStringLiteral("-user"), QStringLiteral("SYSDBA"), shop.path()});
      db.open(shop.params());
    }
    std::printf("stock on a date, %d goods, %d ledger rows, page cache %s\n", benchdata::kGoods, benchdata::kLedgerRows,
                qPrintable(db.scalar(QStringLiteral("select MON$PAGE_BUFFERS from MON$DATABASE")).toString()));
    // Random warehouses, each today and about a year back (the ledger holds two years); every warehouse's
    // procedure on both dates.
    const quint32 seed = benchtiming::targetSeed();
    QRandomGenerator random(seed);
    const QDate today = QDate::currentDate();
    const auto yearBack = [&] { return today.addYears(-1).addDays(random.bounded(-15, 16)); };
    std::vector<Target> one;
    for (int i = 0; i < benchtiming::rounds(8, 1); ++i) {
      const int warehouse = random.bounded(1, benchdata::kWarehouses + 1);
      one.push_back({warehouse, today});
      one.push_back({warehouse, yearBack()});
    }
    std::vector<Target> every;
    for (int i = 0; i < benchtiming::rounds(2, 1); ++i) {
      every.push_back({0, today});
      every.push_back({0, yearBack()});
    }
    std::printf(
        "raw side: counting the warehouse's ledger rows (select count(*) from TOSTATOK where FSCLAD = ?; for every "
        "warehouse, all ledger rows), the goal's baseline; and the plain read of the same rows, each goods item's "
        "newest ledger row dated up to the date by max(FID) grouped by goods over the warehouse's rows up to the "
        "date, read by its key, counted in the engine or fetched with the procedure's ledger columns and no catalogue "
        "join (the procedure reads none); random warehouses today and about a year back, seed %u\n",
        seed);
    // One untimed read of every ledger and kept row first: the copy's pages come from the disk once, before the
    // first target, whichever side it times first.
    db.scalar(QStringLiteral("select count(*) from TOSTATOK"));
    db.scalar(QStringLiteral("select count(*) from TOSTATOK_LAST"));
    Ratios aToday;
    Ratios aYear;
    Ratios oToday;
    Ratios oYear;
    bool same = timeTargets(db, one, today, true, aToday, aYear);
    same = timeTargets(db, every, today, benchtiming::fullRun(), oToday, oYear) && same;
    for (const auto& [title, ratios] : {std::pair{"SP_GETOSTATOK_A, one warehouse, today:", &aToday},
                                        std::pair{"SP_GETOSTATOK_A, one warehouse, a year back:", &aYear},
                                        std::pair{"SP_GETOSTATOK_O, every warehouse, today:", &oToday},
                                        std::pair{"SP_GETOSTATOK_O, every warehouse, a year back:", &oYear}}) {
      std::printf("  %s\n", title);
      printSpread("in the engine / counting the ledger rows (the goal's baseline)", ratios->counted);
      printSpread("in the engine / plain grouped read", ratios->grouped);
      printSpread("fetched / plain read of the same rows", ratios->fetched);
    }
    if (!same) std::printf("  FAILED: a procedure's rows differ in number from the plain read's\n");

    QSqlQuery ddl(db.connection());
    if (!ddl.exec(QString::fromLatin1(kOldTrigger))) throw std::runtime_error(ddl.lastError().text().toStdString());
    db.commit();
    compareInserts(db, true);
    compareInserts(db, false);
    // Last: its rounds with the trigger inactive leave the kept names behind the catalogue.
    compareReloads(db, shop.folder(), benchtiming::rounds(10'000, 1'000));

    // Ceilings at more than ten times the measured times (about 1.1 s for one
    // warehouse, 3 s for all at the worst): a failure means something broke,
    // not a slow machine.
    const bool ok = same && std::max(aToday.worstUs, aYear.worstUs) < 15000000 &&
                    std::max(oToday.worstUs, oYear.worstUs) < 60000000;
    return ok ? 0 : 1;
  } catch (const shell::DbError& error) {
    std::fprintf(stderr, "stock_bench: %s\n", qPrintable(error.text()));
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "stock_bench: %s\n", error.what());
    return 1;
  }
}
