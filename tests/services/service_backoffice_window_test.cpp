// The services back office windows offscreen: the catalogue with its card and groups, the sale window's commands,
// the staff, the journal, the labels to PDF, and the main window's four openers.
#include "service_fixture.h"

#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/menu_table.h"
#include "reports/ui/report_output.h"
#include "services/service_commands.h"
#include "services/ui/e_uslg.h"
#include "services/ui/jkasu.h"
#include "services/ui/joperu.h"
#include "services/ui/masters.h"
#include "services/ui/operusl.h"
#include "services/ui/rows_model.h"
#include "services/ui/ushkod.h"
#include "services/ui/usluga.h"
#include "shell/language_file.h"
#include "shell/program_folder.h"
#include "support/program_folder.h"
#include "support/test_database.h"
#include "support/typing.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <optional>
#include <utility>

namespace servicestest {
namespace {

// Base fixture for the tests below: it seeds two service groups, gives the session level 5 and
// joins three real windows, the catalogue, its card and the labels. Dialogs are replaced by hooks,
// so no modal box stops a test: text answers come from a queue, yes/no answers from a flag, and
// the captions asked are kept for checking.
class BackOfficeWindows : public ServiceFixture {
 protected:
  BackOfficeWindows() {
    db().exec(QStringLiteral("insert into tgusluga (fid, fdescr, fud) values (1, 'Парикмахерская', 0)"));
    db().exec(QStringLiteral("insert into tgusluga (fid, fdescr, fud) values (12, 'Ногти', 0)"));
    // Service 103 moves to group 12, so a filter by either group gives a different list.
    db().exec(QStringLiteral("update tusluga set fgroup = 12 where fid = 103"));
    db().idCounter(QStringLiteral("GEN_TMASTERS_ID"));  // the fixture's master took key 1 by hand
    // Twelve draws rather than two: the counter has to pass 12, the highest key inserted by hand,
    // or a group added through the window could collide with it.
    for (int i = 0; i < 12; ++i) db().idCounter(QStringLiteral("GEN_TGUSLUGA_ID"));  // and groups 1 and 12
    db().commit();
    services.session.rights = 5;
    catalogue.neighbours.card = [this] { return &card; };
    catalogue.neighbours.labels = [this] { return &labels; };
    // Answers are taken from the front of the queue. An empty queue gives nullopt, the same as
    // Cancel, while a queued QString() stands for OK pressed on an empty field.
    catalogue.dialogs.askText = [this](const QString& caption, const QString&) {
      asked << caption;
      return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    };
    catalogue.dialogs.askYesNo = [this](const QString& caption, const QString&) {
      asked << caption;
      return yes;
    };
    // Saving in the card reloads the catalogue list, which is why a test finds a new row in the
    // model without reopening the window.
    card.saved = [this] { catalogue.refreshServices(); };
  }
  int rowOf(services::RowsModel* model, int key) { return model->findKey(key); }
  // Makes the row with this key current in the grid. The key has to be in the list as it is
  // filtered now: for an absent one the row is -1, the index is invalid and no row is picked.
  void pick(shell::TDBGrid* grid, services::RowsModel* model, int key) {
    grid->setCurrentIndex(model->index(rowOf(model, key), 1));
  }

  // Declared before the windows because each of them is built with it; members are destroyed in
  // reverse order, so it also outlives them. Messages the windows would show are appended to said
  // instead.
  shell::FormEnvironment environment{false, [this](const QString& t) { said << t; }};
  services::Tf_e_uslg card{environment, services};
  services::Tf_ushkod labels{environment, services};
  services::Tf_usluga catalogue{environment, services};
  // The outer optional tells Cancel (nullopt) from an answer, which may itself be empty.
  QList<std::optional<QString>> answers;
  QStringList asked;
  bool yes = true;
};

// One long scenario in which each step relies on the rows left by the steps before. The fixture's
// 4 services become 5 with the new card and 6 with the copy; deleting and restoring 101 leaves
// that count as it was.
TEST_F(BackOfficeWindows, CatalogueCardAddCopyEditDeleteRestoreAndGroups) {
  catalogue.openFromMenu(QPoint(0, 0), 5);
  ASSERT_EQ(catalogue.serviceModel()->rowCount(), 4);
  // F3: a new, empty card; a quote in the name saves.
  card.Edit2->setText(QStringLiteral("осталось от прошлой"));
  // The text put into the card just before must be gone once F3 opens it, which shows that the
  // fields are reset and not merely blank on first use.
  QTest::keyClick(catalogue.DBGrid1, Qt::Key_F3);
  ASSERT_TRUE(card.isVisible());
  EXPECT_TRUE(card.Edit2->text().isEmpty());
  EXPECT_EQ(card.Edit4->text(), QStringLiteral("0"));
  // The card shows its new key before anything is saved, so the test can read the written row back
  // by that key.
  const int code = card.Label1->text().toInt();
  testsupport::typeText(card.Edit2, QStringLiteral("Укладка 'вечерняя'"));
  // The field starts with "0"; without clearing it the typed digits would join that zero.
  card.Edit4->clear();
  testsupport::typeText(card.Edit4, QStringLiteral("120,5"));  // the comma becomes the separator
  card.SpinEdit1->setValue(3);
  // Each call appends "tarif-3;" to the property text, even when the number has not changed, so
  // two calls give "tarif-3;tarif-3;" in the row read back below.
  card.SpinEdit1EditingDone();
  card.SpinEdit1EditingDone();
  card.SpeedButton1Click();
  card.selectGroup(12);
  card.BitBtn1Click();
  EXPECT_FALSE(card.isVisible()) << said.join(u'\n').toStdString();
  // The typed price 120,5 is stored as 120.5, group 12 is the one selected above, and firm 7 is
  // what the card holds without the test choosing any.
  EXPECT_EQ(
      rows(QStringLiteral("select fdescr, fcena, fdopf, fshkod, fgroup, ffirm from tusluga where fid = ?"), {code}),
      "Укладка 'вечерняя'|120.5|tarif-3;tarif-3;|" + services::serviceBarcode(QString::number(code)).toStdString() +
          "|12|7");
  EXPECT_GE(rowOf(catalogue.serviceModel(), code), 0);

  // Bad fields: the message, nothing written, the card stays.
  catalogue.openFromMenu(QPoint(0, 0), 5);
  catalogue.m_addClick();
  const int refused = card.Label1->text().toInt();
  // The name is still empty here, so saving is refused. The code shown was already handed out, yet
  // no row may exist under it.
  card.BitBtn1Click();
  EXPECT_TRUE(card.isVisible());
  EXPECT_EQ(said.last(), QStringLiteral("Ошибка в заполнении полей"));
  EXPECT_EQ(count(QStringLiteral("tusluga where fid = ") + QString::number(refused)), 0);
  card.close();

  // Copy keeps the fields under a new code; edit changes the row itself.
  pick(catalogue.DBGrid1, catalogue.serviceModel(), 102);
  // The copy takes the fields of 102 but a fresh code, so saving it inserts a second row with the
  // same name and leaves 102 itself alone.
  catalogue.MenuItem1Click();
  EXPECT_EQ(card.Edit2->text(), QStringLiteral("Окраска"));
  EXPECT_NE(card.Label1->text().toInt(), 102);
  card.BitBtn1Click();
  EXPECT_EQ(count(QStringLiteral("tusluga where fdescr = 'Окраска'")), 2);
  pick(catalogue.DBGrid1, catalogue.serviceModel(), 101);
  QTest::keyClick(catalogue.DBGrid1, Qt::Key_F4);
  ASSERT_TRUE(card.isEditMode());
  card.Edit4->setText(QStringLiteral("110"));
  // The key goes to a different field from the one changed, so the shortcut has to work for the
  // card as a whole.
  QTest::keyClick(card.Edit8, Qt::Key_Return, Qt::ControlModifier);  // Ctrl+Enter saves from level 5
  EXPECT_EQ(rows(QStringLiteral("select fcena from tusluga where fid = 101")), "110");

  // Delete, the deleted view, restore.
  pick(catalogue.DBGrid1, catalogue.serviceModel(), 101);
  // Deletion only marks the row: fud becomes 1 and the row stays in the table, which is what makes
  // the deleted view and the restore possible.
  QTest::keyClick(catalogue.DBGrid1, Qt::Key_Delete);
  EXPECT_EQ(rows(QStringLiteral("select fud from tusluga where fid = 101")), "1");
  catalogue.m_sh_delClick();
  ASSERT_EQ(catalogue.serviceModel()->rowCount(), 1);
  // Restoring acts on the current row of the deleted view. 101 was the only one there, so the view
  // is empty afterwards and fud is back to 0.
  catalogue.m_bdelClick();
  EXPECT_EQ(catalogue.serviceModel()->rowCount(), 0);
  EXPECT_EQ(rows(QStringLiteral("select fud from tusluga where fid = 101")), "0");

  // Property filter with a wildcard typed, kept over a reopening; Cancel keeps it.
  answers = {QStringLiteral("%"), std::nullopt};
  // The percent sign is matched as plain text and not as a pattern: no service has one in its
  // properties, so the list is empty. Taken as a wildcard it would have matched services instead.
  catalogue.MenuItem14Click();
  EXPECT_EQ(catalogue.serviceModel()->rowCount(), 0);
  // The second queued answer is Cancel, which leaves the filter set; the list is still empty after
  // the window is opened again.
  catalogue.MenuItem14Click();
  catalogue.openFromMenu(QPoint(0, 0), 5);
  EXPECT_EQ(catalogue.serviceModel()->rowCount(), 0);

  // The group filter toggles with its caption, whatever the list before.
  pick(catalogue.DBGrid2, catalogue.groupModel(), 12);
  // Group 12 holds 103 and the service added through the card, hence 2 rows. The property filter
  // that had emptied the list no longer applies.
  catalogue.MenuItem9Click();
  EXPECT_EQ(catalogue.MenuItem9->text(), QStringLiteral("Откл.фильтр по группе"));
  ASSERT_EQ(catalogue.serviceModel()->rowCount(), 2);
  // Switching the group filter off brings back all 6 services: the 4 of the fixture, the new one
  // and the copy.
  catalogue.MenuItem9Click();
  EXPECT_EQ(catalogue.MenuItem9->text(), QStringLiteral("Вкл.фильтр по группе"));
  EXPECT_EQ(catalogue.serviceModel()->rowCount(), 6);

  // Groups: add, rename, delete and restore after the question.
  answers = {QStringLiteral("Массаж 'релакс'"), QString()};
  // Takes the first queued answer; the empty string is left for the rename that follows. The new
  // group joins 1 and 12, which makes 3.
  catalogue.mg_addClick();
  EXPECT_EQ(catalogue.groupModel()->rowCount(), 3);
  catalogue.mg_editClick();  // an empty answer changes nothing
  pick(catalogue.DBGrid2, catalogue.groupModel(), 12);
  catalogue.mg_delClick();
  EXPECT_EQ(catalogue.groupModel()->rowCount(), 2);
  catalogue.mg_sh_delClick();
  ASSERT_EQ(catalogue.groupModel()->rowCount(), 1);
  // Works on the only row of the deleted view, group 12, and asks first; the caption of that
  // question is checked below.
  catalogue.MenuItem12Click();
  EXPECT_TRUE(asked.contains(QStringLiteral("Отменить удаление")));
  EXPECT_EQ(rows(QStringLiteral("select fud from tgusluga where fid = 12")), "0");
  // The quote is doubled because this text goes into the SQL as a literal. The count of 1 also
  // shows that the empty rename left the name as it was.
  EXPECT_EQ(count(QStringLiteral("tgusluga where fdescr = 'Массаж ''релакс'''")), 1);

  // Type-ahead by name shows the text in the caption; Esc clears it.
  catalogue.MenuItem2Click();
  // The search goes by the current column, so the name column has to be current before letters are
  // typed.
  catalogue.DBGrid1->setCurrentIndex(catalogue.serviceModel()->index(0, 1));
  testsupport::typeText(catalogue.DBGrid1, QStringLiteral("Ст"));
  EXPECT_EQ(catalogue.currentService(), 101);
  EXPECT_TRUE(catalogue.windowTitle().startsWith(QStringLiteral("Ст ")));
  QTest::keyClick(catalogue.DBGrid1, Qt::Key_Escape);
  EXPECT_TRUE(catalogue.windowTitle().isEmpty());
}

// The card has two lists with type-ahead, groups in DBGrid1 and firms in DBGrid2. Text typed in
// one must move only that one, since both selections belong to the service being edited.
TEST_F(BackOfficeWindows, CardListsFindTypedNamesEachInItself) {
  // The two added firms share their first letter, so the second typed letter is what tells them
  // apart.
  db().exec(QStringLiteral("insert into tfirm (fid, fobject, fshortname, fpriznak) values (901, 'Я1', 'Ясень', 0)"));
  db().exec(QStringLiteral("insert into tfirm (fid, fobject, fshortname, fpriznak) values (902, 'Я2', 'Якорь', 0)"));
  db().commit();
  catalogue.openFromMenu(QPoint(0, 0), 5);
  catalogue.m_addClick();
  card.selectGroup(1);
  // Typed among the firms: the firm moves, the group the service gets stays.
  testsupport::typeText(card.DBGrid2, QStringLiteral("Яс"));
  EXPECT_EQ(card.currentFirm(), 901);
  EXPECT_EQ(card.DBEdit1->text(), QStringLiteral("Ясень"));
  EXPECT_EQ(card.currentGroup(), 1);
  // A blank starts the text again; typed among the groups, the group moves.
  testsupport::typeText(card.DBGrid1, QStringLiteral(" Но"));
  EXPECT_EQ(card.currentGroup(), 12);
  EXPECT_EQ(card.currentFirm(), 901);
  card.close();
  // The price list item stands in the menu after the labels.
  const QList<QAction*> items = catalogue.DBGrid1->actions();
  // Checked before the access by size - 2 below, which would run out of range on a shorter list.
  ASSERT_GE(items.size(), 2);
  EXPECT_EQ(items.last()->text(), QStringLiteral("Выгрузить  прайс-лист"));
  EXPECT_EQ(items.at(items.size() - 2), catalogue.MenuItem3);
}

// The price field takes digits only, but stays editable as a field: a full
// field can be erased, and Ctrl+A selects instead of typing a "0".
TEST_F(BackOfficeWindows, CardPriceFieldKeepsItsEditingKeys) {
  catalogue.openFromMenu(QPoint(0, 0), 5);
  catalogue.m_addClick();
  card.Edit4->setFocus();
  card.Edit4->setText(QStringLiteral("12345678"));
  // Puts the caret after the last digit with nothing selected, so that Backspace removes exactly
  // the 8.
  card.Edit4->end(false);
  QTest::keyClick(card.Edit4, Qt::Key_Backspace);
  EXPECT_EQ(card.Edit4->text(), QStringLiteral("1234567"));
  QTest::keyClick(card.Edit4, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(card.Edit4->selectedText(), QStringLiteral("1234567"));
  // Typing replaces the selection left by Ctrl+A. Had the selection been lost, the digits would
  // have been added to 1234567 instead.
  testsupport::typeText(card.Edit4, QStringLiteral("95"));
  EXPECT_EQ(card.Edit4->text(), QStringLiteral("95"));
  card.close();
}

TEST_F(BackOfficeWindows, ChangeCommandsNeedALevelBetween4And10) {
  // 3 and 11 lie just outside the allowed range, one on each side: too high a level is refused as
  // well as too low a one.
  for (const int rights : {3, 11}) {
    catalogue.openFromMenu(QPoint(0, 0), rights);
    for (QAction* item :
         {catalogue.m_add, catalogue.m_edit, catalogue.m_del, catalogue.m_bdel, catalogue.MenuItem1,
          catalogue.MenuItem3, catalogue.mg_add, catalogue.mg_edit, catalogue.mg_del, catalogue.MenuItem12})
      EXPECT_FALSE(item->isEnabled()) << rights << item->text().toStdString();
    // Keys are tried apart from the menu items, because a disabled item does not by itself stop a
    // key handled by the grid. Neither the card may open nor a row be marked as deleted.
    QTest::keyClick(catalogue.DBGrid1, Qt::Key_F3);
    QTest::keyClick(catalogue.DBGrid1, Qt::Key_Delete);
    EXPECT_FALSE(card.isVisible());
    EXPECT_EQ(count(QStringLiteral("tusluga where fud = 1")), 0);
    catalogue.m_sh_delClick();  // views stay
    EXPECT_EQ(catalogue.serviceModel()->rowCount(), 0);
    catalogue.MenuItem2Click();
  }
}

// Adds the sale window to the catalogue fixture. It shares the same answer queue, the yes flag and
// the lists of messages and captions.
class SaleCommands : public BackOfficeWindows {
 protected:
  SaleCommands() {
    services.settings.oclientu = QStringLiteral("1");
    sale.neighbours.fiscalContext = [this] { return context; };
    sale.dialogs.askOkCancel = [](const QString&, const QString&) { return false; };
    sale.dialogs.askText = [this](const QString& caption, const QString&, const QString&) {
      asked << caption;
      return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    };
    sale.dialogs.askYesNo = [this](const QString& caption, const QString& text) {
      // The text of the question is kept together with its caption, so a test can check what the
      // user is warned about.
      asked << caption + u'|' + text;
      return yes;
    };
  }
  // As a member of the derived class it is built after the base constructor has run, so the groups
  // and the session level are already in place; its hooks and the client setting follow in the
  // constructor body.
  services::Tf_operusl sale{environment, services};
};

TEST_F(SaleCommands, FiltersCoveredServicesAndPrintWithoutDocument) {
  // Both 103 and 101 get a property that "VIN1" would find, but 103 is marked deleted, so the
  // filter must return 101 alone.
  db().exec(QStringLiteral("update tusluga set fud = 1, fdopf = 'VIN123' where fid = 103"));
  db().exec(QStringLiteral("update tusluga set fdopf = 'VIN123 tarif-1;' where fid = 101"));
  db().exec(QStringLiteral("update tvip set fschet = 1000 where fid = 1"));
  db().commit();
  sale.openFromMenu(QPoint(0, 0), 5);
  // Cancel, an empty answer and blanks change nothing; a deleted service never shows.
  const int shown = sale.catalogueModel()->rowCount();
  answers = {std::nullopt, QString(), QStringLiteral("  "), QStringLiteral("VIN1")};
  // Uses up the first three answers, Cancel, empty and blanks; "VIN1" is left for the click after
  // the comparison.
  for (int i = 0; i < 3; ++i) sale.MenuItem10Click();
  EXPECT_EQ(sale.catalogueModel()->rowCount(), shown);
  sale.MenuItem10Click();
  ASSERT_EQ(sale.catalogueModel()->rowCount(), 1);
  EXPECT_EQ(sale.catalogueModel()->keyAt(0), 101);
  // Groups 1 and 12 ticked: their services of every firm.
  sale.MenuItem8Click();
  sale.MenuItem6Click();
  EXPECT_EQ(sale.catalogueModel()->rowCount(), 3);  // 101, 102, 201; 103 is deleted
  sale.MenuItem9Click();
  sale.MenuItem7Click();
  EXPECT_EQ(sale.catalogueModel()->rowCount(), 2);
  // 1000 on the account, a line of 300: 3.33.
  db().exec(QStringLiteral("update tusluga set fcena = 300 where fid = 101"));
  db().commit();
  sale.DBGrid2->setCurrentIndex(sale.catalogueModel()->index(sale.catalogueModel()->findKey(101), 1));
  sale.addCurrentService();
  sale.DBGrid3->setCurrentIndex(sale.lineModel()->index(0, 0));
  sale.MenuItem12Click();
  // 1000 / 300 = 3.333..., shown with two decimals.
  EXPECT_EQ(said.last(), QStringLiteral("sum_schet/cena_uslugi = 3.33"));
  sale.MenuItem1Click();
  EXPECT_EQ(sale.lineModel()->rowCount(), 0);
  sale.MenuItem1Click();  // an empty list: nothing
  // Emptied so that the comparison with a whole list proves exactly one message, not merely that
  // the last one fits.
  said.clear();
  sale.SpeedButton1Click();
  EXPECT_EQ(said, QStringList{"Документ не выбран"});
  sale.MenuItem11Click();
  EXPECT_EQ(said.last(), QStringLiteral("Документ не выбран"));
}

// Walks through the refusals first and the deletion last, so after each refusal the same document
// must still be there. The queue is assigned anew before each attempt, so an answer left unused
// cannot slip into the next one.
TEST_F(SaleCommands, PostedDocumentDeletedOnlyWithTheDaysPassword) {
  const services::ServicePostingResult posted = post(input({101}, 1));
  ASSERT_EQ(posted.status, services::ServicePostingStatus::Posted);
  ASSERT_TRUE(sale.showPostedDocument(posted.number.toInt()));
  const QString today = services::deletionPassword(QDate::currentDate());
  {
    // The box of its own asks it with the echo hidden.
    const auto hook = std::exchange(sale.dialogs.askText, nullptr);
    // Starts empty, so the check also fails if no input box appears at all.
    std::optional<QLineEdit::EchoMode> echo;
    QTimer poll;
    // The box runs its own event loop and MenuItem11Click does not return until it closes. The
    // timer fires inside that loop, reads the echo mode and rejects the box; rejecting is a
    // Cancel, so the document stays.
    QObject::connect(&poll, &QTimer::timeout, [&echo] {
      if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
        echo = box->textEchoMode();
        box->reject();
      }
    });
    // Has to be running before the click below, because the test cannot act while the box is open.
    poll.start(5);
    sale.MenuItem11Click();
    EXPECT_EQ(echo, QLineEdit::Password);
    sale.dialogs.askText = hook;
  }
  answers = {QStringLiteral("13.13.2013")};
  sale.MenuItem11Click();
  EXPECT_EQ(said.last(), QStringLiteral("Неверный пароль"));
  EXPECT_EQ(count(QStringLiteral("tjusluga")), 1);
  // The password is now right, but the final question gets No, and that alone must keep the
  // document.
  yes = false;
  answers = {today};
  sale.MenuItem11Click();
  EXPECT_EQ(count(QStringLiteral("tjusluga")), 1);
  EXPECT_TRUE(asked.last().contains(QStringLiteral("проведением возврата")));
  services.session.rights = 4;
  answers = {today};
  sale.MenuItem11Click();
  EXPECT_EQ(count(QStringLiteral("tjusluga")), 1);
  services.session.rights = 5;
  yes = true;
  answers = {today};
  sale.MenuItem11Click();
  // The document and its lines go, while the cash record of 100 remains: deleting the document
  // does not undo the payment, which is what the question's mention of a refund is about.
  EXPECT_EQ(count(QStringLiteral("tjusluga")), 0);
  EXPECT_EQ(count(QStringLiteral("tddusluga where fnumdoc > 0")), 0);
  EXPECT_EQ(count(QStringLiteral("tkassa where fsumdoc = 100")), 1);
  EXPECT_TRUE(sale.Edit1->text().isEmpty());
}

TEST_F(BackOfficeWindows, StaffAddRenameDeleteRestore) {
  services::Tf_masters staff{environment, services};
  staff.dialogs.askText = [this](const QString&, const QString&) {
    return answers.isEmpty() ? std::nullopt : answers.takeFirst();
  };
  int added = 0;
  // The window reports the key of the new master through this hook; 0 means it was not called.
  staff.masterAdded = [&added](int key) { added = key; };
  staff.open(QPoint(0, 0));
  staff.selectFirm(8);
  // The name is for adding, the Cancel for the later edit. The apostrophe must reach the table
  // unharmed.
  answers = {QStringLiteral("Д'Артаньян Шарль"), std::nullopt};
  staff.MenuItem1Click();
  ASSERT_GT(added, 0);
  EXPECT_EQ(staff.currentMaster(), added);
  EXPECT_EQ(rows(QStringLiteral("select ffio, ffirm from tmasters where fid = ?"), {added}), "Д'Артаньян Шарль|8");
  staff.selectFirm(7);
  staff.MenuItem6Click();  // Cancel keeps the name, takes the firm
  EXPECT_EQ(rows(QStringLiteral("select ffio, ffirm from tmasters where fid = ?"), {added}), "Д'Артаньян Шарль|7");
  // The master leaves the list but can be brought back: the deleted view shows one row, and after
  // the restore the key is found in the list at once.
  staff.MenuItem2Click();
  EXPECT_EQ(staff.masterModel()->findKey(added), -1);
  staff.MenuItem3Click();
  ASSERT_EQ(staff.masterModel()->rowCount(), 1);
  staff.MenuItem5Click();
  EXPECT_GE(staff.masterModel()->findKey(added), 0);
}

TEST_F(BackOfficeWindows, JournalListsCountsTotalsAndOpensTheDocument) {
  const QString sql = QStringLiteral(
      "insert into tjusluga (fid, ffirm, fclient, ftime, fdate, fsum, fko, fmast) values (?, 7, ?, '10:00:00', ?, ?, "
      "?, 1)");
  const QDate day(2026, 5, 4);
  // The parameters are key, client, date, sum and payment kind. Three documents fall on the day
  // with kinds 1, 1 and 3; the fourth is a day later and must stay out of both the count and the
  // total.
  db().exec(sql, {501, 1, day, 100.0, 1});
  db().exec(sql, {502, 999, day, 50.0, 1});
  db().exec(sql, {503, 2, day, 30.5, 3});
  db().exec(sql, {504, 2, day.addDays(1), 7.0, 1});
  db().commit();
  // The separator setting a comma under the tests' C locale: the total shows the grid's point.
  services.settings.mydelimitter = u',';
  // Built after the separator setting is changed, so the comma is in force from the start.
  services::Tf_joperu journal{environment, services};
  int opened = 0;
  journal.openDocument = [&opened](int number) { opened = number; };
  journal.openFromMenu(QPoint(0, 0), true);
  journal.DateEdit1->setDate(day);
  journal.DateEdit2->setDate(day.addDays(-1));
  // The end date is a day before the start date, so the list is refused with a message and stays
  // empty.
  journal.SpeedButton8Click();
  EXPECT_FALSE(said.isEmpty());
  EXPECT_EQ(journal.documentModel()->rowCount(), 0);
  journal.DateEdit2->setDate(day);
  journal.SpeedButton8Click();
  // The total arrives separately from the list, so the test waits for it before reading the field.
  ASSERT_TRUE(journal.waitForTotal());
  EXPECT_EQ(journal.documentModel()->rowCount(), 3);
  EXPECT_EQ(journal.Edit1->text(), QStringLiteral("3"));
  // 100 + 50 = 150: all three documents are listed and counted, but the 30.5 of kind 3 is not part
  // of this total. Choosing item 1 below switches the total to that kind.
  EXPECT_EQ(journal.DBEdit1->text(), QStringLiteral("150"));
  journal.rg1->setItemIndex(1);
  journal.rg1Click();
  ASSERT_TRUE(journal.waitForTotal());
  EXPECT_EQ(journal.DBEdit1->text(), QStringLiteral("30.5"));
  // The kind column is wide enough for the word drawn in it.
  EXPECT_GE(journal.DBGrid1->columnWidth(5),
            journal.DBGrid1->fontMetrics().horizontalAdvance(services::paymentKindLook(1).text));
  journal.DBGrid1->setCurrentIndex(journal.documentModel()->index(0, 0));
  // A double click passes the number of the current row to openDocument; the first row is now 503,
  // the kind 3 document.
  journal.DBGrid1DblClick();
  EXPECT_EQ(opened, 503);
}

// Exports the report to a PDF and reads its text back with the pdftotext program. A failure comes
// back as text in angle brackets, so the caller's search fails and prints the reason.
QString pdfText(const reports::PreparedReport& report, const QString& path) {
  QString error;
  if (!reports::exportPdf(report, path, &error)) return QStringLiteral("<no pdf: ") + error + u'>';
  QProcess pdftotext;
  // The last argument, a dash, sends the text to standard output instead of a file beside the PDF.
  pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  if (!pdftotext.waitForFinished(30000)) return QStringLiteral("<pdftotext did not finish>");
  // All whitespace is dropped, so a name broken over two lines of a label compares the same as one
  // printed on a single line.
  return QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

TEST_F(BackOfficeWindows, LabelsPrintToPdfInBothLocalesAndRefuseABrokenTemplate) {
  // The template paths in the settings are relative to this folder. It is set for the whole
  // process and is reset at the end of the test.
  shell::setProgramFolder(folder.path());
  for (const char* name : {"cennik2.lrf", "cennik2m.lrf", "shkod.lrf"}) {
    QFile file(QStringLiteral(DERADO7RE_FORMS_DIR "/") + QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    folder.write(QStringLiteral("forms/") + QString::fromLatin1(name), file.readAll());
  }
  folder.write(QStringLiteral("forms/broken.lrf"), "template 1\nnonsense\n");
  // The paths use backslashes although the files were written with forward slashes, so the window
  // has to resolve the Windows form.
  services.settings.fcennik = QStringLiteral("forms\\cennik2.lrf");
  services.settings.fcennik2 = QStringLiteral("forms\\cennik2m.lrf");
  services.settings.fShkod = QStringLiteral("forms\\shkod.lrf");
  // The underscore does not reach the print: the label shows a space or a line break there, and
  // the expected text is the two words run together.
  db().exec(QStringLiteral("update tusluga set fshkod = '2102777777777', fdescr = 'Окраска_длинные' where fid = 102"));
  db().commit();
  std::vector<reports::PreparedReport> previews;
  // Collects each prepared report instead of showing it, so the test can export it itself.
  labels.output.preview = [&previews](const reports::PreparedReport& r) { previews.push_back(r); };
  // A default-constructed QLocale copies the current default, which is put back after the loop.
  const QLocale before;
  for (const QLocale& locale : {QLocale(QLocale::Russian), QLocale(QLocale::English)}) {
    QLocale::setDefault(locale);
    labels.openFromCatalogue(QPoint(0, 0), 5);
    // Thirteen digits followed by Enter in the barcode field must find service 102 and put it into
    // the selection list.
    QTest::keyClicks(labels.Edit3, QStringLiteral("2102777777777"));
    QTest::keyClick(labels.Edit3, Qt::Key_Return);
    ASSERT_EQ(labels.CheckListBox1->count(), 1) << said.join(u'\n').toStdString();
    labels.MenuItem5Click();
    labels.MenuItem6Click();
    labels.SpinEdit1->setValue(1);
    labels.DBGrid1->setCurrentIndex(labels.DBGrid1->model()->index(0, 0));
    labels.SpeedButton9Click();
    // One label from the selection plus one extra copy of the current row.
    ASSERT_EQ(labels.labels().size(), 2);
    for (int kind = 0; kind < 3; ++kind) {
      labels.RadioGroup1->setItemIndex(kind);
      // Emptied for each kind, so a size of 1 means that this very click produced a report.
      previews.clear();
      labels.SpeedButton2Click();
      ASSERT_EQ(previews.size(), 1u) << said.join(u'\n').toStdString();
      const QString text = pdfText(previews[0], folder.path() + QStringLiteral("label.pdf"));
      EXPECT_TRUE(text.contains(QStringLiteral("Окраскадлинные"))) << kind << text.toStdString();
      EXPECT_TRUE(text.contains(QStringLiteral("250"))) << kind << text.toStdString();
      EXPECT_TRUE(text.contains(QStringLiteral("50"))) << kind << text.toStdString();
    }
    labels.close();
    // Closing empties the print list; the selection list is cleared by hand so that the second
    // locale also starts from nothing.
    EXPECT_EQ(labels.labels().size(), 0);
    labels.CheckListBox1->clear();
  }
  QLocale::setDefault(before);
  services.settings.fShkod = QStringLiteral("forms\\broken.lrf");
  labels.openFromCatalogue(QPoint(0, 0), 5);
  labels.SpeedButton10Click();
  previews.clear();
  labels.RadioGroup1->setItemIndex(2);
  labels.SpeedButton2Click();
  // A template that cannot be read stops the print before the preview, and the message names the
  // file. A missing template gives no preview either.
  EXPECT_TRUE(previews.empty());
  EXPECT_TRUE(said.last().contains(QStringLiteral("broken.lrf"))) << said.last().toStdString();
  services.settings.fShkod = QStringLiteral("forms\\missing.lrf");
  labels.SpeedButton2Click();
  EXPECT_TRUE(previews.empty());
  shell::setProgramFolder({});
}

TEST_F(BackOfficeWindows, LabelListsSortByTitleAndFindTypedText) {
  db().exec(QStringLiteral("insert into tgusluga (fid, fdescr, fud) values (5, 'Аэробика', 0)"));
  db().commit();
  labels.openFromCatalogue(QPoint(0, 0), 5);
  const auto groupKeys = [this] {
    QList<int> keys;
    // Reads the keys from column 0 in the order shown, so the comparison covers order as well as
    // content.
    for (int i = 0; i < labels.DBGrid2->model()->rowCount(); ++i)
      keys << labels.DBGrid2->model()->index(i, 0).data().toInt();
    return keys;
  };
  // By name the order is Аэробика, Ногти, Парикмахерская, hence 5, 12, 1.
  EXPECT_EQ(groupKeys(), (QList<int>{5, 12, 1}));  // by name
  // Emitting the header's signal stands in for a mouse click on the column title.
  labels.DBGrid2->horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(groupKeys(), (QList<int>{1, 5, 12}));

  for (const char* code : {"103", "101", "102"}) {
    labels.Edit2->setText(QString::fromLatin1(code));
    // The codes are entered out of order on purpose to leave the sorting something to do: 103
    // comes first, so it is the row copied below.
    labels.SpeedButton10Click();
  }
  labels.MenuItem5Click();
  labels.MenuItem6Click();
  ASSERT_EQ(labels.labels().size(), 3);
  labels.SpinEdit1->setValue(1);
  labels.DBGrid1->setCurrentIndex(labels.DBGrid1->model()->index(0, 0));  // Маникюр again
  labels.SpeedButton9Click();
  const auto printKeys = [this] {
    QList<int> keys;
    for (const services::LabelRow& row : labels.labels().rows()) keys << row.key;
    return keys;
  };
  // Sorting keeps every row held in memory, copies included.
  labels.DBGrid1->horizontalHeader()->sectionClicked(1);
  // By name Маникюр comes twice, then Окраска, then the service 101; by code the two rows of 103
  // end up last.
  EXPECT_EQ(printKeys(), (QList<int>{103, 103, 102, 101}));
  labels.DBGrid1->horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(printKeys(), (QList<int>{101, 102, 103, 103}));

  // Type-ahead: a name by its beginning, a code whole; Esc starts again.
  labels.DBGrid1->setCurrentIndex(labels.DBGrid1->model()->index(0, 1));
  testsupport::typeText(labels.DBGrid1, QStringLiteral("Ок"));
  // The rows are now 101, 102, 103, 103, so row 1 is 102, Окраска.
  EXPECT_EQ(labels.DBGrid1->currentIndex().row(), 1);
  QTest::keyClick(labels.DBGrid1, Qt::Key_Escape);
  labels.DBGrid1->setCurrentIndex(labels.DBGrid1->model()->index(0, 0));
  testsupport::typeText(labels.DBGrid1, QStringLiteral("10"));
  EXPECT_EQ(labels.DBGrid1->currentIndex().row(), 0);  // no code is "10": the row stays
  // Continues the text already typed, "10" becoming "103". Only then is there a whole match, on
  // the first of the two copies in row 2.
  testsupport::typeText(labels.DBGrid1, QStringLiteral("3"));
  EXPECT_EQ(labels.DBGrid1->currentIndex().row(), 2);
  labels.DBGrid2->setCurrentIndex(labels.DBGrid2->model()->index(0, 1));
  QTest::keyClick(labels.DBGrid2, Qt::Key_Escape);
  testsupport::typeText(labels.DBGrid2, QStringLiteral("Но"));
  // Compares the key and not the row number, so the check does not depend on how the groups are
  // sorted.
  EXPECT_EQ(labels.DBGrid2->model()->index(labels.DBGrid2->currentIndex().row(), 0).data().toInt(), 12);
}

TEST_F(BackOfficeWindows, LabelsWindowReadsALanguageFileOfItsOwn) {
  const shell::LanguageWindow* own = shell::findLanguageWindow(u"Tf_ushkod");
  ASSERT_NE(own, nullptr);
  // The stem must differ from that of the other label window, or both would share one language
  // file.
  EXPECT_NE(own->stem, shell::findLanguageWindow(u"Tf_cennik")->stem);
  const std::unique_ptr<shell::LanguageTarget> target = labels.languageTarget();
  // The template is made from the window's present captions. Two of them are replaced and the file
  // is applied to the same window, so the remaining captions must come through unchanged.
  QByteArray text = shell::languageTemplateText(*target, *own);
  text.replace(QStringLiteral("По коду услуги").toUtf8(), "By service code");
  text.replace(QStringLiteral("Большой ценник услуги").toUtf8(), "Big tag");
  ASSERT_TRUE(folder.write(QStringLiteral("own.lng"), text));
  EXPECT_EQ(shell::applyLanguageFile(*target, *own, folder.path() + QStringLiteral("own.lng")).status,
            shell::LanguageStatus::Done);
  EXPECT_EQ(labels.SpeedButton10->text(), QStringLiteral("By service code"));
  EXPECT_EQ(labels.RadioGroup1->items().value(0), QStringLiteral("Big tag"));
  EXPECT_EQ(labels.SpeedButton1->text(), QStringLiteral("Редактор шаблона "));
  EXPECT_EQ(labels.MenuItem7->text(), QStringLiteral("Загрузить услуги группы в список для выбора"));
}

// Runs the real main window on a copy of the template database instead of the fixture, and opens
// the service windows through the menu handlers by name.
TEST(ServiceBackOfficeMenu, TheFourOpenersByRightsAndUslg) {
  testsupport::TemporaryProgramFolder folder{false};
  // The settings have to be on disk before the main window is created and FormCreate runs; uslg=1
  // is the one the test name refers to.
  ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"),
                           "[DB]\r\nHostName=localhost\r\nfirm_u=1\r\n[User]\r\nnomess=1\r\ns_warn=0\r\nuslg=1\r\n"));
  ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.path() + QStringLiteral("derado7re.fdb")));
  shell::Db db;
  QStringList messages;
  auto form = std::make_unique<app::TForm1>(db, [&](const QString& text) { messages << text; });
  form->show();
  form->FormCreate();
  form->createWindows();
  EXPECT_TRUE(form->menu()->state().at(u"MenuItem15").visible);
  EXPECT_TRUE(form->menu()->state().at(u"MenuItem19").visible);
  EXPECT_TRUE(form->menu()->state().at(u"MenuItem16").visible);
  for (const char* handler : {"MenuItem15Click", "MenuItem19Click", "MenuItem16Click", "m_k_uClick"})
    EXPECT_FALSE(app::notYetWiredHandlers().contains(QString::fromLatin1(handler))) << handler;

  auto* catalogue = form->windows().get<services::Tf_usluga>();
  auto* staff = form->windows().get<services::Tf_masters>();
  auto* journal = form->windows().get<services::Tf_joperu>();
  auto* cash = form->windows().get<services::Tf_jkasu>();
  // Stops here if a window was not registered, since the loop below uses these pointers without
  // checking.
  ASSERT_TRUE(catalogue && staff && journal && cash && form->windows().get<services::Tf_e_uslg>() &&
              form->windows().get<services::Tf_ushkod>());
  // Each row gives a level and what it opens. Catalogue changes are allowed at 5 and 7 but not at
  // 3 or 11, journal dates from 5 on, and cash dates only at 7 and 11, so level 5 tells the
  // journal and the cash window apart.
  const struct {
    int rights;
    bool changes;
    bool journalDates;
    bool cashDates;
  } cases[] = {{3, false, false, false}, {5, true, true, false}, {7, true, true, true}, {11, false, true, true}};
  for (const auto& c : cases) {
    // Set before the handlers run, as each opening must apply the level then in the session. The
    // windows stay open between rows, so this also checks that a repeated opening updates what is
    // enabled.
    form->session().rights = c.rights;
    form->runHandler(QStringLiteral("MenuItem15Click"));
    EXPECT_TRUE(catalogue->isVisible());
    EXPECT_EQ(catalogue->m_add->isEnabled(), c.changes) << c.rights;
    form->runHandler(QStringLiteral("MenuItem19Click"));
    EXPECT_TRUE(staff->isVisible());
    form->runHandler(QStringLiteral("m_k_uClick"));
    form->runHandler(QStringLiteral("MenuItem16Click"));
    EXPECT_TRUE(journal->isVisible() && cash->isVisible());
    EXPECT_EQ(journal->DateEdit1->isEnabled(), c.journalDates) << c.rights;
    EXPECT_EQ(cash->DateEdit1->isEnabled(), c.cashDates) << c.rights;
    EXPECT_EQ(journal->DateEdit1->text(), QDate::currentDate().toString(u"dd.MM.yyyy"));
  }
}

}  // namespace
}  // namespace servicestest
