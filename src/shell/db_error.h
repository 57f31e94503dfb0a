#pragma once

#include <QString>
#include <stdexcept>

namespace shell {

// A database failure with the statement that caused it and the server's own text.
class DbError : public std::runtime_error {
 public:
  DbError(const QString& what, const QString& statement, const QString& serverMessage);

  const QString& statement() const { return statement_; }
  const QString& serverMessage() const { return serverMessage_; }
  // What a message box shows: the failure, the server's words and the statement.
  QString text() const;

 private:
  QString what_;
  QString statement_;
  QString serverMessage_;
};

}  // namespace shell
