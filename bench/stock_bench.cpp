// Times stock on a date from the kept balances on the shop database, counted in the engine and fetched by the
// program, each beside the raw read of the same kept rows; the ledger insert trigger's cost per insert against
// the trigger before the kept balances; and the catalogue reload with and without the goods' names carried into
// the kept rows; on the same database in the same run.
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "catalog/barcode_store.h"
#include "catalog/catalog_reload.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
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

// The columns SP_GETOSTATOK_A and _O give, read straight from the kept rows and the catalogue.
const char* const kRawColumns =
    "K.FID, K.FNUMDOC, K.FDATE, K.FTIME, K.FTOVAR, K.FKOL, K.FUP, K.FCENAZ, K.FCENAR, K.FITOGO * K.FCENAZ AS FSUMZS, "
    "K.FITOGO * K.FCENAR AS FSUMRS, K.FNS, K.FSCLAD, K.FPFIRM, K.FKODOB, K.FITOGO, N.FDESCR, N.FGROUP, N.FSHKOD2, "
    "N.FKOD";

void print(const char* what, long long us, int rows, long long rawUs) {
  std::printf("  %-52s %8.3f s %7d rows; raw %8.3f s; ratio %5.2f\n", what, us / 1e6, rows, rawUs / 1e6,
              ratio(us, rawUs));
  std::fflush(stdout);
}

// One procedure call both ways: counted and summed in the engine (what the procedure itself costs) and fetched
// through Qt, each beside the raw read of as many kept rows. Returns the engine's time.
long long timeCall(shell::Db& db, const char* what, const QString& call, const QVariantList& values,
                   const QString& rawWhere) {
  int rows = 0;
  const long long engine = medianMicros(
      [&] {
        QSqlQuery q = db.exec(QStringLiteral("select count(*), sum(FSUMRS) from ") + call, values);
        shell::Db::next(q);
        rows = q.value(0).toInt();
      },
      benchtiming::rounds(5, 1));
  const QString raw = QStringLiteral(
                          "select first %1 %2 from TOSTATOK_LAST K left join TNOMENKL N on N.FID = "
                          "K.FTOVAR %3 order by K.FSCLAD, K.FTOVAR")
                          .arg(rows)
                          .arg(QLatin1String(kRawColumns), rawWhere);
  const long long rawEngine = medianMicros(
      [&] {
        QSqlQuery q = db.exec(QStringLiteral("select count(*), sum(FSUMRS) from (") + raw + u')');
        shell::Db::next(q);
      },
      benchtiming::rounds(5, 1));
  print((QByteArray("in the engine: ") + what).constData(), engine, rows, rawEngine);
  int fetched = 0;
  const long long program = medianMicros(
      [&] { fetched = fetchAll(db, QStringLiteral("select * from ") + call, values); }, benchtiming::rounds(3, 1));
  const long long rawProgram = medianMicros([&] { fetchAll(db, raw); }, benchtiming::rounds(3, 1));
  print((QByteArray("fetched:       ") + what).constData(), program, fetched, rawProgram);
  return engine;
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

// 5,000 sale lines dated today in the goods' home warehouses, in one block, rolled back after the clock stops.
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
                               "while (i <= 5000) do begin g = %1; "
                               "insert into TOSTATOK (FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, "
                               "FSUMZS, FSUMRS, FNS, FSCLAD, FPFIRM, FKODOB, FCODEDOC) values ('B', current_date, "
                               "'12:00', :g, 1, 1, 10, 15, 10, 15, 1, mod(:g, 3) + 1, '1', 2, 2); i = i + 1; end end")
                    .arg(goods));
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
      "  5,000 inserts, %-28s kept balances %7.3f s (%5.1f us each); old trigger alone %7.3f s; ratio "
      "%.2f\n",
      shopDay ? "a shop's day of sales:" : "goods at random:", kept[kept.size() / 2] / 1e6, kept[kept.size() / 2] / 5e3,
      old[old.size() / 2] / 1e6, ratio(kept[kept.size() / 2], old[old.size() / 2]));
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
    const QDate today = QDate::currentDate();
    const QDate yearBack = today.addYears(-1);
    const QString one = QStringLiteral("where K.FSCLAD = 1");
    const long long aToday =
        timeCall(db, "SP_GETOSTATOK_A warehouse 1, today", QStringLiteral("SP_GETOSTATOK_A('1', 1, ?)"), {today}, one);
    const long long aYear = timeCall(db, "SP_GETOSTATOK_A warehouse 1, a year back",
                                     QStringLiteral("SP_GETOSTATOK_A('1', 1, ?)"), {yearBack}, one);
    const long long oToday = timeCall(db, "SP_GETOSTATOK_O, today", QStringLiteral("SP_GETOSTATOK_O(?)"), {today}, {});
    const long long oYear =
        timeCall(db, "SP_GETOSTATOK_O, a year back", QStringLiteral("SP_GETOSTATOK_O(?)"), {yearBack}, {});

    QSqlQuery ddl(db.connection());
    if (!ddl.exec(QString::fromLatin1(kOldTrigger))) throw std::runtime_error(ddl.lastError().text().toStdString());
    db.commit();
    compareInserts(db, true);
    compareInserts(db, false);
    // Last: its rounds with the trigger inactive leave the kept names behind the catalogue.
    compareReloads(db, shop.folder(), benchtiming::rounds(10'000, 2'000));

    // Ceilings at more than ten times the measured times (about 0.25 s and 1.1 s
    // for one warehouse, 0.7 s and 3 s for all): a failure means something
    // broke, not a slow machine.
    const bool ok = aToday < 15000000 && aYear < 15000000 && oToday < 60000000 && oYear < 60000000;
    return ok ? 0 : 1;
  } catch (const shell::DbError& error) {
    std::fprintf(stderr, "stock_bench: %s\n", qPrintable(error.text()));
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "stock_bench: %s\n", error.what());
    return 1;
  }
}
