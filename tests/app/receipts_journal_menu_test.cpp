// "Закупки / Списания/…" and "Движение товара" from the menu: the windows they show, by rights level.
#include "app/main_window.h"
#include "receipt/ui/jp.h"
#include "stock/ui/dt.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

TEST(ReceiptsJournalMenu, BothOpenersFollowTheRightsLevel) {
  // TemporaryProgramFolder gets false here, and the test itself writes the settings file and
  // copies the template database before the form is built.
  testsupport::TemporaryProgramFolder folder{false};
  ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"), "[DB]\r\nHostName=localhost\r\n"));
  ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.path() + QStringLiteral("derado7re.fdb")));
  shell::Db db;
  QStringList messages;
  auto form = std::make_unique<app::TForm1>(db, [&messages](const QString& text) { messages << text; });
  form->show();
  form->FormCreate();
  form->createWindows();
  auto* journal = form->windows().get<receipt::Tf_jp>();
  auto* movement = form->windows().get<stock::Tf_dt>();
  ASSERT_TRUE(journal);
  ASSERT_TRUE(movement);

  // The rows stand on either side of both limits: 3 gets neither the journal's items nor the
  // movement window, 4 gets the items only, and 5 and 7 get both. The journal itself opens at
  // every level listed.
  const struct {
    int rights;
    bool journalItems;
    bool movementShown;
  } cases[] = {{3, false, false}, {4, true, false}, {5, true, true}, {7, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rights);
    // One pair of windows serves all four passes. A window left open at one level would otherwise
    // count as shown at the next, and an old refusal would spoil the comparison of messages.
    journal->hide();
    movement->hide();
    messages.clear();
    form->session().rights = c.rights;
    form->runHandler(QStringLiteral("m_jrn_pClick"));
    EXPECT_TRUE(journal->isVisible());
    // The journal opens 35 pixels below the top left corner of the main window, wherever that
    // stands.
    EXPECT_EQ(journal->pos(), form->pos() + QPoint(0, 35));
    EXPECT_EQ(journal->DateEdit1->date(), QDate::currentDate());
    EXPECT_EQ(journal->MenuItem5->isEnabled(), c.journalItems);
    EXPECT_EQ(journal->MenuItem3->isEnabled(), c.journalItems);

    form->runHandler(QStringLiteral("m_otch_dtClick"));
    EXPECT_EQ(movement->isVisible(), c.movementShown);
    if (c.movementShown)
      EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    else
      EXPECT_EQ(messages, QStringList{form->services().messages.mess(1, 15)});
  }
}

}  // namespace
