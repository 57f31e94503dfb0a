// Turnover grid: the store's purchases, write-offs, returns, sales and discounts per day or calendar month.
#pragma once

#include "reports/period_report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace turnover {

enum class ColumnUnit { Days = 0, Months = 1 };

// The panel's choice: the window's warehouse filter, the group filter and
// the unit of a column. The eight routines of the panel are these eight
// combinations of one routine.
struct GridFilter {
  bool byWarehouse = true;
  int warehouse = 0;
  bool byGroup = false;
  int group = 0;
  ColumnUnit unit = ColumnUnit::Days;
};

// The name under which the panel's routine for a combination is known.
QString gridRoutineName(const GridFilter& filter);

// The value rows under the period row, in grid order.
enum GridRow {
  Purchases = 0,        // receipts of kind 0, at purchase prices
  WriteOffs = 1,        // receipts of kind 1
  SupplierReturns = 2,  // receipts of kind 3
  Sales = 3,            // sales of kind 0, at retail prices
  SaleReturns = 4,      // sales of kind 1
  Discounts = 5,        // line discounts of posted sales
};
constexpr int kGridValueRows = 6;

// The captions of column 0, the period row first.
QStringList gridCaptions();

struct TurnoverGrid {
  QStringList labels;  // "DD.MM.YYYY" or "MM.YYYY", one per column
  std::array<std::vector<shell::Currency>, kGridValueRows> values;
  int statements = 0;  // statements run: three at most, for any length of period
  int columns() const { return static_cast<int>(labels.size()); }
};

// The columns of a period: each day, or each calendar month from the
// period's first to its last (a month column covers the whole month).
std::vector<QDate> gridColumns(const reports::Period& period, ColumnUnit unit);

// Fills the grid with one grouped statement per document family over the
// whole period (the discounts a third, or with the group's lines): never a
// statement per cell. Throws shell::DbError.
TurnoverGrid turnoverGrid(shell::Db& db, const reports::Period& period, const GridFilter& filter,
                          reports::RowCounter* counter = nullptr);

// The grid as the CSV file of the panel: one line per row, caption column
// first, ";" between fields; a field holding ";", a quote, a blank or a line
// break is quoted with its quotes doubled. Windows-1251, CR LF.
QByteArray gridCsv(const TurnoverGrid& grid);

// One CSV field, quoted where needed (shared with the operations register).
QString csvField(const QString& text);

}  // namespace turnover
