// The users file derado7RE.pwd: its records, the five roles and their rights, and the log-in's check.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace shell {
class Db;
class MessageTable;
}  // namespace shell

namespace admin {

// The users of one workplace: the file "derado7RE.pwd" in the program folder,
// one scrambled line (CryptString) per user. The plain record is
//   login, role mark, password, "%", full name, "%", cashier number
// e.g. "ivanov|12ab%Иванов И.И.%3". The format has no escapes, so no field
// may hold "%" and a login may hold neither a role mark nor "-". A whole
// line has both "%" and its line end; a line without them was cut short and
// is reported, never read as a user with a shorter password.

// The five roles, in the order of the users window's category list.
struct Role {
  QChar mark;
  int messageNumber;  // page 4 (loginform) holds the role text, e.g. "-Продавец"
  int rights;         // the rights level a log-in with this role gets
};
inline constexpr int kRoleCount = 5;
const Role& roleAt(int index);    // 0 administrator ... 4 accountant-analyst
int roleIndexOfMark(QChar mark);  // -1 when it is no role mark
bool isRoleMark(QChar mark);
// 7, 5, 3, 1 or 12; 1 when the mark is no role mark.
int rightsOfMark(QChar mark);
QString roleText(const shell::MessageTable& messages, QChar mark);
// The category list of the users window: the five role texts.
QStringList roleTexts(const shell::MessageTable& messages);

struct UserRecord {
  QString login;
  QChar mark;
  QString password;
  QString fullName;
  QString cashierNumber;

  // The entry of the user lists: login followed by the role text.
  QString entry(const shell::MessageTable& messages) const;
  bool operator==(const UserRecord&) const = default;
};

// The plain record of a user, and back. A record without a role mark gives
// nothing (no window lists it). The role mark is the first mark in the text:
// a login never holds one, so a mark inside a full name stays part of it.
QString recordText(const UserRecord& user);
std::optional<UserRecord> parseRecord(const QString& plain);

// The four lists the log-in window keeps side by side, one entry per user.
struct UserLists {
  QStringList entries;  // login + role text
  QStringList passwords;
  QStringList fullNames;
  QStringList cashierNumbers;
};
UserLists userLists(const std::vector<UserRecord>& users, const shell::MessageTable& messages);

enum class UsersFileStatus {
  Read,     // every line read
  Missing,  // no users file: the first start
  Damaged,  // some lines (or the whole file) could not be read; `problems` says which
};

struct UsersFileRead {
  UsersFileStatus status = UsersFileStatus::Missing;
  std::vector<UserRecord> users;  // in file order, damaged lines left out
  QStringList problems;           // each names the file and, for a bad line, its number
};

// What a command of the users window did, and the text to show.
struct UsersFileChange {
  bool ok = false;
  QString message;
};

// The add group of the users window.
struct NewUser {
  QString login;
  QString password;
  int roleIndex = -1;  // position in the category list; -1 none chosen
  QString fullName;
  QString cashierNumber;
};

class UsersFile {
 public:
  // A workplace has a handful of users; anything this big is not a users file.
  static constexpr qint64 kMaxSize = 1024 * 1024;

  static QString fileName();     // "derado7RE.pwd"
  static QString defaultPath();  // the file in the program folder

  explicit UsersFile(QString path = defaultPath());

  const QString& path() const { return path_; }
  bool exists() const;

  UsersFileRead read() const;

  // The users window's commands. Each rewrites the whole file through the
  // program's one writer of whole files, so a failed write leaves the old
  // file as it was; lines that cannot be read are carried over byte for byte.
  // A new user becomes the first line.
  UsersFileChange add(const NewUser& user, const shell::MessageTable& messages);
  // New password, full name and cashier number of `user` (found by login and role mark).
  UsersFileChange change(const UserRecord& user, const QString& password, const QString& fullName,
                         const QString& cashierNumber, const shell::MessageTable& messages);
  UsersFileChange remove(const UserRecord& user, const shell::MessageTable& messages);

 private:
  struct Line {
    QByteArray bytes;  // as found in the file, without its line end
    std::optional<UserRecord> record;
    bool terminated = true;  // false: the file ended inside this line
  };
  struct Content {
    bool readable = false;
    QString problem;  // why the file as a whole cannot be rewritten
    std::vector<Line> lines;
  };
  Content load(QStringList* problems) const;
  UsersFileChange save(const std::vector<Line>& lines) const;
  QString problemAt(int line, const QString& reason) const;

  QString path_;
};

// The log-in's password check.
struct LoginCheck {
  bool ok = false;
  int rights = 1;
  QString cashierFullName;
  QString cashierNumber;  // the register's operator password
};
// A user without a cashier number works on the register under its
// administrator password `registerAdminPassword`.
LoginCheck checkLogin(const UserRecord& user, const QString& typedPassword, const QString& registerAdminPassword);

// A successful log-in removes what unfinished sales left behind: lines of the
// reserved keys below 101 and the header and lines of document 0. The three
// deletes are committed (retaining) together; an error takes all three back
// and comes back as its text. With the connection closed nothing runs.
QString removeUnfinishedSales(shell::Db& db);

}  // namespace admin
