// The main window's devices as the program starts them: the log-in's shift check on the emulated register and the
// hidden X report item, with the emulator's files in the program folder.
#include "admin/ui/login.h"
#include "admin/ui/users.h"
#include "app/main_window.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QTest>

namespace {

// Runs the program twice over one folder and one database. The first run creates the user admin
// with a password; the second logs in with that password and then asks for the X report. The order
// matters, because the log-in has nobody to admit until the first run has saved the user.
TEST(DeviceWiring, LogInChecksTheRegistersShiftAndTheXReportPrintsOnIt) {
  testsupport::TemporaryProgramFolder folder{false};
  ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"),
                           "[DB]\r\nHostName=localhost\r\n[User]\r\ncheckfr=1\r\nfr_type=0\r\n"));
  ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.path() + QStringLiteral("derado7re.fdb")));
  shell::Db db;
  QStringList messages;
  // Each call makes a fresh main window with its child windows, while db, folder and messages are
  // shared and outlive it.
  auto start = [&] {
    auto form = std::make_unique<app::TForm1>(db, [&](const QString& text) { messages << text; });
    form->show();
    form->FormCreate();
    form->createWindows();
    return form;
  };
  {
    // The inner block destroys this window before the next start, so the second run knows the user
    // only from what was stored.
    auto form = start();
    form->runHandler(QStringLiteral("m_usersClick"));
    auto* users = qobject_cast<admin::Tf_users*>(form->windows().find(QStringLiteral("Tf_users")));
    ASSERT_TRUE(users);
    users->Edit1->setText(QStringLiteral("admin"));
    QTest::keyClicks(users->Edit2, QStringLiteral("abc1"));
    users->ComboBox3->setCurrentIndex(0);
    users->SpeedButton1Click();
  }
  auto form = start();
  // Drops the start-up notices; the comparison after the log-in is with an exact list.
  messages.clear();
  auto* login = qobject_cast<admin::TF_in*>(form->windows().find(QStringLiteral("TF_in")));
  ASSERT_TRUE(login);
  QTest::keyClicks(login->Edit1, QStringLiteral("abc1"));
  login->SpeedButton1Click();

  // A new register's shift is closed: said twice, and no print service.
  EXPECT_EQ(messages, QStringList({QStringLiteral("Смена ККМ закрыта"),
                                   QStringLiteral("ККМ выключена или не открыта кассовая смена.")}));
  EXPECT_FALSE(form->session().smena_open);
  EXPECT_EQ(form->services().settingsWindow.E_pass_adm, QStringLiteral("30"));
  EXPECT_EQ(form->services().settingsWindow.E_pass_kas, form->session().cashierNumber);
  // Without this check the equality above would also pass with both strings empty.
  EXPECT_FALSE(form->session().cashierNumber.isEmpty());

  // The X report must add no message of its own, even though the shift is closed.
  messages.clear();
  form->runHandler(QStringLiteral("MenuItem1Click"));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  EXPECT_TRUE(QString::fromUtf8(folder.read(QStringLiteral("devices/register1.paper.txt")))
                  .contains(QStringLiteral("ОТЧЕТ БЕЗ ГАШЕНИЯ (X)")));
}

}  // namespace
