// ServiceCommands: the backup command of the main window and the settings window's maintenance and restore buttons.
#pragma once

#include "admin/backup.h"
#include "admin/maintenance.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace shell {
class ShellServices;
}

namespace admin {

class Tf_sys;

// The boxes the commands show; the tests answer them.
struct ServiceDialogs {
  std::function<bool(const QString& caption, const QString& text)> askOkCancel;  // Cancel preselected
  std::function<bool(const QString& caption, const QString& text)> askYesNo;
  std::function<void(const QString& text)> inform;
  // nullopt: the box was cancelled.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& preset)> input;
  // An empty path: the dialog was cancelled.
  std::function<QString(const QString& caption, const QString& filter)> chooseFile;
};
ServiceDialogs standardServiceDialogs(QWidget* parent);

class ServiceCommands {
 public:
  ServiceCommands(shell::ShellServices& services, ServiceDialogs dialogs);

  // The main window's parts the backup command uses.
  std::function<void()> showPleaseWait;  // Tf_red
  std::function<void()> hidePleaseWait;
  std::function<void()> startTimer1;  // hides Tf_red and asks for a restart after 6 s
  std::function<void(const QString& file)> ftpSend;
  // A restore has put another database in place of the live one.
  std::function<void()> databaseReplaced;
  QString programFolder;  // upd.log is written there
  QString upgradeBackupFolder;
  QWidget* dialogParent = nullptr;

  void m_backupClick();
  void SpeedButton2Click();                       // full recalculation
  void SpeedButton36Click();                      // deletion of all operations
  void SpeedButton3Click();                       // a script
  void SpeedButton45Click(const QString& group);  // deletion of a goods group
  void SpeedButton9Click();                       // ledger clean-up
  // MyDbRestore: no question here; the callers ask.
  void MyDbRestore(const QString& file);

  // The settings window's buttons through its service hooks.
  static void wire(Tf_sys& window, const std::shared_ptr<ServiceCommands>& commands);

 private:
  BackupSettings backupSettings() const;
  QString mess(int page, int number) const;
  void reportChange(const MaintenanceOutcome& outcome, const QString& success);
  shell::ShellServices& services_;
  ServiceDialogs dialogs_;
};

}  // namespace admin
