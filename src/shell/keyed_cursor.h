// KeyedCursor: pages of a big list read in its order after or before a row's key, for lists that show a window.
#pragma once

// A list over a big table never reads from the top to reach a row: it reads
// a page after or before a known row, by the row's order value and key, so
// every read is an index range of the order's index (a compound index on
// (order, key), or one on a unique order expression). Firebird 3 has no
// row-value comparison: (O, K) > (o, k) is read as O = o and K > k, then
// O > o. Reading before a row needs a descending index, since Firebird walks
// an index one way only.
// NULL order values come first ascending (as Firebird sorts them): the null
// section, by key, then the rest.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <vector>

namespace shell {

class Db;
class PreparedQuery;

struct CursorSource {
  QString table;
  QStringList conditions;  // joined with "and"; "?" placeholders bound from `values`
  QVariantList values;
  // The order: a column, or an expression. Empty: the key's order.
  QString order;
  // The order expression already tells every row apart (it holds the key):
  // no tie-break on the key, and it is never NULL.
  bool orderIsUnique = false;
  // Where the filter is narrow (a group's goods) a sort of its rows is
  // cheaper than walking the order's index past the others: the ORDER BY then
  // goes through this expression (e.g. "FDESCR||''"), which no index matches.
  QString sortedOrder;
  // A value no order value lies below (an empty text of one U+0000, the
  // lowest number): the rows with a value start there, an index range,
  // where "is not null" would walk the whole null section. Invalid: unknown.
  QVariant lowest;
  QString key = QStringLiteral("FID");
  QStringList columns;  // what each row keeps, in this order
  // The plan of the reads in the list's order (e.g. "plan join (a order
  // IDX_..., b index (...))"), where a join left to the optimiser would
  // gather and sort the filtered rows rather than walk the order's index.
  // Empty: the optimiser's. It names an ascending order, so a list with a
  // plan is read forwards only (first, after); a row by its key takes none.
  QString plan;
};

// A row's place in the order.
struct CursorPosition {
  QVariant order;  // null: the null section
  qint64 key = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

struct CursorRow {
  QVariantList values;  // CursorSource::columns
  CursorPosition position;
};

// Every read throws shell::DbError. Rows always come in the list's order.
class KeyedCursor {
 public:
  KeyedCursor(Db& db, CursorSource source);

  const CursorSource& source() const { return source_; }

  std::vector<CursorRow> first(int rows);
  std::vector<CursorRow> last(int rows);
  std::vector<CursorRow> after(const CursorPosition& from, int rows);
  std::vector<CursorRow> before(const CursorPosition& from, int rows);
  // The row of `key` (when the list holds it) with up to `before` rows
  // ahead of it and `after` behind it; `at` is its place in `rows`. The row
  // itself is read by its key alone: one probe of the key's index, where an
  // order would make Firebird walk the order's index from its start.
  struct Around {
    std::vector<CursorRow> rows;
    int at = -1;
  };
  Around around(qint64 key, int before, int after);
  // The first row whose order value is at least `value` (a type-ahead
  // probe: the caller checks that it begins with the typed text). One probe
  // of the order's index.
  std::optional<CursorRow> firstAtLeast(const QVariant& value);
  // The first row in the list's order that also meets `condition` ("?"
  // bound from `values`): one statement, where reading pages until a row
  // matches would carry every row before it to the client.
  std::optional<CursorRow> firstWhere(const QString& condition, const QVariantList& values);

  // Off the timed paths (a count walks the list): the rows of the list, the
  // rows before a position, and a page from a place found by skipping.
  qint64 count();
  qint64 countBefore(const CursorPosition& position);
  std::vector<CursorRow> fromOffset(qint64 skip, int rows);

  // The statement's parts, for callers that build their own look-ups on the
  // same rows and order.
  QString orderBy(bool descending) const;
  QString orderExpression() const;
  // The statements' texts, for a look at their plans: the read of a row by
  // its key (around) and of the first rows (first, a page after a title click).
  QString rowStatement() const;
  QString firstStatement() const;

 private:
  std::vector<CursorRow> read(const QStringList& extra, const QVariantList& extraValues, bool descending, int rows,
                              qint64 skip = 0);
  CursorRow rowOf(PreparedQuery& query) const;
  QString select() const;
  QString statement(const QStringList& extra, bool descending, qint64 skip) const;

  Db& db_;
  CursorSource source_;
};

// The share of a journal's keys (FID, from GEN_<table>_ID) that its rows
// dated `from` to `to` span, from the first and the last of them (probes of
// an ascending and a descending (FDATE, FID) index); keys follow the dates as
// the generator gives them. None when no row is dated in the period. A list
// sorted over a small share sorts the period's rows rather than walking the
// order's index past the rest. Throws shell::DbError.
std::optional<double> datedKeyShare(Db& db, const QString& table, const QDate& from, const QDate& to);

}  // namespace shell
