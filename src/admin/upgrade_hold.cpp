#include "admin/upgrade_hold.h"

#include "admin/backup.h"
#include "shell/database_hold.h"

#include <QDir>
#include <QStorageInfo>
#include <QThread>
#include <algorithm>

namespace admin {

LiveHold::LiveHold(const shell::ConnectionParams& live, const QString& desk)
    : live_(live), server_(!shell::ConnectionParams::isEmbeddedHost(live.hostName)) {
  markParams_ = live;
  markParams_.databaseName = shell::upgradeMarkerPath(live.databaseName, desk);
}

LiveHold::~LiveHold() { end(); }

bool LiveHold::claim() { return !server_ || shell::claimUpgradeLock(lock_, live_); }

void LiveHold::take(shell::FirebirdServices::Shutdown level) {
  if (!server_) return;
  // The mark says who holds the database, and that this desk is alive, for as long as the hold lasts.
  mark_.hold(markParams_);
  // A shutdown refused leaves the database as it was: nothing to bring on line.
  shell::FirebirdServices::shutDown(live_, level);
  held_ = true;
  // A desk that looked in at this moment took the place: the shutdown is this desk's own, and end() brings
  // the database on line again before waiting for it.
  if (level == shell::FirebirdServices::Shutdown::Single) {
    place_.open(live_);
    return;
  }
  // Full keeps everybody out from now to the swap. Asked while a desk that looked in holds the one place Single
  // leaves, the engine takes it without effect: the database's header says whether it is in force, and it is
  // asked again until it is.
  for (int attempt = 0;; ++attempt) {
    if (shell::FirebirdServices::shutdownMode(live_) == shell::FirebirdServices::Shutdown::Full) return;
    if (attempt == 100)
      throw shell::DbError(QStringLiteral("База данных не закрылась для других рабочих мест"), live_.databaseName, {});
    QThread::msleep(20);
    shell::FirebirdServices::shutDown(live_, level);
  }
}

QString LiveHold::end() {
  const QString online = release();
  place_.close();
  mark_.drop();
  // The lock last: the next desk to claim it finds the database on line.
  lock_.drop();
  return online;
}

QString LiveHold::release() {
  if (!held_) return {};
  held_ = false;
  place_.close();
  // The service attaches to the database to change its state: while a desk that looked in holds the one place
  // the shutdown leaves (it leaves at once, seeing the hold), it is refused, and tries again.
  QString reason;
  for (int attempt = 0; attempt < 25; ++attempt) {
    try {
      shell::FirebirdServices::bringOnline(live_);
      return {};
    } catch (const shell::DbError& error) {
      reason = error.text();
    }
    QThread::msleep(200);
  }
  return reason;
}

QString heldByAnother(shell::Db& db) {
  try {
    const int mode = db.scalar(QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE")).toInt();
    rollbackQuietly(db);
    if (mode == 0) return {};
  } catch (const shell::DbError&) {
    rollbackQuietly(db);
    return {};
  }
  const shell::ConnectionParams params = db.params();
  db.close();
  return upgradingText(params);
}

QString upgradingText(const shell::ConnectionParams& live) {
  QString desk;
  try {
    desk = shell::upgradingDesk(live);
  } catch (const shell::DbError&) {
  }
  return QStringLiteral("База данных обновляется %1, подождите.")
      .arg(desk.isEmpty() ? QStringLiteral("на другом рабочем месте") : QStringLiteral("на рабочем месте ") + desk);
}

int liveVersion(shell::Db& db) {
  try {
    const int version = readSchemaVersion(db);
    rollbackQuietly(db);
    return version;
  } catch (const shell::DbError&) {
    rollbackQuietly(db);
    return -1;
  }
}

QString reopenAfterWait(shell::Db& db, const shell::ConnectionParams& live, SchemaUpgradeListener& listener) {
  for (int released = 0;;) {
    if (db.isConnected()) return {};
    QString held;
    try {
      db.open(live);
      held = heldByAnother(db);
      if (held.isEmpty()) return {};
    } catch (const shell::DbError& error) {
      bool freed = false;
      held = shell::explainShutdown(live, error.serverMessage(), freed);
      if (freed && ++released < 3) continue;
      if (held.isEmpty()) return QStringLiteral("Не удалось снова подключиться к базе данных: %1").arg(error.text());
    }
    if (!listener.waitForOthers(held)) return held;
  }
}

QString reopenUpgraded(shell::Db& db, const shell::ConnectionParams& live, int version) {
  QString reason;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (attempt > 0) QThread::msleep(150);
    reason = reopen(db, live);
    if (!reason.isEmpty()) continue;
    const int read = liveVersion(db);
    if (read == version) return {};
    reason = QStringLiteral("подключение читает версию %1 вместо %2").arg(read).arg(version);
    db.close();
  }
  return reason;
}

QString fullDiskText(const QString& folder, const QString& toolText, const QString& what, qint64 needed) {
  const QStorageInfo disk(folder);
  const bool toolSaysFull = toolText.contains(QLatin1String("No space"), Qt::CaseInsensitive) ||
                            toolText.contains(QLatin1String("Done with volume"), Qt::CaseInsensitive);
  if (!toolSaysFull && !(disk.isValid() && disk.bytesAvailable() < std::max<qint64>(needed, 1024 * 1024))) return {};
  return QStringLiteral(
             "на диске %1 нет места %2 в папке %3 (свободно %4 КБ). Освободите место на этом диске и запустите "
             "программу снова.")
      .arg(QDir::toNativeSeparators(disk.rootPath()), what, QDir::toNativeSeparators(folder))
      .arg(disk.bytesAvailable() / 1024);
}

}  // namespace admin
