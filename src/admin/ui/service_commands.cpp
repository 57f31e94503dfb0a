/*
 * Carries the backup, restore, recalculation, clean-up and script commands from the operator's
 * consent to the report of the outcome. A handler typically ends the open transaction, asks
 * through dialogs_, calls the function that does the work and shows its outcome; MyDbRestore asks
 * nothing, as its callers do that. The public callbacks are optional and are tested before each
 * call, so the commands also run without a main window. wire connects the settings window's
 * buttons to one shared ServiceCommands, while m_backupClick is left for the main window to call.
 */
#include "admin/ui/service_commands.h"

#include "admin/ui/schema_upgrade_dialogs.h"
#include "admin/ui/sys_opt.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/ui/dialog_texts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpinBox>

namespace admin {

// The functions keep the bare parent pointer, so the parent has to outlive every copy of the
// returned set.
ServiceDialogs standardServiceDialogs(QWidget* parent) {
  ServiceDialogs d;
  d.askOkCancel = [parent](const QString& caption, const QString& text) {
    return QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) ==
           QMessageBox::Ok;
  };
  d.askYesNo = [parent](const QString& caption, const QString& text) {
    return shell::askYesNo(parent, caption, text) == shell::Answer::Yes;
  };
  d.inform = [parent](const QString& text) {
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
  };
  d.input = [parent](const QString& caption, const QString& prompt, const QString& preset) -> std::optional<QString> {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, preset, &ok);
    // A cancel is kept apart from an empty text that was accepted with OK.
    if (!ok) return std::nullopt;
    return text;
  };
  d.chooseFile = [parent](const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
  };
  return d;
}

ServiceCommands::ServiceCommands(shell::ShellServices& services, ServiceDialogs dialogs)
    : services_(services), dialogs_(std::move(dialogs)) {}

QString ServiceCommands::mess(int page, int number) const { return services_.messages.mess(page, number); }

// Built anew for each command, so a folder or path changed in the settings counts from the next
// command on.
BackupSettings ServiceCommands::backupSettings() const {
  // The folder as used, not as typed: a relative one lies under the program
  // folder, and the default bare drive "c:\" is the program's "archive",
  // made when missing, so a new shop's first backup has somewhere to go.
  return {shell::dialogStartFolder(services_.settings.ArchFolder), services_.settings.gbak,
          services_.settings.ya_db_change};
}

namespace {

// Answers as the operator: the restore always follows the backup.
class BackupStages : public BackupListener {
 public:
  // The dialogs and messages are held by reference, so this listener must not outlive the
  // ServiceCommands that made it; m_backupClick keeps it as a local. The upload function is its
  // own copy.
  BackupStages(const ServiceDialogs& dialogs, const shell::MessageTable& messages,
               std::function<void(const QString&)> ftpSend)
      : dialogs_(dialogs), messages_(messages), ftpSend_(std::move(ftpSend)) {}
  // Message 21 announces the saving of files, and any other stage gets message 20. Events are
  // processed afterwards so that the windows repaint before the long work blocks the thread.
  void stage(Stage stage) override {
    dialogs_.inform(messages_.mess(1, stage == Stage::SavingFiles ? 21 : 20));
    QCoreApplication::processEvents();
  }
  void readyToRestore() override { dialogs_.inform(messages_.mess(1, 5)); }
  void upload(const QString& file) override {
    // Without an ftpSend function the finished file is simply not sent, and the backup goes on.
    if (ftpSend_) ftpSend_(file);
    QCoreApplication::processEvents();
  }

 private:
  const ServiceDialogs& dialogs_;
  const shell::MessageTable& messages_;
  std::function<void(const QString&)> ftpSend_;
};

}  // namespace

void ServiceCommands::m_backupClick() {
  // Called before the question and again before the result is shown: a box can stay open for as
  // long as the operator is away, and no transaction should wait with it.
  endTransactionBeforeAsking(services_.db());
  if (!dialogs_.askOkCancel(mess(1, 3), mess(1, 2))) return;
  // Shown only after the consent, so a cancelled question leaves no wait window behind. From here
  // on each way out must hide it.
  if (showPleaseWait) showPleaseWait();
  BackupStages stages(dialogs_, services_.messages, ftpSend);
  const BackupOutcome outcome = runBackupCommand(services_.db(), backupSettings(), stages);
  endTransactionBeforeAsking(services_.db());
  if (!outcome.ok) {
    if (hidePleaseWait) hidePleaseWait();
    dialogs_.inform(outcome.message);
    return;
  }
  // A backup that succeeded can still carry a message; an empty one is not shown.
  if (!outcome.message.isEmpty()) dialogs_.inform(outcome.message);
  // Reached only after a successful backup: a failed one has returned above and leaves the flag as
  // it was.
  services_.settings.backup_plus = false;
  // startTimer1 takes over hiding the wait window, so hidePleaseWait is called only when no timer
  // function is set.
  if (startTimer1)
    startTimer1();
  else if (hidePleaseWait)
    hidePleaseWait();
}

void ServiceCommands::SpeedButton2Click() {
  endTransactionBeforeAsking(services_.db());
  const std::optional<QString> typed = dialogs_.input(mess(39, 24), mess(39, 23), QStringLiteral("10.08.2013"));
  const QString from = typed.value_or(QStringLiteral("10.08.2013"));
  // The date is tested before the consent is asked and before the database work starts, so a
  // typing error costs nothing.
  if (!typedDate(from).isValid()) {
    dialogs_.inform(QStringLiteral("«%1» — не дата: введите дату начала пересчета как ДД.ММ.ГГГГ. Ничего не "
                                   "выполнено.")
                        .arg(from.trimmed()));
    return;
  }
  if (!dialogs_.askOkCancel(mess(39, 14), mess(39, 15))) return;
  // A class local to a member function may use the private dialogs_ and mess, but it cannot
  // capture this, hence self, which must be set before the run. Every stage shows the same message
  // here, and upload is not overridden, so ftpSend plays no part in a recalculation.
  struct Stages : BackupListener {
    ServiceCommands* self = nullptr;
    void stage(Stage) override { self->dialogs_.inform(self->mess(39, 3)); }
    void readyToRestore() override { self->dialogs_.inform(self->mess(1, 5)); }
  } stages;
  stages.self = this;
  const MaintenanceOutcome outcome = fullRecalculation(services_.db(), from, backupSettings(), stages);
  endTransactionBeforeAsking(services_.db());
  // The repair error is reported apart from the result, and first, because the run can be ok and
  // still have one.
  if (!outcome.repairError.isEmpty()) dialogs_.inform(mess(16, 5) + u'\n' + outcome.repairError);
  if (!outcome.ok()) {
    dialogs_.inform(outcome.message);
    return;
  }
  if (!outcome.message.isEmpty()) dialogs_.inform(outcome.message);
  dialogs_.inform(mess(1, 19));
}

// Common ending of the deletions and the ledger clean-up. On Done only the caller's text is shown,
// and outcome.message is dropped; a result without a case of its own falls to the default and must
// bring its own message.
void ServiceCommands::reportChange(const MaintenanceOutcome& outcome, const QString& success) {
  endTransactionBeforeAsking(services_.db());
  switch (outcome.result) {
    case MaintenanceOutcome::Result::Done:
      dialogs_.inform(success);
      break;
    case MaintenanceOutcome::Result::Failed:
      dialogs_.inform(QStringLiteral("Error!\n") + outcome.message);
      break;
    case MaintenanceOutcome::Result::NoWarehouses:
      dialogs_.inform(mess(39, 28));
      break;
    default:
      dialogs_.inform(outcome.message);
  }
}

void ServiceCommands::SpeedButton36Click() {
  endTransactionBeforeAsking(services_.db());
  // SpeedButton45Click asks with the same two texts, so rewording them in the message table
  // changes both questions.
  if (!dialogs_.askYesNo(mess(39, 21), mess(39, 22))) return;
  reportChange(deleteAllOperationsSaved(services_.db(), backupSettings()), QStringLiteral("Ok"));
}

void ServiceCommands::SpeedButton45Click(const QString& group) {
  endTransactionBeforeAsking(services_.db());
  if (!dialogs_.askYesNo(mess(39, 21), mess(39, 22))) return;
  reportChange(deleteGoodsGroup(services_.db(), group, backupSettings()), QStringLiteral("Ok"));
}

void ServiceCommands::SpeedButton9Click() {
  endTransactionBeforeAsking(services_.db());
  if (!dialogs_.askYesNo(mess(39, 25), mess(39, 27))) return;
  const shell::Settings& s = services_.settings;
  // The five settings are matched by position, not by name: the three warehouse values first, then
  // the two firms. Swapping two of them may still compile.
  reportChange(cleanLedger(services_.db(), {s.dubl_sklad, s.sklad, s.sklad2, s.firm, s.firm2}, backupSettings()),
               mess(39, 26));
}

void ServiceCommands::SpeedButton3Click() {
  if (!dialogs_.askYesNo(mess(39, 8), mess(39, 16))) return;
  const QString file =
      dialogs_.chooseFile(QStringLiteral("Выполнить SQL-запрос"), QStringLiteral("SQL-запросы (*.sql)"));
  if (file.isEmpty()) return;
  // The main connection ends its transaction so that it sees what the script did.
  if (services_.db().inTransaction()) services_.db().commit();
  // With no programFolder set, the log goes to the current directory of the process.
  const QString log =
      QDir(programFolder.isEmpty() ? QDir::currentPath() : programFolder).filePath(QStringLiteral("upd.log"));
  // The script gets the connection parameters and not the open connection, so it does not run
  // inside the main connection's transaction.
  const MaintenanceOutcome outcome = runScriptFile(services_.db().params(), file, log);
  const QString said = outcome.ok() ? QStringLiteral("Ok") : outcome.message;
  // A log that lost lines is told once, in place of pointing at it.
  if (!outcome.logError.isEmpty())
    dialogs_.inform(said + u'\n' + outcome.logError);
  else if (outcome.ok())
    dialogs_.inform(said);
  else
    dialogs_.inform(said + QStringLiteral("\nПодробности в файле %1").arg(QDir::toNativeSeparators(log)));
}

void ServiceCommands::MyDbRestore(const QString& file) {
  SchemaUpgradeOptions options;
  options.backupFolder = upgradeBackupFolder;
  options.log = &services_.logs;
  BackupOutcome outcome;
  {
    // The inner block destroys the upgrade dialogs, and with them any open progress window, before
    // the outcome is shown. Otherwise an application-modal window could still stand beside the
    // message.
    SchemaUpgradeDialogs upgrade(dialogParent);
    outcome = restoreFromFile(services_.db(), file, backupSettings(), options, &upgrade);
  }
  dialogs_.inform(outcome.message);
  // The test is replaced, not success: the callback is due whenever another database is now in
  // place, whatever the message says.
  if (outcome.replaced && databaseReplaced) databaseReplaced();
}

// Each action holds a copy of the shared pointer, so the commands live as long as the window keeps
// its actions. SpeedButton3 and SpeedButton42 both run the script command.
void ServiceCommands::wire(Tf_sys& window, const std::shared_ptr<ServiceCommands>& commands) {
  window.setServiceAction(QStringLiteral("SpeedButton2"), [commands] { commands->SpeedButton2Click(); });
  window.setServiceAction(QStringLiteral("SpeedButton36"), [commands] { commands->SpeedButton36Click(); });
  window.setServiceAction(QStringLiteral("SpeedButton3"), [commands] { commands->SpeedButton3Click(); });
  window.setServiceAction(QStringLiteral("SpeedButton42"), [commands] { commands->SpeedButton3Click(); });
  window.setServiceAction(QStringLiteral("SpeedButton9"), [commands] { commands->SpeedButton9Click(); });
  // The window asks for the file and the consent itself, in its own words.
  window.setRestoreAction([commands](const QString& file) { commands->MyDbRestore(file); });
  // Looked up once, so the window must have created its controls before wire is called. The value
  // itself is read at each click, and cleanText() leaves out any prefix or suffix of the box;
  // without the box the group is an empty text.
  auto* group = window.findChild<QSpinBox*>(QStringLiteral("se_delgrp"));
  window.setServiceAction(QStringLiteral("SpeedButton45"),
                          [commands, group] { commands->SpeedButton45Click(group ? group->cleanText() : QString()); });
}

}  // namespace admin
