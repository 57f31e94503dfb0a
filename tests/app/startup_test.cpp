#include "admin/ui/login.h"
#include "admin/ui/users.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "shell/program_folder.h"
#include "shell/ui/search.h"
#include "support/program_folder.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The whole start-up as the program runs it: the main window, its creation
// steps, then every window in the fixed order.
class Startup : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"), "[DB]\r\nHostName=localhost\r\n"));
  }
  void TearDown() override { form.reset(); }

  void start() {
    form.reset();
    messages.clear();
    form = std::make_unique<app::TForm1>(db, [this](const QString& text) { messages << text; });
    form->show();
    form->FormCreate();
    form->createWindows();
  }
  bool chosen(const char* item) const {
    shell::TMenuItem* action = form->menu()->item(QString::fromLatin1(item));
    return action && action->isEnabled() && action->isVisible();
  }
  template <class T>
  T* window(const char* windowClass) const {
    return qobject_cast<T*>(form->windows().find(QString::fromLatin1(windowClass)));
  }
  void pressStar() {
    QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier);
    form->ListDoRaschodKeyDown(&star);
  }

  testsupport::TemporaryProgramFolder folder{false};
  QString progDir = folder.path();
  shell::Db db;
  QStringList messages;
  std::unique_ptr<app::TForm1> form;
};

// First start without a users file: only the users window is open to make an
// administrator, who logs in after a restart and gets the rights table.
TEST_F(Startup, FirstAdministratorIsMadeThenLogsInAfterARestart) {
  ASSERT_TRUE(testsupport::copyTemplateDatabase(progDir + QStringLiteral("derado7re.fdb")));
  start();
  EXPECT_EQ(messages, QStringList{form->mess(4, 6)});
  EXPECT_FALSE(chosen("m_login"));
  EXPECT_TRUE(chosen("m_users"));
  EXPECT_FALSE(chosen("m_oper"));

  form->runHandler(QStringLiteral("m_usersClick"));
  auto* users = window<admin::Tf_users>("Tf_users");
  ASSERT_TRUE(users && users->isVisible());
  users->Edit1->setText(QStringLiteral("admin"));
  QTest::keyClicks(users->Edit2, QStringLiteral("abc1"));
  users->ComboBox3->setCurrentIndex(0);  // administrator
  users->SpeedButton1Click();
  ASSERT_TRUE(QFile::exists(progDir + QStringLiteral("derado7RE.pwd")));

  start();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  EXPECT_TRUE(chosen("m_login"));
  pressStar();
  auto* login = window<admin::TF_in>("TF_in");
  ASSERT_TRUE(login && login->isVisible());
  EXPECT_EQ(login->pos(), form->pos() + QPoint(0, 35));
  QTest::keyClicks(login->Edit1, QStringLiteral("abc1"));
  login->SpeedButton1Click();

  EXPECT_EQ(form->session().rights, 7);
  EXPECT_EQ(form->Label4->text(), form->session().user_name);
  EXPECT_FALSE(chosen("m_login"));
  EXPECT_TRUE(chosen("m_users"));
  EXPECT_TRUE(chosen("m_opr_m"));
  EXPECT_TRUE(chosen("m_system"));

  // The reference books open from the menu below the main window.
  for (const char* item : {"m_firms", "m_skl", "m_proizv", "MenuItem3", "m_s_nom"}) {
    ASSERT_TRUE(chosen(item)) << item;
    form->menu()->item(QString::fromLatin1(item))->trigger();
  }
  for (const auto& [windowClass, below] :
       {std::pair{"Tf_firms", 35}, std::pair{"Tf_sklad", 35}, std::pair{"Tf_proizv", 35}, std::pair{"Tf_shkod", 50},
        std::pair{"Tf_spr_nom", 35}}) {
    shell::FormBase* opened = form->windows().find(QString::fromLatin1(windowClass));
    ASSERT_TRUE(opened && opened->isVisible()) << windowClass;
    EXPECT_EQ(opened->pos(), form->pos() + QPoint(0, below)) << windowClass;
  }
}

// Regression: closing the users window left a hidden main window hidden.
TEST_F(Startup, ClosingTheUsersWindowShowsTheMainWindow) {
  start();
  form->runHandler(QStringLiteral("m_usersClick"));
  auto* users = window<admin::Tf_users>("Tf_users");
  ASSERT_TRUE(users && users->isVisible());
  form->hide();
  users->close();
  EXPECT_FALSE(users->isVisible());
  EXPECT_TRUE(form->isVisible());
}

// The search window asks for the goods names when it is opened; a search
// typed before they arrive runs when they do, without holding up the window.
TEST_F(Startup, SearchWindowReadsTheGoodsNamesInTheBackgroundAtFirstUse) {
  ASSERT_TRUE(testsupport::copyTemplateDatabase(progDir + QStringLiteral("derado7re.fdb")));
  start();
  auto* search = window<shell::Tf_search>("Tf_search");
  ASSERT_TRUE(search);
  EXPECT_TRUE(search->goodsNames().ls_fid.isEmpty());
  db.exec(QStringLiteral("insert into tnomenkl (fid, fkod, fdescr) values (7, '7', ?)"), {QStringLiteral("Сыр Гауда")});
  db.exec(QStringLiteral("insert into tnomenkl (fid, fkod, fdescr) values (8, '8', ?)"), {QStringLiteral("Хлеб")});
  db.commit();

  search->showFor(shell::kSearchGoodsList, form->pos());
  search->cb_search->setEditText(QStringLiteral("гауда"));
  QTest::keyClick(search->cb_search->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(form->goodsNamesReader());
  ASSERT_TRUE(form->goodsNamesReader()->waitForIdle());

  EXPECT_FALSE(search->goodsNamesLoading());
  EXPECT_EQ(search->windowTitle(), QStringLiteral("Поиск"));
  ASSERT_EQ(search->StringGrid1->model()->rowCount(), 1);
  EXPECT_EQ(search->StringGrid1->model()->index(0, 0).data().toString(), QStringLiteral("7"));
  EXPECT_EQ(search->StringGrid1->model()->index(0, 1).data().toString(), QStringLiteral("СЫР ГАУДА"));
  EXPECT_EQ(search->goodsNames().ls_fid, form->ls_fid());
}

TEST_F(Startup, WithoutADatabaseOnlyTheWindowsThatNeedNoneExist) {
  start();
  EXPECT_FALSE(db.isConnected());
  EXPECT_TRUE(messages.contains(form->mess(4, 6)));
  EXPECT_TRUE(form->windows().find(QStringLiteral("TF_in")));
  EXPECT_TRUE(form->windows().find(QStringLiteral("Tf_users")));
  auto* search = window<shell::Tf_search>("Tf_search");
  ASSERT_TRUE(search);
  EXPECT_EQ(search->goodsNames().ls_fid, form->ls_fid());
  EXPECT_FALSE(form->windows().find(QStringLiteral("Tf_modul")));
  EXPECT_TRUE(form->isVisible());
}

// The print timer's tick reaches the print service through the hidden
// button: a queued posted sale is printed on the register and marked.
TEST_F(Startup, ThePrintTimerPrintsAQueuedSale) {
  ASSERT_TRUE(testsupport::copyTemplateDatabase(progDir + QStringLiteral("derado7re.fdb")));
  ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"),
                           "[DB]\r\nHostName=localhost\r\n[User]\r\nfr_type=0\r\ncheckformat=1\r\ni_kkm=300\r\n"));
  start();
  messages.clear();  // the start-up's own (no users file yet)
  form->services().settingsWindow.E_pass_kas = QStringLiteral("1");
  shell::Db& base = form->db();
  base.exec(
      QStringLiteral("insert into tjraschod (fid, fnumdoc, freg1, freg2, freg3, fud) values (5, '5', 1, 0, 1, 0)"));
  base.exec(
      QStringLiteral("insert into tddraschod (fid, fnumdoc, fdescr, fkol, fcenar) values (9, '5', 'Чай', 1, 70)"));
  base.commit();
  form->vbs_Timer->setInterval(700);
  QMetaObject::invokeMethod(form->vbs_Timer, "timeout");
  EXPECT_EQ(base.scalar(QStringLiteral("select freg3 from tjraschod where fid = 5")).toInt(), 3);
  QFile paper(progDir + QStringLiteral("devices/register1.paper.txt"));
  ASSERT_TRUE(paper.open(QIODevice::ReadOnly));
  const QString printed = QString::fromUtf8(paper.readAll());
  EXPECT_TRUE(printed.contains(u"Чай")) << printed.toStdString();
  EXPECT_EQ(form->vbs_Timer->interval(), 300);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// A received database put in place of the live one: the windows that showed
// the old one are closed, and the next opening reads the new one. A received
// file that is refused leaves them open.
TEST_F(Startup, ADatabaseSwappedInClosesTheOpenWindows) {
  QTemporaryDir exchange, archive;
  ASSERT_TRUE(testsupport::copyTemplateDatabase(progDir + QStringLiteral("derado7re.fdb")));
  ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"),
                           "[DB]\r\nHostName=localhost\r\n[Archive]\r\nya_db_change=1\r\nyafolder=" +
                               exchange.path().toUtf8() + "\r\nArchFolder=" + archive.path().toUtf8() + "\r\n"));
  start();
  // An administrator: the received database is closed to lower levels.
  form->session().user_name = QStringLiteral("admin");
  form->session().rights = 7;
  form->afterLogIn();
  QWidget* warehouses = form->windows().find(QStringLiteral("Tf_sklad"));
  ASSERT_NE(warehouses, nullptr);
  const QString received = exchange.filePath(QStringLiteral("derado7re.fdb"));

  // Refused: not a database at all. The window stays.
  {
    QFile junk(received);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly) && junk.write("not a database") > 0);
  }
  warehouses->show();
  form->runHandler(QStringLiteral("YaChangeDB"));
  EXPECT_TRUE(warehouses->isVisible());
  EXPECT_FALSE(messages.isEmpty());
  QFile::remove(received);

  // Taken: a database with a warehouse the live one lacks.
  ASSERT_TRUE(testsupport::copyTemplateDatabase(received));
  {
    shell::Db other;
    testsupport::openFile(other, received);
    other.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (77, '77', 'Получен', '')"));
    other.commit();
  }
  messages.clear();
  form->runHandler(QStringLiteral("YaChangeDB"));
  EXPECT_FALSE(warehouses->isVisible()) << messages.join(u'\n').toStdString();
  EXPECT_EQ(db.scalar(QStringLiteral("select FDESCR from TSKLAD where FID = 77")).toString().trimmed(),
            QStringLiteral("Получен"));
  db.rollback();
}

}  // namespace
