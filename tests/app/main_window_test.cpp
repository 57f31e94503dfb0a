#include "app/main_window.h"
#include "shell/program_folder.h"
#include "support/modal_boxes.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kNotConnected = QStringLiteral("ВНИМАНИЕ! К базе данных не подсоединились");
const QString kNoIni = QStringLiteral(
    "ВНИМАНИЕ!! ВНИМАНИЕ!!Отсутствует файл настроек программы (файл Derado7re.ini в папке программы). Восстановите из "
    "архива или из БД и перезагрузите программу.");

class MainWindow : public testing::Test {
 protected:
  void writeFile(const QString& relative, const QByteArray& bytes) { ASSERT_TRUE(folder.write(relative, bytes)); }
  QByteArray readFile(const QString& relative) { return folder.read(relative); }

  void start() {
    messages.clear();
    form = std::make_unique<app::TForm1>(db, [this](const QString& text) { messages << text; });
    form->show();
    form->FormCreate();
  }

  testsupport::TemporaryProgramFolder folder{false};
  QString progDir = folder.path();
  shell::Db db;
  QStringList messages;
  std::unique_ptr<app::TForm1> form;
};

// A first start writes the default settings file and says nothing of it.
TEST_F(MainWindow, FirstStartWritesTheSettingsFileAndOpensTheDatabaseOfTheProgramFolder) {
  ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.file(QStringLiteral("derado7re.fdb"))));
  start();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  EXPECT_TRUE(readFile(QStringLiteral("Derado7RE.ini")).contains("[Archive]\r\n"));
  EXPECT_TRUE(db.isConnected());
  EXPECT_EQ(form->connectionStateText(), QStringLiteral("База данных: ") + progDir + QStringLiteral("derado7re.fdb"));
  EXPECT_TRUE(form->Label2->text().startsWith(QStringLiteral("Версия (x64)-")));
  EXPECT_EQ(form->settings().firm_name, QStringLiteral("Моя фирма"));
  EXPECT_EQ(form->pos(), QPoint(80, 105));  // [MainF] defaults
}

// The main window's own boxes (the register's messages among them) inform
// where they tell a step done or a register ready, and warn otherwise.
TEST_F(MainWindow, ItsBoxesInformOrWarnByWhatTheyTell) {
  app::TForm1 own(db);  // no recorder: the program's own boxes
  const fiscal::FiscalContext context = own.fiscalContext();
  testsupport::ModalBoxes boxes;
  context.inform(QStringLiteral("Смена открыта, статус ККМ = 2: смена на ККМ открыта, можно пробивать чеки."));
  context.tell(QStringLiteral("Сохранено в /tmp/ostatki.csv"));
  context.tell(QStringLiteral("Смена не открыта= 4"));
  ASSERT_EQ(boxes.seen.size(), 3u);
  const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Information, QMessageBox::Warning};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(boxes.seen[i].icon, icons[i]) << boxes.seen[i].text.toStdString();
    EXPECT_EQ(boxes.seen[i].caption, own.windowTitle()) << boxes.seen[i].text.toStdString();
  }
}

// A folder that has been worked in but lost its settings file warns once and
// writes no file in its place, so the warning stays until it is restored.
TEST_F(MainWindow, FolderThatLostItsSettingsFileWarnsAndWritesNone) {
  ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.file(QStringLiteral("derado7re.fdb"))));
  writeFile(QStringLiteral("derado7RE.log"), "24-01-05 10:00:00;Вход\r\n");
  start();
  EXPECT_EQ(messages, QStringList{kNoIni});  // once
  EXPECT_TRUE(db.isConnected());
  EXPECT_FALSE(QFile::exists(progDir + QStringLiteral("Derado7RE.ini")));
}

// A damaged settings file gave a message box per bad line.
TEST_F(MainWindow, RegressionDamagedSettingsFileGivesOneMessage) {
  ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.file(QStringLiteral("derado7re.fdb"))));
  QByteArray ini = "[User]\r\n";
  for (int i = 0; i < 24; ++i) ini += "garbage\r\n";
  writeFile(QStringLiteral("Derado7RE.ini"), ini + "okrug=abc\r\ntree=1\r\n");
  start();
  ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
  EXPECT_TRUE(messages.first().contains(QStringLiteral("Derado7RE.ini, строка 2:")));
  EXPECT_TRUE(messages.first().endsWith(QStringLiteral("... и ещё 5")));  // 24 lines and okrug
  EXPECT_TRUE(form->settings().tree);
  EXPECT_TRUE(db.isConnected());
}

// Without a usable database the program says so once and stays in the main window.
TEST_F(MainWindow, StaysOpenWithAMessageWhenTheDatabaseCannotBeOpened) {
  writeFile(QStringLiteral("junk.fdb"), "not a database");
  for (const char* name : {"derado7re.fdb", "junk.fdb", "/no/such/dir/x.fdb"}) {
    writeFile(QStringLiteral("Derado7RE.ini"), QByteArray("[Archive]\r\nDataBaseNameL=") + name + "\r\n");
    start();
    EXPECT_FALSE(db.isConnected()) << name;
    ASSERT_EQ(messages.size(), 1) << name;
    EXPECT_TRUE(messages.first().startsWith(kNotConnected)) << name;
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Не удалось подключиться к базе данных"))) << name;
    EXPECT_EQ(form->connectionStateText(), kNotConnected);
    EXPECT_TRUE(form->isVisible());
  }
}

// Saved settings keep the scrambled password, the window's place and, with
// the language switch, the messages file and the main window's template; the
// next start reads them back.
TEST_F(MainWindow, SavedSettingsAndLanguageFilesComeBackAtTheNextStart) {
  ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.file(QStringLiteral("derado7re.fdb"))));
  writeFile(QStringLiteral("Derado7RE.ini"), "[User]\r\nlocalit=1\r\n[MainF]\r\nTop=40\r\nLeft=30\r\n");
  start();
  ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  form->move(120, 60);
  ASSERT_TRUE(form->SaveConst());
  EXPECT_TRUE(readFile(QStringLiteral("Derado7RE.ini")).contains("\r\nDBpasswd=Crypted"));
  EXPECT_TRUE(readFile(QStringLiteral("Derado7RE.ini")).contains("[MainF]\r\nTop=60\r\nLeft=120\r\n"));
  ASSERT_TRUE(QFile::exists(progDir + QStringLiteral("lang/messages.csv")));
  // The main window's file has no caption line: it begins with the line of
  // the last component that has one.
  QByteArray lang = readFile(QStringLiteral("lang/zoveda_lang_mainform.lng"));
  ASSERT_FALSE(lang.startsWith("Derado7RE\r\n")) << lang.toStdString();
  ASSERT_TRUE(lang.contains("\r\nВерсия (x64)-")) << lang.toStdString();
  lang.replace("Версия (x64)-", "Version ");
  writeFile(QStringLiteral("lang/zoveda_lang_mainform.lng"), lang);

  form->Initial();
  EXPECT_TRUE(db.isConnected());
  EXPECT_EQ(form->pos(), QPoint(120, 60));
  EXPECT_TRUE(form->Label2->text().startsWith(QStringLiteral("Version ")));
}

}  // namespace
