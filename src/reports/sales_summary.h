// The summary reports: purchases and sales of one warehouse by counterparty, and the daily cash summary.
#pragma once

#include "reports/period_report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QDate>
#include <QString>
#include <vector>

namespace reports {

// What the counterparty summary sums: posted purchases (journal kind 0),
// posted returns to suppliers (3), posted sales (0) or posted returns from
// buyers (1).
enum class SummaryKind { Purchases, SupplierReturns, Sales, BuyerReturns };

// One counterparty's documents of the kind: their retail and purchase sums.
struct CounterpartyRow {
  shell::Currency sumR;  // SUMR
  shell::Currency sumZ;  // SUMZ
  QString firm;          // FFIRM, trimmed
  int warehouse = 0;     // FSCLAD
  QString name;          // FSHORTNAME, empty when the counterparty has no card
};

// The rows of one grid, by counterparty. A document whose counterparty has
// no card is kept under an empty name, so the rows add up to the documents.
std::vector<CounterpartyRow> counterpartySummary(shell::Db& db, SummaryKind kind, const Period& period, int warehouse,
                                                 RowCounter* counter = nullptr);

// One page of the window: the documents, the returns and the totals
// (purchase sums on the purchases page, retail sums on the sales page),
// each rounded to two decimals.
struct SummaryPage {
  std::vector<CounterpartyRow> documents;
  std::vector<CounterpartyRow> returns;
  shell::Currency documentsTotal;
  shell::Currency returnsTotal;
  shell::Currency total;  // documents − returns
};
SummaryPage purchasesPage(shell::Db& db, const Period& period, int warehouse, RowCounter* counter = nullptr);
SummaryPage salesPage(shell::Db& db, const Period& period, int warehouse, RowCounter* counter = nullptr);

// One line of the cash summary.
struct CashDay {
  QDate day;
  shell::Currency receipts;  // "Приход": the day's incoming cash orders
  shell::Currency outflows;  // "Расход": the day's outgoing cash orders
  shell::Currency balance;   // "Остаток": the cash book after the day's last entry
};

// One line per day of the period. A day without cash-book entries carries
// the balance of the last entry before it: the till still holds that money.
std::vector<CashDay> cashSummary(shell::Db& db, const Period& period, RowCounter* counter = nullptr);

}  // namespace reports
