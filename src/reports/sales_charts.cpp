#include "reports/sales_charts.h"

#include "reports/kept_totals.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace reports {

using shell::Currency;

std::vector<DayPoint> salesDynamics(shell::Db& db, const Period& period, DynamicsMode mode, RowCounter* counter) {
  struct Day {
    Currency sum;
    qint64 rows = 0;
  };
  QHash<QDate, Day> days;
  // A buyer's return counts against the day's sales, and is no receipt of the average.
  QSqlQuery query = db.exec(QStringLiteral("select FDATE, sum(iif(FREG2 = 1, -FSUMR, FSUMR)), "
                                           "sum(iif(FREG2 = 1, 0, 1)) from TJRASCHOD "
                                           "where FDATE between ? and ? and FUD = 0 group by FDATE"),
                            {period.from, period.to});
  while (shell::Db::next(query)) {
    days.insert(query.value(0).toDate(), {roundedSum(query.value(1)), query.value(2).toLongLong()});
    if (counter) counter->add();
  }
  std::vector<DayPoint> points;
  int x = 1;
  for (QDate day = period.from; day <= period.to; day = day.addDays(1), ++x) {
    const Day found = days.value(day);
    double value = found.sum.toDouble();
    if (mode == DynamicsMode::AverageReceipt) value /= static_cast<double>(found.rows > 0 ? found.rows : 1);
    points.push_back({x, day, day.toString(QStringLiteral("dd.MM.yyyy")), value});
  }
  return points;
}

std::int64_t wholeHalfUp(Currency sum) {
  const std::int64_t units = sum.units() + Currency::kScale / 2;
  std::int64_t whole = units / Currency::kScale;
  if (units % Currency::kScale < 0) --whole;  // floor, also below zero
  return whole;
}

std::uint32_t structureColor(int index) {
  static constexpr std::array<std::uint32_t, 30> palette = {
      // black, maroon, green, olive, navy, purple, teal, gray, silver, red,
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080, 0xC0C0C0, 0xFF0000,
      // lime, yellow, blue, fuchsia, aqua, white, money green, sky blue, cream, medium gray,
      0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA4A0A0,
      // then ten of ours that stand apart from those on a grey wall
      0xFF8C00, 0x4682B4, 0x9ACD32, 0xDC143C, 0x8B4513, 0x20B2AA, 0xDA70D6, 0x2F4F4F, 0xF0E68C, 0x6A5ACD};
  const int size = static_cast<int>(palette.size());
  return palette[static_cast<std::size_t>(((index % size) + size) % size)];
}

namespace {

// The retail sum of the buyers' returns of the period per goods item: the
// cash desk's rows in, read warehouse by warehouse through the index of
// their kind and date, so that a year's sales are not read for them.
QHash<int, Currency> returnedRetail(shell::Db& db, const Period& period) {
  QHash<int, Currency> returned;
  // Each warehouse with ledger rows, the next one after the last by the
  // kept rows' key: one probe a warehouse, however many goods each keeps.
  QVariantList warehouses;
  for (QVariant after = std::numeric_limits<int>::min();;) {
    shell::PreparedQuery next = db.execPrepared(
        QStringLiteral("select first 1 FSCLAD from TOSTATOK_LAST where FSCLAD > ? order by FSCLAD"), {after});
    if (!next.next()) break;
    after = next.query().value(0);
    warehouses << after;
  }
  for (const QVariant& warehouse : warehouses) {
    shell::PreparedQuery query = db.execPrepared(
        QStringLiteral("select FTOVAR, sum(FSUMRS) from TOSTATOK where FSCLAD = ? and FKODOB = 1 and FCODEDOC = 2 "
                       "and FDATE between ? and ? and FTOVAR is not null group by FTOVAR"),
        {warehouse, period.from, period.to});
    while (query.next()) returned[query.query().value(0).toInt()] += roundedSum(query.query().value(1));
  }
  return returned;
}

}  // namespace

std::vector<GroupBar> salesStructure(shell::Db& db, const Period& period, RowCounter* counter) {
  std::vector<GroupBar> bars;
  QHash<int, std::size_t> indexOf;
  QSqlQuery groups = db.exec(
      QStringLiteral("select first %1 FID, FDESCR from TPGROUP where FUD = 0 order by FDESCR").arg(kStructureGroups));
  while (shell::Db::next(groups)) {
    GroupBar bar;
    bar.group = groups.value(0).toInt();
    bar.name = groups.value(1).toString().trimmed();
    bar.color = structureColor(static_cast<int>(bars.size()));
    indexOf.insert(bar.group, bars.size());
    bars.push_back(bar);
  }
  if (bars.empty()) return bars;
  // Per goods item, as each item's sum is taken to four places before the
  // group adds it; the ledger is summed first, so the catalogue is read once
  // per goods item sold rather than once per ledger row. Only the charted
  // groups' items come back: fetching every item sold cost the program more
  // than the engine's whole read. A period within a month is read so whole;
  // one with whole months reads them from the goods' year totals below.
  if (!periodParts(period).firstMonth.isValid()) {
    QVariantList values{period.from, period.to};
    for (const GroupBar& bar : bars) values << bar.group;
    const QStringList marks(static_cast<int>(bars.size()), QStringLiteral("?"));
    // A buyer's return (a cash desk's row in) counts against the sales.
    QSqlQuery sums = db.exec(QStringLiteral("select n.FGROUP, s.SUMR from (select FTOVAR, sum(iif(FKODOB = 2, "
                                            "FSUMRS, -FSUMRS)) as SUMR from TOSTATOK where (FKODOB = 2 or "
                                            "(FKODOB = 1 and FCODEDOC = 2)) and FDATE between ? and ? "
                                            "group by FTOVAR) s join TNOMENKL n on n.FID = s.FTOVAR "
                                            "where n.FUD = 0 and n.FGROUP in (%1)")
                                 .arg(marks.join(u',')),
                             values);
    while (shell::Db::next(sums)) {
      if (counter) counter->add();
      const auto found = indexOf.constFind(sums.value(0).toInt());
      if (found == indexOf.constEnd()) continue;
      bars[*found].sum += roundedSum(sums.value(1));
    }
    for (GroupBar& bar : bars) bar.value = wholeHalfUp(bar.sum);
    return bars;
  }
  // Per goods item, as each item's sum is taken to four places before the
  // group adds it: whole months from the goods' year totals, the days around
  // them from the ledger's rows. The totals keep no returns apart: a
  // buyer's returns of the period come off from their own rows.
  QHash<int, Currency> movements;
  for (auto [goods, moved] : keptMovements(db, period).asKeyValueRange()) movements[goods] = moved.outgoingRetail;
  for (auto [goods, returned] : returnedRetail(db, period).asKeyValueRange()) movements[goods] -= returned;
  const auto add = [&](const QVariant& goods, const QVariant& group) {
    const auto moved = movements.constFind(goods.toInt());
    if (moved == movements.constEnd()) return;
    if (counter) counter->add();
    const auto found = indexOf.constFind(group.toInt());
    if (found != indexOf.constEnd()) bars[*found].sum += *moved;
  };
  // The goods' cards: for many goods sold, one read of the charted groups'
  // live goods (a look-up by key costs about six records read in a row); for
  // few, batches of bound keys.
  constexpr int kLookUpCost = 6;
  if (static_cast<qint64>(movements.size()) * kLookUpCost >=
      db.scalar(QStringLiteral("select max(FID) from TNOMENKL")).toLongLong()) {
    QVariantList values;
    for (const GroupBar& bar : bars) values << bar.group;
    const QStringList marks(static_cast<int>(bars.size()), QStringLiteral("?"));
    QSqlQuery goods = db.exec(
        QStringLiteral("select FID, FGROUP from TNOMENKL where FUD = 0 and FGROUP in (%1)").arg(marks.join(u',')),
        values);
    while (shell::Db::next(goods)) add(goods.value(0), goods.value(1));
  } else {
    std::vector<int> keys(movements.keyBegin(), movements.keyEnd());
    std::sort(keys.begin(), keys.end());
    constexpr std::size_t kBatch = 50;
    const QStringList marks(kBatch, QStringLiteral("?"));
    const QString sql =
        QStringLiteral("select FID, FGROUP from TNOMENKL where FUD = 0 and FID in (%1)").arg(marks.join(u','));
    for (std::size_t from = 0; from < keys.size(); from += kBatch) {
      QVariantList values;
      // The last batch repeats its last key, so that every batch binds the one statement.
      for (std::size_t i = 0; i < kBatch; ++i) values << keys[std::min(from + i, keys.size() - 1)];
      shell::PreparedQuery query = db.execPrepared(sql, values);
      while (query.next()) add(query.query().value(0), query.query().value(1));
    }
  }
  for (GroupBar& bar : bars) bar.value = wholeHalfUp(bar.sum);
  return bars;
}

}  // namespace reports
