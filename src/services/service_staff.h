// The staff list (TMASTERS): the masters who perform services, added, renamed, deleted and restored.
#pragma once

#include "services/service_lists.h"

namespace services {

enum class MasterView {
  Active,      // FUD 0: the list after every change
  NotDeleted,  // FUD other than 1
  Deleted,     // FUD 1
};
// FID, name, date, time, firm; by name.
std::vector<ListRow> staffRows(shell::Db& db, MasterView view);

// Each change is one statement in one unit, committed keeping the
// transaction open; the date and time come from the table's defaults.
int addMaster(shell::Db& db, const QString& name, int firm);
bool renameMaster(shell::Db& db, int key, const QString& name, int firm);
bool setMasterDeleted(shell::Db& db, int key, bool deleted);

}  // namespace services
