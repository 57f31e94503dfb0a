#include "shell/database_hold.h"

#include "shell/database_swap.h"
#include "shell/firebird_services.h"

#include <QFileInfo>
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

bool claimUpgradeLock(HeldMarker& lock, const ConnectionParams& live) {
  if (lock.held()) return true;
  const ConnectionParams params = lockParams(live);
  QString refused;
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      lock.make(params);
      return true;
    } catch (const DbError& error) {
      refused = error.serverMessage();
    }
    // There already: held open by the desk that upgrades, or left by one stopped dead. Such a leftover is
    // removed; removing fails while anybody is attached to it, so a lock in use always stays.
    if (openOnServer(params)) return false;
    HeldMarker::dropIfThere(params);
  }
  // Neither made nor held by anybody: the server cannot make it at all.
  throw DbError(QStringLiteral("Не удалось создать отметку обновления на сервере"), params.databaseName, refused);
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

bool shutRecorded(const ConnectionParams& live) {
  HeldMarker probe;
  try {
    probe.hold(recordParams(live), false);
  } catch (const DbError&) {
    return false;
  }
  return true;
}

}  // namespace

void recordUpgradeShutdown(const ConnectionParams& live) {
  HeldMarker record;
  record.hold(recordParams(live));
}

void dropUpgradeShutdownRecord(const ConnectionParams& live) { HeldMarker::dropIfThere(recordParams(live)); }

void dropFreeUpgradeLock(const ConnectionParams& live) {
  const ConnectionParams lock = lockParams(live);
  if (!openOnServer(lock)) HeldMarker::dropIfThere(lock);
}

ShutdownState readShutdown(const ConnectionParams& params) {
  const ConnectionParams lock = lockParams(params);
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
  // Only a shutdown the upgrade recorded as its own is let go; any other is somebody's maintenance.
  if (shutRecorded(params)) return {ShutdownOwner::DeadUpgrade, {}};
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
