#include "admin/upgrade_hold.h"

#include "admin/backup.h"
#include "admin/table_reconciliation.h"
#include "shell/database_hold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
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
  // The mark says who holds the database, and that this desk is alive, for as long as the hold lasts. Where this
  // desk cannot see the server's files it is listed first, so that whoever comes next drops one a stop left.
  if (!mark_.held()) {
    const bool hidden = !QFileInfo::exists(live_.databaseName);
    if (hidden) noteUpgradeCopy(live_, markParams_.databaseName.chopped(5), true);
    try {
      shell::holdOverLeftover(mark_, markParams_, live_);
    } catch (const shell::DbError& error) {
      throw MarkNotMade(QStringLiteral("Не удалось создать отметку обновления на сервере"), error.statement(),
                        error.serverMessage());
    }
  }
  // The record says the shutdown is the upgrade's, and which one: a desk that finds this shutdown with nobody
  // holding the lock brings it on line, where any other (a technician's) is left alone.
  try {
    shell::recordUpgradeShutdown(record_, live_, level, shell::FirebirdServices::header(live_), false);
  } catch (const shell::DbError& error) {
    throw MarkNotMade(QStringLiteral("Не удалось записать отметку закрытия базы данных для обновления"),
                      error.statement(), error.serverMessage());
  }
  // A shutdown refused leaves the database as it was: nothing to bring on line.
  shell::FirebirdServices::shutDown(live_, level);
  held_ = true;
  // A desk that looked in at this moment took the place: the shutdown is this desk's own, and end() brings
  // the database on line again before waiting for it.
  if (level == shell::FirebirdServices::Shutdown::Single) {
    place_.open(live_);
    shell::recordUpgradeShutdown(record_, live_, level, shell::FirebirdServices::header(live_), true);
    return;
  }
  // Full keeps everybody out from now to the swap. Asked while a desk that looked in holds the one place Single
  // leaves, the engine takes it without effect: the database's header says whether it is in force, and it is
  // asked again until it is.
  for (int attempt = 0;; ++attempt) {
    const shell::FirebirdServices::Header header = shell::FirebirdServices::header(live_);
    if (header.shutdown == shell::FirebirdServices::Shutdown::Full) {
      shell::recordUpgradeShutdown(record_, live_, level, header, true);
      return;
    }
    if (attempt == 100)
      throw shell::DbError(QStringLiteral("База данных не закрылась для других рабочих мест"), live_.databaseName, {});
    QThread::msleep(20);
    shell::FirebirdServices::shutDown(live_, level);
  }
}

void LiveHold::letBackupIn() {
  backupFrom_ = -1;
  if (place_.isConnected()) {
    try {
      backupFrom_ = place_.scalar(QStringLiteral("select MON$NEXT_TRANSACTION from MON$DATABASE")).toLongLong();
      place_.rollback();
    } catch (const shell::DbError&) {
      backupFrom_ = -1;
    }
  }
  place_.close();
}

QString LiveHold::cameInSinceBackup() {
  if (!server_) return {};
  // gbak's backup is one transaction; any other started since the place was handed over is somebody else's.
  constexpr qint64 kBackupTransactions = 1;
  qint64 now = -1;
  try {
    now = shell::FirebirdServices::header(live_).nextTransaction;
  } catch (const shell::DbError&) {
  }
  if (backupFrom_ < 0 || now < 0)
    return QStringLiteral(
        "не удалось проверить, что во время резервной копии к базе данных никто не подключался (заголовок базы "
        "данных не прочитан)");
  if (now <= backupFrom_ + kBackupTransactions) return {};
  return QStringLiteral(
             "во время резервной копии к базе данных подключалось другое рабочее место или программа (транзакций: "
             "%1): то, что оно записало, есть только в рабочей базе данных, и обновлённая копия его бы потеряла")
      .arg(now - backupFrom_ - kBackupTransactions);
}

QString LiveHold::end() {
  const QString online = release();
  place_.close();
  // On line again or replaced: the shutdown is nobody's now. One left closed keeps its record, for the next desk.
  if (record_.isConnected()) {
    rollbackQuietly(record_);
    record_.close();
    if (online.isEmpty()) shell::dropUpgradeShutdownRecord(live_);
  }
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
  // Somebody else may have brought it on line meanwhile (a technician's gfix -online): what the header says holds.
  try {
    if (!shell::FirebirdServices::shutdownMode(live_)) return {};
  } catch (const shell::DbError&) {
  }
  return reason;
}

HeldBy heldByAnother(shell::Db& db) {
  try {
    const int mode = db.scalar(QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE")).toInt();
    rollbackQuietly(db);
    if (mode == 0) return {};
  } catch (const shell::DbError&) {
    rollbackQuietly(db);
    return {};
  }
  // Out of the one place at once: it is the owner's (or the technician's), whatever this desk would do there.
  const shell::ConnectionParams params = db.params();
  db.close();
  try {
    const shell::ShutdownState state = shell::readShutdown(params);
    switch (state.owner) {
      case shell::ShutdownOwner::None:
        // On line by now: connected to again.
        if (const QString reason = reopen(db, params); !reason.isEmpty())
          return {state.owner, QStringLiteral("Не удалось снова подключиться к базе данных: %1").arg(reason)};
        return {};
      case shell::ShutdownOwner::LiveUpgrade:
        return {state.owner, upgradingText(params)};
      case shell::ShutdownOwner::DeadUpgrade:
        if (shell::releaseDeadUpgrade(params) && reopen(db, params).isEmpty()) return {};
        return {state.owner, shell::maintenanceText()};
      case shell::ShutdownOwner::SwapCutShort:
        return {state.owner, QStringLiteral("Замена базы данных обновлённой копией была прервана остановкой. "
                                            "Запустите программу снова: она закончит замену.")};
      case shell::ShutdownOwner::Maintenance:
        return {state.owner, shell::maintenanceText()};
    }
  } catch (const shell::DbError& error) {
    return {shell::ShutdownOwner::Maintenance,
            QStringLiteral("База данных закрыта для подключений (обновляется на другом рабочем месте или "
                           "обслуживается): %1. Подождите и запустите программу снова.")
                .arg(error.text())};
  }
  return {shell::ShutdownOwner::Maintenance, shell::maintenanceText()};
}

namespace {

const QString kCopiesTable = QStringLiteral("TUPGRADE_COPIES");

shell::ConnectionParams copiesParams(const shell::ConnectionParams& live) {
  shell::ConnectionParams params = live;
  params.databaseName = live.databaseName + QStringLiteral(".upgrade-copies");
  return params;
}

// Whether the server has the database `name` open, by its file name (the server's own path, whatever its
// separators).
bool inUseOn(const QStringList& inUse, const QString& name) {
  const auto fileName = [](const QString& path) {
    return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
  };
  return std::any_of(inUse.cbegin(), inUse.cend(), [&](const QString& used) {
    return fileName(used).compare(fileName(name), Qt::CaseInsensitive) == 0;
  });
}

// A list that names no copy any more goes from the server (removing it fails while somebody has it open).
void dropListIfEmpty(shell::Db& copies, const shell::ConnectionParams& live) {
  const bool empty = copies.scalar(QStringLiteral("select count(*) from TUPGRADE_COPIES")).toInt() == 0;
  copies.commit();
  copies.close();
  if (empty) shell::HeldMarker::dropIfThere(copiesParams(live));
}

// The copies the list names that the server does not have open, dropped with their marks and struck off.
void dropListedCopies(const shell::ConnectionParams& live) {
  shell::Db copies;
  try {
    copies.open(copiesParams(live));
  } catch (const shell::DbError&) {
    return;  // no copy was ever listed
  }
  try {
    if (!hasRelation(copies, kCopiesTable)) return;
    QStringList listed;
    QSqlQuery query = copies.exec(QStringLiteral("select FNAME from TUPGRADE_COPIES"));
    while (shell::Db::next(query)) listed << query.value(0).toString();
    const QStringList inUse = shell::FirebirdServices::databasesInUse(live);
    for (const QString& name : std::as_const(listed)) {
      if (inUseOn(inUse, name) || inUseOn(inUse, name + QStringLiteral(".hold"))) continue;
      shell::ConnectionParams left = live;
      left.databaseName = name;
      shell::HeldMarker::dropIfThere(left);
      left.databaseName = name + QStringLiteral(".hold");
      shell::HeldMarker::dropIfThere(left);
      copies.exec(QStringLiteral("delete from TUPGRADE_COPIES where FNAME = ?"), {name});
    }
    copies.commit();
    dropListIfEmpty(copies, live);
  } catch (const shell::DbError&) {
    rollbackQuietly(copies);
  }
}

}  // namespace

void noteUpgradeCopy(const shell::ConnectionParams& live, const QString& copy, bool made) {
  if (shell::ConnectionParams::isEmbeddedHost(live.hostName)) return;
  const shell::ConnectionParams params = copiesParams(live);
  try {
    if (made) {
      shell::HeldMarker list;
      list.hold(params);  // made when missing
    }
    shell::Db copies;
    copies.open(params);
    if (!hasRelation(copies, kCopiesTable)) {
      execStatement(copies, QStringLiteral("create table TUPGRADE_COPIES (FNAME varchar(1000) not null)"));
      copies.commit();
    }
    copies.exec(QStringLiteral("delete from TUPGRADE_COPIES where FNAME = ?"), {copy});
    if (made) copies.exec(QStringLiteral("insert into TUPGRADE_COPIES (FNAME) values (?)"), {copy});
    copies.commit();
    if (!made) dropListIfEmpty(copies, live);
  } catch (const shell::DbError&) {
  }
}

void dropLeftoverCopies(const shell::ConnectionParams& live) {
  const QFileInfo file(live.databaseName);
  if (shell::ConnectionParams::isEmbeddedHost(live.hostName)) return;
  if (!file.exists()) {
    dropListedCopies(live);
    return;
  }
  const QStringList left =
      file.dir().entryList({file.fileName() + QStringLiteral(".upgrading-*")}, QDir::Files | QDir::Hidden);
  if (left.isEmpty()) return;
  QStringList inUse;
  try {
    inUse = shell::FirebirdServices::databasesInUse(live);
  } catch (const shell::DbError&) {
    return;  // not knowing which are in use, none is taken
  }
  for (const QString& name : left) {
    const bool open = std::any_of(inUse.cbegin(), inUse.cend(), [&](const QString& used) {
      return QFileInfo(used).fileName().compare(name, Qt::CaseInsensitive) == 0;
    });
    if (!open) QFile::remove(file.dir().filePath(name));
  }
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
  for (int released = 0, online = 0;;) {
    if (db.isConnected()) return {};
    QString held;
    try {
      // While an upgrade holds its lock, even a look inside would count against its backup: the desk waits on
      // with the upgrade's text, not asking the server to refuse it.
      if (shell::upgradeLockHeld(live)) {
        if (!listener.waitForOthers(upgradingText(live))) return upgradingText(live);
        continue;
      }
      db.open(live);
      const HeldBy by = heldByAnother(db);
      if (!by.held()) return {};
      // Only a live upgrade is waited for; anything else stops the wait with its text.
      if (!by.waits()) return by.text;
      held = by.text;
    } catch (const shell::DbError& error) {
      // Refused by the server: the shutdown in force is read, and only a live upgrade's is waited for.
      bool freed = false;
      shell::ShutdownOwner owner = shell::ShutdownOwner::LiveUpgrade;
      held = shell::explainShutdown(live, error.serverMessage(), freed, &owner);
      // A dead upgrade's shutdown let go, or the database on line by now: connected to again.
      if (freed && (owner == shell::ShutdownOwner::None ? ++online < 50 : ++released < 3)) continue;
      if (held.isEmpty()) return QStringLiteral("Не удалось снова подключиться к базе данных: %1").arg(error.text());
      if (owner != shell::ShutdownOwner::LiveUpgrade) return held;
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
