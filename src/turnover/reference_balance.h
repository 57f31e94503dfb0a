// Reference balance: opening stock + purchases − write-offs + stocktaking + repricing − sales = closing stock.
#pragma once

#include "reports/period_report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QString>
#include <functional>
#include <vector>

namespace turnover {

struct BalanceRequest {
  reports::Period period;
  int warehouse = 0;
  QString firmCode;  // the own firm the warehouse's stock is kept for
  bool receiptsAtCost = false;
  bool salesAtCost = false;
};

// The firm of a warehouse: the first firm for the main warehouse, the
// second for any other.
QString balanceFirm(int warehouse, const QString& mainWarehouse, const QString& firm, const QString& firm2);

// The stock of a warehouse on the evening of `day` at retail prices: one
// statement over stock::stockValuesOnDate, each quantity × price rounded to
// kopecks, halves to even. The ledger keeps one balance per warehouse, not
// per firm: the firm is taken for the callers' sake. Throws shell::DbError.
shell::Currency stockValue(shell::Db& db, const QString& firmCode, int warehouse, const QDate& day);

// The fields of the balance box.
enum class BalanceField { Opening, Purchased, WrittenOff, Stocktaking, Repricing, Sold, Closing };

struct BalanceResult {
  bool ran = false;                    // false: the receipt side is at purchase prices, nothing runs
  bool valued = false;                 // the stock is valued (the sale side is at retail prices)
  shell::Currency opening;             // Edit23
  shell::Currency purchased;           // Edit24: purchases − returns to suppliers − transfers
  shell::Currency writtenOff;          // Edit25
  shell::Currency sold;                // Edit28: sales − returns
  shell::Currency stocktaking;         // Edit26
  shell::Currency repricingDocuments;  // Edit29 while its message is shown
  shell::Currency receiptRepricing;    // likewise
  shell::Currency repricing;           // Edit29 at the end: what closes the balance
  shell::Currency closing;             // Edit27
};

// Computes every figure for the period and warehouse of the request: its own
// purchases and sales (not the totals panel's), stocktaking and repricing of
// that warehouse only. Throws shell::DbError; reads only.
BalanceResult referenceBalance(shell::Db& db, const BalanceRequest& request, reports::RowCounter* counter = nullptr);

// One step of the balance as the operator follows it: its message, then the
// field it fills.
struct BalanceStep {
  QString message;
  BalanceField field;
  shell::Currency value;
};
// The nine steps (eight without the stock valuation; none when nothing ran).
std::vector<BalanceStep> balanceSteps(const BalanceResult& result);

// What shows the steps' messages and waits for the operator; a test answers
// at once.
class BalanceDialogs {
 public:
  virtual ~BalanceDialogs() = default;
  virtual void tell(const QString& message) = 0;
};

// Walks the steps: each message, then its field.
void showBalance(const BalanceResult& result, BalanceDialogs& dialogs,
                 const std::function<void(BalanceField, shell::Currency)>& setField);

}  // namespace turnover
