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
    for (int look = 0; look < 3; ++look) {
      const QString desk = upgradingDesk(params);
      if (!desk.isEmpty()) return waitText(QStringLiteral("на рабочем месте ") + desk);
      const QString live = fileNameOf(params.databaseName);
      for (const QString& name : FirebirdServices::databasesInUse(params))
        if (fileNameOf(name).compare(live, Qt::CaseInsensitive) == 0)
          return waitText(QStringLiteral("на другом рабочем месте"));
      if (look < 2) QThread::msleep(500);
    }
    // A replace in place that a stop cut short is finished from its copy at the next start, never brought on
    // line as the stop left it.
    if (swapMarked(params))
      return QStringLiteral(
          "Замена базы данных обновлённой копией была прервана остановкой. Запустите программу снова: она "
          "закончит замену.");
    // Nobody works on it: the upgrade that shut it down stopped dead before
    // its swap, and the live file is as it was. Or it has just ended and the
    // file is on line already: either way the caller connects again.
    released = true;
    try {
      FirebirdServices::bringOnline(params);
    } catch (const DbError&) {
    }
    return {};
  } catch (const DbError& error) {
    return QStringLiteral(
               "База данных закрыта для подключений (обновляется на другом рабочем месте или "
               "обслуживается): %1. Подождите и запустите программу снова.")
        .arg(error.text());
  }
}

}  // namespace shell
