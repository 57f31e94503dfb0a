// "Кассовый журнал" from the menu: a new journal window at every opening, the previous one closed and gone.
#include "app/main_window.h"
#include "fiscal/ui/jkr.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QPointer>

namespace {

TEST(CashJournalMenu, EveryOpeningMakesANewWindowInPlaceOfTheLast) {
  testsupport::TemporaryProgramFolder folder{false};
  ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"), "[DB]\r\nHostName=localhost\r\n"));
  ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.path() + QStringLiteral("derado7re.fdb")));
  shell::Db db;
  QStringList messages;
  auto form = std::make_unique<app::TForm1>(db, [&messages](const QString& text) { messages << text; });
  form->show();
  form->FormCreate();
  form->createWindows();
  messages.clear();  // the start-up's own notices (no users file yet)
  // Rights are set straight into the session, with no log-in, so the journal opens as it would for
  // level 3 and the RadioGroup2 check below has a known level to go by.
  form->session().rights = 3;

  // QPointer turns null when its QObject is deleted, which lets the test see that the old window
  // is really gone without touching a dangling pointer.
  QPointer<fiscal::Tf_jkr> atStartUp = form->windows().get<fiscal::Tf_jkr>();
  ASSERT_TRUE(atStartUp);
  EXPECT_FALSE(atStartUp->isVisible());

  form->runHandler(QStringLiteral("m_jrn_kClick"));
  QPointer<fiscal::Tf_jkr> first = form->windows().get<fiscal::Tf_jkr>();
  ASSERT_TRUE(first);
  EXPECT_TRUE(atStartUp.isNull());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->pos(), form->pos() + QPoint(0, 35));
  EXPECT_EQ(first->DateEdit1->date(), QDate::currentDate());
  EXPECT_FALSE(first->RadioGroup2->isEnabled());  // rights level 3
  EXPECT_EQ(first->DBEdit4->text(), QStringLiteral("Моя фирма"));

  // An emptied date marks the first window. If the menu showed the same window again, the blank
  // would survive; today's date in DateEdit2 afterwards shows that the fields were filled anew.
  first->DateEdit2->clear();
  form->runHandler(QStringLiteral("m_jrn_kClick"));
  auto* second = form->windows().get<fiscal::Tf_jkr>();
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(second->DateEdit2->date(), QDate::currentDate());
  // The list was emptied after start-up, so this covers both openings.
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

}  // namespace
