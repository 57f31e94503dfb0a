// The main window's table of commands by name: every name a window, a key or the register's routines send is
// answered, and the register's effects on the sale window reach it.
#include "shell/main_commands.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/menu_table.h"
#include "app/window_creation.h"
#include "sale/entry_keys.h"
#include "sale/ui/raschod.h"
#include "shell/db.h"
#include "support/program_folder.h"
#include "support/test_database.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QTest>

namespace {

// The program as it starts: its folder with the settings and the database,
// the main window and every other window.
class MainCommands : public testing::Test {
 protected:
  void start(const QByteArray& user) {
    ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"),
                             "[DB]\r\nHostName=localhost\r\n[User]\r\nnomess=1\r\ns_warn=0\r\nnowar=1\r\n"
                             "avtras=0\r\nnoprint=1\r\n" +
                                 user));
    ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.path() + QStringLiteral("derado7re.fdb")));
    form = std::make_unique<app::TForm1>(db, [this](const QString& text) { messages << text; });
    form->show();
    form->FormCreate();
    form->createWindows();
    sale = form->windows().get<sale::Tf_raschod>();
    ASSERT_TRUE(sale);
    // The register passwords the log-in would set.
    form->services().settingsWindow.E_pass_adm = QStringLiteral("30");
    form->services().settingsWindow.E_pass_kas = QStringLiteral("1");
  }
  bool known(const QString& handler) const {
    return form->hasHandler(handler) || app::notYetWiredHandlers().contains(handler);
  }

  testsupport::TemporaryProgramFolder folder{false};
  shell::Db db;
  QStringList messages;
  std::unique_ptr<app::TForm1> form;
  sale::Tf_raschod* sale = nullptr;
};

// A name that nobody registered runs nothing and says nothing: the key or
// button that sends it is dead.
TEST_F(MainCommands, EveryCommandSentByNameIsAnswered) {
  start({});
  for (const QString& name : shell::commands::sentByName()) EXPECT_TRUE(known(name)) << name.toStdString();
  for (const app::StartListKey& key : app::startListKeys())
    EXPECT_TRUE(known(key.handler)) << key.handler.toStdString();
  for (const app::MenuEntry& entry : app::menuTable()) {
    if (entry.handler.isEmpty()) continue;
    EXPECT_TRUE(known(entry.handler)) << entry.handler.toStdString();
  }
  // The sale's entry line: each row runs in the sale window or in the main window.
  for (const sale::EntryHotKey& row : sale::entryHotKeys())
    EXPECT_TRUE(sale->runsEntryCommand(row.command) || form->hasHandler(row.command)) << row.command.toStdString();
  // A command listed as waiting for its window must not be answered already.
  for (const QString& waiting : app::notYetWiredHandlers())
    EXPECT_FALSE(form->hasHandler(waiting)) << waiting.toStdString();
}

// Every window made at the start is reached by its own name: a second window
// of a shared class that reported the first one's name was never registered,
// and the command that opens it did nothing.
TEST_F(MainCommands, EveryWindowMadeAtTheStartIsRegisteredUnderItsName) {
  start({});
  for (const app::WindowSlot& slot : app::windowCreationOrder()) {
    if (!slot.create) continue;
    const shell::FormBase* window = form->windows().find(slot.windowClass);
    ASSERT_TRUE(window) << slot.windowClass.toStdString();
    EXPECT_EQ(window->windowClassName(), slot.windowClass);
  }
}

// The newer driver's Z report hides the sale window's journal button until
// the next new sale.
TEST_F(MainCommands, NewerDriverZReportHidesTheSaleJournalButton) {
  start("checkfr=1\r\nfr_type=1\r\natol_10=1\r\n");
  form->runHandler(shell::commands::newSale);
  ASSERT_TRUE(sale->SpeedButton11->isVisible());
  form->runHandler(shell::commands::registerZReport);
  EXPECT_FALSE(sale->SpeedButton11->isVisible());
  form->runHandler(shell::commands::newSale);
  EXPECT_TRUE(sale->SpeedButton11->isVisible());
}

// "Проверьте бумагу в кассовом аппарате" stands until a receipt is printed.
TEST_F(MainCommands, APrintedReceiptHidesThePaperWarning) {
  start("checkfr=1\r\nfr_type=0\r\n");
  form->session().smena_open = true;
  form->runHandler(shell::commands::newSale);
  EXPECT_TRUE(sale->Label13->isVisible());
  form->db().exec(
      QStringLiteral("insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FSHKOD, FCENAR, FCENAZ, FUD, "
                     "FSKLAD, FDEL) values (5, '5', 0, 'Чай', 'шт.', '4600000000017', 100, 60, 0, 0, 0)"));
  form->db().commit();
  testsupport::typeText(sale->Edit2, QStringLiteral("4600000000017"));
  QTest::keyClick(sale->Edit2, Qt::Key_Return);
  QTest::keyClick(sale->Edit2, Qt::Key_F5);
  EXPECT_TRUE(QString::fromUtf8(folder.read(QStringLiteral("devices/register1.paper.txt"))).contains(u"Чай"))
      << messages.join(u'|').toStdString();
  EXPECT_TRUE(sale->Label13->isHidden());
}

}  // namespace
