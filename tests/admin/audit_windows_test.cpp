// The audit viewer and the special service window driven as an operator would, on a test database and program folder.
#include "admin/repair_tools.h"
#include "admin/ui/logfile.h"
#include "admin/ui/service.h"
#include "shell/program_folder.h"
#include "support/program_folder.h"
#include "support/small_disk.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>
#include <stdexcept>

namespace {

using testsupport::queryRows;

class AuditWindows : public testing::Test {
 protected:
  // The program folder is a setting outside the fixture. The members are ready before this body
  // runs, and the destructor's body clears the setting before the temporary folder goes away.
  AuditWindows() { shell::setProgramFolder(folder.path()); }
  ~AuditWindows() override { shell::setProgramFolder({}); }

  // Messages go into said instead of opening a box that would wait for an operator. The callback
  // holds this fixture, so a window must not outlive it; the tests keep theirs as local variables.
  shell::FormEnvironment environment() {
    shell::FormEnvironment e;
    e.showMessage = [this](const QString& text) { said << text; };
    return e;
  }

  testsupport::TemporaryProgramFolder folder{false};
  testsupport::TestDatabase base;
  // Built on the database of base, so base has to stay declared before it.
  shell::ShellServices services{base.db()};
  QStringList said;
  QStringList asked;
  // The reply of the yes/no dialogs, read at the moment of the question, so a test can change it
  // between two clicks on the same window.
  bool answer = true;
};

TEST_F(AuditWindows, TheOperationsLogLoadsInTheBackgroundAndFilters) {
  services.logs = shell::Logs(folder.path());
  // Two sale lines around a line of the quantity dialog; only the two hold "S0 code", which gives
  // the count of the first filter.
  for (const char* line : {"05.03.2024 10:15:02 ----S0 code=17-qw=2-price=45.5", "vvod-minus-ost-05.03.2024-17",
                           "05.03.2024 11:00:00 ----S0 code=9-qw=1-price=120"})
    services.logs.WriteLogP(QString::fromUtf8(line));
  admin::Tf_logfile window(environment(), services);
  window.SpeedButton1Click();  // no event log: nothing changes
  // The file is read in the background, so the lists may be looked at only after this wait.
  ASSERT_TRUE(window.waitForReading());
  EXPECT_TRUE(window.loadedLines().isEmpty());
  window.SpeedButton2Click();
  ASSERT_TRUE(window.waitForReading());
  ASSERT_EQ(window.loadedLines().size(), 3);
  window.Edit1->setText(QStringLiteral("S0 code"));
  window.SpeedButton5Click();
  EXPECT_EQ(window.filteredLines().size(), 2);
  window.Edit1->setText(QStringLiteral("s0 code"));  // case counts
  window.SpeedButton5Click();
  EXPECT_TRUE(window.filteredLines().isEmpty());
  // Row 2 is the third loaded line. The button then puts just the selected line in the filtered
  // list, whatever the text in Edit1.
  window.ListBox1->selectionModel()->select(window.ListBox1->model()->index(2, 0), QItemSelectionModel::Select);
  window.SpeedButton6Click();
  EXPECT_EQ(window.filteredLines(), QStringList{window.loadedLines().at(2)});

  // The instructions are no sale: the rebuild refuses, naming the line.
  window.SpeedButton11Click();
  EXPECT_EQ(window.filteredLines().size(), 5);
  // The rebuild takes the filtered list as its input, which now holds the instructions.
  window.SpeedButton10Click();
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].startsWith(QStringLiteral("Строка 1 «"))) << said[0].toStdString();

  window.SpeedButton8Click();
  EXPECT_TRUE(window.loadedLines().isEmpty());
  EXPECT_TRUE(window.filteredLines().isEmpty());
}

TEST_F(AuditWindows, ArchivingAsksFirstAndMovesTheLog) {
  services.logs = shell::Logs(folder.path());
  // The folder is only named here, not created, so that the second click below meets a missing
  // one.
  services.settings.ArchFolder = folder.file(QStringLiteral("arch"));
  services.logs.WriteLog(QStringLiteral("24-03-05 10:00:00"), QStringLiteral("Вход в программу admin"));
  admin::LogfileDialogs dialogs;
  dialogs.yesNo = [this](const QString& caption, const QString& text) {
    asked << caption + u'|' + text;
    return answer;
  };
  admin::Tf_logfile window(environment(), services, dialogs);
  answer = false;
  window.SpeedButton3Click();
  EXPECT_TRUE(QFile::exists(services.logs.eventLogPath()));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].startsWith(services.messages.mess(1, 30) + u'|'));
  answer = true;
  window.SpeedButton3Click();  // the folder is missing
  // The whole list is compared, which also shows that the click answered with no gave no message.
  EXPECT_EQ(said, QStringList{QStringLiteral("Uncorrect archive folder-") + services.settings.ArchFolder});
  EXPECT_TRUE(QFile::exists(services.logs.eventLogPath()));
  ASSERT_TRUE(QDir().mkpath(services.settings.ArchFolder));
  window.SpeedButton3Click();
  EXPECT_FALSE(QFile::exists(services.logs.eventLogPath()));
  // This is the event log's archive name, today's date followed by "_derado7re.log".
  EXPECT_TRUE(
      QFile::exists(folder.file(QStringLiteral("arch/") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                QStringLiteral("_derado7re.log"))));
}

// Saving the lines over an earlier file on a disk with no room: the earlier
// file stays byte for byte, nothing is left beside it, and the operator reads
// the file's name and the full disk.
TEST_F(AuditWindows, SavingTheLinesOnAFullDiskKeepsTheEarlierFileAndSaysSo) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  admin::LogfileDialogs dialogs;
  // The same path is given at each save, so the second click writes over the file that the first
  // one had to leave alone.
  dialogs.saveFile = [&](shell::TSaveDialog&) { return disk.file(QStringLiteral("lines.txt")); };
  admin::Tf_logfile window(environment(), services, dialogs);
  window.SpeedButton11Click();  // the instructions as lines to save
  ASSERT_FALSE(window.filteredLines().isEmpty());
  disk.fillHolding(QStringLiteral("lines.txt"));
  window.SpeedButton7Click();
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(disk.keptOlder(QStringLiteral("lines.txt"), said[0]));
  disk.release();
  // With room again the same click succeeds. The count of messages stays at one, as a successful
  // save says nothing.
  window.SpeedButton7Click();
  EXPECT_EQ(said.size(), 1);
  EXPECT_EQ(disk.read(QStringLiteral("lines.txt")),
            (window.filteredLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

TEST_F(AuditWindows, TheServiceChecksNeedAPeriodAndAFailedCommitLeavesTheRows) {
  shell::Db& db = base.db();
  for (int key : {12, 14}) {
    db.exec(QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FDATE, FREG1, FUD) values (?, ?, ?, 1, 0)"),
            {key, QString::number(key), QDate(2024, 3, 5)});
  }
  // The rows are committed before the window starts, so undoing the check's own failed work cannot
  // take them away too.
  db.commit();
  admin::ServiceDialogs dialogs;
  dialogs.yesNo = [this](const QString& caption, const QString& text) {
    asked << caption + u'|' + text;
    return answer;
  };
  admin::TF_service window(environment(), services, dialogs);
  // Both dates are still empty. The question comes first, and the period is refused only after it
  // was answered with yes.
  window.SpeedButton1Click();
  EXPECT_EQ(said, QStringList{admin::kBadPeriod});
  EXPECT_EQ(asked, QStringList{QStringLiteral("Проверка таблиц|Запустить проверку таблиц?")});

  window.DateEdit1->setText(QStringLiteral("01.03.2024"));
  window.DateEdit2->setText(QStringLiteral("31.03.2024"));
  window.Memo1->setPlainText(QStringLiteral("left from before"));
  // Throws at the last step before the commit, when the check has done its changes; FREG1 must be
  // back at 1 afterwards, and the operator reads the exception's own text.
  window.beforeCommit = [] { throw std::runtime_error("the disk is full"); };
  said.clear();
  window.SpeedButton1Click();
  EXPECT_EQ(said, QStringList{QStringLiteral("the disk is full")});
  EXPECT_EQ(queryRows(db, QStringLiteral("select FNUMDOC, FREG1 from TJRASCHOD order by FID")), "12|1; 14|1");

  window.beforeCommit = nullptr;
  said.clear();
  window.SpeedButton1Click();
  // Exact equality shows that the text left from before is gone and that the failed run added no
  // numbers of its own.
  EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("12\n14"));
  EXPECT_EQ(queryRows(db, QStringLiteral("select FNUMDOC, FREG1 from TJRASCHOD order by FID")), "12|0; 14|0");
  EXPECT_EQ(folder.read(QStringLiteral("spisok13.txt")), QByteArray("12\r\n14\r\n"));

  // The range wants one day.
  window.ComboBox1->setCurrentIndex(1);
  // The dates still span the whole of March, so this action is refused, and the number typed must
  // stay in the field.
  window.Edit1->setText(QStringLiteral("5"));
  said.clear();
  window.SpeedButton2Click();
  EXPECT_EQ(said, QStringList{admin::kOneDayOnly});
  EXPECT_EQ(window.Edit1->text(), QStringLiteral("5"));
}

}  // namespace
