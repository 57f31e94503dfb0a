/*
 * Keeps the list of users in a text file with one scrambled record per line, and changes it by
 * rewriting the whole file. Loading turns the bytes into lines that hold the original bytes and,
 * if the text unscrambles to a whole record, the parsed user. Reading hands out those users with
 * the problems found; adding, changing and removing load afresh, alter the lines in memory and
 * save them. Lines that could not be understood travel along byte for byte, so an edit does not
 * lose them. The log-in check and the clearing of leftover sales rows work apart from the file.
 */
#include "admin/users_file.h"

#include "shell/crypt.h"
#include "shell/db.h"
#include "shell/message_table.h"
#include "shell/posting_unit.h"
#include "shell/program_folder.h"
#include "shell/whole_file.h"

#include <QFile>
#include <QStringDecoder>
#include <array>
#include <utility>

namespace admin {

namespace {

constexpr int kLoginPage = 4;   // loginform: role texts
constexpr int kUsersPage = 37;  // users: the users window's messages

// The order is part of the contract: NewUser::roleIndex indexes this table, and entry 0 is the
// administrator that remove() protects. The marks are stored inside the records, so changing one
// makes existing lines parse differently or not at all.
const std::array<Role, kRoleCount> kRoles = {{
    {QChar(u'^'), 1, 7},    // administrator
    {QChar(u'$'), 2, 5},    // manager
    {QChar(u'#'), 3, 3},    // chief seller
    {QChar(u'|'), 4, 1},    // seller
    {QChar(u'&'), 12, 12},  // accountant-analyst
}};

const QString kScramblePrefix = QStringLiteral("Crypted");
const QChar kFieldSeparator = u'%';

bool hasControlCharacter(const QString& text) {
  for (const QChar c : text)
    if (c.category() == QChar::Other_Control) return true;
  return false;
}

// A login is the key of a user and the part of a list entry before its first
// "-": it must not make the record or the entry ambiguous.
bool validLogin(const QString& login) {
  // A control character such as a line feed would make load() reject the record when it is read
  // back.
  if (hasControlCharacter(login) || login.contains(kFieldSeparator) || login.contains(u'-')) return false;
  // parseRecord() ends the login at the first role mark. A seller "a$b" with password "pw" would
  // be written as "a$b|pw" and come back as manager "a" with password "b|pw".
  for (const QChar c : login)
    if (isRoleMark(c)) return false;
  return true;
}

// A "%" shifts the fields after it: full name "A%B" with cashier number "5" would be read back as
// name "A" and number "B%5". Role marks are harmless here, since the parser looks for one only up
// to the end of the login.
bool validField(const QString& text) { return !hasControlCharacter(text) && !text.contains(kFieldSeparator); }

// True for an empty text as well, so add() tests for an empty password first.
bool latinLettersAndDigits(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Explicit ranges, because QChar::isLetter() would also accept Cyrillic letters that look like
    // Latin ones.
    if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))) return false;
  }
  return true;
}

QString invalidLoginText() { return QStringLiteral("Имя пользователя не может содержать символы - % ^ $ # | &"); }
QString invalidFieldText() { return QStringLiteral("Ф.И.О. и номер кассира не могут содержать символ %"); }
// The log-in field never takes a "." into the password, so such a password
// could never be typed.
QString invalidPasswordText() { return QStringLiteral("Пароль не может содержать символы % и ."); }
QString noRoleText() { return QStringLiteral("Выберите категорию пользователя!"); }

QByteArray scrambledLine(const UserRecord& user) { return shell::CryptString(recordText(user)).toUtf8(); }

// The mark belongs to the identity: the same login under another role does not match. Logins are
// compared trimmed because a record read from the file keeps any spaces around its login.
bool sameUser(const UserRecord& a, const UserRecord& b) {
  return a.login.trimmed() == b.login.trimmed() && a.mark == b.mark;
}

}  // namespace

// The index must be 0 to kRoleCount - 1; at() throws std::out_of_range otherwise, for a negative
// index too, since the cast makes it huge.
const Role& roleAt(int index) { return kRoles.at(static_cast<size_t>(index)); }

int roleIndexOfMark(QChar mark) {
  for (int i = 0; i < kRoleCount; ++i)
    if (kRoles[static_cast<size_t>(i)].mark == mark) return i;
  return -1;
}

bool isRoleMark(QChar mark) { return roleIndexOfMark(mark) >= 0; }

// An unknown mark gets rights 1 instead of an error.
int rightsOfMark(QChar mark) {
  const int index = roleIndexOfMark(mark);
  return index < 0 ? 1 : roleAt(index).rights;
}

QString roleText(const shell::MessageTable& messages, QChar mark) {
  const int index = roleIndexOfMark(mark);
  return index < 0 ? QString() : messages.mess(kLoginPage, roleAt(index).messageNumber);
}

// Same order as kRoles, so a position in this list can be used as a role index.
QStringList roleTexts(const shell::MessageTable& messages) {
  QStringList texts;
  for (const Role& role : kRoles) texts << messages.mess(kLoginPage, role.messageNumber);
  return texts;
}

QString UserRecord::entry(const shell::MessageTable& messages) const { return login + roleText(messages, mark); }

// Seller "ann" with password "pw", name "Ann Lee" and number "12" becomes "ann|pw%Ann Lee%12".
// Both separators are written even when the fields are empty ("ann|pw%%"), and load() relies on
// that to recognise a whole record.
QString recordText(const UserRecord& user) {
  return user.login + user.mark + user.password + kFieldSeparator + user.fullName + kFieldSeparator +
         user.cashierNumber;
}

// Splits at the first role mark, then at the first two separators. Missing separators just leave
// the later fields empty; load() refuses such records before calling this.
std::optional<UserRecord> parseRecord(const QString& plain) {
  qsizetype markAt = -1;
  for (qsizetype i = 0; i < plain.size(); ++i) {
    if (isRoleMark(plain[i])) {
      markAt = i;
      break;
    }
  }
  if (markAt < 0) return std::nullopt;

  UserRecord user;
  user.login = plain.left(markAt);
  user.mark = plain[markAt];
  const QString rest = plain.mid(markAt + 1);
  const qsizetype first = rest.indexOf(kFieldSeparator);
  if (first < 0) {
    user.password = rest;
    return user;
  }
  user.password = rest.left(first);
  const QString tail = rest.mid(first + 1);
  const qsizetype second = tail.indexOf(kFieldSeparator);
  user.fullName = second < 0 ? tail : tail.left(second);
  // Whatever follows the second separator goes into the cashier number, further "%" included.
  if (second >= 0) user.cashierNumber = tail.mid(second + 1);
  return user;
}

// The four lists run in parallel: position i is the same user in each. Empty values are appended
// too, or the lists would drift apart.
UserLists userLists(const std::vector<UserRecord>& users, const shell::MessageTable& messages) {
  UserLists lists;
  for (const UserRecord& user : users) {
    lists.entries << user.entry(messages);
    lists.passwords << user.password;
    lists.fullNames << user.fullName;
    lists.cashierNumbers << user.cashierNumber;
  }
  return lists;
}

QString UsersFile::fileName() { return QStringLiteral("derado7RE.pwd"); }

QString UsersFile::defaultPath() { return shell::programFolder() + fileName(); }

UsersFile::UsersFile(QString path) : path_(std::move(path)) {}

bool UsersFile::exists() const { return QFile::exists(path_); }

// A line of 0 or less means the problem concerns the file as a whole.
QString UsersFile::problemAt(int line, const QString& reason) const {
  if (line <= 0) return QStringLiteral("Файл паролей %1: %2").arg(path_, reason);
  return QStringLiteral("Файл паролей %1, строка %2: %3").arg(path_).arg(line).arg(reason);
}

// The problems list may be null when the caller needs only the content. A failure of the whole
// file is also left in content.problem, which the editing methods return to their caller.
UsersFile::Content UsersFile::load(QStringList* problems) const {
  Content content;
  auto report = [problems](const QString& text) {
    if (problems) *problems << text;
  };

  QFile file(path_);
  // A missing file counts as readable and empty, which lets add() create the first one.
  if (!file.exists()) {
    content.readable = true;
    return content;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    content.problem = problemAt(0, QStringLiteral("не читается (%1)").arg(file.errorString()));
    report(content.problem);
    return content;
  }
  // Asking for one byte over the limit tells a file of exactly kMaxSize from a larger one without
  // reading all of the latter.
  const QByteArray all = file.read(kMaxSize + 1);
  if (file.error() != QFileDevice::NoError) {
    content.problem = problemAt(0, QStringLiteral("не читается (%1)").arg(file.errorString()));
    report(content.problem);
    return content;
  }
  if (all.size() > kMaxSize) {
    content.problem = problemAt(0, QStringLiteral("больше %1 байт, это не файл паролей").arg(kMaxSize));
    report(content.problem);
    return content;
  }

  content.readable = true;
  // "A\r\nB\r\n" splits into "A\r", "B\r" and an empty part that is skipped below. "A\r\nB" leaves
  // "B" as the last part without "\r", and so not terminated.
  const QList<QByteArray> parts = all.split('\n');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    QByteArray bytes = parts[i];
    // Every line is written with its line end: a last line without one was
    // cut short (a full disk, a copy broken off).
    const bool terminated = i + 1 < parts.size() || bytes.endsWith('\r');
    if (bytes.endsWith('\r')) bytes.chop(1);
    if (bytes.trimmed().isEmpty()) continue;  // a blank line carries no user
    // Blank lines are skipped but still counted, so the number matches what a text editor shows.
    const int lineNumber = static_cast<int>(i + 1);

    // Starts without a record; the raw bytes are what save() writes back if the checks below fail.
    Line line{bytes, std::nullopt, terminated};
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError() means something only after
    // this line.
    const QString text = decoder(bytes);
    // Only what CryptString wrote comes back exactly through it; a plain
    // line typed by hand is no record either, whatever it looks like.
    if (decoder.hasError() || !text.startsWith(kScramblePrefix)) {
      report(problemAt(lineNumber, QStringLiteral("строка не зашифрована")));
    } else {
      // The first failed check gives the one problem reported for the line. The line end is needed
      // as a check of its own: "ann|pw%Ann Lee%12" cut to "ann|pw%Ann Lee%1" still has both
      // separators.
      const QString plain = shell::UnCryptString(text);
      // The scrambling goes character by character, so a line cut anywhere
      // still unscrambles: only the shape of the record shows the cut.
      if (shell::CryptString(plain) != text || hasControlCharacter(plain))
        report(problemAt(lineNumber, QStringLiteral("строку не удается расшифровать")));
      else if (plain.count(kFieldSeparator) < 2)
        report(problemAt(lineNumber, QStringLiteral("запись неполная: нет всех полей пользователя")));
      else if (!terminated)
        report(problemAt(lineNumber, QStringLiteral("строка оборвана: нет конца строки")));
      else
        line.record = parseRecord(plain);  // none without a role mark: listed nowhere
    }
    content.lines.push_back(std::move(line));
  }
  return content;
}

UsersFileRead UsersFile::read() const {
  UsersFileRead result;
  // load() treats a missing file like an empty one, so the missing file is told apart here, before
  // the status is set.
  if (!exists()) return result;
  const Content content = load(&result.problems);
  for (const Line& line : content.lines)
    if (line.record) result.users.push_back(*line.record);
  // Damaged does not mean empty: the users from the good lines are still in the result.
  result.status = result.problems.isEmpty() ? UsersFileStatus::Read : UsersFileStatus::Damaged;
  return result;
}

UsersFileChange UsersFile::save(const std::vector<Line>& lines) const {
  QByteArray bytes;
  // The loop must go by reference, since the last line is recognised by its address. Lines that
  // ended in a bare "\n" are written back with "\r\n".
  for (const Line& line : lines) {
    bytes += line.bytes;
    // A line found cut short stays so (it is always the last one): a line
    // end added now would make it pass for a whole record.
    if (line.terminated || &line != &lines.back()) bytes += "\r\n";
  }
  const QString error = shell::writeWholeFile(path_, bytes);
  if (error.isEmpty()) return {true, {}};
  return {false, QStringLiteral("Список пользователей не сохранён. ") + error};
}

// Every check comes before save(), so a refusal leaves the file as it was.
UsersFileChange UsersFile::add(const NewUser& user, const shell::MessageTable& messages) {
  const QString login = user.login.trimmed();
  if (login.isEmpty() || user.password.trimmed().isEmpty()) return {false, messages.mess(kUsersPage, 10)};
  if (!validLogin(login)) return {false, invalidLoginText()};
  if (!latinLettersAndDigits(user.password)) return {false, messages.mess(kUsersPage, 1)};
  // A record without a role mark would be a user that no list shows.
  if (user.roleIndex < 0 || user.roleIndex >= kRoleCount) return {false, noRoleText()};
  if (!validField(user.fullName) || !validField(user.cashierNumber)) return {false, invalidFieldText()};

  // Taken before saving, because save() creates the file; it decides between messages 7 and 8 at
  // the end.
  const bool existed = exists();
  Content content = load(nullptr);
  if (!content.readable) return {false, content.problem};
  // Stricter than sameUser(): a login may not be taken again even under another role.
  for (const Line& line : content.lines)
    if (line.record && line.record->login.trimmed() == login) return {false, messages.mess(kUsersPage, 9)};

  const UserRecord record{login, roleAt(user.roleIndex).mark, user.password, user.fullName, user.cashierNumber};
  // New users go to the front, so a last line that was cut short stays last, where save() expects
  // it.
  content.lines.insert(content.lines.begin(), Line{scrambledLine(record), record, true});
  UsersFileChange saved = save(content.lines);
  if (!saved.ok) return saved;
  return {true, messages.mess(kUsersPage, existed ? 8 : 7)};
}

// The given user only selects the record by login and mark, neither of which can be changed here;
// the other three values replace the stored ones.
UsersFileChange UsersFile::change(const UserRecord& user, const QString& password, const QString& fullName,
                                  const QString& cashierNumber, const shell::MessageTable& messages) {
  if (!exists()) return {false, messages.mess(kUsersPage, 5)};
  const QString newPassword = password.trimmed();
  const QString newFullName = fullName.trimmed();
  // An empty password could never log in: the log-in refuses it.
  if (newPassword.isEmpty()) return {false, messages.mess(kUsersPage, 10)};
  if (!validField(newPassword) || newPassword.contains(u'.')) return {false, invalidPasswordText()};
  if (!validField(newFullName) || !validField(cashierNumber)) return {false, invalidFieldText()};

  Content content = load(nullptr);
  if (!content.readable) return {false, content.problem};
  const QString login = user.login.trimmed();
  bool found = false;
  // Does not stop at the first match, so repeated records of the same user all get the new values.
  for (Line& line : content.lines) {
    if (!line.record || !sameUser(*line.record, user)) continue;
    const UserRecord record{login, user.mark, newPassword, newFullName, cashierNumber};
    line = Line{scrambledLine(record), record, true};
    found = true;
  }
  if (!found) return {false, problemAt(0, QStringLiteral("пользователь %1 не найден").arg(user.entry(messages)))};
  UsersFileChange saved = save(content.lines);
  if (!saved.ok) return saved;
  return {true, messages.mess(kUsersPage, 6) + u' ' + login + QStringLiteral(" (") + newFullName + u')'};
}

UsersFileChange UsersFile::remove(const UserRecord& user, const shell::MessageTable& messages) {
  if (!exists()) return {false, messages.mess(kUsersPage, 2)};
  Content content = load(nullptr);
  if (!content.readable) return {false, content.problem};

  // Only lines with a record count as users; unreadable ones are kept in the file but cannot stand
  // in for a remaining user or administrator.
  int users = 0;
  int administratorsLeft = 0;
  bool found = false;
  std::vector<Line> kept;
  for (Line& line : content.lines) {
    if (line.record) ++users;
    if (line.record && sameUser(*line.record, user)) {
      found = true;
      continue;
    }
    // Reached only by records that stay. With one administrator and one seller, removing the
    // administrator leaves 0 here and is refused, while removing the seller leaves 1 and goes
    // through.
    if (line.record && line.record->mark == roleAt(0).mark) ++administratorsLeft;
    kept.push_back(std::move(line));
  }
  // The last user, and the last administrator, stay: without one nobody
  // could manage the users any more.
  if (users < 2 || (found && user.mark == roleAt(0).mark && administratorsLeft == 0))
    return {false, messages.mess(kUsersPage, 4)};
  if (!found) return {false, problemAt(0, QStringLiteral("пользователь %1 не найден").arg(user.entry(messages)))};
  UsersFileChange saved = save(kept);
  if (!saved.ok) return saved;
  return {true, messages.mess(kUsersPage, 3) + user.entry(messages)};
}

// The rights and cashier data are filled in even when the password is wrong, so the caller must
// look at ok first. The password is compared exactly, without trimming, and an empty one never
// matches.
LoginCheck checkLogin(const UserRecord& user, const QString& typedPassword, const QString& registerAdminPassword) {
  LoginCheck check;
  check.ok = !typedPassword.isEmpty() && typedPassword == user.password;
  check.rights = rightsOfMark(user.mark);
  check.cashierFullName = user.fullName;
  const QString number = user.cashierNumber.trimmed();
  // A user without a cashier number gets the register administrator password in its place.
  check.cashierNumber = number.isEmpty() ? registerAdminPassword : number;
  return check;
}

QString removeUnfinishedSales(shell::Db& db) {
  // Without a connection nothing is deleted, and the empty result is the same as on success.
  if (!db.isConnected()) return {};
  // FNUMDOC is text: document 0 is bound as its number text.
  const std::pair<QString, QVariant> statements[] = {
      {QStringLiteral(R"(delete from "TDDRASCHOD" where "FID"<?)"), 101},
      {QStringLiteral(R"(delete from "TDRASCHOD" where "FID"=?)"), 0},
      {QStringLiteral(R"(delete from "TDDRASCHOD" where "FNUMDOC"=?)"), QStringLiteral("0")},
  };
  // The commit is reached only if all three statements ran; a DbError from any of them skips it
  // and comes back to the caller as text.
  try {
    // All three or none: the lines of document 0 never outlive its header.
    shell::PostingUnit unit(db);
    for (const auto& [sql, value] : statements) db.exec(sql, {value});
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  } catch (const shell::DbError& error) {
    return error.text();
  }
  return {};
}

}  // namespace admin
