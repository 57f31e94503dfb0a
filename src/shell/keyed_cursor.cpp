/*
 * Pages through a table's rows in a fixed order, starting from the order value and key of a known
 * row; only fromOffset skips by count. after and before turn a position into one to three ranges
 * and pass each to read, which builds the statement, binds the values and returns the rows
 * ascending. Where order values may repeat, the key tells equal ones apart, and nulls are taken to
 * sort lowest.
 */
#include "shell/keyed_cursor.h"

#include "shell/db.h"

#include <QSqlQuery>
#include <algorithm>
#include <cstdlib>

namespace shell {

namespace {

// Each condition in its own parentheses: a caller's "a or b" stays one condition.
QString whereOf(const QStringList& conditions) {
  if (conditions.isEmpty()) return {};
  QStringList wrapped;
  for (const QString& condition : conditions) wrapped << QLatin1Char('(') + condition + QLatin1Char(')');
  return QStringLiteral(" where ") + wrapped.join(QStringLiteral(" and "));
}

}  // namespace

// Relies on select, which puts the order value and the key after the listed columns: with 3
// columns they are fields 3 and 4.
CursorRow KeyedCursor::rowOf(PreparedQuery& query) const {
  const int kept = static_cast<int>(source_.columns.size());
  CursorRow row;
  row.values.reserve(kept);
  for (int c = 0; c < kept; ++c) row.values << query.value(c);
  row.position.order = query.value(kept);
  row.position.key = query.value(kept + 1).toLongLong();
  return row;
}

KeyedCursor::KeyedCursor(Db& db, CursorSource source) : db_(db), source_(std::move(source)) {
  // Ordering by the key itself needs no tie-break, so the statements then use one range and one
  // sort column.
  if (source_.order.isEmpty() || source_.order == source_.key) {
    source_.order = source_.key;
    source_.orderIsUnique = true;
  }
}

QString KeyedCursor::orderExpression() const { return source_.order; }

// Order and key run the same way, which makes the descending list the exact reverse of the
// ascending one; before and last depend on it. sortedOrder replaces the order only here, so it has
// to sort rows just as order compares them.
QString KeyedCursor::orderBy(bool descending) const {
  const QString direction = descending ? QStringLiteral(" desc") : QStringLiteral(" asc");
  const QString order = source_.sortedOrder.isEmpty() ? source_.order : source_.sortedOrder;
  if (source_.orderIsUnique) return QStringLiteral(" order by ") + order + direction;
  return QStringLiteral(" order by ") + order + direction + QStringLiteral(", ") + source_.key + direction;
}

QString KeyedCursor::select() const {
  return QStringLiteral("select ") + (source_.columns.isEmpty() ? QString() : source_.columns.join(u',') + u',') +
         source_.order + QStringLiteral(" as CURSOR_ORDER,") + source_.key + QStringLiteral(" as CURSOR_KEY from ") +
         source_.table;
}

QString KeyedCursor::statement(const QStringList& extra, bool descending, qint64 skip) const {
  // ROWS with bound numbers: the same statement text for every page.
  const QString plan = source_.plan.isEmpty() ? QString() : u' ' + source_.plan;
  // The question marks stand in this order: the source's conditions, the extra ones, then the ROWS
  // numbers. read has to bind its values to match.
  return select() + whereOf(source_.conditions + extra) + plan + orderBy(descending) +
         (skip > 0 ? QStringLiteral(" rows ? to ?") : QStringLiteral(" rows ?"));
}

QString KeyedCursor::rowStatement() const {
  // The key is unique: no order and no ROWS, so nothing asks for the order's index.
  return select() + whereOf(source_.conditions + QStringList{source_.key + QStringLiteral(" = ?")});
}

QString KeyedCursor::firstStatement() const { return statement({}, false, 0); }

std::vector<CursorRow> KeyedCursor::read(const QStringList& extra, const QVariantList& extraValues, bool descending,
                                         int rows, qint64 skip) {
  std::vector<CursorRow> result;
  if (rows <= 0) return result;
  const QString sql = statement(extra, descending, skip);
  QVariantList values = source_.values + extraValues;
  // ROWS counts from 1 and includes both ends: skip 40 with 20 rows reads 41 to 60.
  if (skip > 0)
    values << skip + 1 << skip + rows;
  else
    values << rows;
  // The same few texts come back at every page of a scrolled list.
  PreparedQuery query = db_.execPrepared(sql, values);
  while (query.next()) result.push_back(rowOf(query));
  // A descending read picks the rows nearest the position; turning them round gives the caller
  // ascending rows.
  if (descending) std::reverse(result.begin(), result.end());
  return result;
}

std::vector<CursorRow> KeyedCursor::first(int rows) { return read({}, {}, false, rows); }

std::vector<CursorRow> KeyedCursor::last(int rows) { return read({}, {}, true, rows); }

namespace {

void append(std::vector<CursorRow>& to, std::vector<CursorRow>&& more) {
  for (CursorRow& row : more) to.push_back(std::move(row));
}

void prepend(std::vector<CursorRow>& to, std::vector<CursorRow>&& more) {
  append(more, std::move(to));
  to = std::move(more);
}

}  // namespace

// (O, K) > (o, k) as two exact index ranges: the rest of o's run (O = o and
// K > k, a range on both segments), then O > o. The one-statement form
// O >= o and (O > o or K > k) walks o's whole run from its start, and lets
// the optimiser build a bitmap of the primary key beside the order's index.
std::vector<CursorRow> KeyedCursor::after(const CursorPosition& from, int rows) {
  const QString& o = source_.order;
  const QString& k = source_.key;
  if (source_.orderIsUnique) return read({o + QStringLiteral(" > ?")}, {from.order}, false, rows);
  // In SQL a comparison with null is never true, so a position in the null run needs "is null" and
  // goes on by key alone.
  const bool inNulls = from.order.isNull();
  std::vector<CursorRow> result =
      inNulls ? read({o + QStringLiteral(" is null"), k + QStringLiteral(" > ?")}, {from.key}, false, rows)
              : read({o + QStringLiteral(" = ?"), k + QStringLiteral(" > ?")}, {from.order, from.key}, false, rows);
  const int missing = rows - static_cast<int>(result.size());
  if (missing <= 0) return result;
  // The run ended early: 20 rows wanted and 5 found leave 15 to take from the values beyond. After
  // the nulls come all other values; lowest, when set, must not be above any of them, or those
  // rows are passed over.
  if (!inNulls)
    append(result, read({o + QStringLiteral(" > ?")}, {from.order}, false, missing));
  else if (source_.lowest.isValid())
    append(result, read({o + QStringLiteral(" >= ?")}, {source_.lowest}, false, missing));
  else
    append(result, read({o + QStringLiteral(" is not null")}, {}, false, missing));
  return result;
}

std::vector<CursorRow> KeyedCursor::before(const CursorPosition& from, int rows) {
  const QString& o = source_.order;
  const QString& k = source_.key;
  if (source_.orderIsUnique) return read({o + QStringLiteral(" < ?")}, {from.order}, true, rows);
  // Nulls sort first, so nothing lies before their run and one read is enough.
  if (from.order.isNull())
    return read({o + QStringLiteral(" is null"), k + QStringLiteral(" < ?")}, {from.key}, true, rows);
  // Ranges are read from the nearest outwards and each goes in front of the last: with 10 rows
  // wanted, 3 in the run and 4 of lower value leave 3 for the nulls.
  std::vector<CursorRow> result =
      read({o + QStringLiteral(" = ?"), k + QStringLiteral(" < ?")}, {from.order, from.key}, true, rows);
  int missing = rows - static_cast<int>(result.size());
  if (missing <= 0) return result;
  prepend(result, read({o + QStringLiteral(" < ?")}, {from.order}, true, missing));
  missing = rows - static_cast<int>(result.size());
  // Above the first value lies the null section, read from its end.
  if (missing > 0) prepend(result, read({o + QStringLiteral(" is null")}, {}, true, missing));
  return result;
}

// `at` is the index of the row asked for, smaller than `before` near the start: 10 asked and 4
// present give 4. When the key is absent or fails the source's conditions, the rows stay empty.
KeyedCursor::Around KeyedCursor::around(qint64 key, int before, int after) {
  Around result;
  std::optional<CursorRow> self;
  {
    PreparedQuery query = db_.execPrepared(rowStatement(), source_.values + QVariantList{key});
    if (query.next()) self = rowOf(query);
  }
  if (!self) return result;
  const CursorPosition position = self->position;
  result.rows = this->before(position, before);
  result.at = static_cast<int>(result.rows.size());
  result.rows.push_back(std::move(*self));
  for (CursorRow& row : this->after(position, after)) result.rows.push_back(std::move(row));
  return result;
}

std::optional<CursorRow> KeyedCursor::firstAtLeast(const QVariant& value) {
  std::vector<CursorRow> rows = read({source_.order + QStringLiteral(" >= ?")}, {value}, false, 1);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::optional<CursorRow> KeyedCursor::firstWhere(const QString& condition, const QVariantList& values) {
  std::vector<CursorRow> rows = read({condition}, values, false, 1);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

qint64 KeyedCursor::count() {
  return db_
      .scalar(QStringLiteral("select count(*) from ") + source_.table + whereOf(source_.conditions), source_.values)
      .toLongLong();
}

qint64 KeyedCursor::countBefore(const CursorPosition& position) {
  const QString& o = source_.order;
  const QString& k = source_.key;
  QString before;
  QVariantList values;
  if (source_.orderIsUnique) {
    before = o + QStringLiteral(" < ?");
    values << position.order;
  } else if (position.order.isNull()) {
    before = o + QStringLiteral(" is null and ") + k + QStringLiteral(" < ?");
    values << position.key;
  } else {
    // Nulls come first, then lower values, then equal ones with a lower key, so the order value is
    // bound twice. A result of 40 makes fromOffset(40, n) begin at this position.
    before = o + QStringLiteral(" is null or ") + o + QStringLiteral(" < ? or (") + o + QStringLiteral(" = ? and ") +
             k + QStringLiteral(" < ?)");
    values << position.order << position.order << position.key;
  }
  return db_
      .scalar(
          QStringLiteral("select count(*) from ") + source_.table + whereOf(source_.conditions + QStringList{before}),
          source_.values + values)
      .toLongLong();
}

// Estimates what part of the table's key range a period takes, without counting its rows. With 901
// as the first key, 1000 as the last, 1 as the lowest and 1000 as the highest it gives 100 / 1000
// = 0.1. Nothing is returned when no row is dated `from` or later, or none `to` or earlier.
std::optional<double> datedKeyShare(Db& db, const QString& table, const QDate& from, const QDate& to) {
  const QVariant first = db.scalarPrepared(
      QStringLiteral("select first 1 FID from %1 where FDATE >= ? order by FDATE, FID").arg(table), {from});
  const QVariant last = db.scalarPrepared(
      QStringLiteral("select first 1 FID from %1 where FDATE <= ? order by FDATE desc, FID desc").arg(table), {to});
  if (!first.isValid() || first.isNull() || !last.isValid() || last.isNull()) return std::nullopt;
  const qint64 lowest = db.scalarPrepared(QStringLiteral("select min(FID) from %1").arg(table)).toLongLong();
  const qint64 highest = std::max(db.generatorValue(QStringLiteral("GEN_%1_ID").arg(table)), last.toLongLong());
  // Keys need not rise with dates, so the first may exceed the last; abs keeps the span positive.
  const qint64 span = std::abs(last.toLongLong() - first.toLongLong()) + 1;
  return static_cast<double>(span) / static_cast<double>(std::max<qint64>(1, highest - lowest + 1));
}

std::vector<CursorRow> KeyedCursor::fromOffset(qint64 skip, int rows) { return read({}, {}, false, rows, skip); }

}  // namespace shell
