// TForm1::checkSchema: the database's schema version at connect, its upgrade with the operator's say, a newer one
// refused.
#include "admin/backup.h"
#include "admin/schema_upgrade.h"
#include "admin/ui/schema_upgrade_dialogs.h"
#include "app/main_window.h"
#include "shell/program_folder.h"

#include <QDir>

namespace app {

QString TForm1::checkSchema(shell::Db& connection) {
  // A restore stopped before its swap leaves its temporary file beside the database.
  admin::removeRestoreLeftover(connection.params().databaseName);
  // A backup stopped before its rename leaves its temporary file in the archive folder.
  if (!services_.settings.ArchFolder.trimmed().isEmpty())
    admin::removeBackupLeftovers(shell::resolveProgramPath(services_.settings.ArchFolder));
  admin::SchemaUpgradeOptions options;
  options.backupFolder = shell::programFolder() + QStringLiteral("backup");
  options.log = &services_.logs;
  admin::SchemaResult result;
  {
    // The progress window closes before anything else is said.
    admin::SchemaUpgradeDialogs dialogs(this);
    result = admin::bringSchemaUp(connection, options, dialogs);
  }
  if (result.outcome == admin::SchemaOutcome::Upgraded)
    say(QStringLiteral("База данных обновлена до версии %1.\nРезервная копия прежней базы: %2")
            .arg(result.reached)
            .arg(QDir::toNativeSeparators(result.backupFile)));
  return result.usable() ? QString() : result.message;
}

}  // namespace app
