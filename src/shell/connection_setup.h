// Setting up and opening the database connection from the [Archive]/[DB] settings.
#pragma once

#include "shell/db.h"

#include <QString>

namespace shell {

// The [Archive]/[DB] settings the connection is made from.
struct DatabaseSettings {
  QString DataBaseNameL;                           // file of the database
  QString HostName = QStringLiteral("localhost");  // empty or localhost: embedded
  QString DBpasswd = QStringLiteral("quartzfog");  // plain default or scrambled text

  static DatabaseSettings defaults(const QString& progDir);
};

inline const QString kDefaultDbPassword = QStringLiteral("quartzfog");

// The maintenance tool under "Firebird/bin" of the program folder, or empty.
QString maintenanceTool(const QString& progDir);

// Sets up and opens the connection: closes it, takes the name, host and
// password (unscrambled unless it is the plain default), runs the maintenance
// tool twice when it is there (the sweep interval to zero, then a sweep), and
// opens. Throws DbError when the database cannot be opened; a file held by
// another process is said so in plain words.
void setUpConnection(Db& db, const DatabaseSettings& settings, const QString& progDir);

}  // namespace shell
