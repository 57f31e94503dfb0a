/*
 * Checks the scrambled users file from reading through adding, changing and removing users, then
 * the password check at login and the clearing of unfinished sales. Most file tests write lines by
 * hand into a temporary folder, run one command and compare the raw bytes afterwards, so a line
 * the command had no business with must come out unchanged. Expected lines are built from plain
 * text of the form login, role mark, password, %, full name, %, cashier number. The sales tests
 * work on a test database instead and look at what is left after a rollback.
 */
#include "admin/users_file.h"

#include "shell/crypt.h"
#include "shell/message_table.h"
#include "support/qt_printers.h"
#include "support/small_disk.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

using admin::NewUser;
using admin::UserRecord;
using admin::UsersFile;
using admin::UsersFileStatus;

namespace admin {
// Sits in the namespace of UserRecord because GoogleTest finds PrintTo by argument-dependent
// lookup; a failed comparison then shows the record as text.
static void PrintTo(const UserRecord& u, std::ostream* os) { *os << recordText(u).toStdString(); }
}  // namespace admin

namespace {

// One table, built on the first call and shared, so that plain tests and parameter lists can use
// it without a fixture object.
const shell::MessageTable& messages() {
  static const shell::MessageTable table;
  return table;
}
QString mess(int page, int number) { return messages().mess(page, number); }

// What CryptString makes of a plain record, as a line of the file: the
// format is pinned here, not by the writer under test.
QByteArray scrambled(const QString& plain) { return shell::CryptString(plain).toUtf8(); }

// A user as the windows name one: by login and role.
UserRecord who(const char* login, char16_t mark) { return {QString::fromUtf8(login), mark, {}, {}, {}}; }

// Gives each test its own empty folder, with file_ pointing at a file that does not exist until
// writeLines or a command creates it. The helpers go round UsersFile and deal in raw bytes, which
// keeps the checks independent of the reader and writer under test.
class UsersFileTest : public testing::Test {
 protected:
  QString path() const { return dir_.path() + QStringLiteral("/derado7RE.pwd"); }

  // Replaces the whole file, since WriteOnly truncates it; a test may call this repeatedly to
  // start afresh. Each line gets "\r\n", so a line without its end has to be written by other
  // means.
  void writeLines(const QList<QByteArray>& lines) const {
    QFile file(path());
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QByteArray& line : lines) file.write(line + "\r\n");
  }
  QByteArray contents() const {
    // A missing file and an empty one both come back as an empty array.
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QList<QByteArray> lines() const {
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty tail. The tail is dropped and one byte is
    // cut from each line, which is right only while each line ends in "\r\n".
    QList<QByteArray> result = contents().split('\n');
    if (!result.isEmpty() && result.back().isEmpty()) result.pop_back();
    for (QByteArray& line : result) line.chop(1);  // "\r"
    return result;
  }

  // Must stay declared before file_: members are initialised in this order, and path() reads dir_
  // to build file_.
  QTemporaryDir dir_;
  UsersFile file_{path()};
};

// A plain record next to the fields it must be read into. The name serves only to identify the
// case in test output.
struct RecordCase {
  const char* name;
  const char* plain;
  UserRecord expected;
};
// Without this GoogleTest would dump the bytes of the struct, and the cases, numbered by position,
// would be hard to tell apart.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class UsersFileRecords : public UsersFileTest, public testing::WithParamInterface<RecordCase> {};

// Each record read back from a file written by hand, one line per user.
TEST_P(UsersFileRecords, ReadsAHandWrittenLine) {
  const RecordCase& c = GetParam();
  writeLines({scrambled(QString::fromUtf8(c.plain))});
  const auto read = file_.read();
  EXPECT_EQ(read.status, UsersFileStatus::Read);
  // ASSERT and not EXPECT, because the next line indexes the first user.
  ASSERT_EQ(read.users.size(), 1u);
  EXPECT_EQ(read.users[0], c.expected);
  // and what the writer makes of the record reads back the same
  EXPECT_EQ(admin::parseRecord(admin::recordText(c.expected)), c.expected);
}

// The first mark ends the login and the two percent signs split the rest: "anna$pw%%5" gives login
// anna, mark $, password pw, an empty full name and cashier number 5.
INSTANTIATE_TEST_SUITE_P(
    Layouts, UsersFileRecords,
    testing::Values(RecordCase{"seller", "ivanov|12ab%Иванов И.И.%3", {"ivanov", u'|', "12ab", "Иванов И.И.", "3"}},
                    RecordCase{"administrator", "boss^Pw9%Босс%1", {"boss", u'^', "Pw9", "Босс", "1"}},
                    RecordCase{"manager_empty_full_name", "anna$pw%%5", {"anna", u'$', "pw", "", "5"}},
                    RecordCase{"chief_seller", "petr#x%П%30", {"petr", u'#', "x", "П", "30"}},
                    RecordCase{"accountant", "buh&q1%Бухова%2", {"buh", u'&', "q1", "Бухова", "2"}},
                    // a mark inside the full name stays there: the first mark is the role
                    RecordCase{"mark_in_full_name", "lee$p%Ли & Ко # 1%4", {"lee", u'$', "p", "Ли & Ко # 1", "4"}}));

TEST_F(UsersFileTest, KeepsFileOrderAndIgnoresRecordsWithoutRole) {
  // "nomark%x%1" has both percent signs but no role mark. It is left out without making the file
  // damaged, so the status stays Read and three users remain.
  writeLines({scrambled("b^1%B%1"), scrambled("nomark%x%1"), scrambled("a|2%A%2"), scrambled("c&3%C%3")});
  const auto read = file_.read();
  EXPECT_EQ(read.status, UsersFileStatus::Read);
  // The four lists run in parallel: index 1 is user a in each of them, and a list that skipped an
  // empty value would pair users with the wrong passwords.
  const auto lists = admin::userLists(read.users, messages());
  EXPECT_EQ(lists.entries, (QStringList{"b-Администратор", "a-Продавец", "c-Бух.аналитик"}));
  EXPECT_EQ(lists.passwords, (QStringList{"1", "2", "3"}));
  EXPECT_EQ(lists.fullNames, (QStringList{"B", "A", "C"}));
  EXPECT_EQ(lists.cashierNumbers, (QStringList{"1", "2", "3"}));
}

// The role index is the position in roleTexts, so the order of the two must agree. An unknown mark
// gets index -1 but still the rights level 1, the same as the seller's mark.
TEST(UsersRoles, MarksGiveRightsLevels) {
  const struct {
    char16_t mark;
    int rights;
    int roleIndex;
  } table[] = {{u'^', 7, 0}, {u'$', 5, 1}, {u'#', 3, 2}, {u'|', 1, 3}, {u'&', 12, 4}, {u'x', 1, -1}, {u'-', 1, -1}};
  for (const auto& row : table) {
    EXPECT_EQ(admin::rightsOfMark(QChar(row.mark)), row.rights) << char(row.mark);
    EXPECT_EQ(admin::roleIndexOfMark(QChar(row.mark)), row.roleIndex) << char(row.mark);
  }
  EXPECT_EQ(admin::roleTexts(messages()),
            (QStringList{"-Администратор", "-Менеджер", "-Шеф-продавец", "-Продавец", "-Бух.аналитик"}));
}

// A missing file has a status of its own and reports no problem, which keeps a first start
// distinct from a file that cannot be trusted.
TEST_F(UsersFileTest, MissingFileIsTheFirstStart) {
  const auto read = file_.read();
  EXPECT_EQ(read.status, UsersFileStatus::Missing);
  EXPECT_TRUE(read.users.empty());
  EXPECT_TRUE(read.problems.isEmpty());
}

// Holds raw bytes and not text, since some of the cases are not valid UTF-8.
struct DamagedCase {
  const char* name;
  QByteArray line;
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class UsersFileDamaged : public UsersFileTest, public testing::WithParamInterface<DamagedCase> {};

// A bad line is named with the file and its number; the users around it are still read.
TEST_P(UsersFileDamaged, NamesTheLineAndReadsTheRest) {
  // The bad line stands between two good ones, which shows that reading goes on after it. Line
  // numbers in the message count from 1, hence "строка 2" below.
  writeLines({scrambled("a^1%A%1"), GetParam().line, scrambled("b|2%B%2")});
  const auto read = file_.read();
  EXPECT_EQ(read.status, UsersFileStatus::Damaged);
  ASSERT_EQ(read.users.size(), 2u);
  EXPECT_EQ(read.users[0].login, "a");
  EXPECT_EQ(read.users[1].login, "b");
  ASSERT_EQ(read.problems.size(), 1);
  EXPECT_TRUE(read.problems[0].contains(path())) << read.problems[0].toStdString();
  EXPECT_TRUE(read.problems[0].contains(QStringLiteral("строка 2"))) << read.problems[0].toStdString();
}

// A record is whole only with both percent signs: "ivanov|12" has none and "ivanov|12ab%Иван" has
// one. The binary case passes its length because a constructor without one would stop at the
// leading zero byte.
INSTANTIATE_TEST_SUITE_P(
    Lines, UsersFileDamaged,
    testing::Values(DamagedCase{"not_scrambled", "ivanov|pw%Иванов%1"},
                    DamagedCase{"binary_junk", QByteArray("\x00\xff\xfe\x01junk\x7f", 10)},
                    DamagedCase{"prefix_then_invalid_utf8", QByteArray("Crypted\xc3\x28\xa0\xa1")},
                    // a character no scrambled byte can be
                    DamagedCase{"prefix_then_wide_character", QByteArray("Crypted") + QString("Ж").toUtf8()},
                    DamagedCase{"scrambled_control_characters", scrambled(QString("a^1%\x01\x02%1"))},
                    // Regression: a line cut short unscrambles all the same; it
                    // logged in with the part of the password before the cut.
                    DamagedCase{"cut_inside_the_password", scrambled("ivanov|12")},
                    DamagedCase{"cut_inside_the_full_name", scrambled("ivanov|12ab%Иван")},
                    DamagedCase{"cut_inside_the_login", scrambled("iva")}));

// Regression: the file ending inside its last line (the cashier number "12"
// cut to "1") passed for a whole record.
TEST_F(UsersFileTest, LastLineWithoutItsLineEndIsCutShortAndStaysSo) {
  // This text has its mark and both percent signs and would parse as user b with cashier number 1.
  // The missing line end is the only sign that something was lost.
  const QByteArray cut = scrambled("b|2%B%1");
  {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written directly because writeLines would end the last line.
    file.write(scrambled("a^1%A%1") + "\r\n" + cut);
  }
  auto read = file_.read();
  EXPECT_EQ(read.status, UsersFileStatus::Damaged);
  ASSERT_EQ(read.users.size(), 1u);
  EXPECT_EQ(read.users[0].login, "a");
  ASSERT_EQ(read.problems.size(), 1);
  EXPECT_TRUE(read.problems[0].contains(path() + QStringLiteral(", строка 2"))) << read.problems[0].toStdString();

  // A rewrite carries the cut line over as it is: a line end added now would
  // make it pass for a whole record.
  ASSERT_TRUE(file_.add({"c", "x9", 1, "Си", "4"}, messages()).ok);
  EXPECT_TRUE(contents().endsWith("\r\n" + cut)) << contents().toStdString();
  read = file_.read();
  EXPECT_EQ(read.status, UsersFileStatus::Damaged);
  // The new user c comes first and a follows; b is still left out after the rewrite.
  ASSERT_EQ(read.users.size(), 2u);
  EXPECT_EQ(read.users[0].login, "c");
  EXPECT_EQ(read.users[1].login, "a");
}

TEST_F(UsersFileTest, HugeFileIsRefusedWholeAndNeverRewritten) {
  {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each line is a valid record, so nothing but the size can be the reason for the refusal. The
    // loop stops at the first line that takes the file over the limit.
    const QByteArray line = scrambled("a^1%A%1") + "\r\n";
    while (file.size() <= UsersFile::kMaxSize) file.write(line);
  }
  const QByteArray before = contents();
  const auto read = file_.read();
  EXPECT_EQ(read.status, UsersFileStatus::Damaged);
  EXPECT_TRUE(read.users.empty());
  ASSERT_EQ(read.problems.size(), 1);
  EXPECT_TRUE(read.problems[0].contains(path()));

  // No users were read from this file, so a rewrite based on them would drop what it holds. The
  // bytes must therefore be the same after the refused call.
  const auto added = file_.add({"new", "pw1", 0, "", "1"}, messages());
  EXPECT_FALSE(added.ok);
  EXPECT_TRUE(added.message.contains(path())) << added.message.toStdString();
  EXPECT_EQ(contents(), before);
}

TEST_F(UsersFileTest, FirstUserCreatesTheFileInItsFormat) {
  // Blanks around the login are cut off, and role 0 is written as the mark ^. The message for a
  // newly created file, 7, differs from the 8 given when the file already exists.
  const auto added = file_.add({"  admin ", "abc1", 0, "Петров П.", "7"}, messages());
  EXPECT_TRUE(added.ok);
  EXPECT_EQ(added.message, mess(37, 7));
  EXPECT_EQ(contents(), scrambled("admin^abc1%Петров П.%7") + "\r\n");
}

TEST_F(UsersFileTest, NewUserComesFirstAndOtherLinesStayByteForByte) {
  // This line makes the file damaged for a reader, yet adding a user still succeeds and carries it
  // along in its place.
  const QByteArray junk = "left by hand";
  writeLines({scrambled("a^1%A%1"), junk, scrambled("b|2%B%2")});
  const auto added = file_.add({"c", "x9", 1, "Си", "4"}, messages());
  EXPECT_TRUE(added.ok);
  EXPECT_EQ(added.message, mess(37, 8));
  EXPECT_EQ(lines(), (QList<QByteArray>{scrambled("c$x9%Си%4"), scrambled("a^1%A%1"), junk, scrambled("b|2%B%2")}));
}

// Whatever a field may hold reads back exactly as it was written.
TEST_F(UsersFileTest, AddedRecordsReadBackExactly) {
  // The full names hold role marks, letters beyond Latin and the line separator U+2028. None of
  // them may end a field or a line. The login may be Cyrillic too, unlike the password.
  const NewUser users[] = {{"Ёжик", "Zz09", 4, "Ёлкина-Щукина Ю. «Ъ» € & ^ $", "30"},
                           // scrambled, "О" holds bytes that read as U+0085 (a line end to some readers)
                           {"s", "a", 3, QString::fromUtf8("ОxО \xe2\x80\xa8 ÿ"), "1"}};
  for (const NewUser& user : users) ASSERT_TRUE(file_.add(user, messages()).ok) << user.login.toStdString();
  const auto read = file_.read();
  EXPECT_EQ(read.status, UsersFileStatus::Read);
  ASSERT_EQ(read.users.size(), 2u);
  // Each new user goes to the top, so the one added first is read second. Roles 4 and 3 come back
  // as the marks & and |.
  EXPECT_EQ(read.users[1], (UserRecord{"Ёжик", u'&', "Zz09", users[0].fullName, "30"}));
  EXPECT_EQ(read.users[0], (UserRecord{"s", u'|', "a", users[1].fullName, "1"}));
}

struct RefusedCase {
  const char* name;
  NewUser user;
  QString message;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Runs each refusal against a file that already holds one user, comparing both the exact message
// and the bytes.
class UsersFileRefusedAdd : public UsersFileTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(UsersFileRefusedAdd, LeavesTheFileAsItWas) {
  // The login taken belongs to a manager here, while the case below asks for it with role 3: a
  // login is unique across roles.
  writeLines({scrambled("taken$1%T%1")});
  const QByteArray before = contents();
  const auto added = file_.add(GetParam().user, messages());
  EXPECT_FALSE(added.ok);
  EXPECT_EQ(added.message, GetParam().message);
  EXPECT_EQ(contents(), before);
}

// Shared with the refusals of change further down, where a full name with a percent sign gives the
// same second text.
const QString kBadLogin = QStringLiteral("Имя пользователя не может содержать символы - % ^ $ # | &");
const QString kBadField = QStringLiteral("Ф.И.О. и номер кассира не могут содержать символ %");

// A percent sign inside a field would move the ones after it: "x^pw%100% Иванов%1" would end the
// full name at "100". A login of one blank counts as empty, since it is trimmed before the check.
INSTANTIATE_TEST_SUITE_P(
    Inputs, UsersFileRefusedAdd,
    testing::Values(RefusedCase{"empty_login", {" ", "pw", 0, "", "1"}, mess(37, 10)},
                    RefusedCase{"empty_password", {"x", "", 0, "", "1"}, mess(37, 10)},
                    RefusedCase{"taken_login_other_role", {"taken", "pw", 3, "", "1"}, mess(37, 9)},
                    RefusedCase{"password_not_latin", {"x", "пароль", 0, "", "1"}, mess(37, 1)},
                    RefusedCase{"password_with_blank", {"x", "a b", 0, "", "1"}, mess(37, 1)},
                    RefusedCase{"no_category", {"x", "pw", -1, "", "1"}, "Выберите категорию пользователя!"},
                    RefusedCase{"login_with_hyphen", {"a-b", "pw", 0, "", "1"}, kBadLogin},
                    RefusedCase{"login_with_mark", {"a|b", "pw", 0, "", "1"}, kBadLogin},
                    RefusedCase{"login_with_percent", {"a%b", "pw", 0, "", "1"}, kBadLogin},
                    RefusedCase{"full_name_with_percent", {"x", "pw", 0, "100% Иванов", "1"}, kBadField},
                    // such a character could scramble into a line end
                    RefusedCase{"full_name_with_control", {"x", "pw", 0, QString("a\x11z"), "1"}, kBadField}));

TEST_F(UsersFileTest, ChangeKeepsLoginAndRoleAndOtherLines) {
  const QByteArray junk = "Cryptedjunk\xff";
  writeLines({scrambled("a^1%A%1"), scrambled("mgr$old%Старое%2"), junk, scrambled("z|3%Z%3")});
  // The record to change is found by login and mark. Password and full name are trimmed before
  // they are written, and the line keeps its second place in the file.
  const auto changed = file_.change({"mgr", u'$', "old", "Старое", "2"}, " new1 ", " Новое Ф. ", "9", messages());
  EXPECT_TRUE(changed.ok);
  EXPECT_EQ(changed.message, mess(37, 6) + " mgr (Новое Ф.)");
  EXPECT_EQ(lines(),
            (QList<QByteArray>{scrambled("a^1%A%1"), scrambled("mgr$new1%Новое Ф.%9"), junk, scrambled("z|3%Z%3")}));
}

TEST_F(UsersFileTest, ChangeRefusals) {
  // Runs before any file exists, which has a message of its own.
  EXPECT_EQ(file_.change({"a", u'^', "1", "", "1"}, "p", "", "1", messages()).message, mess(37, 5));
  writeLines({scrambled("a^1%A%1")});
  const QByteArray before = contents();
  // Each row has one fault in the password or the full name. The user itself exists, so a refusal
  // cannot come from a failed search.
  const struct {
    UserRecord user;
    QString password;
    QString fullName;
    QString message;
  } table[] = {
      {who("a", u'^'), "  ", "A", mess(37, 10)},  // could never log in
      {who("a", u'^'), "a.b", "A", "Пароль не может содержать символы % и ."},
      {who("a", u'^'), "a%b", "A", "Пароль не может содержать символы % и ."},
      {who("a", u'^'), "ok", "A%", kBadField},
  };
  for (const auto& row : table) {
    const auto changed = file_.change(row.user, row.password, row.fullName, "1", messages());
    EXPECT_FALSE(changed.ok);
    EXPECT_EQ(changed.message, row.message) << row.password.toStdString();
  }
  // same login, another role: not this user
  const auto other = file_.change({"a", u'$', "", "", ""}, "ok", "A", "1", messages());
  EXPECT_FALSE(other.ok);
  EXPECT_TRUE(other.message.contains(path())) << other.message.toStdString();
  EXPECT_EQ(contents(), before);
}

// Deleting works for every role and leaves the other lines byte for byte.
TEST_F(UsersFileTest, RemoveEachRoleKeepsTheOthers) {
  // The second administrator a2 lets a be removed without hitting the rule on the last
  // administrator. Its login also begins with "a", so a match on the beginning alone would take
  // the wrong line.
  const QList<QByteArray> all = {scrambled("a^1%A%1"), scrambled("m$2%M%2"), scrambled("c#3%C%3"),
                                 scrambled("s|4%S%4"), scrambled("b&5%B%5"), scrambled("a2^6%A2%6"),
                                 "hand-made line"};
  const UserRecord users[] = {who("a", u'^'), who("m", u'$'), who("c", u'#'), who("s", u'|'), who("b", u'&')};
  for (int i = 0; i < 5; ++i) {
    // Restores all seven lines, so each role is removed from the same starting file.
    writeLines(all);
    const auto removed = file_.remove(users[i], messages());
    EXPECT_TRUE(removed.ok) << i;
    EXPECT_EQ(removed.message, mess(37, 3) + users[i].entry(messages()));
    QList<QByteArray> expected = all;
    // Works because users and all list the five roles in the same order.
    expected.removeAt(i);
    EXPECT_EQ(lines(), expected) << i;
  }
}

// Goes through the refusals in turn: no file, one user left, the last administrator beside a
// seller, and a user who is not there. The same message covers the second and third.
TEST_F(UsersFileTest, RemoveRefusals) {
  EXPECT_EQ(file_.remove(who("a", u'^'), messages()).message, mess(37, 2));

  writeLines({scrambled("a^1%A%1")});
  EXPECT_EQ(file_.remove(who("a", u'^'), messages()).message, mess(37, 4));  // the last user

  writeLines({scrambled("a^1%A%1"), scrambled("s|2%S%2")});
  const QByteArray before = contents();
  EXPECT_EQ(file_.remove(who("a", u'^'), messages()).message, mess(37, 4));  // the last administrator
  EXPECT_TRUE(file_.remove(who("x", u'|'), messages()).message.contains(path()));
  EXPECT_EQ(contents(), before);

  // Removing the seller leaves the administrator alone, which is allowed; the rule looks at who
  // would remain.
  EXPECT_TRUE(file_.remove(who("s", u'|'), messages()).ok);  // with two users one may go
}

// The folder does not exist, so the file can be neither read nor created, and the failure must
// come back as a message with the path.
TEST(UsersFileSave, UnwritableFolderIsReportedWithThePath) {
  UsersFile file(QStringLiteral("/nonexistent-folder-of-users/derado7RE.pwd"));
  const auto added = file.add({"a", "pw", 0, "", "1"}, messages());
  EXPECT_FALSE(added.ok);
  EXPECT_TRUE(added.message.contains(file.path())) << added.message.toStdString();
}

// Each command rewrites the file; on a disk with no room left the file of
// every user stays as it was, nothing is left beside it, and the message
// names the file and the full disk.
TEST(UsersFileSave, AFullDiskKeepsTheUsersAndSaysSo) {
  // Two users, because removing s has to be allowed once there is room; with s alone the command
  // would be refused for another reason.
  const QByteArray before = scrambled("a^1%A%1") + "\r\n" + scrambled("s|2%S%2") + "\r\n";
  const struct {
    const char* name;
    std::function<admin::UsersFileChange(UsersFile&)> command;
  } commands[] = {
      {"add",
       [](UsersFile& f) {
         return f.add({"new", "pw1", 0, "", "1"}, messages());
       }},
      {"change", [](UsersFile& f) { return f.change(who("s", u'|'), "pw2", "S", "2", messages()); }},
      {"remove", [](UsersFile& f) { return f.remove(who("s", u'|'), messages()); }},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    // Made anew for each command, so none starts from a file another has already rewritten.
    testsupport::SmallDisk disk;
    DERADO7RE_NEED_SMALL_DISK(disk);
    disk.fillHolding(UsersFile::fileName(), before);
    UsersFile file(disk.file(UsersFile::fileName()));
    const admin::UsersFileChange failed = c.command(file);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(disk.keptOlder(UsersFile::fileName(), failed.message, before));
    disk.release();
    // The same command succeeds after the space is released, which shows that the lack of room
    // alone caused the failure.
    EXPECT_TRUE(c.command(file).ok);
    EXPECT_NE(disk.read(UsersFile::fileName()), before);
  }
}

TEST(UsersLogin, ChecksThePasswordExactly) {
  const UserRecord user{"a", u'#', "Secret1", "Шеф", "4"};
  const struct {
    QString typed;
    bool ok;
  } table[] = {{"Secret1", true}, {"secret1", false}, {"Secret", false}, {"Secret1 ", false}, {"", false}};
  for (const auto& row : table) {
    // The comparison takes in case, length and trailing blanks. The rights are filled in even when
    // the password is wrong, so a caller must look at ok first.
    const auto check = admin::checkLogin(user, row.typed, "30");
    EXPECT_EQ(check.ok, row.ok) << row.typed.toStdString();
    EXPECT_EQ(check.rights, 3);
  }
  // a stored empty password never lets anybody in
  EXPECT_FALSE(admin::checkLogin({"b", u'^', "", "", ""}, "", "30").ok);
  // without a cashier number the register's administrator password serves
  EXPECT_EQ(admin::checkLogin({"b", u'^', "p", "", "  "}, "p", "30").cashierNumber, "30");
  EXPECT_EQ(admin::checkLogin(user, "Secret1", "30").cashierNumber, "4");
}

TEST(UsersLogin, RemovesLeftoversOfUnfinishedSales) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  db.exec("insert into TDRASCHOD (FID, FNUMDOC) values (?, ?)", {0, "0"});
  db.exec("insert into TDRASCHOD (FID, FNUMDOC) values (?, ?)", {5, "5"});
  // A line goes when its FID is 100 or less, or when its document number is "0". So 100 goes
  // though document 5 exists, 101 stays, 150 goes for its number, and 151 stays though no header 7
  // was inserted.
  const struct {
    int fid;
    const char* numdoc;
    bool stays;
  } lines[] = {{50, "5", false}, {100, "5", false}, {101, "5", true}, {150, "0", false}, {151, "7", true}};
  for (const auto& line : lines)
    db.exec("insert into TDDRASCHOD (FID, FNUMDOC) values (?, ?)", {line.fid, line.numdoc});
  db.commit();

  EXPECT_EQ(admin::removeUnfinishedSales(db), QString());
  db.rollback();  // what was removed is committed already
  QStringList left;
  auto rows = db.exec("select FID from TDDRASCHOD order by FID");
  while (rows.next()) left << rows.value(0).toString();
  EXPECT_EQ(left, (QStringList{"101", "151"}));
  EXPECT_EQ(db.scalar("select count(*) from TDRASCHOD where FID=0").toInt(), 0);
  // Only the header of document 0 is removed; document 5 keeps its own.
  EXPECT_EQ(db.scalar("select count(*) from TDRASCHOD").toInt(), 1);

  db.close();
  EXPECT_EQ(admin::removeUnfinishedSales(db), QString());  // closed: nothing to do
}

// The three deletes go together: when the last one is refused, the header
// of document 0 and the reserved lines are all still there.
TEST(UsersLogin, UnfinishedSalesAreRemovedWholeOrNotAtAll) {
  testsupport::TestDatabase database;
  shell::Db& db = database.db();
  db.exec("insert into TDRASCHOD (FID, FNUMDOC) values (?, ?)", {0, "0"});
  db.exec("insert into TDDRASCHOD (FID, FNUMDOC) values (?, ?)", {50, "5"});
  db.exec("insert into TDDRASCHOD (FID, FNUMDOC) values (?, ?)", {150, "0"});
  db.exec("create exception E_TEST_NO_DELETE 'refused by the test'");
  // Commits the rows and the exception before the trigger that names it is created.
  db.commit();
  db.exec(
      "create trigger TEST_NO_DELETE for TDDRASCHOD active before delete position 0 as "
      "begin if (old.FID >= 101) then exception E_TEST_NO_DELETE; end");
  db.commit();

  const QString error = admin::removeUnfinishedSales(db);
  // The database's own text must reach the caller, since the returned string is the only report of
  // the failure.
  EXPECT_TRUE(error.contains("refused by the test")) << error.toStdString();
  // Ends whatever is still open, so the rows read next are the committed ones.
  db.rollback();
  QStringList left;
  auto rows = db.exec("select FID from TDDRASCHOD order by FID");
  while (rows.next()) left << rows.value(0).toString();
  EXPECT_EQ(left, (QStringList{"50", "150"}));
  EXPECT_EQ(db.scalar("select count(*) from TDRASCHOD where FID=0").toInt(), 1);
}

}  // namespace
