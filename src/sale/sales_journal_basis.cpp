#include "sale/sales_journal_basis.h"

#include "shell/db.h"

#include <algorithm>
#include <limits>

namespace sale {

namespace {

constexpr qint64 kLowestKey = std::numeric_limits<qint32>::min();
constexpr qint64 kHighestKey = std::numeric_limits<qint32>::max();
// Rows a step of the headers' walk reads beyond those still wanted, so that
// a short run at its end is mostly read whole.
constexpr int kRunSlack = 32;

// Each condition in its own parentheses: a caller's "a or b" stays one condition.
QString basisWhere(const QStringList& conditions) {
  if (conditions.isEmpty()) return {};
  return QStringLiteral(" where (") + conditions.join(QStringLiteral(") and (")) + QLatin1Char(')');
}

// The rows of one basis; the null basis is a run of its own.
QString basisIs(const QVariant& value) {
  return value.isNull() ? QStringLiteral("b.FOSN is null") : QStringLiteral("b.FOSN = ?");
}
QVariantList basisValue(const QVariant& value) { return value.isNull() ? QVariantList{} : QVariantList{value}; }

// Equal bases make one run, as the database compares CHAR texts: trailing
// blanks do not count.
QString comparable(const QVariant& value) {
  QString text = value.toString();
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == u' ') --end;
  text.truncate(end);
  return text;
}
bool sameBasis(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  return comparable(a) == comparable(b);
}

// The key of a date's first (or last) row, date by date from the period's
// first (or last) one: one probe of the (FDATE, FID) index a date, all on the
// server. The bound past a date is the next day: a strict comparison would
// pass over every entry of that date first. ": X" with a blank: the driver
// would take ":X" for a named marker. The plans are named: left alone,
// Firebird also gathers the rest of the period by the date's own index at
// every probe.
#define ORDER_ASC "plan (TJRASCHOD order IDX_TJRASCHOD_DATE_ID) order by FDATE, FID "
#define ORDER_DESC "plan (TJRASCHOD order IDX_TJRASCHOD_DATE_ID_DESC) order by FDATE desc, FID desc "
const QString kPeriodLowestKey = QStringLiteral(
    "execute block (F date = ?, T date = ?) returns (KEY integer) as "
    "declare D date; declare K integer; begin KEY = null; D = null; "
    "select first 1 FDATE, FID from TJRASCHOD where FDATE between : F and : T " ORDER_ASC
    "into : D, : K; "
    "while (D is not null) do begin "
    "  if (KEY is null or K < KEY) then KEY = K; "
    "  K = null; "
    "  select first 1 FDATE, FID from TJRASCHOD where FDATE between : D + 1 and : T " ORDER_ASC
    "  into : D, : K; "
    "  if (K is null) then D = null; "
    "end suspend; end");
const QString kPeriodHighestKey = QStringLiteral(
    "execute block (F date = ?, T date = ?) returns (KEY integer) as "
    "declare D date; declare K integer; begin KEY = null; D = null; "
    "select first 1 FDATE, FID from TJRASCHOD where FDATE between : F and : T " ORDER_DESC
    "into : D, : K; "
    "while (D is not null) do begin "
    "  if (KEY is null or K > KEY) then KEY = K; "
    "  K = null; "
    "  select first 1 FDATE, FID from TJRASCHOD where FDATE between : F and : D - 1 " ORDER_DESC
    "  into : D, : K; "
    "  if (K is null) then D = null; "
    "end suspend; end");
#undef ORDER_ASC
#undef ORDER_DESC

std::optional<qint64> keyOf(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return value.toLongLong();
}

}  // namespace

std::optional<qint64> periodLowestKey(shell::Db& db, const QDate& from, const QDate& to) {
  return keyOf(db.scalarPrepared(kPeriodLowestKey, {from, to}));
}

std::optional<qint64> periodHighestKey(shell::Db& db, const QDate& from, const QDate& to) {
  return keyOf(db.scalarPrepared(kPeriodHighestKey, {from, to}));
}

qint64 journalKeyCeiling(shell::Db& db, qint64 lowest) {
  // Keys come from the generator; one saved past it is found above.
  qint64 highest = std::max(db.generatorValue(QStringLiteral("GEN_TJRASCHOD_ID")), lowest);
  for (qint64 step = 1; highest < kHighestKey; step *= 2) {
    const QVariant above = db.scalar(QStringLiteral("select min(FID) from TJRASCHOD where FID > ?"), {highest});
    if (!above.isValid() || above.isNull()) break;
    highest = std::min(kHighestKey, above.toLongLong() + step);
  }
  return highest;
}

std::unique_ptr<BasisOrderPages> basisOrderPages(shell::Db& db, const SalesJournalRequest& request,
                                                 const SalesJournalSource& source) {
  if (request.sortField != QStringLiteral("FOSN") || source.descending || !salesJournalWalks(db, request))
    return nullptr;
  return std::make_unique<BasisOrderPages>(db, request, source);
}

BasisOrderPages::BasisOrderPages(shell::Db& db, const SalesJournalRequest& request, const SalesJournalSource& source,
                                 int gatheredRunUpTo)
    : db_(db),
      source_(source),
      period_(listingPeriod(request)),
      gatheredRunUpTo_(gatheredRunUpTo),
      select_(QStringLiteral("select ") + source.cursor.columns.join(u',') + QStringLiteral(", b.FOSN, a.FID from ") +
              source.cursor.table) {}

BasisOrderPages::Rows BasisOrderPages::read(const QString& sql, const QVariantList& values) {
  // The same few texts at every page: prepared once.
  shell::PreparedQuery query = db_.execPrepared(sql, values);
  const int kept = static_cast<int>(source_.cursor.columns.size());
  Rows rows;
  while (query.next()) {
    shell::CursorRow row;
    row.values.reserve(kept);
    for (int c = 0; c < kept; ++c) row.values << query.value(c);
    row.position.order = query.value(kept);
    row.position.key = query.value(kept + 1).toLongLong();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::pair<qint64, qint64> BasisOrderPages::keyRange() {
  if (!keys_) {
    if (period_) {
      const std::optional<qint64> lowest = periodLowestKey(db_, period_->first, period_->second);
      const std::optional<qint64> highest = periodHighestKey(db_, period_->first, period_->second);
      keys_ = lowest && highest ? std::pair{*lowest, *highest} : std::pair{qint64{1}, qint64{0}};
    } else {
      const std::optional<qint64> lowest = keyOf(db_.scalar(QStringLiteral("select min(FID) from TJRASCHOD")));
      keys_ = lowest ? std::pair{*lowest, journalKeyCeiling(db_, *lowest)} : std::pair{qint64{1}, qint64{0}};
    }
  }
  return *keys_;
}

void BasisOrderPages::appendRun(const QVariant& value, std::optional<qint64> key, bool descending, int rows,
                                Rows& result) {
  if (static_cast<int>(result.size()) >= rows) return;
  // How long the run is, up to the longest one read whole: a range of the
  // basis's index, however long the run.
  const qint64 headers = db_.scalarPrepared(QStringLiteral("select count(*) from (select FID from TDRASCHOD b where ") +
                                                basisIs(value) + QStringLiteral(" rows ?)"),
                                            basisValue(value) + QVariantList{gatheredRunUpTo_ + 1})
                             .toLongLong();
  if (headers == 0) return;
  if (headers <= gatheredRunUpTo_)
    gatherRun(value, key, descending, rows, result);
  else if (descending)
    walkRunDown(value, key, rows, result);
  else
    walkRunUp(value, key, rows, result);
}

// The run's headers by the basis's index, their journal rows by number, sorted by key.
void BasisOrderPages::gatherRun(const QVariant& value, std::optional<qint64> key, bool descending, int rows,
                                Rows& result) {
  QStringList conditions = source_.keyRangeConditions + QStringList{basisIs(value)};
  QVariantList values = source_.cursor.values + basisValue(value);
  if (key) {
    conditions << (descending ? QStringLiteral("a.FID < ?") : QStringLiteral("a.FID > ?"));
    values << *key;
  }
  const QString sql = select_ + basisWhere(conditions) +
                      QStringLiteral(
                          " plan sort (join (b index (IDX_TDRASCHOD_OSN_ID), a index (IDX_TJRASCHOD_NUMDOC))) "
                          "order by a.FID ") +
                      (descending ? QStringLiteral("desc") : QStringLiteral("asc")) + QStringLiteral(" rows ?");
  for (shell::CursorRow& row : read(sql, values + QVariantList{rows - static_cast<int>(result.size())}))
    result.push_back(std::move(row));
}

// A long run upwards: the journal's key index walked from `key` within the
// period's keys, the basis checked on each row's header.
void BasisOrderPages::walkRunUp(const QVariant& value, std::optional<qint64> key, int rows, Rows& result) {
  const auto [lowest, highest] = keyRange();
  const qint64 low = std::max(lowest, key ? *key + 1 : kLowestKey);
  if (low > highest) return;
  const QString sql =
      select_ +
      basisWhere(source_.keyRangeConditions + QStringList{basisIs(value), QStringLiteral("a.FID between ? and ?")}) +
      QStringLiteral(" plan join (a order PK_TJRASCHOD, b index (IDX_TDRASCHOD_NUMDOC)) order by a.FID rows ?");
  for (shell::CursorRow& row : read(sql, source_.cursor.values + basisValue(value) +
                                             QVariantList{low, highest, rows - static_cast<int>(result.size())}))
    result.push_back(std::move(row));
}

// A long run downwards: the key's only index is ascending, so the run is read
// in ranges of keys from the top down, each twice as wide as the last, each
// range's rows sorted; a run that fills much of the period fills the page
// from the first range or two.
void BasisOrderPages::walkRunDown(const QVariant& value, std::optional<qint64> key, int rows, Rows& result) {
  const auto [lowest, highest] = keyRange();
  qint64 high = std::min(highest, key ? *key - 1 : kHighestKey);
  const QString sql =
      select_ +
      basisWhere(source_.keyRangeConditions + QStringList{basisIs(value), QStringLiteral("a.FID between ? and ?")}) +
      QStringLiteral(
          " plan sort (join (a index (PK_TJRASCHOD), b index (IDX_TDRASCHOD_NUMDOC))) order by a.FID desc rows ?");
  for (qint64 width = 2 * static_cast<qint64>(rows); static_cast<int>(result.size()) < rows && high >= lowest;
       width *= 2) {
    const qint64 low = std::max(lowest, high - width + 1);
    for (shell::CursorRow& row : read(sql, source_.cursor.values + basisValue(value) +
                                               QVariantList{low, high, rows - static_cast<int>(result.size())}))
      result.push_back(std::move(row));
    high = low - 1;
  }
}

void BasisOrderPages::appendBeyond(QVariant bound, bool inclusive, bool descending, int rows, Rows& result) {
  const QString direction = descending ? QStringLiteral(" desc") : QStringLiteral(" asc");
  while (static_cast<int>(result.size()) < rows) {
    const int step = rows - static_cast<int>(result.size()) + kRunSlack;
    // No bound: the lowest text bounds the walk's far end, so the nulls' entries are passed by.
    const bool bounded = bound.isValid();
    const QString beyond = !bounded ? QStringLiteral("b.FOSN >= ?")
                                    : QStringLiteral("b.FOSN ") + (descending ? u'<' : u'>') +
                                          (inclusive ? QStringLiteral("= ?") : QStringLiteral(" ?"));
    const QString sql = select_ + basisWhere(source_.keyRangeConditions + QStringList{beyond}) +
                        QStringLiteral(" plan join (b order IDX_TDRASCHOD_OSN_ID") +
                        (descending ? QStringLiteral("_DESC") : QString()) +
                        QStringLiteral(", a index (IDX_TJRASCHOD_NUMDOC)) order by b.FOSN") + direction +
                        QStringLiteral(", b.FID") + direction + QStringLiteral(" rows ?");
    Rows walked = read(sql, source_.cursor.values + QVariantList{bounded ? bound : QString(QChar(0)), step});
    if (walked.empty()) return;
    // The runs of equal bases in the rows walked.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i < walked.size(); ++i)
      if (!sameBasis(walked[i].position.order, walked[i - 1].position.order)) starts.push_back(i);
    starts.push_back(walked.size());
    const bool full = static_cast<int>(walked.size()) == step;
    const std::size_t runs = starts.size() - 1;
    if (full && runs == 1) {
      // One run fills the step: a long one, read on its own.
      bound = walked.front().position.order;
      appendRun(bound, std::nullopt, descending, rows, result);
      inclusive = false;
      continue;
    }
    // The last run of a full step may go on past it: read again from its start.
    const std::size_t whole = full ? runs - 1 : runs;
    for (std::size_t r = 0; r < whole; ++r) {
      const auto first = walked.begin() + static_cast<std::ptrdiff_t>(starts[r]);
      const auto last = walked.begin() + static_cast<std::ptrdiff_t>(starts[r + 1]);
      // Within a run the statement orders by the journal's key.
      std::stable_sort(first, last, [descending](const shell::CursorRow& a, const shell::CursorRow& b) {
        return descending ? a.position.key > b.position.key : a.position.key < b.position.key;
      });
      for (auto row = first; row != last && static_cast<int>(result.size()) < rows; ++row)
        result.push_back(std::move(*row));
    }
    if (!full) return;
    bound = walked[starts[runs - 1]].position.order;
    inclusive = true;
  }
}

std::vector<shell::CursorRow> BasisOrderPages::first(int rows) {
  Rows result;
  if (rows <= 0) return result;
  // The null basis first, as the sorted statement puts it; the rest from the
  // lowest text on, a range of the index where "is not null" would pass the
  // nulls' entries.
  appendRun(QVariant(QMetaType(QMetaType::QString)), std::nullopt, false, rows, result);
  appendBeyond(QString(QChar(0)), true, false, rows, result);
  return result;
}

std::vector<shell::CursorRow> BasisOrderPages::after(const shell::CursorPosition& from, int rows) {
  Rows result;
  if (rows <= 0) return result;
  appendRun(from.order, from.key, false, rows, result);
  if (from.order.isNull())
    appendBeyond(QString(QChar(0)), true, false, rows, result);
  else
    appendBeyond(from.order, false, false, rows, result);
  return result;
}

std::vector<shell::CursorRow> BasisOrderPages::before(const shell::CursorPosition& from, int rows) {
  Rows result;
  if (rows <= 0) return result;
  appendRun(from.order, from.key, true, rows, result);
  if (!from.order.isNull()) {
    appendBeyond(from.order, false, true, rows, result);
    appendRun(QVariant(QMetaType(QMetaType::QString)), std::nullopt, true, rows, result);
  }
  std::reverse(result.begin(), result.end());
  return result;
}

std::vector<shell::CursorRow> BasisOrderPages::last(int rows) {
  Rows result;
  if (rows <= 0) return result;
  appendBeyond(QVariant(), true, true, rows, result);
  appendRun(QVariant(QMetaType(QMetaType::QString)), std::nullopt, true, rows, result);
  std::reverse(result.begin(), result.end());
  return result;
}

shell::KeyedCursor::Around BasisOrderPages::around(qint64 key, int before, int after) {
  shell::KeyedCursor::Around result;
  // The row itself by its key alone.
  Rows self = read(select_ + basisWhere(source_.keyRangeConditions + QStringList{QStringLiteral("a.FID = ?")}),
                   source_.cursor.values + QVariantList{key});
  if (self.empty()) return result;
  const shell::CursorPosition position = self.front().position;
  result.rows = this->before(position, before);
  result.at = static_cast<int>(result.rows.size());
  result.rows.push_back(std::move(self.front()));
  for (shell::CursorRow& row : this->after(position, after)) result.rows.push_back(std::move(row));
  return result;
}

}  // namespace sale
