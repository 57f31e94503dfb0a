#include "stock/balance_repair.h"

#include "shell/posting_unit.h"
#include "turnover/period_totals.h"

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

RepairCounts repairBalances(shell::Db& db, const QDate& from, const QDate& to) {
  shell::PostingUnit unit(db);
  RepairCounts counts;
  std::vector<std::pair<qint64, qint64>> mended;  // key, balance in ten-thousandths
  {
    QSqlQuery query = db.exec(QStringLiteral("select FID, FSCLAD, FTOVAR, FKODOB, FKOL, FITOGO, FCODEDOC from TOSTATOK "
                                             "where FDATE between ? and ? order by FSCLAD, FTOVAR, FID"),
                              {from, to});
    QVariant warehouse, goods;
    bool chain = false;
    qint64 balance = 0;
    while (shell::Db::next(query)) {
      ++counts.rows;
      const QVariant rowWarehouse = query.value(1);
      const QVariant rowGoods = query.value(2);
      const qint64 stored = tenThousandths(query.value(5));
      const bool first = !chain || rowWarehouse != warehouse || rowGoods != goods;
      warehouse = rowWarehouse;
      goods = rowGoods;
      chain = true;
      if (first || query.value(6).toInt() == 3) {
        balance = stored;
        continue;
      }
      const int direction = query.value(3).toInt();
      if (direction == 1)
        balance += tenThousandths(query.value(4));
      else if (direction == 2)
        balance -= tenThousandths(query.value(4));
      if (balance != stored) mended.emplace_back(query.value(0).toLongLong(), balance);
    }
  }
  for (const auto& [key, balance] : mended)
    db.execPrepared(QStringLiteral("update TOSTATOK set FITOGO = ? where FID = ?"),
                    {static_cast<double>(balance) / 10000.0, key});
  counts.mended = static_cast<qint64>(mended.size());
  // The repair follows restores and received databases: the journals' day
  // totals are made anew with it, whatever wrote the journals before.
  turnover::rebuildJournalDays(db);
  unit.commit();
  return counts;
}

}  // namespace stock
