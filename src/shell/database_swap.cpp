#include "shell/database_swap.h"

#include "shell/database_hold.h"
#include "shell/drill_points.h"
#include "shell/firebird_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QStandardPaths>

namespace shell {

namespace {

ConnectionParams markParams(const ConnectionParams& live) {
  ConnectionParams mark = live;
  mark.databaseName = swapMarkPath(live.databaseName);
  return mark;
}

// The version the live database says; -1 when it cannot be opened or read.
int versionOf(const ConnectionParams& params) {
  try {
    Db db;
    db.open(params);
    const QVariant version = db.scalar(QStringLiteral("select FVERSION from TDB_VERSION where FID = 1"));
    db.rollback();
    return version.isValid() ? version.toInt() : 0;
  } catch (const DbError&) {
    return -1;
  }
}

// The checked copy into a backup on this desk, then the live database restored from it over itself.
void restoreFromCopy(const ConnectionParams& live, const ConnectionParams& copy, const QString& gbak,
                     const QString& localBackup, const GbakLine& line, const std::function<void()>& beforeRestore) {
  QFile::remove(localBackup);
  runGbak(gbak, copy, {QStringLiteral("-b"), QStringLiteral("-g"), serverDatabaseName(copy), localBackup}, line);
  beforeRestore();
  drillPoint("swap-restore");
  try {
    runGbak(gbak, live,
            {QStringLiteral("-c"), QStringLiteral("-rep"), QStringLiteral("-v"), localBackup, serverDatabaseName(live)},
            line);
  } catch (const std::exception& error) {
    QFile::remove(localBackup);
    throw SwapCutShort(error.what());
  }
  QFile::remove(localBackup);
}

}  // namespace

QString gbakProgram(const QString& configured) {
  const QString gbak = configured.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("gbak")) : configured;
  if (gbak.isEmpty()) throw std::runtime_error("программа gbak не найдена (пакет firebird3.0-utils)");
  return gbak;
}

QString serverDatabaseName(const ConnectionParams& params) {
  return params.hostName.trimmed() + u':' + params.databaseName;
}

void runGbak(const QString& gbak, const ConnectionParams& params, const QStringList& arguments, const GbakLine& line) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ISC_USER"), params.user);
  environment.insert(QStringLiteral("ISC_PASSWORD"), params.password);
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  // gbak asks on its input for another volume when a disk is full: with nothing to read there it stops.
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(gbak, arguments);
  if (!process.waitForStarted()) throw std::runtime_error(("gbak не запустился: " + gbak).toStdString());
  QStringList errors;
  QStringList last;
  const auto take = [&](const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes).trimmed();
    if (text.isEmpty()) return;
    if (text.contains(QLatin1String("ERROR"))) errors << text;
    last << text;
    if (last.size() > 5) last.removeFirst();
    if (line) line(text);
  };
  // A line that throws leaves the process to its destructor, which kills it.
  ServerLinkWatch watch(process.processId());
  while (!process.waitForFinished(200)) {
    while (process.canReadLine()) take(process.readLine());
    if (line) line(QString());
    if (watch.cutOff()) {
      process.kill();
      process.waitForFinished();
      throw std::runtime_error(kGbakCutOff);
    }
  }
  while (process.canReadLine()) take(process.readLine());
  take(process.readAll());
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return;
  throw std::runtime_error((errors.isEmpty() ? last : errors).join(u'\n').toStdString());
}

QString swapMarkPath(const QString& databasePath) { return databasePath + QStringLiteral(".swapping"); }

void replaceInPlace(const ConnectionParams& live, const ConnectionParams& copy, int version, const QString& gbak,
                    const QString& localBackup, const GbakLine& line) {
  restoreFromCopy(live, copy, gbak, localBackup, line, [&] {
    // The mark is whole before the live database is touched: a mark without its row means the restore had not
    // begun.
    const ConnectionParams mark = markParams(live);
    HeldMarker::dropIfThere(mark);
    try {
      {
        HeldMarker made;
        made.hold(mark);
      }
      Db db;
      db.open(mark);
      db.exec(QStringLiteral("create table SWAP_COPY (COPY_NAME varchar(1000) not null, FVERSION integer not null)"));
      db.commit();
      db.exec(QStringLiteral("insert into SWAP_COPY (COPY_NAME, FVERSION) values (?, ?)"),
              {copy.databaseName, version});
      db.commit();
      db.close();
    } catch (const DbError& error) {
      HeldMarker::dropIfThere(mark);
      QFile::remove(localBackup);
      throw std::runtime_error(error.text().toStdString());
    }
  });
}

bool swapMarked(const ConnectionParams& live) {
  if (ConnectionParams::isEmbeddedHost(live.hostName)) return false;
  try {
    Db db;
    db.open(markParams(live));
    return true;
  } catch (const DbError&) {
    return false;
  }
}

void endSwap(const ConnectionParams& live, const ConnectionParams& copy) {
  // The mark first: a copy left without its mark is only a leftover, a mark left without its copy would send
  // the next start looking for it.
  HeldMarker::dropIfThere(markParams(live));
  HeldMarker::dropIfThere(copy);
}

SwapRecovery finishInterruptedSwap(const ConnectionParams& live, const QString& gbak, const QString& tempFolder) {
  SwapRecovery recovery;
  if (ConnectionParams::isEmbeddedHost(live.hostName)) return recovery;
  const ConnectionParams mark = markParams(live);
  ConnectionParams copy = live;
  {
    Db db;
    try {
      db.open(mark);
    } catch (const DbError&) {
      return recovery;  // no replace was cut short
    }
    try {
      QSqlQuery row = db.exec(QStringLiteral("select COPY_NAME, FVERSION from SWAP_COPY"));
      if (Db::next(row)) {
        copy.databaseName = row.value(0).toString();
        recovery.version = row.value(1).toInt();
      }
      db.rollback();
    } catch (const DbError&) {
    }
  }
  // A desk that replaces the database right now holds its own mark on the server: its replace is its own.
  try {
    if (!upgradingDesk(live).isEmpty()) return recovery;
  } catch (const DbError&) {
    return recovery;
  }
  if (copy.databaseName == live.databaseName) {
    // Made and stopped before it named the copy: the live database had not been touched.
    HeldMarker::dropIfThere(mark);
    return recovery;
  }
  recovery.found = true;
  const QString name = serverDatabaseName(live);
  const QString folder = tempFolder.isEmpty() ? QDir::tempPath() : tempFolder;
  QDir().mkpath(folder);
  const QString local =
      QDir(folder).filePath(QStringLiteral("derado7re-swap-%1.fbk").arg(QCoreApplication::applicationPid()));
  QString reason;
  try {
    restoreFromCopy(live, copy, gbakProgram(gbak), local, {}, [] {});
  } catch (const SwapCutShort& error) {
    reason = QString::fromUtf8(error.what());
  } catch (const std::exception& error) {
    // No copy to read: a replace that was over and stopped only before its end leaves the live database whole.
    if (versionOf(live) != recovery.version) reason = QString::fromUtf8(error.what());
  }
  if (reason.isEmpty() && versionOf(live) != recovery.version)
    reason = QStringLiteral("база данных не читает версию %1").arg(recovery.version);
  if (!reason.isEmpty()) {
    recovery.message = QStringLiteral(
                           "Замена рабочей базы данных %1 обновлённой копией была прервана остановкой и не "
                           "закончена: %2\nРабочая база данных может быть неполной и не открыта. Обновлённая "
                           "копия осталась на сервере (%3): запустите программу снова, когда сервер будет "
                           "работать, и замена будет закончена.")
                           .arg(name, reason, copy.databaseName);
    return recovery;
  }
  endSwap(live, copy);
  // The hold mark of the desk whose replace this was (upgradeMarkerPath), which the stop left behind.
  ConnectionParams held = copy;
  held.databaseName += QStringLiteral(".hold");
  HeldMarker::dropIfThere(held);
  // And the upgrade's lock and shutdown record: the live database is the replaced one, on line. Left behind, a
  // later shutdown by hand would pass for that upgrade's.
  dropFreeUpgradeLock(live);
  dropUpgradeShutdownRecord(live);
  recovery.finished = true;
  recovery.message = QStringLiteral(
                         "Замена рабочей базы данных %1 обновлённой копией была прервана остановкой и закончена "
                         "при этом запуске: база данных имеет версию %2.")
                         .arg(name)
                         .arg(recovery.version);
  return recovery;
}

}  // namespace shell
