/*
 * Looks up one warehouse or firm name by a bound key, with one helper telling a missing name from
 * a found one.
 */
#include "reports/picked_names.h"

#include "shell/db.h"

namespace reports {

namespace {

std::optional<QString> trimmedName(const QVariant& name) {
  if (!name.isValid() || name.isNull()) return std::nullopt;
  // A name of blanks only still counts as found and comes back empty.
  return name.toString().trimmed();
}

}  // namespace

std::optional<QString> pickedWarehouseName(shell::Db& db, int key) {
  return trimmedName(db.scalar(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {key}));
}

std::optional<QString> pickedFirmName(shell::Db& db, const QString& code) {
  return trimmedName(db.scalar(QStringLiteral("select first 1 FSHORTNAME from TFIRM where FOBJECT = ?"), {code}));
}

}  // namespace reports
