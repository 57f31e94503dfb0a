#include "shell/connection_setup.h"

#include "shell/crypt.h"
#include "shell/database_hold.h"
#include "shell/database_swap.h"
#include "shell/program_folder.h"
#include "shell/shared_routines.h"

#include <QFileInfo>

namespace shell {

DatabaseSettings DatabaseSettings::defaults(const QString& progDir) {
  DatabaseSettings settings;
  settings.DataBaseNameL = progDir + QStringLiteral("derado7re.fdb");
  return settings;
}

QString maintenanceTool(const QString& progDir) {
  for (const char* name : {"Firebird/bin/gfix", "Firebird/bin/gfix.exe"}) {
    const QFileInfo tool(progDir + QLatin1String(name));
    if (tool.isFile() && tool.isExecutable()) return tool.absoluteFilePath();
  }
  return {};
}

void setUpConnection(Db& db, const DatabaseSettings& settings, const QString& progDir) {
  db.close();

  ConnectionParams params;
  params.hostName = settings.HostName;
  // On a server the name is the server's path or alias; a local file is
  // resolved like every other path of the settings.
  params.databaseName = ConnectionParams::isEmbeddedHost(settings.HostName) ? resolveProgramPath(settings.DataBaseNameL)
                                                                            : settings.DataBaseNameL.trimmed();
  params.user = QStringLiteral("SYSDBA");
  params.password = settings.DBpasswd == kDefaultDbPassword ? settings.DBpasswd : UnCryptString(settings.DBpasswd);

  const QString tool = maintenanceTool(progDir);
  if (!tool.isEmpty()) {
    // The password travels in the tool's environment, not on its command line.
    QProcessEnvironment credentials;
    credentials.insert(QStringLiteral("ISC_USER"), params.user);
    credentials.insert(QStringLiteral("ISC_PASSWORD"), params.password);
    RunProgramAndWait(
        tool, {QStringLiteral("-h"), QStringLiteral("0"), params.databaseName, QStringLiteral("-user"), params.user}, 0,
        credentials);
    RunProgramAndWait(tool, {QStringLiteral("-sweep"), params.databaseName, QStringLiteral("-user"), params.user}, 0,
                      credentials);
  }

  if (!ConnectionParams::isEmbeddedHost(params.hostName)) {
    // A replace of the live database that a stop cut short is finished before anybody opens what it left.
    const SwapRecovery swap = finishInterruptedSwap(params, {}, {});
    if (swap.found && !swap.finished) throw DbError(swap.message, {}, {});
  }
  // While an upgrade holds the database even a look inside would count against its backup: the desk is told who
  // upgrades without attaching.
  if (upgradeLockHeld(params)) {
    bool released = false;
    const QString held = explainShutdown(params, QStringLiteral("shutdown"), released);
    if (!released && !held.isEmpty()) throw DbError(held, {}, {});
  }
  try {
    db.open(params);
  } catch (const DbError& error) {
    // A server's database that an upgrade holds for itself: the desk is told who upgrades.
    bool released = false;
    const QString held = explainShutdown(params, error.serverMessage(), released);
    if (released) return db.open(params);
    if (!held.isEmpty()) throw DbError(held, {}, {});
    if (!isHeldByAnotherProcess(error.serverMessage())) throw;
    throw DbError(heldByAnotherProcessText(params.databaseName), {}, {});
  }
}

}  // namespace shell
