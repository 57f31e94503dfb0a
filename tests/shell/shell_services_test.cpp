/*
 * Drives the shell services on a temporary program folder, from the ini file to settings, database
 * connection, messages file and logs. A test usually writes files, calls loadSettingsAndConnect,
 * changes a setting in memory and saves it through saveConst, then compares the bytes on disk.
 * Loading comes first because the later steps depend on the settings: the language switch decides
 * whether messages are read or written, and the archive folder decides where logs go. Problems
 * come back in reports and error texts, which the tests inspect.
 */
#include "shell/shell_services.h"
#include "shell/program_folder.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace {

// A program folder with a copy of the template database.
class ShellServicesTest : public testing::Test {
 protected:
  // A failed write ends only this helper, not the calling test, which goes on with its next
  // statement.
  void writeFile(const QString& relative, const QByteArray& bytes) { ASSERT_TRUE(folder.write(relative, bytes)); }
  QByteArray readFile(const QString& relative) { return folder.read(relative); }

  // The order of these members matters: the path is taken from the folder, and the services are
  // built on the connection, so each must exist before the next.
  testsupport::TemporaryProgramFolder folder;
  // File names are appended directly, so the path has to end with a separator.
  QString progDir = folder.path();
  shell::Db db;
  shell::ShellServices services{db};
};

TEST_F(ShellServicesTest, MissingIniStartsWithDefaultsConnectedWithTheOwnFirm) {
  const shell::InitialReport report = services.loadSettingsAndConnect(false);
  // A missing file is flagged in the report but is no error: the defaults are enough to connect
  // and to find the firm's name.
  EXPECT_TRUE(report.iniMissing);
  EXPECT_TRUE(report.connectionError.isEmpty()) << report.connectionError.toStdString();
  EXPECT_TRUE(db.isConnected());
  EXPECT_TRUE(QDir(progDir + QStringLiteral("lang")).exists());
  EXPECT_EQ(services.settings.firm_name, QStringLiteral("Моя фирма"));
  EXPECT_EQ(report.effects.dateLabel, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

TEST_F(ShellServicesTest, ABadIntegerIsReportedAndTheRestStillLoads) {
  // The bad value stands before tree, so a load that stopped there would leave tree unset. The key
  // firm=0 selects another firm than the default does.
  writeFile(QStringLiteral("Derado7RE.ini"), "[DB]\r\nfirm=0\r\n[User]\r\nokrug=abc\r\ntree=1\r\n");
  const shell::InitialReport report = services.loadSettingsAndConnect(false);
  // Fatal, because the next line takes the first element of the list.
  ASSERT_EQ(report.problems.size(), 1);
  EXPECT_TRUE(report.problems.first().contains(QStringLiteral("okrug")));
  // The unreadable number falls back to 2 instead of becoming zero.
  EXPECT_EQ(services.settings.okrug, 2);
  EXPECT_TRUE(services.settings.tree);
  EXPECT_EQ(services.settings.firm_name, QStringLiteral("Розничный покупатель"));
}

TEST_F(ShellServicesTest, AFailedConnectionIsReportedAndTheSettingsStillLoad) {
  writeFile(QStringLiteral("Derado7RE.ini"), "[Archive]\r\nDataBaseNameL=none.fdb\r\n[User]\r\ndemo=1\r\n");
  const shell::InitialReport report = services.loadSettingsAndConnect(true);
  EXPECT_FALSE(report.connectionError.isEmpty());
  EXPECT_FALSE(db.isConnected());
  // Without a connection the firm's name stays empty, yet demo was read from the file and replaces
  // the date in the label.
  EXPECT_TRUE(services.settings.firm_name.isEmpty());
  EXPECT_EQ(report.effects.dateLabel, QStringLiteral("DEMO!! **********"));
}

// A saved file keeps the passwords scrambled, and the next load connects.
TEST_F(ShellServicesTest, SavedSettingsReloadAndConnectWithScrambledPasswords) {
  services.loadSettingsAndConnect(false);
  services.settings.ftp_passwd = QStringLiteral("secret");
  // Saving takes form values, not the settings themselves, so the current settings are converted
  // first.
  const shell::SettingsSave saved = services.saveConst(shell::SettingsFormValues::fromSettings(services.settings));
  ASSERT_TRUE(saved.ok) << saved.error.toStdString();
  const QByteArray ini = readFile(QStringLiteral("Derado7RE.ini"));
  // The leading line break ties the match to the start of a line, so a longer key with the same
  // ending cannot satisfy it.
  EXPECT_TRUE(ini.contains("\r\nDBpasswd=Crypted"));
  EXPECT_TRUE(ini.contains("\r\nftp_passwd=Crypted"));
  EXPECT_FALSE(ini.contains("quartzfog"));

  const shell::InitialReport report = services.loadSettingsAndConnect(false);
  EXPECT_FALSE(report.iniMissing);
  EXPECT_TRUE(report.connectionError.isEmpty()) << report.connectionError.toStdString();
  EXPECT_TRUE(db.isConnected());
  EXPECT_EQ(services.settings.ftp_passwd, QStringLiteral("secret"));
}

// A settings file spelt otherwise was not read (every key took its default)
// and the save put a second file beside it.
TEST_F(ShellServicesTest, RegressionSettingsFileIsFoundWhateverTheCaseOfItsName) {
  for (const QString& name :
       {QStringLiteral("Derado7re.ini"), QStringLiteral("derado7re.ini"), QStringLiteral("DERADO7RE.INI")}) {
    SCOPED_TRACE(name.toStdString());
    writeFile(name, "; магазин\r\n[User]\r\ntree=1\r\n");
    const shell::InitialReport report = services.loadSettingsAndConnect(false);
    EXPECT_FALSE(report.iniMissing);
    EXPECT_TRUE(services.settings.tree);

    // Flipped so that the save has something visible to change in the file.
    services.settings.tree = false;
    ASSERT_TRUE(services.saveConst(shell::SettingsFormValues::fromSettings(services.settings)).ok);
    // Name filters ignore case by default, so *.ini also lists a name in capitals. Exactly one
    // entry means the save reused the file it found.
    EXPECT_EQ(QDir(progDir).entryList({QStringLiteral("*.ini")}, QDir::Files), QStringList{name});
    const QByteArray saved = readFile(name);
    // The save edits in place: the remark and the section stay where they were, and only tree=1
    // becomes tree=0.
    EXPECT_TRUE(saved.startsWith("; магазин\r\n[User]\r\ntree=0\r\n")) << saved.left(40).toStdString();
    // Removed so that the next spelling is the only settings file in the folder.
    ASSERT_TRUE(QFile::remove(progDir + name));
  }
}

TEST_F(ShellServicesTest, MessagesFileIsReadAndWrittenOnlyWithTheLanguageSwitch) {
  services.loadSettingsAndConnect(false);
  services.settings.localit = false;
  ASSERT_TRUE(services.saveConst(shell::SettingsFormValues::fromSettings(services.settings)).ok);
  EXPECT_FALSE(QFile::exists(progDir + QStringLiteral("lang/messages.csv")));

  services.settings.localit = true;
  ASSERT_TRUE(services.saveConst(shell::SettingsFormValues::fromSettings(services.settings)).ok);
  QByteArray file = readFile(QStringLiteral("lang/messages.csv"));
  ASSERT_FALSE(file.isEmpty());
  // The quotes are part of the search text, so the whole field is swapped and the row stays well
  // formed.
  file.replace("\"ВНИМАНИЕ! К базе данных не подсоединились\"", "\"Нет базы\"");
  writeFile(QStringLiteral("lang/messages.csv"), file);

  // Settings are loaded again first because loadMessagesFile obeys their language switch. An empty
  // result from it means no error.
  services.loadSettingsAndConnect(false);
  EXPECT_TRUE(services.loadMessagesFile().isEmpty());
  EXPECT_EQ(services.messages.mainform(33), QStringLiteral("Нет базы"));
}

// A messages file refused at start was replaced by the default texts at the
// next save of the settings, and the shop's translation was lost.
TEST_F(ShellServicesTest, RegressionRefusedMessagesFileIsNotOverwrittenBySaving) {
  writeFile(QStringLiteral("Derado7RE.ini"), "[User]\r\nlocalit=1\r\n");
  const QByteArray damaged = "0;mainform\r\n1;\"Перевод магазина\r\n";  // the quote is never closed
  writeFile(QStringLiteral("lang/messages.csv"), damaged);
  services.loadSettingsAndConnect(false);
  EXPECT_FALSE(services.loadMessagesFile().isEmpty());

  // A changed setting makes it visible in the ini file that this half of the save went through.
  services.settings.tree = true;
  const shell::SettingsSave saved = services.saveConst(shell::SettingsFormValues::fromSettings(services.settings));
  // The result is a failure although the settings were written, since the messages file had to be
  // left alone. The error names the row where the open quote starts.
  EXPECT_FALSE(saved.ok);
  EXPECT_TRUE(saved.error.contains(QStringLiteral("messages.csv")) && saved.error.contains(QStringLiteral("строка 2")))
      << saved.error.toStdString();
  EXPECT_EQ(readFile(QStringLiteral("lang/messages.csv")), damaged);
  EXPECT_TRUE(readFile(QStringLiteral("Derado7RE.ini")).contains("\r\ntree=1\r\n"));  // the settings are saved

  // Mended by hand, it loads and is written again from then on.
  writeFile(QStringLiteral("lang/messages.csv"), "0;mainform\r\n1;\"Перевод магазина\"\r\n");
  // The successful load is what lifts the block on writing, so it has to come before the save.
  EXPECT_TRUE(services.loadMessagesFile().isEmpty());
  ASSERT_TRUE(services.saveConst(shell::SettingsFormValues::fromSettings(services.settings)).ok);
  // The row put in by hand had no semicolon after its text; finding one shows that the file was
  // written anew with the translation kept.
  EXPECT_TRUE(readFile(QStringLiteral("lang/messages.csv")).contains("\r\n1;\"Перевод магазина\";"));
}

// With the language switch off at start the table never read the shop's
// messages file; turning the switch on and saving wrote the built-in texts
// over the shop's translation.
TEST_F(ShellServicesTest, RegressionSwitchTurnedOnKeepsTheShopsMessagesFile) {
  writeFile(QStringLiteral("Derado7RE.ini"), "[User]\r\nlocalit=0\r\n");
  writeFile(QStringLiteral("lang/messages.csv"), "0;mainform\r\n1;\"Перевод магазина\"\r\n");
  services.loadSettingsAndConnect(false);
  EXPECT_TRUE(services.loadMessagesFile().isEmpty());  // the switch is off: nothing read

  // Turned on only in memory, with no load in between, so the save itself has to take the shop's
  // rows into account.
  services.settings.localit = true;
  ASSERT_TRUE(services.saveConst(shell::SettingsFormValues::fromSettings(services.settings)).ok);
  const QByteArray file = readFile(QStringLiteral("lang/messages.csv"));
  EXPECT_TRUE(file.contains("\r\n1;\"Перевод магазина\";")) << file.left(200).toStdString();
  // and the rows the shop's file lacked are written from the table
  EXPECT_TRUE(file.contains("К базе данных не подсоединились"));
}

TEST_F(ShellServicesTest, LogsRotateIntoTheArchiveFolderOfTheSettings) {
  // The folder is given with a trailing backslash and must still lead to the arch folder checked
  // below.
  writeFile(QStringLiteral("Derado7RE.ini"), "[Archive]\r\nArchFolder=arch\\\r\n");
  writeFile(QStringLiteral("derado7RE.log"), QByteArray(10001, 'x'));
  QDir().mkpath(progDir + QStringLiteral("arch"));
  // The archive folder comes from the settings, so they must be loaded before the logs are
  // rotated.
  services.loadSettingsAndConnect(false);
  services.rotateLogs();
  EXPECT_FALSE(QFile::exists(progDir + QStringLiteral("derado7RE.log")));
  EXPECT_TRUE(QFile::exists(progDir + QStringLiteral("arch/derado7RE.log")));
}

}  // namespace
