/*
 * Reads the service journals for the window: documents of a period page by page, their count and
 * total, and the cash rows of one direction with a net total. The paged list keeps its place in a
 * keyed cursor, so its pages have to be asked for in turn, starting from 0. The other functions
 * hold no state and run one query each with the same inclusive date bounds. Dates, times and sums
 * leave here already formatted as text.
 */
#include "services/service_journal.h"

#include "services/service_statements.h"

#include <algorithm>

namespace services {

namespace {

shell::CursorSource journalSource(const JournalPeriod& period) {
  shell::CursorSource source;
  // A left join: a document whose client card is gone is still listed.
  source.table = QStringLiteral("TJUSLUGA a left join TVIP b on b.FID = a.FCLIENT");
  // The cursor pages by this key, so newest means the highest FID, not the latest date.
  source.key = QStringLiteral("a.FID");
  source.conditions = {QStringLiteral("a.FDATE >= ?"), QStringLiteral("a.FDATE <= ?")};
  // Bound by position, in the order of the two conditions; both end days belong to the period.
  source.values = {period.from, period.to};
  // page() reads these by index, so a column added or moved here shifts the cells there.
  source.columns = {QStringLiteral("a.FID"),        QStringLiteral("a.FDATE"), QStringLiteral("a.FTIME"),
                    QStringLiteral("b.FSHORTNAME"), QStringLiteral("a.FSUM"),  QStringLiteral("a.FKO")};
  return source;
}

}  // namespace

QString periodError(const JournalPeriod& period) {
  // Validity is tested before the order, as comparing an invalid date tells nothing. A period of
  // one day, from equal to to, passes.
  if (!period.from.isValid() || !period.to.isValid()) return QStringLiteral("Неверная дата периода");
  if (period.to < period.from) return QStringLiteral("Конец периода раньше его начала");
  return {};
}

ServiceJournalPages::ServiceJournalPages(shell::Db& db, const JournalPeriod& period)
    : cursor_(db, journalSource(period)) {}

// `first` is only compared with 0; where a later page starts comes from last_. With keys 1 to 10
// and a count of 3, the cursor gives 8, 9, 10, shown as 10, 9, 8; the next call reads before 8 and
// shows 7, 6, 5.
std::vector<ListRow> ServiceJournalPages::page(int first, int count) {
  if (count <= 0) count = 1000000;
  std::vector<shell::CursorRow> read;
  if (first == 0 || !last_)
    read = cursor_.last(count);
  else
    read = cursor_.before(*last_, count);
  // Read in the key's order; the journal shows the newest first.
  std::reverse(read.begin(), read.end());
  // After the reversal the back is the oldest row read, where the next page goes on. An empty page
  // leaves the position alone, so asking again past the end stays empty instead of starting over.
  if (!read.empty()) last_ = read.back().position;
  std::vector<ListRow> rows;
  rows.reserve(read.size());
  for (const shell::CursorRow& r : read) {
    const QVariantList& v = r.values;
    rows.push_back(
        {v.value(0).toInt(),
         {v.value(0).toInt(), v.value(1).toDate().toString(u"dd.MM.yyyy"), v.value(2).toTime().toString(u"hh:mm:ss"),
          v.value(3).toString().trimmed(), shownAmount(v.value(4)), v.value(5).toInt()}});
  }
  return rows;
}

int journalCount(shell::Db& db, const JournalPeriod& period) {
  return db
      .scalar(QStringLiteral("select count(*) from tjusluga where fdate >= ? and fdate <= ?"), {period.from, period.to})
      .toInt();
}

std::optional<Currency> journalTotal(shell::Db& db, const JournalPeriod& period, int radioItem) {
  // Indexed by the radio item, whose order differs from FKO: item 1 gives kind 3, item 2 gives
  // kind 2. Kind 4 has no item and is summed only when no kind is chosen.
  static const int kinds[] = {1, 3, 2};
  QString sql = QStringLiteral("select sum(fsum) from tjusluga where fdate >= ? and fdate <= ?");
  QVariantList values = {period.from, period.to};
  if (radioItem >= 0 && radioItem < 3) {
    sql += QStringLiteral(" and fko = ?");
    values << kinds[radioItem];
  }
  const QVariant sum = db.scalar(sql, values);
  // SQL's sum over no rows is null, which is kept apart from a real total of 0.
  if (!sum.isValid() || sum.isNull()) return std::nullopt;
  return Currency::fromVariant(sum);
}

PaymentKindLook paymentKindLook(int kind) {
  switch (kind) {
    case 1:
      return {QStringLiteral("наличные"), Qt::darkGreen, Qt::white};
    case 2:
      return {QStringLiteral("возврат"), Qt::red, Qt::black};
    case 3:
      return {QStringLiteral("абонемент"), Qt::darkBlue, Qt::yellow};
    case 4:
      return {QStringLiteral("безнал."), Qt::darkGray, Qt::yellow};
    default:
      return {};
  }
}

const QStringList& cashJournalColumns() {
  static const QStringList columns = {"FNUMDOC", "FDATE", "FTIME", "FSUM", "FAVTOR", "FZ"};
  return columns;
}

std::vector<ListRow> cashJournalRows(shell::Db& db, const JournalPeriod& period, bool incoming,
                                     const QString& orderField) {
  QString order = QStringLiteral("fid desc");
  // The field name is joined into the SQL text and cannot be bound, so only a name from the fixed
  // list gets through; anything else falls back to newest first. FID breaks ties.
  if (cashJournalColumns().contains(orderField.toUpper()))
    order = orderField.toLower() + QStringLiteral(" asc, fid asc");
  const QString sql = QStringLiteral("select fid, fnumdoc, fdate, ftime, fsum, favtor, fz from tkassau where ") +
                      (incoming ? QStringLiteral("fsum > 0") : QStringLiteral("fsum < 0")) +
                      QStringLiteral(" and fdate >= ? and fdate <= ? order by ") + order;
  std::vector<ListRow> rows;
  QSqlQuery q = db.exec(sql, {period.from, period.to});
  while (shell::Db::next(q))
    rows.push_back({q.value(0).toInt(),
                    {q.value(1), q.value(2).toDate().toString(u"dd.MM.yyyy"), q.value(3).toTime().toString(u"hh:mm:ss"),
                     shownAmount(q.value(4)), q.value(5).toString().trimmed(), q.value(6)}});
  return rows;
}

std::optional<Currency> cashJournalTotal(shell::Db& db, const JournalPeriod& period) {
  const QVariant sum = db.scalar(QStringLiteral("select sum(fsum) from tkassau where fdate >= ? and fdate <= ?"),
                                 {period.from, period.to});
  if (!sum.isValid() || sum.isNull()) return std::nullopt;
  return Currency::fromVariant(sum);
}

}  // namespace services
