#include "shell/database_hold.h"

#include "shell/database_swap.h"
#include "shell/firebird_services.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <algorithm>

namespace shell {

namespace {

const QString kCopyMark = QStringLiteral(".upgrading-");
const QString kMarkSuffix = QStringLiteral(".hold");

QString fileNameOf(const QString& path) {
  // The server's own path, whatever separators it uses.
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(slash + 1);
}

}  // namespace

QString deskNameForFile(const QString& desk) {
  QString name;
  for (const QChar c : desk) name += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : u'_';
  return name.isEmpty() ? QStringLiteral("desk") : name.left(60);
}

QString thisDeskName() { return deskNameForFile(QSysInfo::machineHostName()); }

QString upgradeCopyPath(const QString& databasePath, const QString& desk) {
  return databasePath + kCopyMark + deskNameForFile(desk);
}

QString upgradeMarkerPath(const QString& databasePath, const QString& desk) {
  return upgradeCopyPath(databasePath, desk) + kMarkSuffix;
}

bool openOnServer(const ConnectionParams& params) {
  const QString file = fileNameOf(params.databaseName);
  const QStringList inUse = FirebirdServices::databasesInUse(params);
  return std::any_of(inUse.cbegin(), inUse.cend(),
                     [&](const QString& name) { return fileNameOf(name).compare(file, Qt::CaseInsensitive) == 0; });
}

QString upgradeLockPath(const QString& databasePath) { return databasePath + QStringLiteral(".upgrade-lock"); }

namespace {

// The small database of the server named `path` beside `live`, reached as `live` is.
ConnectionParams beside(const ConnectionParams& live, const QString& path) {
  ConnectionParams params = live;
  params.databaseName = path;
  return params;
}

ConnectionParams lockParams(const ConnectionParams& live) { return beside(live, upgradeLockPath(live.databaseName)); }

}  // namespace

bool upgradeLockHeld(const ConnectionParams& live) {
  if (ConnectionParams::isEmbeddedHost(live.hostName)) return false;
  return openOnServer(lockParams(live));
}

namespace {

// A database of the server that nobody has open and that could not be dropped by attaching to it (a stop left it
// unreadable): its file removed where this desk sees the server's files. False when it is still there.
bool removeUnreadable(const ConnectionParams& params, const ConnectionParams& live) {
  HeldMarker::dropIfThere(params);
  if (!QFileInfo::exists(live.databaseName)) return false;  // not seen: the server's side has to make it over
  if (!QFileInfo::exists(params.databaseName)) return true;
  // Asked again just before: a desk that made it a moment ago has it open.
  if (openOnServer(params)) return false;
  return QFile::remove(params.databaseName);
}

}  // namespace

bool claimUpgradeLock(HeldMarker& lock, const ConnectionParams& live) {
  if (lock.held()) return true;
  const ConnectionParams params = lockParams(live);
  QString refused;
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      // The last try makes it over what is there: a file the server cannot attach to and this desk cannot see
      // (the server stopped while making it) goes no other way. The server refuses that while it is open.
      lock.make(params, attempt == 2);
      return true;
    } catch (const DbError& error) {
      refused = error.serverMessage();
    }
    // There already: held open by the desk that upgrades, or left by one stopped dead. Such a leftover is
    // removed; removing fails while anybody is attached to it, so a lock in use always stays.
    if (openOnServer(params)) return false;
    removeUnreadable(params, live);
  }
  // Neither made nor held by anybody: the server cannot make it at all.
  throw DbError(QStringLiteral("Не удалось создать отметку обновления на сервере"), params.databaseName, refused);
}

void holdOverLeftover(HeldMarker& held, const ConnectionParams& marker, const ConnectionParams& live) {
  if (held.held()) return;
  try {
    held.hold(marker);
    return;
  } catch (const DbError&) {
    if (openOnServer(marker)) throw;
  }
  // Left unreadable by a stop (of the server, as it made it): removed, or made anew over.
  if (removeUnreadable(marker, live)) {
    try {
      held.hold(marker);
      return;
    } catch (const DbError&) {
    }
  }
  held.make(marker, true);
}

QString upgradingDesk(const ConnectionParams& params) {
  const QString live = fileNameOf(params.databaseName) + kCopyMark;
  for (const QString& name : FirebirdServices::databasesInUse(params)) {
    QString file = fileNameOf(name);
    if (!file.startsWith(live, Qt::CaseInsensitive)) continue;
    if (file.endsWith(kMarkSuffix)) file.chop(kMarkSuffix.size());
    return file.mid(live.size());
  }
  return {};
}

QString upgradeShutRecordPath(const QString& databasePath) { return databasePath + QStringLiteral(".upgrade-shut"); }

namespace {

ConnectionParams recordParams(const ConnectionParams& live) {
  return beside(live, upgradeShutRecordPath(live.databaseName));
}

const QString kRecordTable = QStringLiteral("TUPGRADE_SHUT");

int modeNumber(FirebirdServices::Shutdown level) { return level == FirebirdServices::Shutdown::Full ? 2 : 1; }

void execDefinition(Db& db, const QString& sql) {
  QSqlQuery query(db.connection());
  if (!query.exec(sql))
    throw DbError(QStringLiteral("Ошибка выполнения запроса"), sql, query.lastError().databaseText());
}

bool hasRecordTable(Db& record) {
  return record.scalar(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = ?"), {kRecordTable})
      .isValid();
}

// Whether the shutdown `header` shows is the one the record beside the database was made for. A later shutdown
// (a technician's, after the database was on line again) has a later next transaction, since taking a shutdown
// starts one; one of a file put in its place (the upgraded copy) has another creation moment.
bool recordNames(const ConnectionParams& live, const FirebirdServices::Header& header) {
  if (!header.shutdown) return false;
  Db record;
  try {
    record.open(recordParams(live));
  } catch (const DbError&) {
    return false;  // none, or none that can be read: nobody's upgrade says the shutdown is its own
  }
  try {
    // A record that says no moment (an older program's) names no shutdown: a technician's is never taken for it.
    if (!hasRecordTable(record)) {
      record.rollback();
      return false;
    }
    QSqlQuery row = record.exec(QStringLiteral("select FMODE, FCREATED, FFROM, FAT from TUPGRADE_SHUT"));
    if (!Db::next(row)) {
      record.rollback();
      return false;
    }
    const int mode = row.value(0).toInt();
    const QString created = row.value(1).toString();
    const qint64 from = row.value(2).toLongLong();
    const qint64 at = row.value(3).isNull() ? -1 : row.value(3).toLongLong();
    record.rollback();
    if (!created.isEmpty() && !header.created.isEmpty() && created != header.created) return false;
    const int found = modeNumber(*header.shutdown);
    if (header.nextTransaction < 0) return false;
    if (at >= 0) {
      // Nobody attaches under Full, so its next transaction stays as it was; under Single gbak and the desks that
      // looked in through the one place start some.
      if (found != mode) return false;
      return found == 2 ? header.nextTransaction == at : header.nextTransaction >= at;
    }
    // The desk stopped between asking for the shutdown and seeing it in force: one taken since the record, of the
    // level asked for or the Single before it.
    return header.nextTransaction >= from && (found == mode || (mode == 2 && found == 1));
  } catch (const DbError&) {
    return false;
  }
}

}  // namespace

void recordUpgradeShutdown(Db& record, const ConnectionParams& live, FirebirdServices::Shutdown level,
                           const FirebirdServices::Header& header, bool inForce) {
  if (!record.isConnected()) {
    // Kept attached until the connection is open, so that nobody drops it in between.
    HeldMarker made;
    made.hold(recordParams(live));
    record.open(recordParams(live));
  }
  try {
    if (!hasRecordTable(record)) {
      record.rollback();
      execDefinition(record, QStringLiteral("create table TUPGRADE_SHUT (FMODE integer not null, FCREATED "
                                            "varchar(60), FFROM bigint not null, FAT bigint)"));
      record.commit();
    }
    if (inForce) {
      record.exec(QStringLiteral("update TUPGRADE_SHUT set FAT = ?"), {header.nextTransaction});
    } else {
      record.exec(QStringLiteral("delete from TUPGRADE_SHUT"));
      record.exec(QStringLiteral("insert into TUPGRADE_SHUT (FMODE, FCREATED, FFROM, FAT) values (?, ?, ?, null)"),
                  {modeNumber(level), header.created, header.nextTransaction});
    }
    record.commit();
  } catch (const DbError&) {
    try {
      record.rollback();
    } catch (const DbError&) {
    }
    throw;
  }
}

void dropUpgradeShutdownRecord(const ConnectionParams& live) { HeldMarker::dropIfThere(recordParams(live)); }

void dropFreeUpgradeLock(const ConnectionParams& live) {
  const ConnectionParams lock = lockParams(live);
  if (!openOnServer(lock)) HeldMarker::dropIfThere(lock);
}

void dropStaleUpgradeMarks(const ConnectionParams& live) {
  if (ConnectionParams::isEmbeddedHost(live.hostName)) return;
  // Where the files are seen, a look at the folder spares the server the questions.
  if (QFileInfo::exists(live.databaseName) && !QFileInfo::exists(upgradeLockPath(live.databaseName)) &&
      !QFileInfo::exists(upgradeShutRecordPath(live.databaseName)))
    return;
  try {
    // An upgrade holds its lock from before it records its shutdown until it has let go of it.
    if (openOnServer(lockParams(live))) return;
    dropUpgradeShutdownRecord(live);
    HeldMarker::dropIfThere(lockParams(live));
  } catch (const DbError&) {
  }
}

ShutdownState readShutdown(const ConnectionParams& params) {
  const ConnectionParams lock = lockParams(params);
  // Whether a shutdown is in force at all: the header says it, whatever was true a moment ago.
  FirebirdServices::Header header = FirebirdServices::header(params);
  if (!header.shutdown) {
    // On line: an upgrade that holds its lock is about to shut it down or reads it upgraded, and is waited for.
    if (openOnServer(lock)) return {ShutdownOwner::LiveUpgrade, upgradingDesk(params)};
    return {ShutdownOwner::None, {}};
  }
  // The upgrading desk keeps its lock open from before the shutdown until it
  // reads the upgraded database, and its mark or copy while it works: asked
  // three times, a second in all, before the shutdown is taken for anything
  // else.
  for (int look = 0; look < 3; ++look) {
    if (const QString desk = upgradingDesk(params); !desk.isEmpty()) return {ShutdownOwner::LiveUpgrade, desk};
    if (openOnServer(lock)) return {ShutdownOwner::LiveUpgrade, {}};
    if (look < 2) QThread::msleep(500);
  }
  // A replace in place that a stop cut short is finished from its copy at the next start, never brought on line
  // as the stop left it.
  if (swapMarked(params)) return {ShutdownOwner::SwapCutShort, {}};
  // Read again after the looks: the upgrade may have let go meanwhile.
  header = FirebirdServices::header(params);
  if (!header.shutdown) return {ShutdownOwner::None, {}};
  // Only the shutdown the upgrade recorded as its own is let go; any other is somebody's maintenance.
  if (recordNames(params, header)) return {ShutdownOwner::DeadUpgrade, {}};
  return {ShutdownOwner::Maintenance, {}};
}

bool releaseDeadUpgrade(const ConnectionParams& params) {
  const ConnectionParams lock = lockParams(params);
  // The lock is held meanwhile, so that a desk starting now waits instead of
  // taking this shutdown for its own.
  HeldMarker held;
  try {
    held.hold(lock);
  } catch (const DbError&) {
  }
  bool online = false;
  try {
    FirebirdServices::bringOnline(params);
    online = true;
  } catch (const DbError&) {
    online = !FirebirdServices::shutdownMode(params).has_value();
  }
  if (online) dropUpgradeShutdownRecord(params);
  held.drop();
  return online;
}

QString maintenanceText() {
  return QStringLiteral(
      "База данных закрыта для подключений: её обслуживают (shutdown). Подождите окончания обслуживания и "
      "запустите программу снова.");
}

QString explainShutdown(const ConnectionParams& params, const QString& serverMessage, bool& released,
                        ShutdownOwner* owner) {
  released = false;
  if (!serverMessage.contains(QLatin1String("shutdown"), Qt::CaseInsensitive) ||
      ConnectionParams::isEmbeddedHost(params.hostName))
    return {};
  try {
    const ShutdownState state = readShutdown(params);
    if (owner) *owner = state.owner;
    switch (state.owner) {
      case ShutdownOwner::None:
        released = true;
        return {};
      case ShutdownOwner::LiveUpgrade:
        return QStringLiteral(
                   "База данных обновляется %1, подождите. На этом рабочем месте ничего не изменено; запустите "
                   "программу снова, когда обновление закончится.")
            .arg(state.desk.isEmpty() ? QStringLiteral("на другом рабочем месте")
                                      : QStringLiteral("на рабочем месте ") + state.desk);
      case ShutdownOwner::SwapCutShort:
        return QStringLiteral(
            "Замена базы данных обновлённой копией была прервана остановкой. Запустите программу снова: она "
            "закончит замену.");
      case ShutdownOwner::DeadUpgrade:
        released = releaseDeadUpgrade(params);
        if (released) return {};
        break;
      case ShutdownOwner::Maintenance:
        break;
    }
    return maintenanceText();
  } catch (const DbError& error) {
    return QStringLiteral(
               "База данных закрыта для подключений (обновляется на другом рабочем месте или "
               "обслуживается): %1. Подождите и запустите программу снова.")
        .arg(error.text());
  }
}

}  // namespace shell
