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
  // Of those, a row another workstation still holds: the server waited the
  // transaction's whole lock wait (or, in one that does not wait, not at
  // all) and the holder has neither committed nor let go. Repeating at once
  // only waits for the same holder again; a conflict proper comes when the
  // holder committed, and a repeat then sees its work. A server of Firebird
  // 3 words a wait run out as it words a holder's commit ("deadlock - update
  // conflicts with concurrent update"), so only Db::lockRows, which times
  // its wait, tells it (heldByAnotherDesk); a transaction that does not wait
  // is told by the server's own words.
  bool isLockTimeout() const;
  // What the rows of a lock another desk held are to the operator, as
  // Db::lockRows was told ("карту клиента"); empty for other failures.
  const QString& held() const { return held_; }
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
  bool heldPastWait_ = false;
  QString held_;
  int heldSeconds_ = 0;

  friend DbError heldByAnotherDesk(const DbError& timeout, const QString& held, int seconds);
  friend DbError conflictOver(const DbError& conflict, const QString& held);
};

// An update conflict met on rows that are `held` to the operator (see held()).
DbError conflictOver(const DbError& conflict, const QString& held);

// A lock timeout told as what the operator has to know: what another
// workstation holds (in the accusative: "кассовую книгу", "товар 12"; empty:
// the same data), how long this one waited, that nothing was written and
// what to do. The server's words and the statement are kept for the log.
DbError heldByAnotherDesk(const DbError& timeout, const QString& held, int seconds);

// What the operator is told of a lost connection to the database.
QString connectionLostText();

// Whether the engine's text says that another process holds the database
// file open (another copy of the program, isql, gbak on an embedded file).
bool isHeldByAnotherProcess(const QString& serverMessage);
// What the operator is told instead of the engine's words.
QString heldByAnotherProcessText(const QString& databaseName);

}  // namespace shell
