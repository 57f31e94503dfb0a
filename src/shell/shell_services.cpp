#include "shell/shell_services.h"

#include "shell/connection_setup.h"
#include "shell/program_folder.h"

#include <QDate>
#include <QDir>

namespace shell {

ShellServices::ShellServices(Db& db)
    : settings(Settings::defaults()), settingsWindow(SettingsFormValues::fromSettings(settings)), db_(db) {}

QString ShellServices::iniPath() const { return mainIniPath(); }

InitialReport ShellServices::loadSettingsAndConnect(bool secondCopy) {
  InitialReport report;
  QDir().mkpath(programFolder() + QStringLiteral("lang"));

  SettingsLoad load = loadSettings(iniPath());
  settings = std::move(load.settings);
  report.iniMissing = load.fileMissing;
  report.problems = load.problems;
  {
    // A reload refreshes the window from the settings; the passwords stay as the log-in set them.
    const SettingsFormValues before = settingsWindow;
    settingsWindow = SettingsFormValues::fromSettings(settings);
    if (session.loginAttempted) {
      settingsWindow.E_pass_adm = before.E_pass_adm;
      settingsWindow.E_pass_kas = before.E_pass_kas;
    }
  }

  try {
    setUpConnection(db_, databaseSettingsOf(settings), programFolder());
    if (checkDatabase && db_.isConnected()) {
      const QString refusal = checkDatabase(db_);
      if (!refusal.isEmpty()) {
        db_.close();
        report.connectionError = refusal;
      }
    }
  } catch (const DbError& error) {
    report.connectionError = error.text();
  }
  lookUpOwnFirm();
  report.effects = mainWindowEffects(settings, QDate::currentDate(), secondCopy);
  return report;
}

void ShellServices::lookUpOwnFirm() {
  settings.firm_name.clear();
  settings.firm_inn.clear();
  if (!db_.isConnected()) return;
  try {
    QSqlQuery firm = db_.exec(QStringLiteral("select fshortname, finn from tfirm where fobject=?"), {settings.firm});
    if (shell::Db::next(firm)) {
      settings.firm_name = firm.value(0).toString().trimmed();
      settings.firm_inn = firm.value(1).toString().trimmed();
    }
  } catch (const DbError&) {
    // No own firm row is read as no own firm: the names stay empty.
  }
}

QString ShellServices::loadMessagesFile() {
  if (!settings.localit) return {};
  QString error;
  messages.loadMessagesFile(&error);
  return error;
}

void ShellServices::rotateLogs() { logs.rotate(settings.ArchFolder); }

SettingsSave ShellServices::saveConst(const SettingsFormValues& form) {
  SettingsSave result = saveSettings(iniPath(), settings, form);
  if (result.ok && settings.localit) {
    QString error;
    // The switch was off at start, so the table never took the shop's texts
    // from the file: take them now, or the save would write the built-in
    // texts over them. A refused file stays refused and is not written.
    if (!messages.hasReadMessagesFile()) messages.loadMessagesFile();
    if (!messages.saveMessagesFile(&error)) {
      result.ok = false;
      result.error = error;
    }
  }
  return result;
}

}  // namespace shell
