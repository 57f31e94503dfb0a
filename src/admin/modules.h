// The external modules: the TMODUL rows (a menu text and a program each) and
// the start of a module's program.
#pragma once

#include "shell/db.h"

#include <QList>
#include <QString>

namespace admin {

// One row of TMODUL: a menu text and the program it starts.
struct Module {
  qint64 fid = 0;
  QString descr;     // FDESCR, trimmed
  QString fullName;  // FFULLNAME, trimmed, as stored

  friend bool operator==(const Module&, const Module&) = default;
};

// SQL_modul: every module, in the order they were added. Throws
// shell::DbError, also when a row fails to arrive.
QList<Module> readModules(shell::Db& db);
// Appends a module under a key from GEN_TMODUL_ID and commits retaining; the new key.
qint64 addModule(shell::Db& db, const QString& descr, const QString& fullName);
void deleteModule(shell::Db& db, qint64 fid);
// An edit in place of the options grid: column 0 the menu text, 1 the path.
void updateModule(shell::Db& db, qint64 fid, int column, const QString& value);

enum class ModuleRun { Finished, Missing, NotStarted };
// Starts the program of a stored path (backslashes and a path relative to
// the program folder are understood) in its own folder, without arguments,
// and waits until it ends.
ModuleRun runModuleAndWait(const QString& storedPath);

}  // namespace admin
