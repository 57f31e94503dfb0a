#include "admin/database_switch.h"

#include "shell/db_error.h"
#include "shell/program_folder.h"

namespace admin {

namespace {

shell::ConnectionParams paramsOf(const DatabaseEntry& entry, const QString& password) {
  shell::ConnectionParams params;
  params.hostName = entry.HostName;
  params.databaseName = shell::ConnectionParams::isEmbeddedHost(entry.HostName)
                            ? shell::resolveProgramPath(entry.DataBaseNameL)
                            : entry.DataBaseNameL.trimmed();
  params.user = QStringLiteral("SYSDBA");
  params.password = password;
  return params;
}

}  // namespace

DatabaseSwitch switchDatabase(shell::ShellServices& services, const DatabaseEntry& entry) {
  DatabaseSwitch result;
  const shell::ConnectionParams params = paramsOf(entry, services.settings.DBpasswd);
  try {
    // A trial connection of its own: the current one stays open until the
    // new database has opened and passed the check.
    shell::Db trial;
    trial.open(params);
    if (services.checkDatabase) {
      const QString refusal = services.checkDatabase(trial);
      if (!refusal.isEmpty()) {
        result.error = refusal;
        return result;
      }
    }
  } catch (const shell::DbError& error) {
    result.error = error.text();
    return result;
  }

  shell::Db& db = services.db();
  const shell::ConnectionParams previous = db.params();
  const bool wasConnected = db.isConnected();
  try {
    db.open(params);
  } catch (const shell::DbError& error) {
    result.error = error.text();
    if (wasConnected) {
      try {
        db.open(previous);
      } catch (const shell::DbError&) {
        // The trial just opened the other database: nothing more can be done here.
      }
    }
    return result;
  }

  shell::Settings& settings = services.settings;
  settings.DataBaseNameL = entry.DataBaseNameL;
  settings.HostName = entry.HostName;
  settings.firm = entry.firm1;
  settings.firm2 = entry.firm2;
  settings.sklad = entry.sklad;
  settings.sklad2 = entry.sklad2;
  result.ok = true;
  return result;
}

}  // namespace admin
