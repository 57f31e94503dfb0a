#include "turnover/period_totals.h"

#include "shell/shared_routines.h"

#include <QSqlQuery>

namespace turnover {

using shell::Currency;

namespace {

QString warehouseTail(const TotalsRequest& request, const QString& column, QVariantList& values) {
  if (!request.byWarehouse) return {};
  values << request.warehouse;
  return QStringLiteral(" and %1 = ?").arg(column);
}

}  // namespace

// The journals' sums come from their day totals (TJOURNAL_DAYS, kept by the
// journals' triggers in ten-thousandths, the journals' own four places): a
// few rows a day in place of every journal row of the period. The discounts
// are the sale lines', read from the lines joined to their journal rows.
// "FREG1 + 0", "FREG2 + 0": the journals' indexes on their state columns
// (for the journal's sorts) hold nearly every row under one value; read
// together with the date's or the number's index they would walk them all.
JournalSums journalSums(shell::Db& db, const TotalsRequest& request, reports::RowCounter* counter,
                        DiscountSums discounts) {
  JournalSums sums;
  const auto count = [counter] {
    if (counter) counter->add();
  };
  {
    QVariantList values{request.period.from, request.period.to};
    const QString tail = warehouseTail(request, QStringLiteral("JDAY_SKLAD"), values);
    QSqlQuery query = db.exec(QStringLiteral("select JDAY_REG2, sum(JDAY_SUMZ), sum(JDAY_SUMR) from TJOURNAL_DAYS "
                                             "where JDAY_SIDE = 1 and JDAY_DATE between ? and ? and JDAY_UD <> 1 "
                                             "and JDAY_REG1 = 1 and JDAY_REG2 in (0, 1, 3, 4)") +
                                  tail + QStringLiteral(" group by JDAY_REG2"),
                              values);
    while (shell::Db::next(query)) {
      count();
      const Currency sum = Currency::fromUnits(query.value(request.receiptsAtCost ? 1 : 2).toLongLong());
      switch (query.value(0).toInt()) {
        case 0:
          sums.purchases = sum;
          break;
        case 1:
          sums.writeOffs = sum;
          break;
        case 3:
          sums.supplierReturns = sum;
          break;
        case 4:
          sums.transfers = sum;
          break;
        default:
          break;
      }
    }
  }
  {
    QVariantList values{request.period.from, request.period.to};
    const QString tail = warehouseTail(request, QStringLiteral("JDAY_SKLAD"), values);
    QSqlQuery query = db.exec(QStringLiteral("select JDAY_REG2, sum(JDAY_SUMZ), sum(JDAY_SUMR) from TJOURNAL_DAYS "
                                             "where JDAY_SIDE = 2 and JDAY_DATE between ? and ? and JDAY_UD <> 1 "
                                             "and JDAY_REG1 = 1 and JDAY_REG2 in (0, 1)") +
                                  tail + QStringLiteral(" group by JDAY_REG2"),
                              values);
    while (shell::Db::next(query)) {
      count();
      const Currency cost = Currency::fromUnits(query.value(1).toLongLong());
      const Currency retail = Currency::fromUnits(query.value(2).toLongLong());
      if (query.value(0).toInt() == 0) {
        sums.costSales = cost;
        sums.retailSales = retail;
      } else {
        sums.costReturns = cost;
        sums.retailReturns = retail;
      }
    }
    sums.sales = request.salesAtCost ? sums.costSales : sums.retailSales;
    sums.saleReturns = request.salesAtCost ? sums.costReturns : sums.retailReturns;
  }
  if (discounts == DiscountSums::Read) {
    // Discounts of the same documents as the sums: posted and undeleted.
    QVariantList values{request.period.from, request.period.to};
    const QString tail = warehouseTail(request, QStringLiteral("b.FSKLAD"), values);
    QSqlQuery query = db.exec(
        QStringLiteral("select b.FREG2, sum(a.FSKIDKAD) from TJRASCHOD b join TDDRASCHOD a on a.FNUMDOC = b.FNUMDOC "
                       "where b.FDATE between ? and ? and b.FUD <> 1 and b.FREG1 + 0 = 1 and b.FREG2 + 0 in (0, 1)") +
            tail + QStringLiteral(" group by b.FREG2"),
        values);
    while (shell::Db::next(query)) {
      count();
      (query.value(0).toInt() == 0 ? sums.saleDiscounts : sums.returnDiscounts) = reports::roundedSum(query.value(1));
    }
  }
  return sums;
}

void rebuildJournalDays(shell::Db& db) { db.exec(QStringLiteral("execute procedure SP_JOURNAL_DAYS_REBUILD")); }

PeriodTotals periodTotals(const JournalSums& sums, const TotalsRequest& request) {
  PeriodTotals t;
  t.purchases = sums.purchases;
  t.writeOffs = sums.writeOffs;
  t.supplierReturns = sums.supplierReturns;
  t.transfers = sums.transfers;
  t.purchasesLessReturns = sums.purchases - sums.supplierReturns;
  t.sales = sums.sales;
  t.saleReturns = sums.saleReturns;
  // Discounts are a retail figure: at purchase prices they are not shown.
  t.discounts = request.salesAtCost ? Currency() : sums.saleDiscounts - sums.returnDiscounts;
  t.netSales = sums.sales - sums.saleReturns;
  t.retailSold = sums.retailSales - sums.retailReturns;
  t.costSold = sums.costSales - sums.costReturns;
  t.balanceEnabled = request.receiptsAtCost == request.salesAtCost;
  return t;
}

PeriodTotals periodTotals(shell::Db& db, const TotalsRequest& request, reports::RowCounter* counter) {
  return periodTotals(journalSums(db, request, counter), request);
}

std::optional<Currency> marginOf(const QString& retailSold, const QString& costSold) {
  if (retailSold.trimmed().isEmpty() || costSold.trimmed().isEmpty()) return std::nullopt;
  return (shell::StrtocurrMy(retailSold) - shell::StrtocurrMy(costSold)).rounded(4);
}

}  // namespace turnover
