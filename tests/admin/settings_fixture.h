// The settings tests' fixture: a program folder with a database and its main INI file, and the shop's settings.
#pragma once

#include "shell/db.h"
#include "shell/program_folder.h"
#include "shell/settings.h"
#include "shell/settings_io.h"
#include "shell/shell_services.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>

namespace settingstest {

// Settings far from the defaults in every key the window shows.
shell::Settings shopSettings();

class SettingsFixture : public testing::Test {
 protected:
  void SetUp() override { shell::setProgramFolder(folder_.path()); }
  void TearDown() override {
    db_.close();
    shell::setProgramFolder(QString());
  }

  QString iniPath() const { return folder_.file(shell::kMainIniName); }
  QByteArray iniBytes() const { return folder_.read(shell::kMainIniName); }
  // The file the save writes for these settings, as a shop's file would be.
  void writeSettings(const shell::Settings& settings) {
    shell::Settings copy = settings;
    const shell::SettingsSave saved =
        shell::saveSettings(iniPath(), copy, shell::SettingsFormValues::fromSettings(copy));
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
  }
  // Initial: the settings read and the database connected.
  void load() { services_.loadSettingsAndConnect(false); }

  testsupport::TemporaryProgramFolder folder_;
  shell::Db db_;
  shell::ShellServices services_{db_};
};

}  // namespace settingstest
