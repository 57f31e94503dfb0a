#include "shell/db_error.h"

namespace shell {

DbError::DbError(const QString& what, const QString& statement, const QString& serverMessage)
    : std::runtime_error((what + QStringLiteral(": ") + serverMessage).toStdString()),
      what_(what),
      statement_(statement),
      serverMessage_(serverMessage) {}

bool DbError::isUpdateConflict() const {
  return serverMessage_.contains(QStringLiteral("update conflicts with concurrent update"), Qt::CaseInsensitive) ||
         serverMessage_.contains(QStringLiteral("deadlock"), Qt::CaseInsensitive);
}

QString DbError::text() const {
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
