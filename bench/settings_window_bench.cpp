// Times the settings window's opening and save on the shop data beside the raw look-ups, INI write and connection.
#include "admin/settings_lookups.h"
#include "admin/ui/sys_opt.h"
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "shell/ini_file.h"
#include "shell/number_locale.h"
#include "shell/program_folder.h"
#include "shell/settings_io.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Ceilings of ten times and more the figures measured when this benchmark
// was written on a loaded machine (opening 1-4 ms, the save with its
// reconnection 52-134 ms).
constexpr long long kOpenCeilingMicros = 300'000;
constexpr long long kSaveCeilingMicros = 2'000'000;

void report(const char* what, long long us, const char* raw, long long rawUs) {
  std::printf("%-44s %8lld us  | raw %-36s %8lld us  ratio %5.2f\n", what, us, raw, rawUs,
              benchtiming::ratio(us, rawUs));
}

void readAll(QSqlQuery&& query) {
  while (query.next()) {
  }
}

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  QTemporaryDir folder;
  shell::setProgramFolder(folder.path());
  // The settings name the database the run opened, so the save's reconnection opens it again.
  shell::Settings settings = shell::Settings::defaults();
  const shell::ConnectionParams params = db.params();
  settings.DataBaseNameL = params.databaseName;
  settings.HostName = params.hostName;
  settings.DBpasswd = params.password;
  settings.sklad = QStringLiteral("1");
  settings.oclientu = QStringLiteral("1");
  const QString iniPath = folder.filePath(shell::kMainIniName);
  {
    shell::Settings copy = settings;
    if (!shell::saveSettings(iniPath, copy, shell::SettingsFormValues::fromSettings(copy)).ok) return false;
  }
  shell::ShellServices services(db);
  services.settings = shell::loadSettings(iniPath).settings;

  // The raw look-ups of the same run: each statement the opening runs.
  const long long rawLookupsUs = benchtiming::medianMicros([&] {
    for (const char* code : {"1", "1", "0"})
      readAll(db.exec(QStringLiteral("select FOBJECT, FSHORTNAME from TFIRM where FOBJECT = ?"), {QString(code)}));
    readAll(db.exec(QStringLiteral("select FSHORTNAME from TVIP where FID = ?"), {1}));
    readAll(db.exec(QStringLiteral("select first 1 FOBJECT, FSHORTNAME from TFIRM where FOBJECT starting with ?"),
                    {QStringLiteral("1")}));
    readAll(db.exec(QStringLiteral("select FID, FDESCR from TSKLAD where FID = ?"), {1}));
    readAll(db.exec(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {1}));
  });

  int messages = 0;
  admin::Tf_sys window(shell::FormEnvironment{false, [&messages](const QString&) { ++messages; }}, services);
  const long long openUs = benchtiming::medianMicros([&] {
    window.openFromMenu();
    QApplication::processEvents();
  });
  const long long fillUs = benchtiming::medianMicros([&] {
    admin::SettingsForm form = admin::SettingsForm::design();
    admin::fillSettingsForm(form, services.settings, db, {});
  });

  // The raw save: the same file written and read back, a new connection opened.
  const long long rawSaveUs = benchtiming::medianMicros([&] {
    shell::IniFile ini;
    ini.load(iniPath);
    ini.save(iniPath);
    shell::IniFile back;
    back.load(iniPath);
    shell::Db fresh;
    fresh.open(params);
    fresh.close();
  });
  // The save reconnects the program's own connection: the last attachment
  // goes, so the engine opens the file afresh, which a second attachment
  // beside the first does not show.
  const long long rawReconnectUs = benchtiming::medianMicros([&] {
    db.close();
    db.open(params);
  });
  const long long saveUs = benchtiming::medianMicros([&] {
    window.openFromMenu();
    window.SpeedButton4Click();
  });

  const bool written = shell::loadSettings(iniPath).settings.sklad == settings.sklad;
  std::printf("%s: firm \"%s\", warehouse \"%s\", messages %d\n", run.kind,
              qPrintable(window.component<QLineEdit>(u"DBEdit1")->text()),
              qPrintable(window.component<QLineEdit>(u"DBEdit2")->text()), messages);
  report("opening \"Система\" (fill and look-ups)", openUs, "the look-ups' statements", rawLookupsUs);
  report("  the filling without a screen", fillUs, "the look-ups' statements", rawLookupsUs);
  report("the save (INI written, read back, reconnect)", saveUs, "INI write and read, new connection", rawSaveUs);
  report("", saveUs, "the run's connection closed and opened", rawReconnectUs);
  shell::setProgramFolder(QString());
  return written && db.isConnected() && openUs < kOpenCeilingMicros && saveUs < kSaveCeilingMicros;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServerInFullRun(measure) ? 0 : 1;
}
