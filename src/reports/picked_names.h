// The names a report's filter fields show for a picked warehouse or firm.
#pragma once

#include <QString>
#include <optional>

namespace shell {
class Db;
}

namespace reports {

// The warehouse's description, trimmed; nothing when no warehouse has the key or it has no description.
std::optional<QString> pickedWarehouseName(shell::Db& db, int key);
// The firm's short name, trimmed; nothing when no firm has the code or it has no short name.
std::optional<QString> pickedFirmName(shell::Db& db, const QString& code);

}  // namespace reports
