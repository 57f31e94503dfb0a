// The sales journal sorted by "Основание": pages of its rows in the order of the header's basis, by index walks.
#pragma once

#include "sale/sales_journal.h"
#include "shell/keyed_cursor.h"

#include <QDate>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace shell {
class Db;
}

namespace sale {

// The listing's rows in the order of the sorted statement, the header's FOSN
// then the journal key (nulls first), read without a sort of the period. The
// basis lies in the header, so no journal index holds that order: the
// headers' (FOSN, FID) index is walked, each header's journal rows joined and
// checked on the way, and the rows of each run of equal bases are put in
// journal key order. A run of many headers (the empty basis of most sales)
// would be read whole for that: its rows are read by the journal's key
// instead, the basis checked on each, within the keys of the listing's period.
// Every read throws shell::DbError.
class BasisOrderPages {
 public:
  // Runs of up to `gatheredRunUpTo` headers are read whole and sorted.
  BasisOrderPages(shell::Db& db, const SalesJournalRequest& request, const SalesJournalSource& source,
                  int gatheredRunUpTo = kGatheredRunUpTo);

  static constexpr int kGatheredRunUpTo = 1000;

  // As shell::KeyedCursor's: rows keep the source's columns, the position is
  // (FOSN, journal key); `before` gives its rows in the listing's order.
  std::vector<shell::CursorRow> first(int rows);
  std::vector<shell::CursorRow> after(const shell::CursorPosition& from, int rows);
  std::vector<shell::CursorRow> before(const shell::CursorPosition& from, int rows);
  // The listing's last rows, in its order.
  std::vector<shell::CursorRow> last(int rows);
  shell::KeyedCursor::Around around(qint64 key, int before, int after);

 private:
  using Rows = std::vector<shell::CursorRow>;
  // The rows of one basis (`value`; null: the null basis) past `key` in the
  // direction, appended until `result` holds `rows`.
  void appendRun(const QVariant& value, std::optional<qint64> key, bool descending, int rows, Rows& result);
  void gatherRun(const QVariant& value, std::optional<qint64> key, bool descending, int rows, Rows& result);
  void walkRunUp(const QVariant& value, std::optional<qint64> key, int rows, Rows& result);
  void walkRunDown(const QVariant& value, std::optional<qint64> key, int rows, Rows& result);
  // The bases beyond `bound` (or from it, `inclusive`) in the direction,
  // run by run, appended until `result` holds `rows`; with no `bound`
  // (invalid) every basis that is not null, from the end the direction starts at.
  void appendBeyond(QVariant bound, bool inclusive, bool descending, int rows, Rows& result);
  Rows read(const QString& sql, const QVariantList& values);
  // The journal keys the listing's rows lie within.
  std::pair<qint64, qint64> keyRange();

  shell::Db& db_;
  SalesJournalSource source_;
  std::optional<std::pair<QDate, QDate>> period_;
  int gatheredRunUpTo_;
  QString select_;  // the columns, the basis and the key, from the joined tables
  QString where_;   // the listing's conditions, in the form for walks of an index
  std::optional<std::pair<qint64, qint64>> keys_;
};

// The basis order of `request` (sorted by FOSN) where its walk pays: null
// where the listing's rows are few against the journal (the unposted ones, a
// few days of a long journal), which the sorted statement serves. Throws
// SalesJournalError or shell::DbError.
std::unique_ptr<BasisOrderPages> basisOrderPages(shell::Db& db, const SalesJournalRequest& request,
                                                 const SalesJournalSource& source);

// The lowest and the highest journal key dated in a period, none when no row
// is: probes of the (FDATE, FID) indexes, one a date. Throws shell::DbError.
std::optional<qint64> periodLowestKey(shell::Db& db, const QDate& from, const QDate& to);
std::optional<qint64> periodHighestKey(shell::Db& db, const QDate& from, const QDate& to);
// A journal key no key lies above: the generator's value, or a key saved
// past it, from `lowest` on. Throws shell::DbError.
qint64 journalKeyCeiling(shell::Db& db, qint64 lowest);

}  // namespace sale
