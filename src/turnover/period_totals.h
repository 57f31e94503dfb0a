// Period totals: purchases, write-offs, returns, transfers, sales, discounts and the margin of a period.
#pragma once

#include "reports/period_report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <optional>

namespace turnover {

struct TotalsRequest {
  reports::Period period;
  bool byWarehouse = true;  // off: every warehouse
  int warehouse = 0;
  bool receiptsAtCost = true;  // the receipt side at purchase prices, else at retail
  bool salesAtCost = false;    // the sale side likewise
};

// The journal sums of a period: posted (FREG1 1), undeleted documents.
struct JournalSums {
  shell::Currency purchases, writeOffs, supplierReturns, transfers;    // receipt side, at the side's prices
  shell::Currency sales, saleReturns;                                  // sale side, at the side's prices
  shell::Currency retailSales, retailReturns, costSales, costReturns;  // the margin's inputs R, RR, Z, ZR
  shell::Currency saleDiscounts, returnDiscounts;                      // line discounts of sales and of returns
};

// Reads the sums in three grouped statements (two without the discounts,
// which walk every sale line of the period): the journals' sums from their
// day totals, equal to the journals' rows summed. Throws shell::DbError.
enum class DiscountSums { Read, Skipped };
JournalSums journalSums(shell::Db& db, const TotalsRequest& request, reports::RowCounter* counter = nullptr,
                        DiscountSums discounts = DiscountSums::Read);

// Makes the journals' day totals anew from the journals' rows, in the
// caller's transaction: for the writers that may have gone past the
// journals' triggers (trimming, the balance repair). Throws shell::DbError.
void rebuildJournalDays(shell::Db& db);

// What the totals panel shows.
struct PeriodTotals {
  shell::Currency purchases;             // Edit6
  shell::Currency writeOffs;             // Edit11
  shell::Currency supplierReturns;       // Edit19
  shell::Currency transfers;             // Edit30
  shell::Currency purchasesLessReturns;  // Edit21
  shell::Currency sales;                 // Edit7
  shell::Currency saleReturns;           // Edit12
  shell::Currency discounts;             // Edit16: D, shown apart
  shell::Currency netSales;              // Edit22
  shell::Currency retailSold;            // Edit17
  shell::Currency costSold;              // Edit18
  bool balanceEnabled = false;           // the check boxes agree
};

// Sale lines are stored after their discount, so the sales totals are net
// already: net sales and the margin never take the discounts off again.
PeriodTotals periodTotals(const JournalSums& sums, const TotalsRequest& request);
PeriodTotals periodTotals(shell::Db& db, const TotalsRequest& request, reports::RowCounter* counter = nullptr);

// "=": the margin from the texts of "Продано в рознице" and "Продано в
// закупочных"; none when either is blank.
std::optional<shell::Currency> marginOf(const QString& retailSold, const QString& costSold);

}  // namespace turnover
