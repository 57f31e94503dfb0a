// The backup an upgrade takes before it begins, and the cancel of an upgrade by its operator.
#pragma once

#include "admin/schema_upgrade.h"
#include "shell/db.h"

#include <QString>
#include <functional>
#include <stdexcept>

namespace admin {

// The operator stopped the upgrade.
struct UpgradeCancelled : std::runtime_error {
  UpgradeCancelled() : std::runtime_error("обновление отменено на этом рабочем месте") {}
};

// A backup of the whole database into the folder, named after it, the version and the moment.
// `tick` is called now and then while the backup runs, so that the progress window stays painted.
// `cancelled` is asked as often: true stops it (UpgradeCancelled). The backup's path; throws std::exception.
QString takeUpgradeBackup(shell::Db& db, const SchemaUpgradeOptions& options, int version,
                          const std::function<void()>& tick, const std::function<bool()>& cancelled);

}  // namespace admin
