// The cash-desk shift window "Касса": its state when the menu opens it, and the Z report with its file, checked in
// the database and on disk.
#include "fiscal/ui/kassa_o.h"
#include "admin/ui/login.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "fiscal/cash_book.h"
#include "reports/report.h"
#include "reports/ui/template_editor.h"
#include "support/cash_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTest>

namespace {

// Taken once when the program starts, so the rows written and the queries and file name checked
// against them use the same day.
const QDate kDay = QDate::currentDate();

// A whole program at one desk: a temporary program folder, a database and the main form with its
// windows. The folder is declared first and so destroyed last, after the form that works in it.
// The form keeps a callback holding this object's address, so a Desk must stay where it was built.
struct Desk {
  testsupport::TemporaryProgramFolder folder{true};
  shell::Db db;
  QStringList messages;
  std::unique_ptr<app::TForm1> form;

  // The extra settings are appended under [User], so the caller passes complete lines, each ending
  // in \r\n. The settings file is written before the form is built, and FormCreate runs before
  // createWindows, so the windows are made on a form that is already set up.
  explicit Desk(const QByteArray& userSettings = {}) {
    folder.write(QStringLiteral("Derado7RE.ini"), "[DB]\r\nHostName=localhost\r\n[User]\r\n" + userSettings);
    form = std::make_unique<app::TForm1>(db, [this](const QString& text) { messages << text; });
    form->FormCreate();
    form->createWindows();
  }
  // Looks the window up in the registry at each call, so it serves only after createWindows has
  // run.
  fiscal::Tf_kassa_o* window() { return form->windows().get<fiscal::Tf_kassa_o>(); }
  // Stands in for the log-in window: it fills the session, then tells the menu's inputs and
  // refreshes the menu from them. Without it the menu handler leaves the cash window shut, as
  // StaysShutBeforeLogIn shows.
  void logIn(int rights) {
    form->session().rights = rights;
    form->session().user_name = QStringLiteral("ivan");
    app::noteLogIn(form->menu()->inputs(), rights, true, false);
    form->menu()->refresh();
  }
};

// Whole amounts dated kDay. The card flag decides whether a receipt counts as cash in the Z
// figures.
void writeCash(shell::Db& db, fiscal::CashDirection direction, int amount, bool card) {
  testsupport::addCash(db, direction, shell::Currency::fromInt(amount), kDay, card);
}

// The first four values after the name are what the desk is given, and the last two are what the
// window must show. The cases fill the fields by position, so a new field has to be added to each
// case in the same place.
struct OpeningCase {
  const char* name;
  int rights;
  bool zot;
  bool checkfr;
  bool smenaOpen;
  bool zEnabled;
  bool openButtonShown;
};

class CashWindowOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P(CashWindowOpening, MenuSetsTheButtonsByRightsZotAndTheShift) {
  const OpeningCase& c = GetParam();
  QByteArray settings;
  // zot is written in both states, while the register's lines are added only for the cases that
  // use one.
  settings += c.zot ? "zot=1\r\n" : "zot=0\r\n";
  if (c.checkfr) settings += "checkfr=1\r\nfr_type=0\r\n";
  Desk desk(settings);
  auto* cash = desk.window();
  ASSERT_TRUE(cash);
  desk.logIn(c.rights);
  // Set after the log-in and before the menu handler runs, because the opening decides from it
  // whether the shift button is shown.
  desk.form->session().smena_open = c.smenaOpen;
  // Leftover text, so that the empty memo below proves the opening cleared it.
  cash->Memo1->setPlainText(QStringLiteral("старое"));

  desk.form->runHandler(QStringLiteral("m_kassaClick"));
  EXPECT_TRUE(cash->isVisible());
  EXPECT_TRUE(cash->Memo1->toPlainText().isEmpty());
  EXPECT_EQ(cash->DateEdit1->date(), QDate::currentDate());
  EXPECT_EQ(cash->SpeedButton2->isEnabled(), c.zEnabled);
  EXPECT_FALSE(cash->SpeedButton3->isEnabled());  // only a finished Z report enables it
  EXPECT_EQ(cash->SpeedButton11->isVisible(), c.openButtonShown);
}

// Read in pairs: zot=1 alone gives a seller the Z button, and a manager has it without zot. The
// shift button needs a register in use and a closed shift, so it goes once the shift is open. The
// case name becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CashWindowOpening,
                         testing::Values(OpeningCase{"seller", 1, false, false, false, false, false},
                                         OpeningCase{"seller_with_zot", 1, true, false, false, true, false},
                                         OpeningCase{"manager_register_closed", 5, false, true, false, true, true},
                                         OpeningCase{"manager_register_open", 5, false, true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CashWindow, CashierBoxShowsTheUserLoggedInAtThisDesk) {
  Desk desk;
  const QStringList users{QStringLiteral("anna-Администратор"), QStringLiteral("petr-Продавец"),
                          QStringLiteral("olga-Менеджер")};
  // The log-in window owns the list of users, and the cash window is expected to take its items
  // from there.
  desk.form->windows().get<admin::TF_in>()->ComboBox1->setItems(users);
  desk.logIn(5);
  // Neither user is the first of the list, so a box that merely stayed on its first item would
  // fail. The second round also shows that reopening replaces the items: appended ones would make
  // the list longer than users.
  for (const QString& user : {users[1], users[2]}) {
    desk.form->session().user_name = user;
    desk.form->runHandler(QStringLiteral("m_kassaClick"));
    EXPECT_EQ(desk.window()->ComboBox1->items(), users);
    EXPECT_EQ(desk.window()->ComboBox1->currentText(), user);
  }
}

TEST(CashWindow, StaysShutBeforeLogIn) {
  Desk desk;
  desk.form->runHandler(QStringLiteral("m_kassaClick"));
  EXPECT_FALSE(desk.window()->isVisible());
}

TEST(CashWindow, ZReportShowsMarksSavesOnceAndLogs) {
  Desk desk;
  desk.logIn(5);
  auto* cash = desk.window();
  shell::Db& db = desk.form->db();
  // A card receipt of 100 and a cash receipt of 50, so the report must give 150 as the whole
  // revenue and 50 as the cash part.
  writeCash(db, fiscal::CashDirection::Receipt, 100, true);
  writeCash(db, fiscal::CashDirection::Receipt, 50, false);
  desk.form->runHandler(QStringLiteral("m_kassaClick"));

  // One press of the Z button asks twice with the same caption and text, so the answers are told
  // apart by counting. The first is yes, the second is whatever secondAnswer holds.
  int questions = 0;
  bool secondAnswer = false;
  cash->dialogs.ask = [&](const QString& caption, const QString& text) {
    EXPECT_EQ(caption, QStringLiteral("Закрытие смены"));
    EXPECT_EQ(text, QStringLiteral("Закрытие смены продолжить?"));
    return ++questions == 1 || secondAnswer;
  };
  // No to the second question: figures shown, nothing marked.
  QTest::mouseClick(cash->SpeedButton2, Qt::LeftButton);
  EXPECT_TRUE(cash->Memo2->toPlainText().contains(QStringLiteral("Выручка:150")));
  EXPECT_FALSE(cash->Memo2->toPlainText().contains(QStringLiteral("Смена закрыта!")));
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSAP where FZ=1")).toInt(), 0);
  EXPECT_FALSE(cash->SpeedButton3->isEnabled());

  // The count starts again, otherwise the next press would not begin at its first question.
  questions = 0;
  secondAnswer = true;
  QTest::mouseClick(cash->SpeedButton2, Qt::LeftButton);
  const QStringList lines = cash->Memo2->toPlainText().split(u'\n');
  // Asserted before the lines are indexed: the last two, 8 and 9, are read below.
  ASSERT_EQ(lines.size(), 10);
  EXPECT_EQ(lines[8], QStringLiteral("Выручка налично:50"));
  EXPECT_EQ(lines[9], QStringLiteral("Смена закрыта!"));
  // The card receipt is marked along with the cash one, hence 2.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSAP where FZ=1 and FDATE=?"), {kDay}).toInt(), 2);
  EXPECT_TRUE(cash->SpeedButton3->isEnabled());
  EXPECT_TRUE(cash->SpeedButton9->isEnabled());
  const QString log = QString::fromUtf8(desk.folder.read(QStringLiteral("derado7RE_P.log")));
  EXPECT_TRUE(log.contains(QStringLiteral("ivan Z-отчет "))) << log.toStdString();
  // Only the cash is left in the desk: 150 - 100 by card = 50.
  EXPECT_TRUE(log.contains(QStringLiteral("Остаток по кассе:    50"))) << log.toStdString();

  // The file: the proposed name, written once; the same name again is refused.
  // The dialog opens where the default "c:\\" puts the archive: in the
  // program folder, not at the file system's root.
  QString proposed;
  QString startFolder;
  // Takes the place of the file dialog: it notes the proposed name and returns a path as if the
  // user had chosen it. makeDialog builds the real dialog without showing it, just to read the
  // folder it would open in.
  cash->dialogs.chooseFile = [&](shell::TSaveDialog& dialog) {
    proposed = dialog.fileName();
    startFolder = dialog.makeDialog(nullptr)->directory().canonicalPath();
    return desk.folder.file(QStringLiteral("z.txt"));
  };
  QTest::mouseClick(cash->SpeedButton3, Qt::LeftButton);
  // canonicalPath gives an empty string for a folder that does not exist, so without this check
  // two missing folders would compare as equal.
  ASSERT_FALSE(startFolder.isEmpty());
  EXPECT_EQ(startFolder, QDir(desk.folder.file(QStringLiteral("archive"))).canonicalPath());
  EXPECT_TRUE(proposed.endsWith(QStringLiteral("_за_") + kDay.toString(QStringLiteral("dd_MM_yyyy")) +
                                QStringLiteral("_Z_отчет.txt")))
      << proposed.toStdString();
  const QByteArray written = desk.folder.read(QStringLiteral("z.txt"));
  // The saved text ends with a form feed on a line of its own after the last line of the memo.
  EXPECT_TRUE(written.endsWith("Смена закрыта!\r\n\f\r\n"));
  desk.messages.clear();
  QTest::mouseClick(cash->SpeedButton3, Qt::LeftButton);
  EXPECT_EQ(desk.messages, QStringList{QStringLiteral("Файл отчета уже сохранен в папку ") +
                                       desk.folder.file(QStringLiteral("z.txt"))});
  // The refusal must leave the file as it was, byte for byte.
  EXPECT_EQ(desk.folder.read(QStringLiteral("z.txt")), written);
}

// The period list's HTML export opens in the exchange folder the program
// uses for the default "c:\\".
TEST(CashWindow, PeriodListExportOpensInTheProgramsExchangeFolder) {
  Desk desk;
  desk.logIn(5);
  auto* cash = desk.window();
  desk.form->runHandler(QStringLiteral("m_kassaClick"));
  // Fills the period list, which is what the export works from.
  QTest::mouseClick(cash->SpeedButton6, Qt::LeftButton);
  QString startFolder;
  cash->dialogs.chooseFile = [&](shell::TSaveDialog& dialog) {
    startFolder = dialog.makeDialog(nullptr)->directory().canonicalPath();
    // An empty name acts as a cancelled dialog. Only the starting folder matters here, so no file
    // is needed.
    return QString();
  };
  cash->MenuItem1Click();
  ASSERT_FALSE(startFolder.isEmpty());
  EXPECT_EQ(startFolder, QDir(desk.folder.file(QStringLiteral("archive"))).canonicalPath());
}

TEST(CashWindow, ShiftOpeningButtonOpensTheEmulatedRegister) {
  Desk desk("checkfr=1\r\nfr_type=0\r\n");
  desk.logIn(5);
  desk.form->services().settingsWindow.E_pass_kas = QStringLiteral("1");
  auto* cash = desk.window();
  desk.form->runHandler(QStringLiteral("m_kassaClick"));
  ASSERT_TRUE(cash->SpeedButton11->isVisible());
  QTest::mouseClick(cash->SpeedButton11, Qt::LeftButton);
  // The session's flag and the button move together: once the shift is open the button has nothing
  // to offer and is hidden.
  EXPECT_TRUE(desk.form->session().smena_open);
  EXPECT_FALSE(cash->SpeedButton11->isVisible());
  // The emulated register prints into a text file in the program folder, so its paper can be read
  // back.
  EXPECT_TRUE(QString::fromUtf8(desk.folder.read(QStringLiteral("devices/register1.paper.txt")))
                  .contains(QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ")));
  // The register's Z report shows the button again through the main window.
  desk.form->services().settingsWindow.E_pass_adm = QStringLiteral("30");
  // This Z goes through the main window's own handler and not the cash window's button, yet the
  // cash window must follow it.
  desk.form->runHandler(QStringLiteral("MenuItem2Click"));
  EXPECT_TRUE(cash->SpeedButton11->isVisible());
}

// A Z whose mark the database refuses after the register's paper: told in
// the program's words (the server's text and statement in the event log),
// nothing marked, the figures kept; the next Z records the mark alone,
// without a second Z on the register.
TEST(CashWindow, AZMarkRefusedAfterThePaperIsToldPlainlyAndTheNextZRecordsIt) {
  Desk desk("checkfr=1\r\nfr_type=0\r\n");
  desk.logIn(5);
  desk.form->services().settingsWindow.E_pass_kas = QStringLiteral("1");
  desk.form->services().settingsWindow.E_pass_adm = QStringLiteral("30");
  auto* cash = desk.window();
  shell::Db& db = desk.form->db();
  writeCash(db, fiscal::CashDirection::Receipt, 100, false);
  // The main window named this desk on its connection: its number 1 by default.
  EXPECT_EQ(db.scalar(QStringLiteral("select FDESK from TKASSAP")).toString(), fiscal::deskName(1));
  // The exception is committed before the trigger that names it is created, so that the trigger
  // can refer to it.
  db.exec(QStringLiteral("create exception Z_TEST_FAILURE 'the test makes this statement fail'"));
  db.commit();
  // The trigger fires on updates alone: receipts can still be inserted and read, and just the
  // marking of rows as closed fails.
  db.exec(
      QStringLiteral("create trigger Z_TEST_FAIL for TKASSAP active before update position 10 as begin "
                     "exception Z_TEST_FAILURE; end"));
  db.commit();
  desk.form->runHandler(QStringLiteral("m_kassaClick"));
  QTest::mouseClick(cash->SpeedButton11, Qt::LeftButton);  // the register's shift opened
  ASSERT_TRUE(desk.form->session().smena_open);
  cash->dialogs.ask = [](const QString&, const QString&) { return true; };
  // Reads the paper afresh at each call and counts the Z headings, so a second Z on the register
  // would show as 2.
  const auto zReports = [&desk] {
    return QString::fromUtf8(desk.folder.read(QStringLiteral("devices/register1.paper.txt")))
        .count(QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ (Z)"));
  };

  desk.messages.clear();
  QTest::mouseClick(cash->SpeedButton2, Qt::LeftButton);
  EXPECT_EQ(zReports(), 1);
  ASSERT_EQ(desk.messages.size(), 1) << text(desk.messages.join(u'|'));
  const QString told = desk.messages.first();
  EXPECT_TRUE(told.contains(QStringLiteral("Смена кассы в базе данных не закрыта"))) << text(told);
  EXPECT_TRUE(told.contains(QStringLiteral("смена ККМ закрыта"))) << text(told);
  // The message must carry neither the server's text nor the table's name. It must not speak of a
  // cancellation either, because the register's shift is already closed.
  for (const char* word : {"отменена", "Z_TEST", "TKASSAP", "Запрос"})
    EXPECT_FALSE(told.contains(QString::fromUtf8(word))) << word << '\n' << text(told);
  EXPECT_FALSE(cash->Memo2->toPlainText().contains(QStringLiteral("Смена закрыта!")));
  EXPECT_TRUE(cash->Memo2->toPlainText().contains(QStringLiteral("Выручка:100")));
  EXPECT_FALSE(cash->SpeedButton3->isEnabled());
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSAP where FZ=1")).toInt(), 0);
  // This is the event log, a different file from derado7RE_P.log, where a finished Z report is
  // recorded.
  const QString events = QString::fromUtf8(desk.folder.read(QStringLiteral("derado7RE.log")));
  EXPECT_TRUE(events.contains(QStringLiteral("Z-отчёт кассы не записан в базу"))) << text(events);
  EXPECT_TRUE(events.contains(QStringLiteral("Z_TEST_FAILURE"))) << text(events);

  // With the trigger gone the same update succeeds, so the next press can finish what the first
  // one left.
  db.exec(QStringLiteral("drop trigger Z_TEST_FAIL"));
  db.commit();
  desk.messages.clear();
  QTest::mouseClick(cash->SpeedButton2, Qt::LeftButton);
  // Still 1: the second press marked the row in the database without printing again.
  EXPECT_EQ(zReports(), 1);
  EXPECT_TRUE(desk.messages.isEmpty()) << text(desk.messages.join(u'|'));
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSAP where FZ=1")).toInt(), 1);
  EXPECT_TRUE(cash->Memo2->toPlainText().endsWith(QStringLiteral("Смена закрыта!")));
  EXPECT_TRUE(cash->SpeedButton3->isEnabled());
}

// The period's print, the Z figures' print and the period form's editor fill
// their forms from the window: the list's rows, its kind and dates, the Z
// memo. A missing form is named and nothing is shown.
TEST(CashWindow, PrintsAndTheEditorFillTheFormsFromTheWindow) {
  Desk desk;
  desk.logIn(5);
  for (const QString& form :
       {QStringLiteral("Z_order.lrf"), QStringLiteral("cash_otchet2.lrf"), QStringLiteral("cash_otchet_all.lrf")}) {
    // The forms are copied from the program's own forms folder, so the test prints with the real
    // ones. The macro must be a string literal, since it is joined to the slash at compile time.
    QFile shipped(QStringLiteral(DERADO7RE_FORMS_DIR "/") + form);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    ASSERT_TRUE(desk.folder.write(QStringLiteral("forms/") + form, shipped.readAll()));
  }
  writeCash(desk.form->db(), fiscal::CashDirection::Receipt, 120, false);
  auto* cash = desk.window();
  desk.form->runHandler(QStringLiteral("m_kassaClick"));
  QString shown;
  // Turns the prepared report into text in place of showing it, so the checks can search what
  // would be on the page.
  cash->dialogs.preview = [&](const reports::PreparedReport& report) { shown = reports::exportText(report); };
  desk.messages.clear();
  // The list has to be loaded before it is printed. Its single row is the receipt of 120 written
  // above.
  QTest::mouseClick(cash->SpeedButton6, Qt::LeftButton);
  ASSERT_EQ(cash->periodRows().size(), 1u);
  const QString dates = QStringLiteral("с %1 по %2").arg(cash->DateEdit2->text(), cash->DateEdit3->text());

  cash->SpeedButton4Click();
  EXPECT_TRUE(shown.contains(QStringLiteral("Приход по кассе"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(dates)) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("120"))) << shown.toStdString();

  // The only receipt is 120, so 777 cannot come from the database: finding it in the print proves
  // that the figures are taken from the memo.
  cash->Memo2->setPlainText(QStringLiteral("Выручка:777"));
  cash->SpeedButton9Click();
  EXPECT_TRUE(shown.contains(QStringLiteral("Z-отчет по кассе"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Выручка:777"))) << shown.toStdString();

  cash->SpeedButton8Click();
  reports::TemplateEditor* editor = nullptr;
  // The editor opens as a window of its own and is not handed back, so it is looked for among the
  // application's top-level widgets.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<reports::TemplateEditor*>(widget)) editor = found;
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->templatePath().endsWith(QStringLiteral("forms/cash_otchet_all.lrf")));
  // Builds the preview that preparedPreview returns on the next line, so the order of the two
  // matters.
  editor->updatePreview();
  const QString preview = reports::exportText(editor->preparedPreview());
  EXPECT_TRUE(preview.contains(dates)) << preview.toStdString();
  EXPECT_TRUE(preview.contains(QStringLiteral("120"))) << preview.toStdString();
  EXPECT_TRUE(desk.messages.isEmpty()) << desk.messages.join(u'\n').toStdString();

  // The same print worked a moment ago, so the failure below also shows that the form is read from
  // disk at each print and not kept.
  ASSERT_TRUE(QFile::remove(desk.folder.file(QStringLiteral("forms/cash_otchet2.lrf"))));
  // Emptied so that text left from the earlier prints cannot hide whether the preview was called
  // again.
  shown.clear();
  cash->SpeedButton4Click();
  EXPECT_TRUE(shown.isEmpty());
  ASSERT_EQ(desk.messages.size(), 1);
  EXPECT_TRUE(desk.messages[0].contains(QStringLiteral("cash_otchet2.lrf"))) << desk.messages[0].toStdString();
}

}  // namespace
