/*
 * Drives the log-in form and the users window against a real users file in a temporary program
 * folder. A test writes scrambled records, builds a form over an environment and shell services,
 * types into its public widgets and then checks the session, the messages, the event log or the
 * file itself. The fixture collects messages in a list, so a test can check their exact texts and
 * order. A form must be built after the file is written, because its users state and lists are
 * checked straight after construction. The two parameterised suites cover the masked password
 * field and the states of the users file.
 */
#include "admin/ui/login.h"
#include "admin/ui/users.h"

#include "shell/crypt.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <ostream>

using admin::TF_in;
using admin::Tf_users;

namespace {

class LoginTest : public testing::Test {
 protected:
  void SetUp() override { shell::setProgramFolder(dir_.path()); }
  void TearDown() override { shell::setProgramFolder(QString()); }

  // The callback captures the fixture and appends to messages_, so a form must not outlive the
  // test object. The forms here are locals of the test body and go first.
  shell::FormEnvironment environment() {
    return {false, [this](const QString& text) { messages_ << text; }};
  }
  QString mess(int page, int number) const { return services_.messages.mess(page, number); }
  QString pwdPath() const { return dir_.path() + QStringLiteral("/derado7RE.pwd"); }

  // The users file as another copy of the program writes it.
  void writeLines(const QList<QByteArray>& lines) const {
    // WriteOnly truncates, so a second call replaces the whole file. The failed ASSERT below
    // leaves only this helper, not the test that called it. The file is closed, and so flushed,
    // when it goes out of scope, before a form reads it.
    QFile file(pwdPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QByteArray& line : lines) file.write(line + "\r\n");
  }
  static QByteArray scrambled(const QString& plain) { return shell::CryptString(plain).toUtf8(); }
  void writeUsers(const QStringList& records) const {
    QList<QByteArray> lines;
    for (const QString& record : records) lines << scrambled(record);
    writeLines(lines);
  }
  // The path is asked for at the time of the call, after SetUp has set the folder. A log that
  // cannot be opened reads as empty, which is how the tests see that nothing was logged.
  QByteArray eventLog() const {
    QFile file(services_.logs.eventLogPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Characters of any alphabet, as a keyboard layout gives them.
  static void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
      // QTest::keyClicks narrows characters to Latin-1 and would lose Cyrillic, so the event
      // carries the character as its text with an unknown key. sendEvent delivers at once and
      // takes no ownership, which lets the event live on the stack.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &press);
    }
  }
  static void typePassword(TF_in& form, const QString& password) {
    // Cleared first, because a failed log-in leaves its asterisks in the field and new keys would
    // be added to the old password.
    form.clearPassword();
    typeText(form.Edit1, password);
  }

  QTemporaryDir dir_;
  shell::Db db_;  // closed: the log-in skips the database steps
  // Built from db_, so it has to be declared after it; members are also destroyed in reverse,
  // which keeps the database object alive longer than the services. Both are constructed before
  // SetUp sets the program folder.
  shell::ShellServices services_{db_};
  QStringList messages_;
};

// Walks the whole first start: no users file, an administrator added in the users window, then a
// fresh log-in form over the same services. This test uses local services on an open database,
// unlike the others, so the steps that touch the database run too. The rows with document number
// "0" are there for the log-in to remove.
TEST_F(LoginTest, FirstAdministratorFromTheUsersWindowLogsInAfterARestart) {
  testsupport::TestDatabase database;
  shell::ShellServices services(database.db());
  database.db().exec("insert into TDRASCHOD (FID, FNUMDOC) values (?, ?)", {0, "0"});
  database.db().exec("insert into TDDRASCHOD (FID, FNUMDOC) values (?, ?)", {7, "0"});
  database.db().commit();

  {
    TF_in first(environment(), services);
    EXPECT_EQ(first.usersFileState().message, mess(4, 6));
    EXPECT_FALSE(first.usersFileState().loginEnabled);
    EXPECT_TRUE(first.usersFileState().usersEnabled);
    EXPECT_EQ(first.ComboBox1->count(), 0);
  }
  {
    Tf_users users(environment(), services);
    users.LoadUsers();
    users.Edit1->setText("admin");
    QTest::keyClicks(users.Edit2, "abc1");
    users.ComboBox3->setCurrentIndex(0);
    users.Edit4->setText("Петров П.");
    users.se_cash1->setValue(7);
    users.SpeedButton1->click();
    EXPECT_EQ(messages_, QStringList{mess(37, 7)});
    EXPECT_EQ(users.ComboBox1->items(), QStringList{"admin-Администратор"});
  }

  // A new form stands for the restart: the first one read the folder before the file existed, and
  // its state is not expected to change afterwards.
  TF_in again(environment(), services);
  EXPECT_EQ(again.usersFileState().message, QString());
  EXPECT_TRUE(again.usersFileState().loginEnabled);
  EXPECT_FALSE(again.usersFileState().usersEnabled);
  EXPECT_EQ(again.ComboBox1->items(), QStringList{"admin-Администратор"});
  QSignalSpy loggedIn(&again, &TF_in::loggedIn);
  again.show();
  typePassword(again, "abc1");
  EXPECT_EQ(again.Edit1->text(), "****");
  QTest::keyClick(again.Edit1, Qt::Key_Return);

  EXPECT_EQ(loggedIn.count(), 1);
  EXPECT_FALSE(again.isVisible());
  const shell::Session& session = services.session;
  EXPECT_EQ(session.rights, 7);
  EXPECT_EQ(session.user_name, "admin-Администратор");
  EXPECT_EQ(session.cashierFullName, "Петров П.");
  EXPECT_EQ(session.cashierNumber, "7");
  EXPECT_TRUE(session.typedPassword.isEmpty());
  // The log is read through services_ while the form wrote through the local services, so both
  // must resolve to the same file under the program folder.
  EXPECT_TRUE(eventLog().endsWith(";Вход в программу admin-Администратор\r\n")) << eventLog().toStdString();
  // Undoes whatever the log-in left uncommitted. The inserted rows were committed earlier, so a
  // deletion without its own commit would bring them back and the counts would be 1.
  database.db().rollback();
  EXPECT_EQ(database.db().scalar("select count(*) from TDRASCHOD").toInt(), 0);
  EXPECT_EQ(database.db().scalar("select count(*) from TDDRASCHOD").toInt(), 0);
}

struct TypingCase {
  const char* name;
  const char* keys;
  Qt::Key last;  // Qt::Key_unknown: none
  const char* shown;
  const char* password;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of the struct.
// Without it a failure would print the raw bytes of the case.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class LoginTyping : public LoginTest, public testing::WithParamInterface<TypingCase> {};

// The field and the password are two separate strings that must stay in step. Typing "ab.c" shows
// "**.*" but keeps "abc", since a point is shown as itself and left out of the password. Backspace
// then removes the last shown character: over "c" the password becomes "ab", while over the point
// in "ab." it stays "ab".
TEST_P(LoginTyping, FieldShowsAsterisksAndKeepsThePasswordApart) {
  writeUsers({"a^abc%A%1"});
  TF_in form(environment(), services_);
  typePassword(form, QString::fromUtf8(GetParam().keys));
  if (GetParam().last != Qt::Key_unknown) QTest::keyClick(form.Edit1, GetParam().last);
  EXPECT_EQ(form.Edit1->text(), QString::fromUtf8(GetParam().shown));
  EXPECT_EQ(services_.session.typedPassword, QString::fromUtf8(GetParam().password));
}

INSTANTIATE_TEST_SUITE_P(Keys, LoginTyping,
                         testing::Values(TypingCase{"point_stays_out", "ab.c", Qt::Key_unknown, "**.*", "abc"},
                                         TypingCase{"backspace", "ab.c", Qt::Key_Backspace, "**.", "ab"},
                                         TypingCase{"backspace_over_point", "ab.", Qt::Key_Backspace, "**", "ab"},
                                         TypingCase{"escape", "abc", Qt::Key_Escape, "", ""},
                                         TypingCase{"delete", "abc", Qt::Key_Delete, "", ""},
                                         TypingCase{"any_alphabet", "Пар 1", Qt::Key_unknown, "*****", "Пар 1"}));

// The user at position i logs in with the password of record i and gets its role's rights.
TEST_F(LoginTest, EachUserLogsInWithItsOwnRecord) {
  writeUsers({"boss^b1%Босс%1", "mgr$m2%Мен%2", "chief#c3%Шеф%3", "sell|abc%Прод%", "buh&z5%Бух%5"});
  TF_in form(environment(), services_);
  // The mark after the login decides the rights: ^ gives 7, $ gives 5, # gives 3, | gives 1 and &
  // gives 12. The fourth row types "ab.c" against the stored "abc" and still gets in, as the point
  // is dropped; its record ends without a number, so "30" is expected.
  const struct {
    const char* typed;
    int rights;
    const char* cashier;
  } table[] = {{"b1", 7, "1"}, {"m2", 5, "2"}, {"c3", 3, "3"}, {"ab.c", 1, "30"}, {"z5", 12, "5"}};
  ASSERT_EQ(form.ComboBox1->count(), 5);
  for (int i = 0; i < 5; ++i) {
    form.ComboBox1->setCurrentIndex(i);
    typePassword(form, QString::fromUtf8(table[i].typed));
    form.SpeedButton1Click();
    EXPECT_EQ(services_.session.rights, table[i].rights) << i;
    EXPECT_EQ(services_.session.user_name, form.ComboBox1->itemText(i));
    // without a number of its own the user works on the register's administrator password
    EXPECT_EQ(services_.session.cashierNumber, table[i].cashier) << i;
    EXPECT_EQ(services_.session.cashierFullName, form.ComboBox3->itemText(i));
  }
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
  // ComboBox1, ComboBox2 and ComboBox3 run in parallel: login with role, password and cashier name
  // of one user share an index. Sorting or filtering one of them alone would match a password to
  // the wrong user.
  EXPECT_EQ(form.ComboBox2->items(), (QStringList{"b1", "m2", "c3", "abc", "z5"}));
}

// A refusal must leave the session as it was: 0 before anyone has logged in, and the seller's 1
// with his name and number after a try at the administrator's entry. Two failures and one success
// give the signal counts at the end.
TEST_F(LoginTest, FailedLoginKeepsTheRightsOfBefore) {
  writeUsers({"boss^secret%Босс%1", "sell|s1%Прод%4"});
  TF_in form(environment(), services_);
  QSignalSpy failed(&form, &TF_in::loginFailed);
  QSignalSpy loggedIn(&form, &TF_in::loggedIn);

  // nobody logged in yet: the level stays 0
  typePassword(form, "guess");
  form.SpeedButton1Click();
  EXPECT_EQ(services_.session.rights, 0);
  EXPECT_TRUE(services_.session.loginAttempted);

  form.ComboBox1->setCurrentIndex(1);
  typePassword(form, "s1");
  form.SpeedButton1Click();
  ASSERT_EQ(services_.session.rights, 1);

  // a seller trying the administrator's entry
  messages_.clear();
  form.ComboBox1->setCurrentIndex(0);
  typePassword(form, "wrong");
  form.SpeedButton1Click();
  EXPECT_EQ(services_.session.rights, 1);
  EXPECT_EQ(services_.session.user_name, "sell-Продавец");
  EXPECT_EQ(services_.session.cashierNumber, "4");
  EXPECT_EQ(services_.session.cashierFullName, "Прод");
  EXPECT_EQ(messages_, QStringList{mess(4, 10)});
  EXPECT_TRUE(eventLog().endsWith(";Попытка входа в программу boss-Администратор\r\n")) << eventLog().toStdString();
  EXPECT_EQ(failed.count(), 2);
  EXPECT_EQ(loggedIn.count(), 1);
  EXPECT_EQ(form.Edit1->text(), "*****");  // the field keeps what was typed
  EXPECT_TRUE(services_.session.typedPassword.isEmpty());
}

// An empty password counts as no attempt at all: it has its own message, leaves loginAttempted
// false and writes nothing to the event log, unlike a wrong password.
TEST_F(LoginTest, EmptyPasswordIsRefusedWithoutALogLine) {
  writeUsers({"boss^secret%Босс%1"});
  TF_in form(environment(), services_);
  form.SpeedButton1Click();
  EXPECT_EQ(messages_, QStringList{mess(4, 11)});
  EXPECT_FALSE(services_.session.loginAttempted);
  EXPECT_TRUE(eventLog().isEmpty());
}

struct FileStateCase {
  const char* name;
  QList<QByteArray> lines;
  bool messageIsMissingUsers;  // page 4 number 6
  bool messageNamesLineTwo;
  bool messageIsAskForAdministrator;  // page 4 number 5 first
  bool loginEnabled;
  bool usersEnabled;
  int users;
};
void PrintTo(const FileStateCase& c, std::ostream* os) { *os << c.name; }

class LoginFileState : public LoginTest, public testing::WithParamInterface<FileStateCase> {};

TEST_P(LoginFileState, TellsTheMainWindowWhatToEnable) {
  const FileStateCase& c = GetParam();
  writeLines(c.lines);
  TF_in form(environment(), services_);
  const admin::UsersFileState& state = form.usersFileState();
  EXPECT_EQ(state.message == mess(4, 6), c.messageIsMissingUsers) << state.message.toStdString();
  EXPECT_EQ(state.message.contains(pwdPath() + QStringLiteral(", строка 2")), c.messageNamesLineTwo)
      << state.message.toStdString();
  EXPECT_EQ(state.message.startsWith(mess(4, 5)), c.messageIsAskForAdministrator);
  EXPECT_EQ(state.loginEnabled, c.loginEnabled);
  EXPECT_EQ(state.usersEnabled, c.usersEnabled);
  EXPECT_EQ(form.ComboBox1->count(), c.users);
  EXPECT_TRUE(messages_.isEmpty());  // the main window shows it
}

// Functions, not constants: the scrambling is ready only after static initialisation.
QByteArray administratorLine() { return shell::CryptString("boss^b%B%1").toUtf8(); }
QByteArray sellerLine() { return shell::CryptString("sell|s%S%2").toUtf8(); }

// A bad line does not block the good ones: the list still holds 1 user. The users window opens
// only when no administrator is left, and log-in only when at least one user was read. gtest
// evaluates these values when it registers the tests, after static initialisation, so the
// scrambling functions may be called here.
INSTANTIATE_TEST_SUITE_P(
    Files, LoginFileState,
    testing::Values(
        FileStateCase{"clean", {administratorLine(), sellerLine()}, false, false, false, true, false, 2},
        // the administrator logs in and repairs it
        FileStateCase{"bad_line_administrator_left", {administratorLine(), "junk"}, false, true, false, true, false, 1},
        FileStateCase{"bad_line_no_administrator", {sellerLine(), "junk"}, false, true, true, true, true, 1},
        FileStateCase{"empty_file", {}, true, false, false, false, true, 0},
        FileStateCase{"no_role_marks", {shell::CryptString("x%y%z").toUtf8()}, true, false, false, false, true, 0}));

TEST_F(LoginTest, NumLockGoesRoundAndEnterMovesToThePassword) {
  writeUsers({"a^1%A%1", "b^2%B%2", "c^3%C%3"});
  TF_in form(environment(), services_);
  form.show();
  // focusWidget reports a widget only for the active window, so the focus check at the end depends
  // on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.ComboBox1->setFocus();
  form.ComboBox1->setCurrentIndex(1);
  // With three users the index goes 1, 2 and then back to 0.
  QTest::keyClick(form.ComboBox1, Qt::Key_NumLock);
  EXPECT_EQ(form.ComboBox1->currentIndex(), 2);
  QTest::keyClick(form.ComboBox1, Qt::Key_NumLock);
  EXPECT_EQ(form.ComboBox1->currentIndex(), 0);
  QTest::keyClick(form.ComboBox1, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.Edit1);
}

// The change group reads its own lists, which follow every add of this run.
TEST_F(LoginTest, UsersWindowAddsChangesAndDeletes) {
  writeUsers({"boss^b%Босс%1"});
  Tf_users form(environment(), services_);
  form.LoadUsers();
  // A refused add keeps what was typed, for mending; a written one empties the fields for the next user.
  const auto typeNewUser = [&form](const QString& login) {
    form.Edit1->setText(login);
    QTest::keyClicks(form.Edit2, "pw1");
    form.ComboBox3->setCurrentIndex(1);
    form.Edit4->setText("Анна");
    form.se_cash1->setValue(12);
    form.SpeedButton1->click();
  };
  const auto typed = [&form] {
    return QStringList{form.Edit1->text(), form.Edit2->text(), QString::number(form.ComboBox3->currentIndex()),
                       form.Edit4->text(), QString::number(form.se_cash1->value())};
  };
  typeNewUser("boss");
  EXPECT_EQ(typed(), (QStringList{"boss", "pw1", "1", "Анна", "12"}));
  // The refused add left "pw1" in the field and keyClicks appends, so without this the new user
  // would get "pw1pw1".
  form.Edit2->clear();
  typeNewUser("anna");
  EXPECT_EQ(form.ComboBox2->items(), (QStringList{"anna-Менеджер", "boss-Администратор"}));
  EXPECT_EQ(typed(), (QStringList{"", "", "-1", "", "1"}));

  form.ComboBox2->setCurrentIndex(0);
  // In Qt, setCurrentIndex does not emit activated, which belongs to a choice made by the user. It
  // is emitted by hand to stand for that choice.
  emit form.ComboBox2->activated(0);
  EXPECT_EQ(form.Edit6->text(), "Анна");
  EXPECT_EQ(form.se_cash2->value(), 12);
  EXPECT_EQ(form.Label9->text(), "anna-Менеджер");

  form.Edit3->setText("pw2");
  form.Edit6->setText("Анна К.");
  form.se_cash2->setValue(5);
  form.SpeedButton3->click();
  const auto read = admin::UsersFile(pwdPath()).read();
  ASSERT_EQ(read.users.size(), 2u);
  EXPECT_EQ(read.users[0], (admin::UserRecord{"anna", u'$', "pw2", "Анна К.", "5"}));

  form.ComboBox1->setCurrentIndex(0);
  form.SpeedButton2->click();
  EXPECT_EQ(form.ComboBox1->items(), QStringList{"boss-Администратор"});
  // In order: the refused duplicate, the written add, the change and the deletion. The change
  // names the user by login and new full name, the deletion by the text of the list.
  EXPECT_EQ(messages_,
            (QStringList{mess(37, 9), mess(37, 8), mess(37, 6) + " anna (Анна К.)", mess(37, 3) + "anna-Менеджер"}));

  form.SpeedButton2->click();  // the last user stays
  EXPECT_EQ(messages_.back(), mess(37, 4));
  EXPECT_EQ(form.ComboBox1->count(), 1);
}

// A new password typed for one user is never written for another: the field
// empties after every "Записать" and on every switch of the user, and the
// change group always shows the user the list shows.
TEST_F(LoginTest, UsersNewPasswordIsDroppedAfterASaveAndOnEverySwitch) {
  writeUsers({"anna$pw1%Анна%12", "boss^b%Босс%1"});
  Tf_users form(environment(), services_);
  form.LoadUsers();
  // Reads the file again at each call, so the checks see what was really saved and not what the
  // form holds.
  const auto passwords = [this] {
    QStringList kept;
    for (const admin::UserRecord& user : admin::UsersFile(pwdPath()).read().users) kept << user.password;
    return kept;
  };

  form.ComboBox2->setCurrentIndex(0);
  emit form.ComboBox2->activated(0);
  form.Edit3->setText("new1");
  form.SpeedButton3->click();
  EXPECT_EQ(passwords(), (QStringList{"new1", "b"}));
  EXPECT_TRUE(form.Edit3->text().isEmpty());
  EXPECT_EQ(form.ComboBox2->currentIndex(), 0);  // the saved user stays shown
  EXPECT_EQ(form.Label9->text(), "anna-Менеджер");

  // Typed for anna, then boss chosen: boss keeps his password.
  form.Edit3->setText("new2");
  form.ComboBox2->setCurrentIndex(1);
  emit form.ComboBox2->activated(1);
  EXPECT_TRUE(form.Edit3->text().isEmpty());
  EXPECT_EQ(form.Edit6->text(), "Босс");
  EXPECT_EQ(form.se_cash2->value(), 1);
  // Saving with an empty password field is refused, so the file keeps "b" for boss and not the
  // "new2" typed for anna.
  form.SpeedButton3->click();
  EXPECT_EQ(passwords(), (QStringList{"new1", "b"}));
  EXPECT_EQ(messages_.back(), mess(37, 10));

  // The keys move the list without a choice: the same.
  form.Edit3->setText("new3");
  QTest::keyClick(form.ComboBox2, Qt::Key_Up);
  EXPECT_EQ(form.ComboBox2->currentIndex(), 0);
  EXPECT_TRUE(form.Edit3->text().isEmpty());
  EXPECT_EQ(form.Edit6->text(), "Анна");
  EXPECT_EQ(form.Label9->text(), "anna-Менеджер");

  // A refused save drops the password too.
  form.Edit3->setText("bad.pw");
  form.SpeedButton3->click();
  EXPECT_TRUE(form.Edit3->text().isEmpty());
  EXPECT_EQ(passwords(), (QStringList{"new1", "b"}));
}

// The refused characters are a space, a point and a Cyrillic letter; the refused shortcuts are the
// two for paste. That makes five messages, one for each, and "aZ9" stays as typed. The users are
// not loaded here, so no message about the file mixes in.
TEST_F(LoginTest, UsersPasswordTakesLatinLettersAndDigitsOnly) {
  Tf_users form(environment(), services_);
  QTest::keyClicks(form.Edit2, "aZ9");
  EXPECT_TRUE(messages_.isEmpty());
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Period}) QTest::keyClick(form.Edit2, key);
  typeText(form.Edit2, "ж");
  // a paste would bring anything past the filter
  QTest::keyClick(form.Edit2, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(form.Edit2, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(form.Edit2->text(), "aZ9");
  EXPECT_EQ(messages_, QStringList(5, mess(37, 1)));
  // Typed unseen, as the new password of a user is.
  EXPECT_EQ(form.Edit2->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form.Edit3->echoMode(), QLineEdit::Password);
}

// Regression: Backspace was refused as a character that is no Latin letter or
// digit, and a mistyped password could not be mended.
TEST_F(LoginTest, UsersPasswordFieldEditsWithBackspaceDeleteAndArrows) {
  Tf_users form(environment(), services_);
  QTest::keyClicks(form.Edit2, "abcd");
  QTest::keyClick(form.Edit2, Qt::Key_Backspace);  // abc
  QTest::keyClick(form.Edit2, Qt::Key_Home);
  QTest::keyClick(form.Edit2, Qt::Key_Delete);  // bc
  // From the end, one step left puts the cursor between "b" and "c", so "X1" goes into the middle
  // and gives "bX1c". Appending at the end would give "bcX1".
  QTest::keyClick(form.Edit2, Qt::Key_End);
  QTest::keyClick(form.Edit2, Qt::Key_Left);
  QTest::keyClicks(form.Edit2, "X1");
  EXPECT_EQ(form.Edit2->text(), "bX1c");
  QTest::keyClick(form.Edit2, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(form.Edit2, Qt::Key_Backspace);  // all gone
  QTest::keyClicks(form.Edit2, "pw2");
  EXPECT_EQ(form.Edit2->text(), "pw2");
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
}

TEST_F(LoginTest, UsersWindowNamesABadLineOnce) {
  writeLines({scrambled("boss^b%B%1"), "typed by hand"});
  Tf_users form(environment(), services_);
  form.LoadUsers();
  // The second load meets the same bad line again, yet only one message may have come, and the
  // good user must not be listed twice.
  form.LoadUsers();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(pwdPath() + QStringLiteral(", строка 2"))) << messages_[0].toStdString();
  EXPECT_EQ(form.ComboBox1->items(), QStringList{"boss-Администратор"});
}

}  // namespace
