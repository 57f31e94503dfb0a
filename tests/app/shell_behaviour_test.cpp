#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/second_copy.h"
#include "shell/main_commands.h"
#include "shell/posting_unit.h"
#include "shell/program_folder.h"
#include "support/program_folder.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

namespace {

// The main window on a program folder with a database and a settings file,
// with every command recorded instead of run.
class MainWindowBehaviour : public testing::Test {
 protected:
  void start(const QByteArray& ini = "[DB]\r\nHostName=localhost\r\n", bool secondCopy = false) {
    ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"), ini));
    form = std::make_unique<app::TForm1>(db, [this](const QString& text) { messages << text; });
    form->setSecondCopy(secondCopy);
    for (const char* handler :
         {"openLogInFromStartList", "m_oper_rClick", "m_oper_pClick", "MenuItem4Click", "m_jrn_rClick",
          "m_otch_ostClick", "m_backupClick", "m_kassaClick", "YaChangeDB", "m_vipClick", "MenuItem31Click",
          "m_operuslClick", "hidePleaseWait", "btn_getftpfileClick", "btn_getmyftpfileClick"})
      form->setHandler(QString::fromLatin1(handler), [this, handler] { ran << QString::fromLatin1(handler); });
    form->show();
    form->FormCreate();
    messages.clear();
  }

  // As the log-in window leaves it: the session, then the menu's rights.
  void logIn(int rights) {
    form->session().user_name = QStringLiteral("Иванов");
    form->session().rights = rights;
    form->afterLogIn();
    messages.clear();
    ran.clear();
  }

  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    form->ListDoRaschodKeyDown(&event);
  }

  testsupport::TemporaryProgramFolder folder;
  QString progDir = folder.path();
  shell::Db db;
  QStringList messages;
  QStringList ran;
  std::unique_ptr<app::TForm1> form;
};

TEST_F(MainWindowBehaviour, BeforeLogInOnlyTheKeypadStarOpensTheLogIn) {
  start();
  press(Qt::Key_F2);
  press(Qt::Key_Z, Qt::ControlModifier);
  press(Qt::Key_Asterisk);  // the star of the main keyboard
  press(Qt::Key_Home);
  press(Qt::Key_Asterisk, Qt::KeypadModifier);
  EXPECT_EQ(ran, QStringList{QStringLiteral("openLogInFromStartList")});
}

// The rights levels the log-in gives.
constexpr int kLevels[] = {1, 3, 5, 7, 12};

struct HotKey {
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* handler;       // nullptr: nothing runs
  std::vector<int> runsFor;  // the levels of kLevels whose menu opens the command
};
void PrintTo(const HotKey& k, std::ostream* os) { *os << std::hex << k.key << " " << k.modifiers.toInt(); }

class MainWindowHotKeys : public MainWindowBehaviour, public testing::WithParamInterface<HotKey> {};

// A key runs its command only where the menu opens the item it stands for,
// its group included: a seller is refused the back office (receipts,
// balances, the received database, the FTP downloads) and an accountant the
// operations and journals, each with a word; the backup stays open to every
// level, and the cash desk asks "Операции" in its own opener.
TEST_P(MainWindowHotKeys, RunTheirCommandOnlyWhereTheRightsOpenIt) {
  const HotKey& k = GetParam();
  start("[DB]\r\nHostName=localhost\r\n[User]\r\nuslg=1\r\n[Archive]\r\nya_db_change=1\r\n");
  for (const int rights : kLevels) {
    SCOPED_TRACE(rights);
    logIn(rights);
    press(k.key, k.modifiers);
    const bool runs = k.handler && std::find(k.runsFor.begin(), k.runsFor.end(), rights) != k.runsFor.end();
    EXPECT_EQ(ran, runs ? QStringList{QString::fromLatin1(k.handler)} : QStringList{});
    if (k.handler && !runs) {
      ASSERT_EQ(messages.size(), 1);
      EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Нет доступа к команде «"))) << messages[0].toStdString();
    } else {
      EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    }
  }
}

const std::vector<int> kAll{1, 3, 5, 7, 12};
const std::vector<int> kOperations{1, 3, 5, 7};  // "Операции" and "Журналы" are closed to 12

INSTANTIATE_TEST_SUITE_P(Keys, MainWindowHotKeys,
                         testing::Values(HotKey{Qt::Key_F2, Qt::NoModifier, "m_oper_rClick", kOperations},
                                         HotKey{Qt::Key_Z, Qt::ControlModifier, "m_oper_rClick", kOperations},
                                         HotKey{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "m_oper_rClick",
                                                kOperations},
                                         HotKey{Qt::Key_Z, Qt::NoModifier, nullptr, {}},
                                         HotKey{Qt::Key_Asterisk, Qt::KeypadModifier, "m_oper_rClick", kOperations},
                                         HotKey{Qt::Key_F3, Qt::NoModifier, "m_oper_pClick", {3, 5, 7}},
                                         HotKey{Qt::Key_F3, Qt::ShiftModifier, "m_oper_pClick", {3, 5, 7}},
                                         HotKey{Qt::Key_F1, Qt::NoModifier, "MenuItem4Click", {5, 7, 12}},
                                         HotKey{Qt::Key_F4, Qt::NoModifier, "MenuItem31Click", kOperations},
                                         HotKey{Qt::Key_F5, Qt::NoModifier, "m_operuslClick", kOperations},
                                         HotKey{Qt::Key_F9, Qt::NoModifier, "m_vipClick", kAll},
                                         HotKey{Qt::Key_J, Qt::ControlModifier, "m_jrn_rClick", kOperations},
                                         HotKey{Qt::Key_O, Qt::ControlModifier, "m_otch_ostClick", {3, 5, 7, 12}},
                                         HotKey{Qt::Key_Home, Qt::NoModifier, "m_backupClick", kAll},
                                         HotKey{Qt::Key_Insert, Qt::NoModifier, "m_kassaClick", kAll},
                                         HotKey{Qt::Key_PageDown, Qt::NoModifier, "YaChangeDB", {7}},
                                         HotKey{Qt::Key_PageUp, Qt::NoModifier, "btn_getftpfileClick", {7}},
                                         HotKey{Qt::Key_End, Qt::NoModifier, "btn_getmyftpfileClick", {7}}));

// Every command a key of the start list, a menu item or another window sends
// by name, at every rights level: it runs exactly when the operator could
// choose its item in the menu (the item's action, enabled only with its
// group), the backup and the cash desk on their item alone; a command no
// item stands for always runs.
TEST_F(MainWindowBehaviour, EveryCommandByNameFollowsItsMenuItemAtEveryLevel) {
  start();
  QStringList commands = shell::commands::sentByName();
  for (const app::StartListKey& key : app::startListKeys()) commands << key.handler;
  for (const app::MenuEntry& entry : app::menuTable())
    if (!entry.handler.isEmpty()) commands << entry.handler;
  commands.removeDuplicates();
  for (const QString& command : commands) form->setHandler(command, [this, command] { ran << command; });
  for (int rights : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12}) {
    logIn(rights);
    for (const QString& command : commands) {
      SCOPED_TRACE(QStringLiteral("%1 at rights %2").arg(command).arg(rights).toStdString());
      ran.clear();
      form->runHandler(command);
      const app::MenuEntry* door = app::doorOf(command);
      bool open = true;
      if (door) {
        const app::MenuItemState& item = form->menu()->state().at(door->name);
        const QAction* action = form->menu()->item(door->name);
        open = door->ownDoor ? item.enabled && item.visible : action->isEnabled() && action->isVisible();
      }
      EXPECT_EQ(ran, open ? QStringList{command} : QStringList{});
    }
  }
}

TEST_F(MainWindowBehaviour, PageDownDoesNothingWithoutRemoteUpdate) {
  start("[Archive]\r\nya_db_change=0\r\n");
  form->session().user_name = QStringLiteral("admin-Администратор");
  press(Qt::Key_PageDown);
  EXPECT_TRUE(ran.isEmpty());
}

TEST_F(MainWindowBehaviour, SecondCopyIsMarkedInTheDateLabelAndColour) {
  start("[User]\r\ndemo=1\r\n", true);
  EXPECT_EQ(form->Label5->text(), QStringLiteral("DEMO!! **********"));
  EXPECT_NE(form->palette().color(QPalette::Window), QWidget().palette().color(QPalette::Window));
  form->Label5Click();  // the mark goes away
  EXPECT_EQ(form->Label5->text(), QStringLiteral("DEMO!!"));
}

TEST(SecondCopy, OnlyAnotherRunningCopyWithoutDashDMarks) {
  QTemporaryDir dir;
  const QString lock = dir.filePath(QStringLiteral("copy.lock"));
  app::RunningCopyLock first(lock);
  EXPECT_FALSE(first.anotherCopyRuns());
  app::RunningCopyLock second(lock);
  EXPECT_TRUE(second.anotherCopyRuns());
  const QString program = QStringLiteral("derado7re");
  EXPECT_TRUE(app::secondCopyMark(true, {program}));
  EXPECT_FALSE(app::secondCopyMark(true, {program, QStringLiteral("-d")}));
  EXPECT_TRUE(app::secondCopyMark(true, {program, QStringLiteral("--lang"), QStringLiteral("-d")}));
  EXPECT_TRUE(app::secondCopyMark(true, {program, QStringLiteral("-D")}));
  EXPECT_FALSE(app::secondCopyMark(false, {program}));
}

// Regression: the lock was one per user, so a copy started from another
// program folder (another shop, another database) was marked a second copy.
TEST(SecondCopy, CountsOnlyCopiesOfTheSameProgramFolder) {
  QTemporaryDir shopA;
  QTemporaryDir shopB;
  QTemporaryDir links;
  const QString linkToA = links.filePath(QStringLiteral("shop"));
  ASSERT_TRUE(QFile::link(shopA.path(), linkToA));

  shell::setProgramFolder(shopA.path());
  const app::RunningCopyLock first;
  EXPECT_FALSE(first.anotherCopyRuns());
  shell::setProgramFolder(shopB.path());
  const app::RunningCopyLock otherFolder;
  EXPECT_FALSE(otherFolder.anotherCopyRuns());
  // the same folder reached through a link
  shell::setProgramFolder(linkToA);
  const app::RunningCopyLock sameFolder;
  EXPECT_TRUE(sameFolder.anotherCopyRuns());
  shell::setProgramFolder(QString());
}

struct ExitCase {
  int rights;
  const char* host;
  bool menuExit;
  bool reminder;
  bool logDeleted;
};
void PrintTo(const ExitCase& c, std::ostream* os) {
  *os << "rights " << c.rights << " " << c.host << (c.menuExit ? " menu" : " close box");
}

class MainWindowExit : public MainWindowBehaviour, public testing::WithParamInterface<ExitCase> {};

// The menu exit reminds managers and administrators of a local database and
// deletes a log past 10,000,000 bytes; the close box reminds everybody and
// keeps the logs.
TEST_P(MainWindowExit, RemindsAndDeletesLogsAsTheWayOutSays) {
  const ExitCase& c = GetParam();
  start(QByteArray("[DB]\r\nHostName=") + c.host + "\r\n");
  QFile log(progDir + QStringLiteral("derado7RE.log"));
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  log.resize(10'000'001);
  log.close();
  form->session().user_name = QStringLiteral("user");
  form->session().rights = c.rights;
  if (c.menuExit) {
    form->MenuItem12Click();
  } else {
    form->close();
  }
  EXPECT_EQ(messages.contains(QStringLiteral("Не забывайте сохранить резервную копию БД")), c.reminder);
  EXPECT_EQ(!QFile::exists(progDir + QStringLiteral("derado7RE.log")), c.logDeleted);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MainWindowExit,
    testing::Values(ExitCase{7, "localhost", true, true, true}, ExitCase{5, "localhost", true, true, true},
                    ExitCase{3, "localhost", true, false, true}, ExitCase{12, "localhost", true, false, true},
                    ExitCase{7, "server", true, false, true}, ExitCase{3, "localhost", false, true, false},
                    ExitCase{12, "localhost", false, true, false}, ExitCase{7, "server", false, false, false}));

TEST_F(MainWindowBehaviour, TimersTickAsDesigned) {
  start("[User]\r\nfr_type=1\r\ni_kkm=250\r\n");
  EXPECT_TRUE(form->Timer1->isSingleShot());
  EXPECT_EQ(form->Timer1->interval(), 6000);
  EXPECT_EQ(form->Timer2->interval(), 3000);
  EXPECT_EQ(form->vbs_Timer->interval(), 250);
  EXPECT_FALSE(form->Timer1->isActive() || form->Timer2->isActive() || form->vbs_Timer->isActive());

  int first = 0, second = 0;
  form->printServiceFirstFamily = [&] { ++first; };
  form->printServiceSecondFamily = [&] { ++second; };
  QMetaObject::invokeMethod(form->vbs_Timer, "timeout");
  EXPECT_EQ(std::pair(first, second), std::pair(0, 1));
  form->settings().fr_type = 2;  // the exchange-file register: nothing to print from here
  QMetaObject::invokeMethod(form->vbs_Timer, "timeout");
  EXPECT_EQ(std::pair(first, second), std::pair(0, 1));
  form->settings().fr_type = 0;
  {
    // A posting holds the shared transaction: the tick is skipped.
    shell::PostingUnit posting(form->db());
    QMetaObject::invokeMethod(form->vbs_Timer, "timeout");
    EXPECT_EQ(std::pair(first, second), std::pair(0, 1));
  }
  QMetaObject::invokeMethod(form->vbs_Timer, "timeout");
  EXPECT_EQ(std::pair(first, second), std::pair(1, 1));

  form->Timer1->start();
  QMetaObject::invokeMethod(form->Timer1, "timeout");
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_EQ(ran, QStringList{QStringLiteral("hidePleaseWait")});
  EXPECT_EQ(messages, QStringList{form->mess(1, 22)});

  ran.clear();
  form->Timer2->start();
  QMetaObject::invokeMethod(form->Timer2, "timeout");
  EXPECT_FALSE(form->Timer2->isActive());
  EXPECT_EQ(ran, QStringList{QStringLiteral("m_oper_rClick")});
}

TEST_F(MainWindowBehaviour, GoodsNameListsAreReadAtFirstUseUpperCasedInKeyOrder) {
  db.close();
  {
    shell::Db writer;
    writer.open({progDir + QStringLiteral("derado7re.fdb"), {}, "SYSDBA", "quartzfog"});
    writer.exec(QStringLiteral("insert into tnomenkl (fid, fkod, fdescr) values (2, '2', ?)"),
                {QStringLiteral("ёлка ")});
    writer.exec(QStringLiteral("insert into tnomenkl (fid, fkod, fdescr) values (1, '1', ?)"), {QStringLiteral("Сыр")});
    writer.commit();
  }
  start();
  // Start-up reads no names: a big catalogue would hold it up.
  EXPECT_TRUE(form->ls_fid().isEmpty());
  EXPECT_EQ(form->goodsNamesReader(), nullptr);

  // Goods added after the start are there at the first use.
  db.exec(QStringLiteral("insert into tnomenkl (fid, fkod, fdescr) values (10, '10', ?)"), {QStringLiteral(" мёд")});
  db.commit();
  form->loadGoodsNameLists();
  ASSERT_TRUE(form->goodsNamesReader());
  form->loadGoodsNameLists();  // already under way: not read twice
  ASSERT_TRUE(form->goodsNamesReader()->waitForIdle());
  EXPECT_EQ(form->ls_fid(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("10")}));
  EXPECT_EQ(form->ls_descr(), (QStringList{QStringLiteral("СЫР"), QStringLiteral("ЁЛКА"), QStringLiteral("МЁД")}));
}

}  // namespace
