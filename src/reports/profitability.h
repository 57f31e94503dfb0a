// The profitability analysis: bought, sold, written off and the profit of each goods item over a period.
#pragma once

#include "catalog/goods_list_query.h"
#include "reports/period_report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace reports {

// A goods item as the picker's list holds it.
struct ProfitGoods {
  int fid = 0;
  QString code;           // FKOD, trimmed
  QString name;           // FDESCR, trimmed
  shell::Currency cost;   // FCENAZ of the catalogue
  shell::Currency price;  // FCENAR of the catalogue
};

// One catalogue row by its key; none when it is gone. Throws shell::DbError.
std::optional<ProfitGoods> profitGoods(shell::Db& db, int fid);
// Every goods item of a picker's list, in its order. Throws shell::DbError.
std::vector<ProfitGoods> profitGoodsList(shell::Db& db, const catalog::GoodsListQuery& list,
                                         RowCounter* counter = nullptr);

// The documents read: the period, and the own firm and warehouse when chosen.
struct ProfitFilter {
  Period period;
  QString firm;  // FPFIRM; empty reads every firm
  // FSKLAD of the journal; none reads every warehouse. Key 0 is a warehouse
  // like any other (the only one of a new database).
  std::optional<int> warehouse{};
  // FGROUP of the goods: a group's list reads its own lines, not the whole
  // period's; none reads every goods item.
  std::optional<int> group{};
};

// What the posted, undeleted documents of the period moved of one goods
// item. A quantity over no rows is none.
struct GoodsMovement {
  std::optional<double> bought;
  std::optional<double> sold;
  std::optional<double> writtenOff;
  shell::Currency saleSum;   // Sr, the sale lines' FSUMRS
  shell::Currency saleCost;  // Sz, their FSUMZS
};

// One goods item's movement, lines matched by its key. Throws shell::DbError.
GoodsMovement goodsMovement(shell::Db& db, int goods, const ProfitFilter& filter);

// Every goods item's movement in a few grouped statements, for a whole
// list; the items without documents are absent. Throws shell::DbError.
QHash<int, GoodsMovement> goodsMovements(shell::Db& db, const ProfitFilter& filter, RowCounter* counter = nullptr);

inline constexpr int kProfitColumns = 12;

// A report row as its figures: the group computation over a whole catalogue
// holds 200,000 of them, so the cells' texts are made only when shown or
// written. The three amounts are what the totals grow by.
struct ProfitRow {
  ProfitGoods goods;
  GoodsMovement movement;
  shell::Currency profit;     // R(Sr − Sz)
  shell::Currency expected;   // R(price × Qs − Sz)
  shell::Currency shortfall;  // R(price × Qs − Sr)
};

ProfitRow profitRow(const ProfitGoods& goods, const GoodsMovement& movement);

// A cell as the grid shows it; columns 10 and 11 stay empty.
QString profitCell(const ProfitRow& row, int column);

// The group a goods list holds its goods of, when it is a group's list.
std::optional<int> goodsListGroup(const catalog::GoodsListQuery& list);

// "Рассчитать для группы": a row for every goods item of the list, from
// the grouped statements. Throws shell::DbError.
std::vector<ProfitRow> groupProfit(shell::Db& db, const std::vector<ProfitGoods>& goods, const ProfitFilter& filter,
                                   RowCounter* counter = nullptr);

// The column titles after "Очистить отчет": message page 34 rows 1 to 10.
inline constexpr int kProfitMessagePage = 34;

// The grid as the CSV export writes it: every cell, ";" between cells,
// a cell with ";" or a quote quoted. The grid is `rows` rows of
// `columns` cells that `cell` makes, its texts not held besides the lines.
QStringList profitCsvLines(int rows, int columns, const std::function<QString(int row, int column)>& cell);

}  // namespace reports
