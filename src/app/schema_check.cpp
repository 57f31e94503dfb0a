// TForm1::checkSchema: the database's schema version at connect, its upgrade with the operator's say, a newer one
// refused.
#include "admin/backup.h"
#include "admin/schema_upgrade.h"
#include "admin/ui/schema_upgrade_dialogs.h"
#include "app/main_window.h"
#include "shell/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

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
  // A database that cannot be read whole, or an upgrade that cannot go on: the copy taken before an upgrade is
  // offered back, so that the shop gets out without a technician.
  if (result.outcome == admin::SchemaOutcome::Failed) {
    const QString copy = result.backupFile.isEmpty()
                             ? admin::latestUpgradeBackup(options.backupFolder, connection.params().databaseName)
                             : result.backupFile;
    if (!copy.isEmpty()) {
      // The copy may be older than this upgrade (a database that went bad
      // since): the question says when it was made and what it lacks, and
      // Enter keeps the live file.
      QMessageBox question(
          QMessageBox::Question, QStringLiteral("Derado7RE"),
          result.message + QStringLiteral("\n\nВосстановить базу данных из копии %1 от %2?\n"
                                          "Документов, записанных после этого времени, в копии нет; "
                                          "нынешняя база данных перед восстановлением сохраняется "
                                          "(резервной копией или файлом под новым именем).")
                               .arg(QDir::toNativeSeparators(copy),
                                    QFileInfo(copy).lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"))),
          QMessageBox::NoButton, this);
      QPushButton* restore = question.addButton(QStringLiteral("Восстановить"), QMessageBox::AcceptRole);
      question.setDefaultButton(question.addButton(QStringLiteral("Нет"), QMessageBox::RejectRole));
      question.exec();
      if (question.clickedButton() != restore) return result.message;
      admin::BackupOutcome restored;
      {
        admin::SchemaUpgradeDialogs dialogs(this);
        const admin::BackupSettings backup{shell::dialogStartFolder(services_.settings.ArchFolder),
                                           services_.settings.gbak, false};
        restored = admin::restoreFromFile(connection, copy, backup, options, &dialogs);
      }
      say(restored.message);
      return restored.ok && connection.isConnected() ? QString() : restored.message;
    }
  }
  if (result.outcome == admin::SchemaOutcome::Upgraded)
    say(QStringLiteral("База данных обновлена до версии %1.\nРезервная копия прежней базы: %2")
            .arg(result.reached)
            .arg(QDir::toNativeSeparators(result.backupFile)));
  return result.usable() ? QString() : result.message;
}

}  // namespace app
