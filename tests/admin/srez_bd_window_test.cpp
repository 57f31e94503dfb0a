// The cut's window: the date warning, a cancelled backup that stops the run, a full run with its progress.
#include "admin/ui/srez_bd.h"

#include "backup_fixture.h"
#include "shell/program_folder.h"
#include "support/test_database.h"
#include "trimming_fixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace admintest {
namespace {

// Plays the operator: gives the set answers and records what was asked and told. The functions
// from dialogs() hold a pointer to this object, so it must outlive the window, and an answer
// changed later applies to the next run.
struct Answers {
  bool trim = true;
  bool backup = true;
  QStringList told;
  QStringList asked;
  admin::SrezDialogs dialogs() {
    // The comma expression records the question first and then returns the current answer.
    return {[this](const QString&, const QString& text) { return asked << text, trim; },
            [this](const QString&, const QString& text) { return asked << text, backup; },
            [this](const QString& text) { told << text; }};
  }
};

class SrezWindow : public testing::Test {
 protected:
  void SetUp() override {
    shell::setProgramFolder(program_.path() + u'/');
    addTwoWarehouses(base_.db());
    services_.settings.ArchFolder = archive_.path();
    services_.settings.firm = QStringLiteral("1");
    services_.session.user_name = QStringLiteral("admin");
  }
  // The program folder is global to the process, so it is cleared before the temporary folder it
  // points to is deleted.
  void TearDown() override { shell::setProgramFolder(QString()); }

  // Runs the cut at `cut` as the operator does and waits for its end.
  void run(admin::Tf_srez_bd& window, const QDate& cut) {
    // The spy is set up before the click so that a quick finish is not missed. A run that is
    // refused or cancelled never starts, and waiting for its end would use up the full two
    // minutes.
    QSignalSpy ended(&window, &admin::Tf_srez_bd::finished);
    window.DateEdit1->setDate(cut);
    window.Button1->click();
    if (window.isRunning()) {
      ASSERT_TRUE(ended.wait(120000));
    }
  }

  QTemporaryDir program_, archive_;
  testsupport::TestDatabase base_;
  // services_ is built from base_.db(), so base_ has to be declared before it.
  shell::ShellServices services_{base_.db()};
  Answers answers_;
};

TEST_F(SrezWindow, OpensWithNoStocktakingInProgressWarnsOfARecentDateAndStopsWithoutAFreshBackup) {
  admin::Tf_srez_bd window({}, services_, answers_.dialogs());
  // Both flags are set first so that their clearing by openAt() can be seen.
  services_.session.inv_saved = services_.session.inv_posted = true;
  window.openAt(QPoint(10, 60));
  EXPECT_EQ(window.DateEdit1->date(), QDate::currentDate());
  EXPECT_FALSE(services_.session.inv_saved);
  EXPECT_FALSE(services_.session.inv_posted);
  // A date five days back brings the warning and one ten days back does not, so the count of
  // messages stays at one.
  window.DateEdit1->setDate(QDate::currentDate().addDays(-5));
  window.DateEdit1Exit();
  EXPECT_EQ(answers_.told, QStringList{services_.messages.mess(35, 15)});
  window.DateEdit1->setDate(QDate::currentDate().addDays(-10));
  window.DateEdit1Exit();
  EXPECT_EQ(answers_.told.size(), 1);

  // A snapshot of the whole database as text; the stopped runs below must leave it equal.
  const std::string before = everything(base_.db());
  answers_.backup = false;
  answers_.told.clear();
  run(window, kCut);
  EXPECT_EQ(answers_.asked.value(0), services_.messages.mess(35, 9));
  EXPECT_EQ(answers_.told, QStringList{QStringLiteral("Резервная копия не создана: срез БД не выполнен.")});
  EXPECT_EQ(everything(base_.db()), before);
  EXPECT_TRUE(QDir(archive_.path()).entryList({QStringLiteral("*.bak")}).isEmpty());

  answers_.told.clear();
  // The backup is allowed again, so only the date, one day past today, can stop this run.
  answers_.backup = true;
  run(window, QDate::currentDate().addDays(1));
  EXPECT_TRUE(answers_.told.value(0).contains(QStringLiteral("позже сегодняшней")));
  EXPECT_EQ(everything(base_.db()), before);
}

TEST_F(SrezWindow, CutsOnItsOwnConnectionShowingProgressThenSavesTheTrimmedDatabase) {
  admin::Tf_srez_bd window({}, services_, answers_.dialogs());
  window.openAt(QPoint(10, 60));
  // The cut may replace old documents but must not change today's stock, so both warehouses are
  // measured before and after.
  const std::string later = stockAt(base_.db(), 1, kToday) + stockAt(base_.db(), 2, kToday);
  run(window, kCut);
  ASSERT_TRUE(window.lastOutcome().ok()) << window.lastOutcome().message.toStdString();
  EXPECT_EQ(answers_.told.value(0), services_.messages.mess(1, 5));
  EXPECT_EQ(answers_.told.value(1), services_.messages.mess(35, 14));
  EXPECT_EQ(window.stepText(), services_.messages.mess(35, 14));
  // The pre-run backup and the trimmed one, "yyMMdd_hhmm".
  const QStringList backups = QDir(archive_.path()).entryList({QStringLiteral("*.bak")}, QDir::Files, QDir::Name);
  ASSERT_EQ(backups.size(), 2) << backups.join(u' ').toStdString();
  // The anchored pattern must fit exactly one of the two files, so the other has to carry a
  // different name.
  EXPECT_EQ(backups.filter(QRegularExpression(QStringLiteral("^\\d{6}_\\d{4}_Derado7RE\\.bak$"))).size(), 1)
      << backups.join(u' ').toStdString();
  EXPECT_EQ(stockAt(base_.db(), 1, kToday) + stockAt(base_.db(), 2, kToday), later);
  EXPECT_EQ(base_.db()
                .scalar(QStringLiteral("select count(*) from TINV where FDATE = ? and FAVTOR = 'admin'"), {kCut})
                .toInt(),
            2);
  // Ends this connection's transaction, so the ledger check reads in a new one.
  base_.db().commit();
  EXPECT_EQ(ledgerBreak(base_.db()), "");
}

}  // namespace
}  // namespace admintest
