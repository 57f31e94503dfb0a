// Each goods item's receipts and sales over a period from its kept year totals and the ledger rows of partial months.
#pragma once

#include "reports/period_report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QHash>
#include <vector>

namespace reports {

// One goods item's ledger rows of a period over every warehouse: receipts
// (FKODOB 1, FCODEDOC 1) and sales (FKODOB 2, FCODEDOC 2) as quantity and
// number of rows with a quantity (none: the grouped statement's NULL), and
// the retail sum of every outgoing row (FKODOB 2).
struct KeptMovement {
  shell::Currency received;
  qint64 receivedRows = 0;
  shell::Currency sold;
  qint64 soldRows = 0;
  shell::Currency outgoingRetail;
};

// How a period is read: its whole months from the year totals, the days
// before and after them from the ledger's rows.
struct PeriodParts {
  std::vector<Period> rowSpans;  // read from the ledger
  QDate firstMonth;              // the first whole month's first day; invalid when none
  QDate lastMonth;               // the last whole month's first day
};
PeriodParts periodParts(const Period& period);

// Per goods item; goods without counted rows in the period are left out.
// Throws shell::DbError.
QHash<int, KeptMovement> keptMovements(shell::Db& db, const Period& period);

// The same from the ledger's rows alone, as the totals must give it.
QHash<int, KeptMovement> keptMovementsFromRows(shell::Db& db, const Period& period);

// The year totals built again from the ledger's rows, in the caller's
// transaction: for the writers that bypass the ledger's trigger.
void rebuildGoodsYearTotals(shell::Db& db);

}  // namespace reports
