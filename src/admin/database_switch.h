// switchDatabase: the running program moved to another entry of the database list.
#pragma once

#include "admin/database_list.h"
#include "shell/shell_services.h"

#include <QString>

namespace admin {

struct DatabaseSwitch {
  bool ok = false;
  QString error;  // why the entry's database was not taken
};

// Connects to the entry's database as SYSDBA with the stored password and,
// when it opens and passes the database check, makes it the program's
// connection and takes the entry's file, host, firms and warehouses into the
// settings in memory (the main INI file is left alone: the save makes the
// switch permanent). The new connection is tried before the current one is
// closed: on any failure the program stays on its current database with its
// settings unchanged.
DatabaseSwitch switchDatabase(shell::ShellServices& services, const DatabaseEntry& entry);

}  // namespace admin
