// DbError: a database failure with its statement and the server's own text.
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
  // What a message box shows: the failure, the server's words and the statement
  // (for an update conflict, first what happened and what to do; for a full
  // disk only that, the folder and what to do).
  QString text() const;
  // Another workstation changed the same rows after this transaction began,
  // or is changing them now (a posting of the same goods, say), or wrote
  // first the kept newest row of a warehouse and goods item that had none:
  // its ledger row was not there to lock, and this transaction's balance was
  // worked out without it.
  bool isUpdateConflict() const;
  // The engine could not write for want of disk space (or quota); the text
  // then says so in Russian with the folder, without the engine's words.
  bool isDiskFull() const;
  // The connection to the server is gone (the server stopped, the network
  // failed, the attachment was shut down) or could not be made again: the
  // transaction went with it, and nothing of it was written. The text then
  // says so plainly, without the client's words and the statement.
  bool isConnectionLost() const;

 private:
  QString what_;
  QString statement_;
  QString serverMessage_;
};

// What the operator is told of a lost connection to the database.
QString connectionLostText();

// Whether the engine's text says that another process holds the database
// file open (another copy of the program, isql, gbak on an embedded file).
bool isHeldByAnotherProcess(const QString& serverMessage);
// What the operator is told instead of the engine's words.
QString heldByAnotherProcessText(const QString& databaseName);

}  // namespace shell
