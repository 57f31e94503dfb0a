// The main window's two service commands: shown with uslg, wired to their windows, and the client-list refresh
// the client cards and cash orders send.
#include "admin/ui/info.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "services/ui/e_uslg.h"
#include "services/ui/ntusl.h"
#include "services/ui/operusl.h"
#include "services/ui/rows_model.h"
#include "shell/main_commands.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceMenu, UslgShowsTheCommandsThatOpenTheServiceWindows) {
  testsupport::TemporaryProgramFolder folder{false};
  ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"),
                           "[DB]\r\nHostName=localhost\r\nfirm_u=1\r\n[User]\r\nnomess=1\r\ns_warn=0\r\nuslg=1\r\n"));
  ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.path() + QStringLiteral("derado7re.fdb")));
  shell::Db db;
  QStringList messages;
  auto form = std::make_unique<app::TForm1>(db, [&](const QString& text) { messages << text; });
  form->show();
  form->FormCreate();
  form->createWindows();
  EXPECT_TRUE(form->menu()->state().at(u"m_operusl").visible);
  EXPECT_TRUE(form->menu()->state().at(u"MenuItem28").visible);

  auto* sale = form->windows().get<services::Tf_operusl>();
  auto* oneOff = form->windows().get<services::Tf_NTusl>();
  ASSERT_TRUE(sale && oneOff);
  form->runHandler(QStringLiteral("m_operuslClick"));
  EXPECT_TRUE(sale->isVisible());
  EXPECT_EQ(sale->DBEdit11->text(), QStringLiteral("Моя фирма"));
  // Below rights level 4 the catalogue's add and change stay off.
  EXPECT_FALSE(sale->MenuItem2->isEnabled());

  // A card added elsewhere appears at the refresh the client cards send.
  form->db().exec(QStringLiteral("insert into tvip (fid, fshortname, fud) values (9, 'Новый клиент', 0)"));
  form->db().commit();
  form->runHandler(shell::commands::refreshServicesClients);
  EXPECT_GE(sale->clientModel()->rowOfKey(9), 0);

  form->runHandler(QStringLiteral("MenuItem28Click"));
  EXPECT_TRUE(oneOff->isVisible());
  EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("Не найден файл с вариантами услуг-")))
      << messages.join(u'\n').toStdString();
  EXPECT_EQ(oneOff->e_pokup->text(), QStringLiteral("Розничный покупатель"));

  // The service card's list of codes: "alcj.txt" of the program folder in the short-texts window.
  ASSERT_TRUE(folder.write(QStringLiteral("alcj.txt"), QStringLiteral("01 Стрижка\n02 Укладка\n").toUtf8()));
  auto* card = form->windows().get<services::Tf_e_uslg>();
  auto* codes = form->windows().get<admin::Tf_info>();
  ASSERT_TRUE(card && codes);
  card->SpeedButton9->click();
  EXPECT_TRUE(codes->isVisible());
  EXPECT_TRUE(codes->Memo1->toPlainText().contains(QStringLiteral("02 Укладка")))
      << codes->Memo1->toPlainText().toStdString();
}

}  // namespace
