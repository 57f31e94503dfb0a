/*
 * Gives the display text for a failed page read, preferring DbError's own text over what().
 */
#include "shell/row_window.h"

#include "shell/db_error.h"

namespace shell {

QString pageFailureText(const std::exception& error) {
  if (const auto* db = dynamic_cast<const DbError*>(&error)) return db->text();
  return QString::fromStdString(error.what());
}

}  // namespace shell
