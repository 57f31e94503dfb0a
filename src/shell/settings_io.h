// Reading and writing the main INI file: the load, the save, the first start and the load's message.
#pragma once

#include "shell/connection_setup.h"
#include "shell/ini_file.h"
#include "shell/settings.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace shell {

inline const QString kMainIniName = QStringLiteral("Derado7RE.ini");

// The main INI file in the program folder, whatever the case of its name
// ("Derado7re.ini" as the missing-file warning spells it); the save writes
// back to the file the load read.
QString mainIniPath();

// What start-up finds of the main INI file.
struct MainIniStart {
  enum class State {
    Found,       // the file is there
    FirstStart,  // no file and no trace of earlier work: the defaults were written
    Lost,        // no file in a folder that has been worked in: the caller warns (mainform/24)
  };
  State state = State::Found;
  QString path;   // the file the load reads
  QString error;  // FirstStart: the default file could not be written (Russian, naming the file)
};

// The files that show a program folder has been worked in: the event log,
// the operations log and the users file, whatever the case of their names.
const QStringList& workHistoryFiles();

// Start-up, before the load. A folder without the INI file and without any
// of workHistoryFiles() is a first start: the default settings are written
// to "Derado7RE.ini", so that the shop has its file from the first day. A
// folder with history has lost its file: nothing is written, so that the
// warning stays until the file is restored.
MainIniStart prepareMainIni();

struct SettingsLoad {
  Settings settings;
  bool fileMissing = false;  // the caller shows mainform/24
  // Russian messages, each naming the file and the line or the section and
  // key: lines that could not be read, integer keys that held no whole number
  // (those keys took their defaults; every other key still loaded).
  QStringList problems;
};

// The problems of a load as one message for the operator: a heading, the
// first kShownSettingsProblems, then "... и ещё N"; empty when there are none.
inline constexpr int kShownSettingsProblems = 20;
QString settingsProblemsMessage(const QStringList& problems);

// Reads every key in the order of the load: [Archive], [Inet], [DB],
// [Scaner], [User], [Print_fr_file], [MainF]. A missing key takes its
// default. Passwords come back in plain text. Nothing else is done: the
// caller connects, reads the own firm, applies mainWindowEffects(), the
// language and the logs.
SettingsLoad loadSettings(const QString& path);
SettingsLoad loadSettings(const IniFile& ini);

struct SettingsSave {
  bool ok = false;
  QString error;  // Russian, naming the file
};

// Writes every key the save writes, in its order: [DB], [Scaner], [User],
// [Print_fr_file], [Archive], [Inet], [MainF]. Values named by the settings
// window come from `form`, the rest from `settings`; `firm`, `pokup`,
// `sklad` and `mydelimitter` are changed in `settings` too. The whole file is
// rewritten at once through a temporary file, keeping comments and keys the
// save does not write; a file that exists but cannot be read is not
// overwritten. The caller loads the settings again afterwards.
SettingsSave saveSettings(const QString& path, Settings& settings, const SettingsFormValues& form);

// What a load changes on the main window besides the settings.
struct MainWindowEffects {
  bool menuOptVisible = false;         // Menu_opt: exactly when `optopt`
  bool menuTaraVisible = false;        // Menu_tara: exactly when `tara`
  bool hideFiscalReportItems = false;  // MenuItem1, MenuItem2: hidden when `checkfr` is off, else left as they are
  bool showServiceItems = false;       // services items: shown when `uslg` is on, else left as they are
  QString dateLabel;                   // Label5
  bool secondCopyColour = false;       // the main window takes clGradientActiveCaption
  int top = 0;                         // [MainF]
  int left = 0;
  bool applyLanguage = false;  // `localit`: language file and messages file
};
MainWindowEffects mainWindowEffects(const Settings& settings, const QDate& today, bool secondCopy);

// The connection's settings. The password goes scrambled unless it is the
// plain default, so that setUpConnection() unscrambles it exactly once.
DatabaseSettings databaseSettingsOf(const Settings& settings);

}  // namespace shell
