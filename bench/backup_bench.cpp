// Times the backup command's parts on a copy of the shop database beside the raw tools of the same run: the backup
// beside gbak -b of the same file, the whole command beside gbak -b then gbak -c, the 10-day repair beside the raw
// reads of the rows it reads, the deletion of all operations beside the raw deletes. The whole command and the deletion
// take minutes each on the shop's data: they run only in the full run (DERADO7RE_FULL_BENCH=1).
#include "admin/backup.h"
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "catalog/catalog_reload.h"
#include "shell/number_locale.h"
#include "stock/balance_repair.h"
#include "stock/kept_totals_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

namespace {

using benchtiming::ratio;

long long micros(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1000;
}

void gbak(const QStringList& arguments) {
  static const QString program = QStandardPaths::findExecutable(QStringLiteral("gbak"));
  if (program.isEmpty()) throw std::runtime_error("gbak not found");
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA")} + arguments);
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    throw std::runtime_error(process.readAll().toStdString());
}

void print(const char* what, long long us, long long rawUs, const char* raw, double ceiling, bool& ok) {
  const double r = ratio(us, rawUs);
  std::printf("  %-36s %8.2f s; %-28s %8.2f s; ratio %5.2f\n", what, us / 1e6, raw, rawUs / 1e6, r);
  std::fflush(stdout);
  if (r > ceiling) ok = false;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  constexpr double kCeiling = 10.0;
  bool ok = true;
  try {
    benchdata::ShopDatabase shop;
    shell::Db& db = shop.db();
    QTemporaryDir archive;
    const QString path = shop.path();
    std::printf("backup_bench: %d ledger rows\n", benchdata::kLedgerRows);

    // The raw tools first, on the file alone (the embedded engine holds it while this process is connected).
    const shell::ConnectionParams params = db.params();
    db.close();
    const QString rawBackup = archive.filePath("raw.fbk");
    const long long rawB = micros([&] { gbak({"-b", "-g", path, rawBackup}); });
    const bool full = benchtiming::fullRun();
    long long rawC = 0;
    if (full) {
      const QString rawRestored = archive.filePath("raw.fdb");
      rawC = micros([&] { gbak({"-c", rawBackup, rawRestored}); });
      QFile::remove(rawRestored);
    }
    db.open(params);

    const long long backup = micros([&] { admin::makeBackup(db, archive.filePath("program.bak"), true); });
    print("backup through the program", backup, rawB, "gbak -b alone", kCeiling, ok);

    if (full) {
      admin::BackupListener quiet;
      admin::BackupOutcome outcome;
      const long long whole = micros([&] {
        outcome = admin::runBackupCommand(db, {archive.path(), true, false}, quiet);
      });
      if (!outcome.ok) throw std::runtime_error(outcome.message.toStdString());
      print("the whole backup command", whole, rawB + rawC, "gbak -b + gbak -c", kCeiling, ok);
    }

    const QDate today = QDate::currentDate();
    const long long repair = micros([&] { stock::repairBalances(db, today.addDays(-10), today); });
    const long long rawSelect = benchtiming::medianMicros(
        [&] {
          QSqlQuery q = db.exec(QStringLiteral("select * from TOSTATOK where FDATE between ? and ? order by FSCLAD, "
                                               "FTOVAR, FID"),
                                {today.addDays(-10), today});
          while (shell::Db::next(q)) q.value(0);
          q = QSqlQuery();
          benchdata::readKeptTotalsRowsPlainly(db, today);
          db.commit();
        },
        1);
    print("10-day repair", repair, rawSelect, "raw reads of the rows it reads", kCeiling, ok);

    // One round of each side here and above: each takes tens of seconds, far above the noise.
    // The kept totals' check of the start-up: the kept rows against the whole
    // ledger in one grouped pass, beside a plain pass over the same ledger
    // columns and the kept tables read whole, with the period's rows.
    const long long check = benchtiming::medianMicros([&] { stock::checkKeptTotals(db, today); }, 1);
    const long long rawCheck = benchtiming::medianMicros(
        [&] {
          db.scalar(
              QStringLiteral("select count(*) from (select FSCLAD, FTOVAR, FID, FDATE, FKODOB, FCODEDOC, FKOL, "
                             "FSUMRS from TOSTATOK)"));
          for (const char* table : {"TOSTATOK_LAST", "TOSTATOK_CLOSE", "TOSTATOK_YEAR"})
            db.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
          benchdata::readKeptTotalsRowsPlainly(db, today);
          db.commit();
        },
        1);
    print("kept totals' check (whole)", check, rawCheck, "raw pass over what it compares", kCeiling, ok);

    if (!full) return ok ? 0 : 1;
    const long long deletion = micros([&] { catalog::deleteAllOperations(db); });
    db.commit();
    // The raw deletes on a second copy of the shop.
    benchdata::ShopDatabase second;
    const long long rawDelete = micros([&] {
      for (const char* table : {"TOSTATOK", "TJPRICHOD", "TJRASCHOD", "TDPRICHOD", "TDRASCHOD", "TDDPRICHOD",
                                "TDDRASCHOD", "TINV", "TINVS", "TKASSAP", "TKASSAR", "TKASSA"})
        second.db().exec(QStringLiteral("delete from %1 where FID > 0").arg(QLatin1String(table)));
      second.db().commit();
    });
    print("deletion of all operations", deletion, rawDelete, "raw deletes", kCeiling, ok);
  } catch (const std::exception& error) {
    std::printf("backup_bench failed: %s\n", error.what());
    return 2;
  }
  return ok ? 0 : 1;
}
