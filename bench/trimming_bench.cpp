// Times the database cut one year back beside the raw work of the same run, plain statements on a second copy: the
// deletes by date, the insert of the same balance rows and the kept rows written by grouped inserts; then the backup
// and restore of the trimmed database beside gbak -b + gbak -c. Checks that progress reaches the window at every step
// and at least every progressEvery rows. The default run cuts a small generated database of two years;
// DERADO7RE_FULL_BENCH=1 cuts a copy of the shop database (2,500,000 ledger rows over two years).
#include "admin/trimming.h"
#include "bench/bench_timing.h"
#include "bench/shop_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using benchtiming::ratio;

constexpr qint64 kProgressEvery = 20000;

long long micros(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1000;
}

void execBlock(shell::Db& db, const QString& sql) {
  QSqlQuery query(db.connection());
  if (!query.exec(sql)) throw std::runtime_error(query.lastError().text().toStdString());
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

// Two years of a small shop: goods in two warehouses, eight movements a pair
// in the order of their days, through the ledger's trigger; documents and cash.
void fillSmallShop(shell::Db& db) {
  execBlock(db,
            QStringLiteral(
                "execute block as declare g integer = 1; declare s integer; declare j integer; declare dy integer; "
                "begin "
                "while (g <= 3000) do begin "
                "  insert into TNOMENKL (FID, FDESCR, FKOLUP, FUD) values (:g, 'Товар ' || :g, mod(:g, 3) * 6, 0); "
                "  s = 1; "
                "  while (s <= 2) do begin "
                "    j = 0; "
                "    while (j < 8) do begin "
                "      dy = j * 90 + mod(:g * 7 + :s, 90); "
                "      insert into TOSTATOK (FID, FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, "
                "        FSUMRS, FNS, FSCLAD, FPFIRM, FKODOB, FCODEDOC) values (:dy * 10000 + :g * 2 + :s, :dy, "
                "        current_date - 729 + :dy, '12:00:00', :g, iif(:j = 0, 40, 3), 1, 7.25, 10.5, 0, 0, 1, "
                "        :s, '1', iif(:j = 0, 1, 2), iif(:j = 0, 1, 2)); "
                "      j = j + 1; "
                "    end "
                "    s = s + 1; "
                "  end "
                "  g = g + 1; "
                "end "
                "end"));
  db.exec(QStringLiteral("set generator GEN_TOSTATOK_ID to 8000000"));
  db.exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 3000"));
  db.commit();
  benchdata::addDocuments(db, 20000, 2000, QDate::currentDate().addDays(-729), 730);
}

// A row dated after the cut keyed before one dated up to it is refused by
// the cut: the generated shop has some (documents posted back-dated), and
// they are moved to the cut's date on each copy before anything is timed.
int alignBackDatedRows(shell::Db& db, const QDate& cut) {
  QSqlQuery pairs = db.exec(
      QStringLiteral("select FSCLAD, FTOVAR, A from (select FSCLAD, FTOVAR, max(iif(FDATE <= ?, FID, null)) as A, "
                     "min(iif(FDATE > ?, FID, null)) as B from TOSTATOK where FSCLAD is not null and FTOVAR is not "
                     "null group by FSCLAD, FTOVAR) where B < A"),
      {cut, cut});
  std::vector<QVariantList> found;
  while (shell::Db::next(pairs)) found.push_back({pairs.value(0), pairs.value(1), pairs.value(2)});
  for (const QVariantList& pair : found)
    db.exec(QStringLiteral("update TOSTATOK set FDATE = ? where FTOVAR = ? and FSCLAD = ? and FID < ? and FDATE > ?"),
            {cut, pair[1], pair[0], pair[2], cut});
  db.commit();
  return static_cast<int>(found.size());
}

struct Progress : admin::TrimListener {
  std::set<admin::TrimStep> steps;
  qint64 reports = 0;
  qint64 largestGap = 0;
  qint64 last = 0;
  // Where the time goes: each step's time, for the README's row.
  std::vector<std::pair<admin::TrimStep, long long>> times;
  QElapsedTimer clock;
  void step(admin::TrimStep s) override {
    if (!times.empty()) times.back().second = clock.nsecsElapsed() / 1000 - times.back().second;
    times.push_back({s, clock.isValid() ? clock.nsecsElapsed() / 1000 : 0});
    if (!clock.isValid()) clock.start();
    steps.insert(s);
    last = 0;
  }
  void finish() {
    if (!times.empty()) times.back().second = clock.nsecsElapsed() / 1000 - times.back().second;
  }
  void rows(qint64 done, qint64) override {
    ++reports;
    largestGap = std::max(largestGap, done - last);
    last = done;
  }
};

void print(const char* what, long long us, long long rawUs, const char* raw, double ceiling, bool& ok) {
  const double r = ratio(us, rawUs);
  std::printf("  %-34s %8.2f s; %-44s %8.2f s; ratio %5.2f\n", what, us / 1e6, raw, rawUs / 1e6, r);
  std::fflush(stdout);
  if (r > ceiling) ok = false;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  constexpr double kCeiling = 10.0;
  bool ok = true;
  try {
    const bool full = benchtiming::fullRun();
    QTemporaryDir work;
    const QString source = work.filePath("source.fdb");
    {
      std::unique_ptr<testsupport::TestDatabase> made;
      if (full)
        made = std::make_unique<benchdata::ShopDatabase>();
      else {
        made = std::make_unique<testsupport::TestDatabase>();
        fillSmallShop(made->db());
      }
      made->db().close();
      if (!QFile::copy(made->path(), source)) throw std::runtime_error("cannot copy the database");
    }
    const QDate cut = QDate::currentDate().addYears(-1);
    testsupport::TestDatabase program(source), raw(source);
    const int aligned = alignBackDatedRows(program.db(), cut);
    alignBackDatedRows(raw.db(), cut);
    const qint64 ledgerRows = program.db().scalar(QStringLiteral("select count(*) from TOSTATOK")).toLongLong();
    program.db().commit();
    std::printf("trimming_bench: %s, %lld ledger rows, cut at %s (%d pairs re-dated to the cut)\n",
                full ? "the shop" : "a small shop", ledgerRows, qPrintable(cut.toString(Qt::ISODate)), aligned);
    std::printf(
        "raw side: plain statements on a second copy: deletes by date, the same balance rows inserted one by one, "
        "the kept rows deleted and written by two grouped inserts (newest row per pair with its catalogue columns; "
        "highest key per pair and month); gbak -b + gbak -c for the backup\n");

    admin::TrimInput input = admin::trimInputTexts(shell::MessageTable());
    input.cut = cut;
    input.today = QDate::currentDate();
    input.runTime = QTime(9, 0);
    input.firm = QStringLiteral("1");
    input.user = QStringLiteral("bench");
    input.progressEvery = kProgressEvery;
    Progress progress;
    admin::TrimOutcome outcome;
    const long long trimmed = micros([&] { outcome = admin::trimDatabase(program.db(), input, &progress); });
    if (!outcome.ok()) throw std::runtime_error(outcome.message.toStdString());
    progress.finish();
    std::printf("  %s\n", qPrintable(outcome.counts.join(QStringLiteral("; "))));
    for (const auto& [step, us] : progress.times)
      std::printf("    %s %8.2f s\n", qPrintable(admin::trimStepText(step).leftJustified(44)), us / 1e6);
    const bool everyStep = progress.steps.size() == 8;
    // A key range of progressEvery keys holds at most that many rows.
    const bool everyRows = progress.largestGap <= kProgressEvery;
    std::printf("  progress: %zu of 8 steps, %lld row reports, largest gap %lld rows (at most %lld): %s\n",
                progress.steps.size(), progress.reports, progress.largestGap, kProgressEvery,
                everyStep && everyRows ? "ok" : "FAILED");
    if (!everyStep || !everyRows) ok = false;

    // The same balance rows, inserted raw after the raw deletes.
    std::vector<QVariantList> balances;
    QSqlQuery rows = program.db().exec(
        QStringLiteral("select FID, FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, FSUMRS, FNS, "
                       "FSCLAD, FPFIRM, FKODOB, FCODEDOC from TOSTATOK where FDATE <= ?"),
        {cut});
    while (shell::Db::next(rows)) {
      QVariantList row;
      for (int i = 0; i < 16; ++i) row << rows.value(i);
      balances.push_back(row);
    }
    program.db().commit();
    shell::Db& db = raw.db();
    long long rawDeletes = 0, rawInserts = 0;
    QElapsedTimer part;
    const long long rawWork = micros([&] {
      part.start();
      db.exec(QStringLiteral("delete from TOSTATOK_MONTH"));
      db.exec(QStringLiteral("delete from TOSTATOK_LAST"));
      for (const char* table : {"TOSTATOK", "TINV", "TJPRICHOD", "TJRASCHOD", "TKASSA", "TKASSAP", "TKASSAR"})
        db.exec(QStringLiteral("delete from %1 where FDATE <= ?").arg(QLatin1String(table)), {cut});
      for (const char* lines : {"TDDRASCHOD", "TDDPRICHOD"}) {
        const QString headers = QString::fromLatin1(lines).remove(1, 1);
        db.exec(QStringLiteral("delete from %1 where FNUMDOC <= (select max(FID) from %2 where FDATE <= ?)")
                    .arg(QLatin1String(lines), headers),
                {cut});
        db.exec(QStringLiteral("delete from %1 where FDATE <= ?").arg(headers), {cut});
      }
      rawDeletes = part.nsecsElapsed() / 1000;
      part.start();
      for (const QVariantList& row : balances)
        db.execPrepared(
            QStringLiteral("insert into TOSTATOK (FID, FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, "
                           "FCENAR, FSUMZS, FSUMRS, FNS, FSCLAD, FPFIRM, FKODOB, FCODEDOC) values (?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            row);
      rawInserts = part.nsecsElapsed() / 1000;
      // The kept rows written anew by plain grouped statements: each pair's newest ledger row with its goods'
      // catalogue columns, and each pair's highest key of every month.
      db.exec(QStringLiteral("delete from TOSTATOK_MONTH"));
      db.exec(QStringLiteral("delete from TOSTATOK_LAST"));
      db.exec(QStringLiteral(
          "insert into TOSTATOK_LAST (FSCLAD, FTOVAR, FID, FNUMDOC, FDATE, FTIME, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, "
          "FSUMRS, FNS, FPFIRM, FKODOB, FITOGO, FCODEDOC, FMONTH, FDESCR, FGROUP, FSHKOD2, FKOD) "
          "select T.FSCLAD, T.FTOVAR, T.FID, T.FNUMDOC, T.FDATE, T.FTIME, T.FKOL, T.FUP, T.FCENAZ, T.FCENAR, "
          "T.FSUMZS, T.FSUMRS, T.FNS, T.FPFIRM, T.FKODOB, T.FITOGO, T.FCODEDOC, "
          "dateadd(1 - extract(day from L.LASTDATE) day to L.LASTDATE), N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD "
          "from (select max(FID) as FID, max(FDATE) as LASTDATE from TOSTATOK where FSCLAD is not null and FTOVAR is "
          "not null group by FSCLAD, FTOVAR) L "
          "join TOSTATOK T on T.FID = L.FID left join TNOMENKL N on N.FID = T.FTOVAR"));
      db.exec(QStringLiteral(
          "insert into TOSTATOK_MONTH (FSCLAD, FTOVAR, FMONTH, FID) select FSCLAD, FTOVAR, "
          "dateadd(1 - extract(day from FDATE) day to FDATE), max(FID) from TOSTATOK where FSCLAD is not "
          "null and FTOVAR is not null and FDATE is not null group by 1, 2, 3"));
      db.commit();
    });
    std::printf("  raw: deletes %.2f s, inserts %.2f s, kept rows %.2f s\n", rawDeletes / 1e6, rawInserts / 1e6,
                (rawWork - rawDeletes - rawInserts) / 1e6);
    print("the cut", trimmed, rawWork, "raw deletes + raw insert + kept rows", kCeiling, ok);
    std::printf("  the cut beside the raw work: %.2f (aim 1.5)\n", ratio(trimmed, rawWork));

    QTemporaryDir archive;
    const admin::BackupSettings settings{archive.path(), true, false};
    admin::BackupOutcome saved;
    const long long backupRestore = micros([&] { saved = admin::backupAndRestoreTrimmed(program.db(), settings, {}); });
    if (!saved.ok) throw std::runtime_error(saved.message.toStdString());
    const QString rawPath = raw.path();
    raw.db().close();
    const QString rawBackup = archive.filePath("raw.fbk");
    const QString rawRestored = archive.filePath("raw.fdb");
    const long long rawGbak = micros([&] {
      gbak({"-b", "-g", rawPath, rawBackup});
      gbak({"-c", rawBackup, rawRestored});
    });
    print("backup and restore after the cut", backupRestore, rawGbak, "gbak -b + gbak -c", kCeiling, ok);
  } catch (const std::exception& error) {
    std::printf("trimming_bench failed: %s\n", error.what());
    return 2;
  }
  return ok ? 0 : 1;
}
