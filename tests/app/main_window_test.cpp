#include "app/main_window.h"
#include "shell/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kNotConnected = QStringLiteral("ВНИМАНИЕ! К базе данных не подсоединились");

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    progDir = dir.path() + u'/';
    shell::setProgramFolder(progDir);
  }
  void TearDown() override { shell::setProgramFolder(QString()); }

  void startWith(const shell::DatabaseSettings& settings) {
    form = std::make_unique<app::TForm1>(db, [this](const QString& text) { messages << text; });
    form->show();
    form->FormCreate(settings);
  }

  QTemporaryDir dir;
  QString progDir;
  shell::Db db;
  QStringList messages;
  std::unique_ptr<app::TForm1> form;
};

TEST_F(MainWindow, StartsConnectedToTheDatabaseOfTheProgramFolder) {
  ASSERT_TRUE(testsupport::copyTemplateDatabase(progDir + QStringLiteral("derado7re.fdb")));
  startWith(shell::DatabaseSettings::defaults(progDir));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("derado7re(x64)"));
  EXPECT_TRUE(db.isConnected());
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  EXPECT_EQ(form->connectionStateText(), QStringLiteral("База данных: ") + progDir + QStringLiteral("derado7re.fdb"));
  EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("Label2"))->text().startsWith(QStringLiteral("Версия (x64)-")));
}

// Without a usable database the program says so once and stays in the main window.
TEST_F(MainWindow, StaysOpenWithAMessageWhenTheDatabaseCannotBeOpened) {
  QFile junk(progDir + QStringLiteral("junk.fdb"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a database");
  junk.close();
  const QStringList names = {QStringLiteral("derado7re.fdb"), QStringLiteral("junk.fdb"),
                             QStringLiteral("/no/such/dir/x.fdb")};
  for (const QString& name : names) {
    messages.clear();
    shell::DatabaseSettings settings;
    settings.DataBaseNameL = name;
    startWith(settings);
    EXPECT_FALSE(db.isConnected()) << name.toStdString();
    ASSERT_EQ(messages.size(), 1) << name.toStdString();
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Не удалось подключиться к базе данных")))
        << name.toStdString();
    EXPECT_EQ(form->connectionStateText(), kNotConnected);
    EXPECT_TRUE(form->isVisible());
  }
}

}  // namespace
