// Backup and restore through Firebird's service manager, run inside this process.
#pragma once

#include "shell/db.h"

#include <QString>
#include <functional>

namespace shell {

// Backup and restore through the engine's service manager, run inside this
// process. With the embedded engine no other process (gbak) can open the file
// while the program holds it, so the program does the work itself.
class FirebirdServices {
 public:
  using Progress = std::function<void(const QString& line)>;

  // A backup of the database named by `params` (host, user and password as
  // for the connection) into `backupFile`; `collectGarbage` false skips the
  // sweep of old record versions (a faster backup). Throws DbError.
  static void backup(const ConnectionParams& params, const QString& backupFile, const Progress& progress = {},
                     bool collectGarbage = true);
  // Restores `backupFile` into `params.databaseName`; `replace` overwrites an
  // existing file (it must not be open). Throws DbError.
  static void restore(const ConnectionParams& params, const QString& backupFile, bool replace,
                      const Progress& progress = {});
  // The engine's online validation of the database's pages, records and
  // indices, read only; the lines it reports go to `progress`, a found fault
  // among them (a line that says "error"). Throws DbError.
  static void validate(const ConnectionParams& params, const Progress& progress);
};

}  // namespace shell
