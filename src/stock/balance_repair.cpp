#include "stock/balance_repair.h"

#include "shell/drill_points.h"
#include "shell/posting_unit.h"
#include "stock/kept_totals_check.h"

#include <QSqlQuery>

#include <cmath>
#include <utility>
#include <vector>

namespace stock {

namespace {

// A DOUBLE column in ten-thousandths: the nearest, ties to even (the
// default rounding mode of the floating-point unit).
qint64 tenThousandths(const QVariant& value) {
  return value.isNull() ? 0 : static_cast<qint64>(std::llrint(value.toDouble() * 10000.0));
}

}  // namespace

RepairCounts repairBalances(shell::Db& db, const QDate& from, const QDate& to,
                            const std::function<void()>& betweenUnits) {
  // A fresh read: what the desks committed up to now is what gets mended.
  if (db.inTransaction() && db.openPostingUnits() == 0) db.commit();
  RepairCounts counts;
  struct Mend {
    qint64 key;
    qint64 balance;  // ten-thousandths
    int pair;        // the chain's number, so that a unit takes whole chains
  };
  std::vector<Mend> mended;
  {
    QSqlQuery query = db.exec(QStringLiteral("select FID, FSCLAD, FTOVAR, FKODOB, FKOL, FITOGO, FCODEDOC from TOSTATOK "
                                             "where FDATE between ? and ? order by FSCLAD, FTOVAR, FID"),
                              {from, to});
    QVariant warehouse, goods;
    bool chain = false;
    qint64 balance = 0;
    int pair = 0;
    while (shell::Db::next(query)) {
      ++counts.rows;
      const QVariant rowWarehouse = query.value(1);
      const QVariant rowGoods = query.value(2);
      const qint64 stored = tenThousandths(query.value(5));
      const bool first = !chain || rowWarehouse != warehouse || rowGoods != goods;
      warehouse = rowWarehouse;
      goods = rowGoods;
      chain = true;
      if (first) ++pair;
      if (first || query.value(6).toInt() == 3) {
        balance = stored;
        continue;
      }
      const int direction = query.value(3).toInt();
      if (direction == 1)
        balance += tenThousandths(query.value(4));
      else if (direction == 2)
        balance -= tenThousandths(query.value(4));
      if (balance != stored) mended.push_back({query.value(0).toLongLong(), balance, pair});
    }
  }
  if (db.inTransaction() && db.openPostingUnits() == 0) db.commit();
  // Short units of whole chains, each committed at once: a desk selling the
  // same goods waits for one unit's rows at most, never for the whole repair.
  constexpr std::size_t kRowsPerUnit = 200;
  // The drills stop the repair with its first unit written, not committed.
  bool firstUnit = true;
  const auto beforeCommit = [&firstUnit] {
    if (firstUnit) shell::drillPoint("repair-before-commit");
    firstUnit = false;
  };
  for (std::size_t at = 0; at < mended.size();) {
    const std::size_t begin = at;
    std::size_t end = at;
    while (end < mended.size() && (end - begin < kRowsPerUnit || mended[end].pair == mended[end - 1].pair)) ++end;
    inShortUnit(db, [&] {
      for (std::size_t row = begin; row < end; ++row)
        db.execPrepared(QStringLiteral("update TOSTATOK set FITOGO = ? where FID = ?"),
                        {static_cast<double>(mended[row].balance) / 10000.0, mended[row].key});
      beforeCommit();
    });
    at = end;
    if (betweenUnits) betweenUnits();
  }
  counts.mended = static_cast<qint64>(mended.size());
  // The repair follows restores and received databases: the journals' day
  // totals are brought to their rows, whatever wrote the journals before
  // (in the rebuild's own stripe: the desks' stripes stay theirs).
  inShortUnit(db, [&] {
    counts.journalDays = mendJournalDays(db);
    beforeCommit();
  });
  if (betweenUnits) betweenUnits();
  // Then every kept total the ledger rows of the latest period stand for.
  counts.kept = mendKeptTotals(db, to, betweenUnits);
  // Told with the rest of what was put right.
  counts.kept.journalDays += counts.journalDays;
  return counts;
}

}  // namespace stock
