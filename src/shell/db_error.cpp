#include "shell/db_error.h"

#include "shell/whole_file.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace shell {

namespace {

bool saysDiskFull(const QString& serverMessage) {
  // The system's words reach us in the process's language.
  static const char* const kWords[] = {"No space left on device", "Disk quota exceeded",
                                       "На устройстве не осталось свободного места", "Превышена дисковая квота"};
  for (const char* words : kWords)
    if (serverMessage.contains(QString::fromUtf8(words), Qt::CaseInsensitive)) return true;
  return false;
}

// For a full disk, the folder and what to do; the engine's words and the
// statement would only confuse the operator.
QString diskFullText(const QString& serverMessage) {
  // I/O error during "write" operation for file "/path/shop.fdb" - ...
  static const QRegularExpression kFile(QStringLiteral("for file \"([^\"]+)\""));
  const QRegularExpressionMatch file = kFile.match(serverMessage);
  return diskFullMessage(file.hasMatch() ? QFileInfo(file.captured(1)).absolutePath() : QString()) +
         QStringLiteral(".\nОперация отменена, ничего не записано. Освободите место на диске и повторите.");
}

bool saysConnectionLost(const QString& what, const QString& serverMessage) {
  if (what.startsWith(connectionLostText())) return true;
  // A first connect that fails is told in the client's own words.
  if (what.startsWith(QStringLiteral("Не удалось подключиться"))) return false;
  // The client's words for a connection that broke under a statement, and
  // for a server that cannot be reached again.
  static const char* const kWords[] = {"Error writing data to the connection",
                                       "Error reading data from the connection",
                                       "connection lost to database",
                                       "Unable to complete network request",
                                       "connection shutdown",
                                       "Connection refused",
                                       "connection reset"};
  for (const char* words : kWords)
    if (serverMessage.contains(QString::fromUtf8(words), Qt::CaseInsensitive)) return true;
  // The database itself shut down on the server ("database ... shutdown").
  static const QRegularExpression kShutdown(QStringLiteral("^database .* shutdown"),
                                            QRegularExpression::CaseInsensitiveOption);
  return kShutdown.match(serverMessage).hasMatch();
}

QString messageOf(const QString& what, const QString& serverMessage) {
  if (saysDiskFull(serverMessage)) return diskFullText(serverMessage);
  if (saysConnectionLost(what, serverMessage)) return connectionLostText();
  return what + QStringLiteral(": ") + serverMessage;
}

}  // namespace

QString connectionLostText() {
  return QStringLiteral(
      "Потеряна связь с базой данных: сервер не отвечает. Операция не выполнена. Когда сервер снова будет доступен, "
      "повторите её: программа подключится сама.");
}

DbError::DbError(const QString& what, const QString& statement, const QString& serverMessage)
    : std::runtime_error(messageOf(what, serverMessage).toStdString()),
      what_(what),
      statement_(statement),
      serverMessage_(serverMessage) {}

bool DbError::isUpdateConflict() const {
  return serverMessage_.contains(QStringLiteral("update conflicts with concurrent update"), Qt::CaseInsensitive) ||
         serverMessage_.contains(QStringLiteral("deadlock"), Qt::CaseInsensitive) ||
         serverMessage_.contains(QStringLiteral("lock time-out"), Qt::CaseInsensitive) ||
         (serverMessage_.contains(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint"),
                                  Qt::CaseInsensitive) &&
          serverMessage_.contains(QStringLiteral("\"PK_TOSTATOK_LAST\"")));
}

bool DbError::isLockTimeout() const {
  // isc_lock_timeout where the server names it, isc_lock_conflict in a
  // transaction that does not wait.
  return heldPastWait_ ||
         serverMessage_.contains(QStringLiteral("lock time-out on wait transaction"), Qt::CaseInsensitive) ||
         serverMessage_.contains(QStringLiteral("lock conflict on no wait transaction"), Qt::CaseInsensitive);
}

DbError heldByAnotherDesk(const DbError& timeout, const QString& held, int seconds) {
  DbError error(timeout.what_, timeout.statement_, timeout.serverMessage_);
  error.heldPastWait_ = true;
  error.held_ = held.isEmpty() ? QStringLiteral("эти же данные") : held;
  error.heldSeconds_ = seconds;
  return error;
}

DbError conflictOver(const DbError& conflict, const QString& held) {
  DbError error(conflict);
  error.held_ = held;
  return error;
}

bool DbError::isDiskFull() const { return saysDiskFull(serverMessage_); }

bool DbError::isConnectionLost() const { return saysConnectionLost(what_, serverMessage_); }

QString DbError::text() const {
  if (isDiskFull()) return diskFullText(serverMessage_);
  if (isConnectionLost()) return connectionLostText();
  if (isLockTimeout()) {
    const QString held = held_.isEmpty() ? QStringLiteral("эти же данные") : held_;
    const QString waited = heldSeconds_ > 0 ? QStringLiteral(" (ожидание %1 с)").arg(heldSeconds_) : QString();
    return QStringLiteral(
               "Другое рабочее место держит %1 и не отпускает%2. Операция отменена, ничего не записано. "
               "Повторите её, когда на том рабочем месте закончат (проведут или закроют свой документ).")
        .arg(held, waited);
  }
  QString result = what_;
  if (isUpdateConflict())
    result = QStringLiteral(
                 "Эти же данные только что изменило другое рабочее место. Операция отменена; "
                 "повторите её.\n") +
             result;
  if (!serverMessage_.isEmpty()) result += QStringLiteral("\n") + serverMessage_;
  if (!statement_.isEmpty()) result += QStringLiteral("\nЗапрос: ") + statement_;
  return result;
}

bool isHeldByAnotherProcess(const QString& serverMessage) {
  // The embedded engine locks the file for itself; a second engine that finds
  // it locked answers: I/O error during "lock" operation for file "...",
  // Database already opened with engine instance, incompatible with current.
  // Other failures of the "lock" operation (a file system without locks)
  // carry the system's reason instead and are not this.
  return serverMessage.contains(QStringLiteral("Database already opened with engine instance"), Qt::CaseInsensitive);
}

QString heldByAnotherProcessText(const QString& databaseName) {
  return QStringLiteral("База данных занята другой программой: %1. Закройте её и запустите программу снова.")
      .arg(databaseName);
}

}  // namespace shell
