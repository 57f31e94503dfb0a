// SqlScript: a script of several statements run in the shared transaction.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QStringList>

namespace shell {

// SQLScript1: runs a script of several statements in the shared transaction.
// Statements end with the terminator (";" until a "SET TERM" changes it);
// a "COMMIT" line commits, "COMMIT RETAIN" commits retaining; nothing is
// committed otherwise. The first failing statement stops the script with its
// DbError; what ran before it stays uncommitted for the caller to decide.
class SqlScript {
 public:
  explicit SqlScript(Db& db) : db_(db) {}

  void run(const QString& script);

  // What becomes of the comments in a split script: dropped, or those before
  // each statement dropped and those inside kept (a procedure's notes).
  enum class ScriptComments { Dropped, KeptInside };
  // The statements of a script as the runner sees them, directives included.
  static QStringList split(const QString& script, ScriptComments comments = ScriptComments::Dropped);

 private:
  Db& db_;
};

}  // namespace shell
