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

bool claimUpgradeLock(HeldMarker& lock, const ConnectionParams& live) {
  if (lock.held()) return true;
  ConnectionParams params = live;
  params.databaseName = upgradeLockPath(live.databaseName);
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

QString explainShutdown(const ConnectionParams& params, const QString& serverMessage, bool& released) {
  released = false;
  if (!serverMessage.contains(QLatin1String("shutdown"), Qt::CaseInsensitive) ||
      ConnectionParams::isEmbeddedHost(params.hostName))
    return {};
  const auto waitText = [](const QString& where) {
    return QStringLiteral(
               "База данных обновляется %1, подождите. На этом рабочем месте ничего не изменено; запустите "
               "программу снова, когда обновление закончится.")
        .arg(where);
  };
  try {
    // The upgrading desk keeps its mark open from before the shutdown to after
    // the swap; asked three times, a second in all, before the hold is taken
    // for a leftover. The upgrader looks again just before its swap, so a
    // hold released under it stops the upgrade instead of losing anything.
    const QString live = fileNameOf(params.databaseName);
    ConnectionParams lock = params;
    lock.databaseName = upgradeLockPath(params.databaseName);
    const QString lockFile = fileNameOf(lock.databaseName);
    for (int look = 0; look < 3; ++look) {
      const QString desk = upgradingDesk(params);
      if (!desk.isEmpty()) return waitText(QStringLiteral("на рабочем месте ") + desk);
      for (const QString& name : FirebirdServices::databasesInUse(params)) {
        const QString file = fileNameOf(name);
        if (file.compare(live, Qt::CaseInsensitive) == 0 || file.compare(lockFile, Qt::CaseInsensitive) == 0)
          return waitText(QStringLiteral("на другом рабочем месте"));
      }
      if (look < 2) QThread::msleep(500);
    }
    // A replace in place that a stop cut short is finished from its copy at the next start, never brought on
    // line as the stop left it.
    if (swapMarked(params))
      return QStringLiteral(
          "Замена базы данных обновлённой копией была прервана остановкой. Запустите программу снова: она "
          "закончит замену.");
    // The lock of an upgrade whose desk stopped dead before its swap: nobody holds it, and the live file is as it
    // was. Only such a shutdown is let go here.
    HeldMarker left;
    try {
      left.hold(lock, false);
    } catch (const DbError&) {
    }
    if (left.held()) {
      try {
        FirebirdServices::bringOnline(params);
      } catch (const DbError&) {
      }
      left.drop();
      released = true;
      return {};
    }
    // No upgrade left it so: the file the last upgrade replaced, which the server keeps open under the live name
    // for a moment after the swap (it is never brought on line: a desk would work in a file nobody sees again),
    // or a shutdown made by hand for maintenance, which is waited out.
    for (int attempt = 0; attempt < 20; ++attempt) {
      QThread::msleep(250);
      try {
        Db probe;
        probe.open(params);
        // In through the one place a shutdown made by hand leaves: not on line yet.
        const bool online = probe.scalar(QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE")).toInt() == 0;
        probe.rollback();
        probe.close();
        if (!online) continue;
        released = true;
        return {};
      } catch (const DbError&) {
      }
    }
    return QStringLiteral(
        "База данных закрыта для подключений: её обслуживают (shutdown). Подождите окончания обслуживания и "
        "запустите программу снова.");
  } catch (const DbError& error) {
    return QStringLiteral(
               "База данных закрыта для подключений (обновляется на другом рабочем месте или "
               "обслуживается): %1. Подождите и запустите программу снова.")
        .arg(error.text());
  }
}

}  // namespace shell
