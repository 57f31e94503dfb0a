// Goods reports over a period: the margin of posted sales, the goods report by movement kind, the consolidated report.
#pragma once

#include "reports/group_report.h"
#include "reports/period_report.h"
#include "shell/currency.h"

#include <QString>
#include <QStringList>
#include <limits>
#include <vector>

namespace reports {

// ---- Margin: sale lines of posted sale journals per goods item ----------

struct MarginRow {
  int goods = 0;
  QString name;
  double quantity = 0;
  double sales = 0;
  double cost = 0;
  double margin = 0;
};

struct MarginReport {
  std::vector<MarginRow> rows;  // smallest margin first
  shell::Currency salesTotal;   // the four-place roundings of the rows added up
  shell::Currency costTotal;
  shell::Currency marginTotal() const { return salesTotal - costTotal; }
};

// Sales and returns alike of the warehouse's posted sale journals (FREG1 1)
// dated in the period. Throws shell::DbError.
MarginReport marginReport(shell::Db& db, int warehouse, const Period& period, const GroupFilter& groups,
                          RowCounter* counter = nullptr);

// The file: title, totals, the caption line and one line per row.
QStringList marginCsvLines(const MarginReport& report, const QString& from, const QString& to,
                           const QString& warehouseName);

// ---- Goods report: one kind of ledger movement per goods item -----------

enum class MovementKind { Sales = 0, Purchases = 1, WriteOffs = 2, BuyerReturns = 3 };

struct MovementCodes {
  int direction = 0;  // FKODOB
  int document = 0;   // FCODEDOC
};
MovementCodes movementCodes(MovementKind kind);
// "Продажа " ... as the kind selector shows them, by index.
QStringList movementKindCaptions();
// "Продажи по группе(ам) с кодом: " ...
QString movementTitle(MovementKind kind);

struct MovementRow {
  int group = 0;
  int goods = 0;
  QString name;
  double quantity = 0;
  double retail = 0;
  double cost = 0;
};

struct MovementReport {
  std::vector<MovementRow> rows;  // largest quantity first
  shell::Currency retailTotal;
  shell::Currency costTotal;
  bool hasMargin = false;  // sales only
  shell::Currency marginTotal() const { return hasMargin ? retailTotal - costTotal : shell::Currency(); }
};

// The warehouse's ledger rows of the kind dated in the period, goods of the
// ticked groups only. Throws shell::DbError.
MovementReport movementReport(shell::Db& db, MovementKind kind, int warehouse, const Period& period,
                              const GroupFilter& groups, RowCounter* counter = nullptr);

// `titleKind` is the kind selected when saving; `keys` the key list of the build.
QStringList movementCsvLines(const MovementReport& report, MovementKind titleKind, const QString& keys,
                             const QString& from, const QString& to);

// ---- Consolidated goods report ----------------------------------------

inline constexpr int kConsolidatedColumns = 10;
QStringList consolidatedCaptions();

// A goods item's row as its figures: a year's report holds 200,000 of them,
// so the cells' texts are made only when shown or written.
struct ConsolidatedRow {
  int goods = 0;  // FID
  QString name;   // trimmed
  // Quantities received and sold, the newest row's balance and prices, the
  // period's purchase and sale line sums; NaN where the cell is empty (no
  // such rows).
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  double received = kNone;
  double sold = kNone;
  double balance = kNone;
  double cost = kNone;
  double price = kNone;
  double purchaseSum = kNone;
  double saleSum = kNone;
  QString remarks;  // the size remarks
};

// A cell as the grid shows it, columns as consolidatedCaptions(); the whole row.
QString consolidatedCell(const ConsolidatedRow& row, int column);
QStringList consolidatedCells(const ConsolidatedRow& row);

struct ConsolidatedReport {
  // One row per goods item of the ticked groups by name.
  std::vector<ConsolidatedRow> rows;
  shell::Currency received;  // the five totals, each value rounded to four places when added
  shell::Currency sold;
  shell::Currency stock;
  shell::Currency purchaseSum;
  shell::Currency saleSum;
};

struct ConsolidatedRequest {
  Period period;
  int warehouse = 0;  // the size remarks' warehouse
  std::vector<int> groups;
  bool sizes = false;  // the `siz` setting
};

// Grouped statements over the period and the kept balances; the size
// remarks count barcodes only with `sizes`. `progress` gets (done, total)
// goods. Throws shell::DbError.
ConsolidatedReport consolidatedReport(shell::Db& db, const ConsolidatedRequest& request,
                                      const std::function<void(int, int)>& progress = {});

// The grid as UTF-8 lines, title row first, ";" between cells.
QStringList consolidatedCsvLines(const ConsolidatedReport& report);

}  // namespace reports
