// The new-sale command of the main window: the sale window opens empty on the settings' header, and the automatic
// cash-desk timer does not take away lines a seller has already scanned for the next customer.
#include "app/main_window.h"
#include "sale/ui/raschod.h"
#include "shell/db.h"
#include "support/program_folder.h"
#include "support/test_database.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QTest>

namespace {

TEST(SaleMenu, NewSaleOpensTheSaleWindowAndTheTimerKeepsScannedLines) {
  testsupport::TemporaryProgramFolder folder{false};
  ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"),
                           "[DB]\r\nHostName=localhost\r\n[User]\r\nnomess=1\r\ns_warn=0\r\n"));
  ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.path() + QStringLiteral("derado7re.fdb")));
  shell::Db db;
  QStringList messages;
  auto form = std::make_unique<app::TForm1>(db, [&](const QString& text) { messages << text; });
  form->show();
  form->FormCreate();
  form->createWindows();
  form->db().exec(
      QStringLiteral("insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FSHKOD, FCENAR, FCENAZ, FUD, "
                     "FSKLAD, FDEL) values (5, '5', 0, 'Чай', 'шт.', '4600000000017', 100, 60, 0, 0, 0)"));
  form->db().commit();

  auto* sale = form->windows().get<sale::Tf_raschod>();
  ASSERT_TRUE(sale);
  form->runHandler(QStringLiteral("m_oper_rClick"));
  EXPECT_TRUE(sale->isVisible());
  EXPECT_EQ(sale->e_pokup->text(), QStringLiteral("Розничный покупатель"));

  testsupport::typeText(sale->Edit2, QStringLiteral("4600000000017"));
  QTest::keyClick(sale->Edit2, Qt::Key_Return);
  ASSERT_EQ(sale->document().rowCount(), 2);

  // The three-second timer of automatic mode fires while the next
  // customer's goods are already on the desk: they stay.
  form->Timer2->setInterval(0);
  form->Timer2->start();
  QTest::qWait(50);
  EXPECT_EQ(sale->document().rowCount(), 2);

  // On an empty desk it opens a fresh sale.
  sale->document().clearLines();
  sale->CBx_v_p->setCurrentIndex(1);
  form->Timer2->start();
  QTest::qWait(50);
  EXPECT_EQ(sale->CBx_v_p->currentIndex(), 0);
}

}  // namespace
