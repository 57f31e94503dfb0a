#include "sale/sales_journal.h"

#include "sale/sales_journal_basis.h"

#include "fiscal/cash_journal.h"
#include "fiscal/cash_shift.h"
#include "fiscal/receipt_fate.h"
#include "shell/committed_read.h"
#include "shell/db.h"
#include "shell/number_text.h"
#include "shell/posting_unit.h"
#include "shell/settings.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace sale {

namespace {

// The journal rows with their headers; a row without a header is no document.
const QString kJoinedTables = QStringLiteral("TJRASCHOD a join TDRASCHOD b on a.FNUMDOC = b.FNUMDOC");
// The buyer's short name. "first 1": a firm code entered twice in the
// reference book must not break the whole listing.
const QString kShortName = QStringLiteral("(select first 1 FSHORTNAME from TFIRM where FOBJECT = b.FFIRM)");
// A journal amount rounded to four places, so that the sums are exact.
const QString kAmount = QStringLiteral("cast(a.FSUMR as numeric(18,4))");

QString whereOf(const QStringList& conditions) {
  QStringList wrapped;
  for (const QString& condition : conditions) wrapped << QLatin1Char('(') + condition + QLatin1Char(')');
  return wrapped.isEmpty() ? QString() : QStringLiteral(" where ") + wrapped.join(QStringLiteral(" and "));
}

// Conditions on the listed rows, "?" bound from `values` in order, each also
// in the form the reads by key ranges use.
struct Filter {
  QStringList conditions;
  QStringList keyRange;
  QVariantList values;

  void add(const QString& condition, const QVariantList& bound = {}, const QString& inKeyRange = {}) {
    conditions << condition;
    keyRange << (inKeyRange.isEmpty() ? condition : inKeyRange);
    values << bound;
  }
  QString where() const { return whereOf(conditions); }
};

QDate dateOf(const QString& text) {
  if (text.trimmed().isEmpty()) throw SalesJournalError(QStringLiteral("Не задана дата периода"));
  const QVariant date = shell::sqlDate(text);
  if (date.isNull()) throw SalesJournalError(QStringLiteral("Неверная дата: \"%1\"").arg(text.trimmed()));
  return date.toDate();
}

// "+ 0" keeps the date's index out of a read of a few keys: it would first
// walk the whole period.
void addPeriod(Filter& filter, const SalesJournalRequest& request) {
  filter.add(QStringLiteral("a.FDATE between ? and ?"), {dateOf(request.from), dateOf(request.to)},
             QStringLiteral("a.FDATE + 0 between ? and ?"));
}

// Without the firm and warehouse filter every warehouse but 1100 counts;
// with it, the warehouse shown (none shown matches nothing).
void addWarehouse(Filter& filter, const SalesJournalRequest& request) {
  if (!request.byFirmAndWarehouse) {
    filter.add(QStringLiteral("a.FSKLAD <> 1100"));
    return;
  }
  filter.add(QStringLiteral("a.FSKLAD = ?"),
             {request.warehouseKey ? QVariant(*request.warehouseKey) : QVariant(QMetaType(QMetaType::Int))});
}

// The period's documents on the journal alone (the sums read no header).
Filter periodFilter(const SalesJournalRequest& request) {
  Filter filter;
  if (request.byFirmAndWarehouse)
    filter.add(QStringLiteral("a.FPFIRM = ?"), {request.firmCode.trimmed()});
  else
    filter.add(QStringLiteral("a.FPFIRM <> ''"));  // a document without a selling firm is not listed
  addPeriod(filter, request);
  addWarehouse(filter, request);
  filter.add(QStringLiteral("a.FUD <> 1"));
  return filter;
}

// One seller's documents; an empty first date lists every date.
Filter sellerFilter(const SalesJournalRequest& request) {
  Filter filter;
  if (!request.from.trimmed().isEmpty()) addPeriod(filter, request);
  filter.add(QStringLiteral("a.FUD <> 1"));
  addWarehouse(filter, request);
  filter.add(QStringLiteral("b.FAVTOR = ?"), {request.seller.trimmed()});
  return filter;
}

Filter listingFilter(const SalesJournalRequest& request) {
  switch (listingOf(request)) {
    case SalesJournalListing::Period:
      return periodFilter(request);
    case SalesJournalListing::Seller:
      return sellerFilter(request);
    case SalesJournalListing::Unposted: {
      // Every unposted row, whatever its date, firm, warehouse or mark.
      Filter filter;
      filter.add(QStringLiteral("a.FREG1 = 0"));
      return filter;
    }
  }
  return {};
}

QString qualified(const QString& field) {
  return (field == QStringLiteral("FOSN") ? QStringLiteral("b.") : QStringLiteral("a.")) + field;
}

std::optional<Currency> sumOf(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return Currency::fromVariant(value);
}

// The sales and returns sums of one statement's two columns.
void readSums(shell::Db& db, const QString& sql, const Filter& filter, SalesJournalTotals& totals) {
  QSqlQuery query = db.exec(sql + filter.where(), filter.values);
  if (!shell::Db::next(query)) {
    totals.sales.reset();
    totals.returns.reset();
    return;
  }
  totals.sales = sumOf(query.value(0));
  totals.returns = sumOf(query.value(1));
}

const QString kSums = QStringLiteral("select sum(iif(a.FREG2 = 0, %1, null)), sum(iif(a.FREG2 = 1, %1, null)) from ");

// A cell's text as the grid shows it, in SQL, for the type-ahead's probe: texts
// trimmed, amounts "0.##" with a decimal comma, whole numbers as they are.
QString shownText(const QString& field) {
  const QString column = qualified(field);
  if (field == QStringLiteral("FSUMR") || field == QStringLiteral("FSUMZ"))
    return QStringLiteral(
               "replace(trim(trailing '.' from trim(trailing '0' from cast(cast(%1 as numeric(18,2)) as "
               "varchar(32)))), '.', ',')")
        .arg(column);
  if (field == QStringLiteral("FNUMDOC") || field == QStringLiteral("FNUMFR") || field == QStringLiteral("FOSN"))
    return QStringLiteral("trim(%1)").arg(column);
  return QStringLiteral("cast(%1 as varchar(20))").arg(column);
}

// The values of a whole-number column whose text, as the grid shows it,
// begins with `text`: for 12 the value 12, then 120 to 129, 1200 to 1299 and
// on within `lowest` to `highest`; for -12 the same below zero. Empty when no
// value's text can begin so (a leading zero, a sign inside, a letter).
std::vector<std::pair<qint64, qint64>> prefixRanges(const QString& text, qint64 lowest, qint64 highest) {
  const bool negative = text.startsWith(u'-');
  const QString digits = negative ? text.mid(1) : text;
  if (digits.isEmpty())
    return negative && lowest < 0 ? std::vector<std::pair<qint64, qint64>>{{lowest, -1}}
                                  : std::vector<std::pair<qint64, qint64>>{};
  for (const QChar c : digits)
    if (c < u'0' || c > u'9') return {};
  if (digits.front() == u'0') {
    if (digits.size() == 1 && !negative && lowest <= 0 && highest >= 0) return {{0, 0}};
    return {};
  }
  if (digits.size() > 18) return {};
  const qint64 limit = negative ? -lowest : highest;  // the largest magnitude
  std::vector<std::pair<qint64, qint64>> ranges;
  for (qint64 low = digits.toLongLong(), high = low; low <= limit;) {
    const qint64 top = std::min(high, limit);
    ranges.push_back(negative ? std::pair{-top, -low} : std::pair{low, top});
    if (low > limit / 10) break;
    low *= 10;
    high = high * 10 + 9;
  }
  return ranges;
}

}  // namespace

SalesJournalListing listingOf(const SalesJournalRequest& request) {
  if (request.bySeller) return SalesJournalListing::Seller;
  return request.unpostedOnly ? SalesJournalListing::Unposted : SalesJournalListing::Period;
}

const QStringList& salesJournalFields() {
  static const QStringList fields = {"FNUMDOC", "FDATE",  "FTIME", "FSUMZ", "FSUMR",   "FDOCKASS",
                                     "FREG1",   "FNUMFR", "FREG2", "FREG3", "FBEZNAL", "FOSN"};
  return fields;
}

const QStringList& salesJournalTitles() {
  static const QStringList titles = {"Номер",          "Дата", "Время", "Сумма (зак)", "Сумма (розн)", "Касса",
                                     "Статус провед.", "ФР",   "Тип",   "Prt",         "Безнал",       "Основание"};
  return titles;
}

SalesJournalSource salesJournalSource(const SalesJournalRequest& request) {
  SalesJournalSource source;
  const Filter filter = listingFilter(request);
  shell::CursorSource& cursor = source.cursor;
  cursor.table = kJoinedTables;
  cursor.key = QStringLiteral("a.FID");
  cursor.conditions = filter.conditions;
  cursor.values = filter.values;
  source.keyRangeConditions = filter.keyRange;
  for (const QString& field : salesJournalFields()) cursor.columns << qualified(field);
  cursor.columns << kShortName;
  if (request.sortField.isEmpty()) return source;  // newest first
  // The column's own table: both tables carry FNUMDOC, FDATE, FTIME and the
  // sums, and a bare name the database would refuse as ambiguous.
  if (!salesJournalFields().contains(request.sortField))
    throw SalesJournalError(QStringLiteral("Неизвестная колонка: ") + request.sortField);
  cursor.order = qualified(request.sortField);
  source.descending = false;
  return source;
}

SalesJournalTotals readSalesJournalTotals(shell::Db& db, const SalesJournalRequest& request,
                                          const SalesJournalTotals& shown) {
  SalesJournalTotals read = shown;
  switch (listingOf(request)) {
    case SalesJournalListing::Unposted:
      read.sales.reset();
      read.returns.reset();
      break;
    case SalesJournalListing::Seller:
      // The seller's documents whatever their posting state.
      readSums(db, kSums.arg(kAmount) + kJoinedTables, sellerFilter(request), read);
      break;
    case SalesJournalListing::Period: {
      Filter posted = periodFilter(request);
      posted.add(QStringLiteral("a.FREG1 = 1"));
      // The sums and the cash and card split in one pass over the journal
      // rows, so the split always adds up to the sums.
      QSqlQuery sums =
          db.exec(QStringLiteral(
                      "select sum(iif(a.FREG2 = 0, %1, null)), sum(iif(a.FREG2 = 1, %1, null)), "
                      "sum(iif(a.FREG2 = 0 and a.FBEZNAL = 1, %1, 0)), sum(iif(a.FREG2 = 1 and a.FBEZNAL = 1, %1, 0)) "
                      "from TJRASCHOD a")
                          .arg(kAmount) +
                      posted.where(),
                  posted.values);
      read.sales.reset();
      read.returns.reset();
      read.cardSales = read.cashSales = read.cardReturns = read.cashReturns = Currency();
      if (shell::Db::next(sums)) {
        read.sales = sumOf(sums.value(0));
        read.returns = sumOf(sums.value(1));
        read.cardSales = Currency::fromVariant(sums.value(2));
        read.cardReturns = Currency::fromVariant(sums.value(3));
        read.cashSales = read.sales.value_or(Currency()) - read.cardSales;
        read.cashReturns = read.returns.value_or(Currency()) - read.cardReturns;
      }
      // Every line of every header dated in the period, whatever else.
      read.discounts = fiscal::discountSum(db, dateOf(request.from), dateOf(request.to));
      break;
    }
  }
  return read;
}

QString journalAmountText(const std::optional<Currency>& amount) {
  if (!amount) return {};
  return fiscal::shiftNumber(amount->rounded(2, shell::Rounding::HalfAwayFromZero));
}

PostingMark postingMark(int freg1, int freg2) {
  if (freg1 == 1) return freg2 == 1 ? PostingMark::Return : freg2 == 0 ? PostingMark::Sale : PostingMark::None;
  return freg1 == 2 ? PostingMark::Deleted : PostingMark::None;
}

SalesJournalGates salesJournalGates(int rights, const shell::Settings& settings) {
  return {rights > 1 && rights < 11, settings.checkfr && settings.vbs_on, rights >= 4};
}

QStringList sellerNames(const QStringList& loginEntries) {
  QStringList names;
  // An entry without "-" gives an empty name.
  for (const QString& entry : loginEntries) names << entry.left(std::max<qsizetype>(0, entry.indexOf(u'-')));
  return names;
}

std::optional<int> committedPostingState(shell::Db& db, qint64 journalKey) {
  const auto row = shell::readCommittedRow(db, QStringLiteral("TJRASCHOD"), {QStringLiteral("FREG1")},
                                           QStringLiteral("FID = : K"), journalKey);
  if (!row) return std::nullopt;
  return row->at(0).toInt();
}

QString changedElsewhereText(const QString& number, std::optional<int> state) {
  const QString sale = QStringLiteral("Продажа № ") + number.trimmed();
  if (state == 1) return sale + QStringLiteral(" уже проведена другим рабочим местом.");
  if (state) return sale + QStringLiteral(" уже проведена, удалена или сохранена заново другим рабочим местом.");
  return sale + QStringLiteral(" уже не числится в журнале продаж.");
}

bool deleteUnpostedSale(shell::Db& db, qint64 journalKey, const QString& number) {
  shell::PostingUnit unit(db);
  // Only a row still unposted: one posted meanwhile keeps its header too.
  const int marked = db.exec(QStringLiteral("update TJRASCHOD set FUD = 1, FREG1 = 2 where FREG1 = 0 and FID = ? and "
                                            "coalesce(trim(FNUMFR), '') = ''"),
                             {journalKey})
                         .numRowsAffected();
  if (marked == 0) return false;
  // The header's key is the document number.
  db.exec(QStringLiteral("update TDRASCHOD set FUD = 1 where FID = ?"), {number.trimmed().toLongLong()});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return true;
}

QString onPaperRefusal(shell::Db& db, qint64 journalKey, const fiscal::Devices* devices) {
  QSqlQuery row =
      db.exec(QStringLiteral("select FNUMDOC, FNUMFR, coalesce(FREG2, 0) from TJRASCHOD where FID = ?"), {journalKey});
  if (!shell::Db::next(row)) return {};
  const QString number = row.value(0).toString().trimmed();
  const QString receipt = row.value(1).toString().trimmed();
  const fiscal::DocumentWords words = fiscal::documentWords(number, row.value(2).toInt() == 1);
  if (!receipt.isEmpty())
    return QStringLiteral("Чек ККМ по ") + words.dative + u' ' + fiscal::printedReceiptBrackets(receipt) +
           QStringLiteral(" напечатан: удалить документ нельзя, его сумма есть в Z-отчёте ККМ. Проведите ") + words.it +
           QStringLiteral(" из журнала: второй чек печататься не будет.");
  if (devices && fiscal::saleNotedOnPaper(db, *devices) == number)
    return QStringLiteral("Чек ККМ по ") + words.dative +
           QStringLiteral(
               " мог быть напечатан: ККМ не сообщила, закрыла ли она его. Удалить документ нельзя; проведите "
               "его снова, программа спросит, есть ли чек на ленте ККМ.");
  return {};
}

void queueReceipt(shell::Db& db, qint64 journalKey) {
  db.exec(QStringLiteral("update TJRASCHOD set FREG3 = 1 where FID = ?"), {journalKey});
  db.commitRetaining();
}

int clearPrintQueue(shell::Db& db, const QString& from, const QString& to) {
  const int changed =
      db.exec(QStringLiteral("update TJRASCHOD set FREG3 = 0 where FDATE between ? and ?"), {dateOf(from), dateOf(to)})
          .numRowsAffected();
  db.commitRetaining();
  return changed;
}

// ---- The rows ----------------------------------------------------------------

bool salesJournalWalks(shell::Db& db, const SalesJournalRequest& request) {
  constexpr double kWalkedFromShare = 1.0 / 20;
  const SalesJournalListing listing = listingOf(request);
  if (listing == SalesJournalListing::Unposted) return false;
  if (listing == SalesJournalListing::Seller && request.from.trimmed().isEmpty()) return true;
  const std::optional<double> share =
      shell::datedKeyShare(db, QStringLiteral("TJRASCHOD"), dateOf(request.from), dateOf(request.to));
  return share && *share >= kWalkedFromShare;
}

// A sorted listing reads its pages through the column's (column, FID) index,
// the period checked row by row on the way ("+ 0": the date's index would
// first gather the whole period). Where its rows are few against the journal
// (the unposted ones, a few days of a long journal) the walk would pass
// most of the index for one page: the period's rows are sorted instead, by
// their keys only (a sort of whole rows costs twice as much), each page's
// rows then read by their keys. The basis lies in the header, which no index
// of the journal orders: its statement sorts, and the model walks the
// header's index instead where that pays (BasisOrderPages).
shell::CursorSource salesJournalCursor(shell::Db& db, const SalesJournalRequest& request,
                                       const SalesJournalSource& source) {
  shell::CursorSource keys = source.cursor;
  keys.columns.clear();
  if (source.descending) return keys;
  if (request.sortField == QStringLiteral("FOSN")) {
    // The same order, out of reach of the basis's index: a range of it
    // beside the join would be gathered again for every journal row.
    keys.order = QStringLiteral("b.FOSN||''");
    return keys;
  }
  if (!salesJournalWalks(db, request)) {
    const bool text = request.sortField == QStringLiteral("FNUMDOC") || request.sortField == QStringLiteral("FNUMFR");
    keys.sortedOrder = keys.order + (text ? QStringLiteral("||''") : QStringLiteral("+0"));
    return keys;
  }
  // A walk reads whole rows: no sort to keep small.
  shell::CursorSource rows = source.cursor;
  // By the date the period is the index's own range.
  if (request.sortField != QStringLiteral("FDATE")) rows.conditions = source.keyRangeConditions;
  return rows;
}

std::optional<std::pair<QDate, QDate>> listingPeriod(const SalesJournalRequest& request) {
  switch (listingOf(request)) {
    case SalesJournalListing::Period:
      return std::pair{dateOf(request.from), dateOf(request.to)};
    case SalesJournalListing::Seller:
      if (request.from.trimmed().isEmpty()) return std::nullopt;
      return std::pair{dateOf(request.from), dateOf(request.to)};
    case SalesJournalListing::Unposted:
      break;
  }
  return std::nullopt;
}

SalesJournalModel::SalesJournalModel(shell::Db& db, QObject* parent) : RowWindowModel(kPage, kCap, parent), db_(db) {}

SalesJournalModel::~SalesJournalModel() = default;

void SalesJournalModel::open(const SalesJournalRequest& request) {
  try {
    SalesJournalSource source = salesJournalSource(request);
    std::vector<shell::CursorRow> page;
    cursor_.emplace(db_, salesJournalCursor(db_, request, source));
    basis_ = basisOrderPages(db_, request, source);
    source_ = std::move(source);
    request_ = request;
    period_.reset();
    if (source_.descending) {
      const QVariant lowest = db_.scalar(QStringLiteral("select min(FID) from TJRASCHOD"));
      lowestKey_ = lowest.toLongLong();
      bool anyRow = lowest.isValid() && !lowest.isNull();
      period_ = listingPeriod(request);
      if (const std::optional<std::pair<QDate, QDate>> period = period_) {
        // The listing's rows are all dated in the period: none lies above its
        // highest key, however many newer keys the journal holds.
        const std::optional<qint64> top = periodHighestKey(db_, period->first, period->second);
        anyRow = anyRow && top.has_value();
        highestKey_ = std::max(top.value_or(0), lowestKey_);
      } else {
        highestKey_ = journalKeyCeiling(db_, lowestKey_);
      }
      if (anyRow) page = keysDown(std::nullopt, kPage);
    } else {
      page = firstPage();
    }
    const bool atEnd = static_cast<int>(page.size()) < kPage;
    resetRows(std::move(page), true, atEnd);
  } catch (...) {
    close();
    throw;
  }
}

std::vector<shell::CursorRow> SalesJournalModel::firstPage() {
  if (source_.descending) return keysDown(std::nullopt, kPage);
  if (basis_) return basis_->first(kPage);
  return withRows(cursor_->first(kPage));
}

void SalesJournalModel::toFirst() {
  if (!cursor_ || rows_.empty()) return;
  std::vector<shell::CursorRow> page = firstPage();
  const bool atEnd = static_cast<int>(page.size()) < kPage;
  resetRows(std::move(page), true, atEnd);
}

void SalesJournalModel::toLast() {
  if (!cursor_ || rows_.empty()) return;
  std::vector<shell::CursorRow> page;
  if (source_.descending) {
    // The oldest rows, upwards from the listing's lowest key: its period's
    // lowest, one probe, rather than the journal's, from which the key's
    // index would be walked through every older period.
    qint64 lowest = lowestKey_;
    if (period_) lowest = periodLowestKey(db_, period_->first, period_->second).value_or(lowestKey_);
    page = keysUp(lowest - 1, kPage);
    std::reverse(page.begin(), page.end());
  } else if (basis_) {
    page = basis_->last(kPage);
  } else {
    page = withRows(cursor_->last(kPage));
  }
  const bool atStart = static_cast<int>(page.size()) < kPage;
  resetRows(std::move(page), atStart, true);
}

void SalesJournalModel::close() {
  cursor_.reset();
  basis_.reset();
  clearRows();
}

std::vector<shell::CursorRow> SalesJournalModel::readBelow(const shell::CursorRow& last) {
  const shell::CursorPosition& from = last.position;
  if (source_.descending) return keysDown(from.key, kPage);
  if (basis_) return basis_->after(from, kPage);
  return withRows(cursor_->after(from, kPage));
}

std::vector<shell::CursorRow> SalesJournalModel::readAbove(const shell::CursorRow& first) {
  const shell::CursorPosition& from = first.position;
  if (source_.descending) return keysUp(from.key, kPage);
  std::vector<shell::CursorRow> page = basis_ ? basis_->before(from, kPage) : withRows(cursor_->before(from, kPage));
  std::reverse(page.begin(), page.end());
  return page;
}

std::vector<shell::CursorRow> SalesJournalModel::withRows(std::vector<shell::CursorRow>&& keys) {
  if (!cursor_->source().columns.isEmpty()) return std::move(keys);  // read whole already
  const shell::CursorSource& cursor = source_.cursor;
  const QString sql = QStringLiteral("select ") + cursor.columns.join(u',') + QStringLiteral(" from ") + cursor.table +
                      QStringLiteral(" where a.FID = ?");
  const int kept = static_cast<int>(cursor.columns.size());
  for (shell::CursorRow& row : keys) {
    shell::PreparedQuery query = db_.execPrepared(sql, {row.position.key});
    row.values.clear();
    if (!query.next()) continue;
    row.values.reserve(kept);
    for (int c = 0; c < kept; ++c) row.values << query.value(c);
  }
  return std::move(keys);
}

std::vector<shell::CursorRow> SalesJournalModel::readKeys(const QStringList& conditions, const QString& range,
                                                          const QVariantList& rangeValues, bool descending, int rows) {
  const shell::CursorSource& cursor = source_.cursor;
  const QString sql = QStringLiteral("select ") + cursor.columns.join(u',') + QStringLiteral(", a.FID from ") +
                      cursor.table + whereOf(conditions + QStringList{range}) + QStringLiteral(" order by a.FID ") +
                      (descending ? QStringLiteral("desc") : QStringLiteral("asc")) + QStringLiteral(" rows ?");
  // The same few texts at every page: prepared once.
  shell::PreparedQuery query = db_.execPrepared(sql, cursor.values + rangeValues + QVariantList{rows});
  std::vector<shell::CursorRow> result;
  const int kept = static_cast<int>(cursor.columns.size());
  while (query.next()) {
    shell::CursorRow row;
    row.values.reserve(kept);
    for (int c = 0; c < kept; ++c) row.values << query.value(c);
    row.position.key = query.value(kept).toLongLong();
    row.position.order = row.position.key;
    result.push_back(std::move(row));
  }
  return result;
}

// From the top down in ranges of keys, each twice as wide as the last: the
// recent rows, which the journal mostly shows, come from the first range or
// two. Rows far below the top (an old period) are read in one sorted read of
// the rest once the ranges have passed this many keys.
std::vector<shell::CursorRow> SalesJournalModel::keysDown(std::optional<qint64> below, int rows) {
  constexpr qint64 kRangesUpTo = 32768;
  std::vector<shell::CursorRow> result;
  qint64 high = below ? *below - 1 : highestKey_;
  qint64 width = 2 * rows;
  qint64 passed = 0;
  while (static_cast<int>(result.size()) < rows && high >= lowestKey_) {
    const int missing = rows - static_cast<int>(result.size());
    std::vector<shell::CursorRow> more;
    if (passed >= kRangesUpTo) {
      more = readKeys(source_.cursor.conditions, QStringLiteral("a.FID <= ?"), {high}, true, missing);
      high = lowestKey_ - 1;
    } else {
      const qint64 low = std::max(lowestKey_, high - width + 1);
      more = readKeys(source_.keyRangeConditions, QStringLiteral("a.FID between ? and ?"), {low, high}, true, missing);
      passed += high - low + 1;
      high = low - 1;
      width *= 2;
    }
    for (shell::CursorRow& row : more) result.push_back(std::move(row));
  }
  return result;
}

// Upwards the key's index serves as it is: rows in its order, from `above` on.
std::vector<shell::CursorRow> SalesJournalModel::keysUp(qint64 above, int rows) {
  return readKeys(source_.keyRangeConditions, QStringLiteral("a.FID > ?"), {above}, false, rows);
}

int SalesJournalModel::jumpTo(qint64 key) {
  const int held = rowOfKey(key);
  if (held >= 0 || !cursor_) return held;
  std::vector<shell::CursorRow> rows;
  bool atStart = false;
  bool atEnd = false;
  if (source_.descending) {
    std::vector<shell::CursorRow> self =
        readKeys(source_.keyRangeConditions, QStringLiteral("a.FID = ?"), {key}, false, 1);
    if (self.empty()) return -1;
    std::vector<shell::CursorRow> above = keysUp(key, kPage);
    std::vector<shell::CursorRow> below = keysDown(key, kPage);
    atStart = static_cast<int>(above.size()) < kPage;
    atEnd = static_cast<int>(below.size()) < kPage;
    std::reverse(above.begin(), above.end());
    rows = std::move(above);
    rows.push_back(std::move(self.front()));
    for (shell::CursorRow& row : below) rows.push_back(std::move(row));
  } else {
    shell::KeyedCursor::Around around = basis_ ? basis_->around(key, kPage, kPage) : cursor_->around(key, kPage, kPage);
    if (around.at < 0) return -1;
    atStart = around.at < kPage;
    atEnd = static_cast<int>(around.rows.size()) - around.at - 1 < kPage;
    rows = basis_ ? std::move(around.rows) : withRows(std::move(around.rows));
  }
  resetRows(std::move(rows), atStart, atEnd);
  return rowOfKey(key);
}

std::optional<int> SalesJournalModel::locate(const QString& field, const QString& text) {
  if (!cursor_ || !salesJournalFields().contains(field) || text.isEmpty()) return std::nullopt;
  // One probe in the listing's order finds the key; only its pages are read.
  const shell::CursorSource& source = source_.cursor;
  Filter probe;
  probe.conditions = source.conditions;
  probe.values = source.values;
  if (field == QStringLiteral("FDOCKASS")) {
    // The cash desk's number is nearly one a sale: the rows whose number can
    // begin with the text come by its index, few, where the text alone would
    // check every row of the listing. The newest-first listing sorts those
    // few by key, so the period is checked on them ("+ 0") rather than
    // gathered by the date's index.
    const std::vector<std::pair<qint64, qint64>> ranges =
        prefixRanges(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (ranges.empty()) return std::nullopt;
    if (source_.descending) probe.conditions = source_.keyRangeConditions;
    QStringList between;
    QVariantList bounds;
    for (const auto& [low, high] : ranges) {
      between << QStringLiteral("a.FDOCKASS between ? and ?");
      bounds << QVariant(static_cast<int>(low)) << QVariant(static_cast<int>(high));
    }
    probe.add(between.join(QStringLiteral(" or ")), bounds);
  }
  // The probe writes amounts with a comma whatever the grid's separator: the typed text is read the same way.
  const bool amount = field == QStringLiteral("FSUMR") || field == QStringLiteral("FSUMZ");
  probe.add(shownText(field) + QStringLiteral(" starting with ?"),
            {amount ? QString(text).replace(shell::regionalDecimalPoint(), u',') : text});
  const QVariant found = db_.scalar(QStringLiteral("select first 1 a.FID from ") + source.table + probe.where() +
                                        cursor_->orderBy(source_.descending),
                                    probe.values);
  if (!found.isValid() || found.isNull()) return std::nullopt;
  const int row = jumpTo(found.toLongLong());
  if (row < 0) return std::nullopt;
  return row;
}

int SalesJournalModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(salesJournalFields().size());
}

QVariant SalesJournalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const shell::CursorRow& row = rows_[static_cast<size_t>(index.row())];
  const QVariant& value = row.values.value(index.column());
  if (role == Qt::DisplayRole) return fiscal::cashJournalText(value);
  if (role == kPostingMarkRole && fieldAt(index.column()) == QStringLiteral("FREG1"))
    return static_cast<int>(
        postingMark(value.toInt(), row.values.value(salesJournalFields().indexOf("FREG2")).toInt()));
  if (role == Qt::TextAlignmentRole && (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int))
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant SalesJournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0) {
    if (section < titles_.size() && !titles_[section].isEmpty()) return titles_[section];
    if (section < salesJournalTitles().size()) return salesJournalTitles()[section];
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

bool SalesJournalModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0) return false;
  if (titles_.size() <= section) titles_.resize(section + 1);
  titles_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

QVariant SalesJournalModel::value(int row, const QString& field) const {
  if (row < 0 || row >= rowCount()) return {};
  const int column = field == QStringLiteral("SHORTNAME") ? static_cast<int>(salesJournalFields().size())
                                                          : static_cast<int>(salesJournalFields().indexOf(field));
  if (column < 0) return {};
  return rows_[static_cast<size_t>(row)].values.value(column);
}

qint64 SalesJournalModel::key(int row) const {
  if (row < 0 || row >= rowCount()) return 0;
  return rows_[static_cast<size_t>(row)].position.key;
}

int SalesJournalModel::rowOfKey(qint64 key) const {
  for (size_t row = 0; row < rows_.size(); ++row)
    if (rows_[row].position.key == key) return static_cast<int>(row);
  return -1;
}

}  // namespace sale
