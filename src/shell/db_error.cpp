#include "shell/db_error.h"

namespace shell {

DbError::DbError(const QString& what, const QString& statement, const QString& serverMessage)
    : std::runtime_error((what + QStringLiteral(": ") + serverMessage).toStdString()),
      what_(what),
      statement_(statement),
      serverMessage_(serverMessage) {}

QString DbError::text() const {
  QString result = what_;
  if (!serverMessage_.isEmpty()) result += QStringLiteral("\n") + serverMessage_;
  if (!statement_.isEmpty()) result += QStringLiteral("\nЗапрос: ") + statement_;
  return result;
}

}  // namespace shell
