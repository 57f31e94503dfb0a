/*
 * Sums each goods item's receipts and sales over a period while reading as few ledger rows as it
 * can. keptMovements has periodParts cut the period, then addMonths reads the whole months from
 * TOSTATOK_YEAR, one query a year, and addRows reads the leftover days from TOSTATOK. Both add
 * into the same hash, so the parts must not overlap or a day would count twice.
 * keptMovementsFromRows skips the cutting and gives the whole period to addRows.
 */
#include "reports/kept_totals.h"

#include <QSqlQuery>

namespace reports {

namespace {

QDate monthStart(const QDate& day) { return QDate(day.year(), day.month(), 1); }

// The rows of a span summed per goods item and kind: the same grouped read
// the reports made of the whole period.
void addRows(shell::Db& db, const Period& span, QHash<int, KeptMovement>& movements) {
  // Both ends of the span count. Grouping by FCODEDOC can return several outgoing rows for one
  // goods item, which is why the loop adds and does not assign.
  QSqlQuery query = db.exec(QStringLiteral("select FTOVAR, FKODOB, FCODEDOC, sum(FKOL), count(FKOL), sum(FSUMRS) "
                                           "from TOSTATOK where FDATE between ? and ? and FTOVAR is not null and "
                                           "((FKODOB = 1 and FCODEDOC = 1) or FKODOB = 2) "
                                           "group by FTOVAR, FKODOB, FCODEDOC"),
                            {span.from, span.to});
  while (shell::Db::next(query)) {
    KeptMovement& movement = movements[query.value(0).toInt()];
    const int direction = query.value(1).toInt();
    const int document = query.value(2).toInt();
    if (direction == 1) {
      movement.received += roundedSum(query.value(3));
      movement.receivedRows += query.value(4).toLongLong();
      continue;
    }
    if (document == 2) {
      movement.sold += roundedSum(query.value(3));
      movement.soldRows += query.value(4).toLongLong();
    }
    // Reached by outgoing rows of whatever document kind: a group with FCODEDOC 3 adds its retail
    // sum here but nothing to sold.
    movement.outgoingRetail += roundedSum(query.value(5));
  }
}

// Months a..b of one year: column b less column a - 1 of the year's rows.
void addMonths(shell::Db& db, int year, int a, int b, QHash<int, KeptMovement>& movements) {
  // The numbered columns run from January up to their month, so March to May is column 5 less
  // column 2. From January on there is nothing to subtract and the second set is not selected.
  const QString last = QStringLiteral("QIN%1, CIN%1, QOUT%1, COUT%1, SOUT%1").arg(b);
  const QString before = a > 1 ? QStringLiteral(", QIN%1, CIN%1, QOUT%1, COUT%1, SOUT%1").arg(a - 1) : QString();
  QSqlQuery query =
      db.exec(QStringLiteral("select FTOVAR, %1%2 from TOSTATOK_YEAR where FYEAR = ?").arg(last, before), {year});
  while (shell::Db::next(query)) {
    // Quantities and sums are kept in ten-thousandths, the units of the program's amounts.
    const auto at = [&query](int column) { return shell::Currency::fromUnits(query.value(column).toLongLong()); };
    const auto count = [&query](int column) { return query.value(column).toLongLong(); };
    // Result columns: 0 is the goods item, 1 to 5 the set of month b, 6 to 10 the set of month a -
    // 1, present only when a > 1.
    shell::Currency received = at(1), sold = at(3), retail = at(5);
    qint64 receivedRows = count(2), soldRows = count(4);
    if (a > 1) {
      received -= at(6);
      receivedRows -= count(7);
      sold -= at(8);
      soldRows -= count(9);
      retail -= at(10);
    }
    // A goods item whose rows all lie in the months left out.
    if (receivedRows == 0 && soldRows == 0 && retail.isZero()) continue;
    // Indexing creates the entry, so the skip has to come before it to keep unmoved goods out of
    // the result.
    KeptMovement& movement = movements[query.value(0).toInt()];
    movement.received += received;
    movement.receivedRows += receivedRows;
    movement.sold += sold;
    movement.soldRows += soldRows;
    movement.outgoingRetail += retail;
  }
}

}  // namespace

PeriodParts periodParts(const Period& period) {
  PeriodParts parts;
  if (!period.from.isValid() || !period.to.isValid() || period.from > period.to) return parts;
  // For 15 January to 10 April, first is 1 February and afterLast 1 April: February and March are
  // whole, and 15 to 31 January and 1 to 10 April become row spans.
  const QDate first = period.from.day() == 1 ? period.from : monthStart(period.from).addMonths(1);
  const QDate afterLast = period.to.addDays(1).day() == 1 ? period.to.addDays(1) : monthStart(period.to);
  // No whole month: 20 January to 10 February gives 1 February for both, and the period stays one
  // span.
  if (first >= afterLast) {
    parts.rowSpans.push_back(period);
    return parts;
  }
  parts.firstMonth = first;
  parts.lastMonth = afterLast.addMonths(-1);
  if (period.from < first) parts.rowSpans.push_back({period.from, first.addDays(-1)});
  if (afterLast <= period.to) parts.rowSpans.push_back({afterLast, period.to});
  return parts;
}

QHash<int, KeptMovement> keptMovements(shell::Db& db, const Period& period) {
  QHash<int, KeptMovement> movements;
  const PeriodParts parts = periodParts(period);
  if (parts.firstMonth.isValid()) {
    for (int year = parts.firstMonth.year(); year <= parts.lastMonth.year(); ++year) {
      // November to the next February runs as months 11 to 12 of the first year, then 1 to 2 of
      // the second.
      const int a = year == parts.firstMonth.year() ? parts.firstMonth.month() : 1;
      const int b = year == parts.lastMonth.year() ? parts.lastMonth.month() : 12;
      addMonths(db, year, a, b, movements);
    }
  }
  for (const Period& span : parts.rowSpans) addRows(db, span, movements);
  return movements;
}

QHash<int, KeptMovement> keptMovementsFromRows(shell::Db& db, const Period& period) {
  QHash<int, KeptMovement> movements;
  // The same test as in periodParts, so an invalid or reversed period gives an empty result either
  // way.
  if (period.from.isValid() && period.to.isValid() && period.from <= period.to) addRows(db, period, movements);
  return movements;
}

void rebuildGoodsYearTotals(shell::Db& db) { db.exec(QStringLiteral("execute procedure SP_YEAR_REBUILD")); }

}  // namespace reports
