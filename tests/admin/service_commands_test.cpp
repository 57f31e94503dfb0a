// The settings window's maintenance buttons and the backup command as the operator runs them: questions, messages,
// and what lands in the database and the archive folder.
#include "admin/ui/service_commands.h"
#include "admin/ui/sys_opt.h"
#include "backup_fixture.h"
#include "settings_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QSpinBox>
#include <QTemporaryDir>

using settingstest::SettingsFixture;

namespace {

class ServiceCommandsTest : public SettingsFixture {
 protected:
  void open(const QString& archFolder = {}) {
    shell::Settings settings = settingstest::shopSettings();
    settings.ArchFolder = archFolder.isNull() ? archive_.path() : archFolder;
    settings.backup_plus = true;
    writeSettings(settings);
    load();
    admintest::addSmallShop(db_);
    window_ = std::make_unique<admin::Tf_sys>(shell::FormEnvironment{false, [this](const QString& t) { told_ << t; }},
                                              services_);
    admin::ServiceDialogs dialogs;
    dialogs.askOkCancel = [this](const QString& caption, const QString&) {
      asked_ << caption;
      heldAtBox_ << (db_.isConnected() && db_.inTransaction());
      return answer_;
    };
    dialogs.askYesNo = dialogs.askOkCancel;
    dialogs.inform = [this](const QString& text) {
      told_ << text;
      heldAtBox_ << (db_.isConnected() && db_.inTransaction());
    };
    dialogs.input = [this](const QString&, const QString&, const QString& preset) -> std::optional<QString> {
      if (typed_.isNull()) return std::nullopt;
      return typed_.isEmpty() ? preset : typed_;
    };
    dialogs.chooseFile = [this](const QString&, const QString&) { return chosen_; };
    commands_ = std::make_shared<admin::ServiceCommands>(services_, dialogs);
    commands_->programFolder = folder_.path();
    commands_->startTimer1 = [this] { timerStarted_ = true; };
    admin::ServiceCommands::wire(*window_, commands_);
  }
  void click(const char* button) { window_->component<QAbstractButton>(QString::fromLatin1(button))->click(); }
  int goods() {
    const int n = db_.scalar(QStringLiteral("select count(*) from TNOMENKL")).toInt();
    db_.commit();
    return n;
  }

  QTemporaryDir archive_;
  std::unique_ptr<admin::Tf_sys> window_;
  std::shared_ptr<admin::ServiceCommands> commands_;
  bool answer_ = true;
  QString typed_ = QStringLiteral("");
  QString chosen_;
  bool timerStarted_ = false;
  QStringList asked_, told_;
  QList<bool> heldAtBox_;  // whether the desk's transaction was open at each box
};

TEST_F(ServiceCommandsTest, GroupDeletionAsksBacksUpAndDeletesOnlyTheGroup) {
  open();
  window_->findChild<QSpinBox*>(QStringLiteral("se_delgrp"))->setValue(7);
  answer_ = false;
  click("SpeedButton45");
  EXPECT_EQ(goods(), 3);
  EXPECT_TRUE(QDir(archive_.path()).isEmpty());

  answer_ = true;
  click("SpeedButton45");
  EXPECT_EQ(told_.last(), "Ok");
  EXPECT_EQ(goods(), 1);
  EXPECT_EQ(QDir(archive_.path()).entryList({"*.bak"}).size(), 1);
}

TEST_F(ServiceCommandsTest, BackupCommandEndsWithTheTimerAndBackupPlusOff) {
  open();
  answer_ = false;
  commands_->m_backupClick();
  EXPECT_TRUE(QDir(archive_.path()).isEmpty());
  EXPECT_TRUE(services_.settings.backup_plus);

  answer_ = true;
  commands_->m_backupClick();
  EXPECT_TRUE(timerStarted_) << told_.join(u'\n').toStdString();
  EXPECT_FALSE(services_.settings.backup_plus);
  EXPECT_EQ(QDir(archive_.path()).entryList({"*.bak"}).size(), 1);
  EXPECT_TRUE(db_.isConnected());
  EXPECT_EQ(goods(), 3);
}

// The settings' default archive folder is a bare Windows drive: a new shop's
// backup goes to the program's "archive" folder, not to a folder not found.
TEST_F(ServiceCommandsTest, TheDefaultDriveArchiveFolderIsTheProgramsArchive) {
  open(QStringLiteral("c:\\"));
  commands_->m_backupClick();
  EXPECT_TRUE(timerStarted_) << told_.join(u'\n').toStdString();
  EXPECT_EQ(QDir(folder_.file(QStringLiteral("archive"))).entryList({"*.bak"}).size(), 1);
}

TEST_F(ServiceCommandsTest, AScriptErrorIsShownWithItsLineAndLogged) {
  open();
  chosen_ = folder_.file(QStringLiteral("fix.sql"));
  QFile script(chosen_);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("delete from TNOMENKL;\nselect * from NOWHERE;\n");
  script.close();
  click("SpeedButton3");
  EXPECT_TRUE(told_.last().contains("строке 2")) << told_.last().toStdString();
  EXPECT_EQ(goods(), 3);
  EXPECT_TRUE(QFileInfo::exists(folder_.file(QStringLiteral("upd.log"))));
}

// A restore that replaced the live database tells the main window, which
// closes the windows showing the old one; a refused restore does not.
TEST_F(ServiceCommandsTest, ARestoreTellsTheWindowsTheirDatabaseIsGone) {
  open();
  int replaced = 0;
  commands_->databaseReplaced = [&] { ++replaced; };
  QTemporaryDir saved;
  const QString backup = saved.filePath(QStringLiteral("saved.bak"));
  admin::makeBackup(db_, backup, false);
  commands_->MyDbRestore(saved.filePath(QStringLiteral("absent.bak")));
  EXPECT_EQ(replaced, 0);
  commands_->MyDbRestore(backup);
  EXPECT_EQ(told_.last(), "Ok");
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(goods(), 3);
}

// A box waits for a person: nothing of the desk's transaction (here a row the
// manager's desk changed and kept) may be held while it does, at the question,
// at each stage's message or at the result.
TEST_F(ServiceCommandsTest, NoBoxOfAMaintenanceCommandWaitsWithTheDesksTransactionOpen) {
  open();
  typed_ = QStringLiteral("01.01.2000");
  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"backup", [this] { commands_->m_backupClick(); }},
      {"full recalculation", [this] { click("SpeedButton2"); }},
      {"ledger clean-up", [this] { click("SpeedButton9"); }},
      {"group deletion", [this] { click("SpeedButton45"); }},
  };
  for (const auto& [name, run] : commands) {
    SCOPED_TRACE(name);
    db_.exec(QStringLiteral("update TNOMENKL set FDESCR = FDESCR where FID = 1"));
    heldAtBox_.clear();
    run();
    EXPECT_FALSE(heldAtBox_.isEmpty());
    EXPECT_FALSE(heldAtBox_.contains(true)) << told_.join(u'\n').toStdString();
  }
}

TEST_F(ServiceCommandsTest, RecalculationRefusesATextThatIsNoDate) {
  open();
  typed_ = QStringLiteral("вчера");
  click("SpeedButton2");
  EXPECT_TRUE(asked_.isEmpty());
  EXPECT_TRUE(QDir(archive_.path()).isEmpty());
}

}  // namespace
