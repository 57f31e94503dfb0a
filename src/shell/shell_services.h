// ShellServices: the settings, messages, logs and session of the run, and the start-up steps without a window.
#pragma once

#include "shell/db.h"
#include "shell/logs.h"
#include "shell/message_table.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/settings_io.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace shell {

// What the first part of a settings load found, for the main window to show
// and apply.
struct InitialReport {
  bool iniMissing = false;
  QStringList problems;     // damaged lines and keys, each naming the file
  QString connectionError;  // empty when the connection opened
  MainWindowEffects effects;
};

// The settings, the message table and the logs of the program, and the
// steps of Initial and SaveConst that touch no window. The main window owns
// one and runs the window steps in between.
class ShellServices {
 public:
  explicit ShellServices(Db& db);

  Db& db() { return db_; }
  Settings settings;  // the settings variables, read by every window
  Session session;    // the logged-in user and the shared values of the run
  MessageTable messages;
  Logs logs;
  // The settings window's controls as they stand, for the code that reads
  // them at each use (the register passwords the log-in sets among them).
  SettingsFormValues settingsWindow;
  // Run as soon as the connection opens, before anything reads the
  // database (the schema's version and its upgrade): a text refuses the
  // database, the connection is closed and the text reported as its error.
  std::function<QString(Db& db)> checkDatabase;
  // The rights at every door: whether the main window's command of that
  // handler name ("m_oper_pClick") may run for the user now, as its menu
  // item is open or closed; a refusal has been told when it returns false.
  // A window that opens back-office work by itself asks it first. Unset (a
  // window tested alone), everything may run.
  std::function<bool(const QString& handler)> mayRun;
  bool allowed(const QString& handler) const { return !mayRun || mayRun(handler); }

  // Initial, up to the language step: the folder "lang" is created, every
  // key is read, the connection is set up from [DB] and the own firm looked
  // up. A failed connection is reported and the load goes on.
  InitialReport loadSettingsAndConnect(bool secondCopy);
  // Initial, the messages file when `localit` is on (after the main window's
  // language file). An empty text when all went well.
  QString loadMessagesFile();
  // Initial, the last file step.
  void rotateLogs();

  // SaveConst: the main INI file from the settings and the settings
  // window's values, then, with `localit` on, the messages file. The
  // language templates of the windows follow in the main window.
  SettingsSave saveConst(const SettingsFormValues& form);

  QString iniPath() const;

 private:
  void lookUpOwnFirm();

  Db& db_;
};

}  // namespace shell
