// Times the schema upgrade through its copy (the backup, the copy restored from it beside the live file, the last
// step run there, the engine's validation of the copy and the rename) beside gbak -b then gbak -c of the same file
// alone, in the same run. The database is put back one version, so the step itself is small and the figure is the
// copy's cost. The default run upgrades a small generated database; DERADO7RE_FULL_BENCH=1 a copy of the shop
// database (200,000 goods, 2,500,000 ledger rows). The upgrade should cost at most 1.3 times the backup and restore.
#include "admin/backup.h"
#include "admin/schema_upgrade.h"
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "shell/number_locale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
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

// A small shop for the default run: goods in two warehouses with a year of movements through the ledger's trigger.
void fillSmallShop(shell::Db& db) {
  QSqlQuery query(db.connection());
  const bool filled = query.exec(QStringLiteral(
      "execute block as declare g integer = 1; declare s integer; declare j integer; "
      "begin "
      "while (g <= 3000) do begin "
      "  insert into TNOMENKL (FID, FDESCR, FKOLUP, FUD) values (:g, 'Товар ' || :g, 0, 0); "
      "  s = 1; "
      "  while (s <= 2) do begin "
      "    j = 0; "
      "    while (j < 8) do begin "
      "      insert into TOSTATOK (FID, FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, FSUMRS, FNS, "
      "        FSCLAD, FPFIRM, FKODOB, FCODEDOC) values (:j * 10000 + :g * 2 + :s, :j, current_date - 364 + :j * 45, "
      "        '12:00:00', :g, iif(:j = 0, 40, 3), 1, 7.25, 10.5, 0, 0, 1, :s, '1', iif(:j = 0, 1, 2), "
      "        iif(:j = 0, 1, 2)); "
      "      j = j + 1; "
      "    end "
      "    s = s + 1; "
      "  end "
      "  g = g + 1; "
      "end "
      "end"));
  if (!filled) throw std::runtime_error(query.lastError().text().toStdString());
  db.commit();
}

class Quiet : public admin::SchemaUpgradeListener {
 public:
  bool confirm(const QString&) override { return true; }
  bool waitForOthers(const QString&) override { return false; }
  void progress(const QString& text, int, int) override {
    ++reports;
    if (!clock.isValid()) clock.start();
    // Where the time goes: each stage's first report.
    const QString stage = text.section(u'\n', 0, 0);
    if (stage == last) return;
    if (qEnvironmentVariableIsSet("DERADO7RE_BENCH_STAGES"))
      std::printf("    %8.2f s  %s\n", clock.nsecsElapsed() / 1e9, stage.toUtf8().constData());
    last = stage;
  }
  int reports = 0;
  QElapsedTimer clock;
  QString last;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  const bool full = benchtiming::fullRun();
  // The small database's fixed costs (the attachments, the validation's start) weigh more in its shorter times.
  const double ceiling = full ? 1.3 : 2.0;
  try {
    std::unique_ptr<testsupport::TestDatabase> base =
        full ? std::make_unique<benchdata::ShopDatabase>() : std::make_unique<testsupport::TestDatabase>();
    shell::Db& db = base->db();
    if (!full) fillSmallShop(db);
    const int ledger = db.scalar(QStringLiteral("select count(*) from TOSTATOK")).toInt();
    db.exec(QStringLiteral("update TDB_VERSION set FVERSION = ? where FID = 1"), {admin::kSchemaVersion - 1});
    db.commit();
    std::printf("upgrade_bench: %s database, %d ledger rows, from version %d\n", full ? "the shop's" : "a small",
                ledger, admin::kSchemaVersion - 1);

    QTemporaryDir folder;
    const shell::ConnectionParams params = db.params();
    db.close();
    const QString rawBackup = folder.filePath("raw.fbk");
    const QString rawRestored = folder.filePath("raw.fdb");
    long long rawB = 0;
    long long rawC = 0;
    const long long raw = micros([&] {
      rawB = micros([&] { gbak({"-b", params.databaseName, rawBackup}); });
      rawC = micros([&] { gbak({"-c", rawBackup, rawRestored}); });
    });
    QFile::remove(rawBackup);
    QFile::remove(rawRestored);
    db.open(params);

    admin::SchemaUpgradeOptions options;
    options.backupFolder = folder.filePath("backup");
    Quiet quiet;
    admin::SchemaResult result;
    const long long upgrade = micros([&] { result = admin::bringSchemaUp(db, options, quiet); });
    if (result.outcome != admin::SchemaOutcome::Upgraded) throw std::runtime_error(result.message.toStdString());
    if (admin::readSchemaVersion(db) != admin::kSchemaVersion) throw std::runtime_error("the version was not written");
    db.rollback();

    const double r = ratio(upgrade, raw);
    std::printf("  %-34s %8.2f s; %-28s %8.2f s (%.2f + %.2f); ratio %5.2f (at most %.1f)\n",
                "upgrade through its copy", upgrade / 1e6, "gbak -b + gbak -c alone", raw / 1e6, rawB / 1e6, rawC / 1e6,
                r, ceiling);
    std::printf("  progress reports: %d\n", quiet.reports);
    std::fflush(stdout);
    return r <= ceiling ? 0 : 1;
  } catch (const std::exception& error) {
    std::printf("upgrade_bench failed: %s\n", error.what());
    return 2;
  }
}
