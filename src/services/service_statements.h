// Small statement helpers shared by the services' catalogue, staff and journal code.
#pragma once

#include "shell/currency.h"
#include "shell/db.h"
#include "shell/posting_unit.h"

#include <QSqlQuery>

namespace services {

// One statement in its own unit, committed keeping the transaction open;
// the rows it changed.
inline int execInUnit(shell::Db& db, const QString& sql, const QVariantList& values) {
  shell::PostingUnit unit(db);
  QSqlQuery q = db.exec(sql, values);
  const int affected = q.numRowsAffected();
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return affected;
}

// A stored amount as the lists show it: two places.
inline QString shownAmount(const QVariant& amount) {
  return shell::Currency::fromVariant(amount).rounded(2).toString();
}

}  // namespace services
