// The stock balances list: one read of the stock on a date held as compact rows, its zero filter, totals, sorts and
// look-ups.
#pragma once

#include "shell/currency.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace shell {
class Db;
}

namespace stock {

using shell::Currency;

// One row of the list: the columns the window shows, trimmed.
struct BalanceRow {
  int goods = 0;      // FTOVAR
  QString code;       // FKOD
  QString name;       // FDESCR
  int packs = 0;      // FUP
  Currency cost;      // FCENAZ of the last movement
  Currency price;     // FCENAR of the last movement
  Currency balance;   // FITOGO
  Currency costSum;   // FSUMZS
  Currency priceSum;  // FSUMRS
  QDate date;         // FDATE of the last movement
  int group = 0;      // FGROUP
  QString groupName;  // F_GROUP_DESCR; empty for goods without a group row
  QString article;    // FSHKOD2
  int warehouse = 0;  // FSCLAD
};

// The sortable columns, by the field the grid's title stands for.
enum class BalanceColumn {
  Code,
  Name,
  Packs,
  Cost,
  Price,
  Balance,
  CostSum,
  PriceSum,
  Date,
  Group,
  GroupName,
  Article
};
// The column of a field name ("FKOD", "FITOGO", ...); none for another.
std::optional<BalanceColumn> balanceColumn(const QString& field);

enum class BalanceKind {
  All,       // the selection: totals from price × balance
  Negative,  // balances below zero: totals from the stock's own sums (FSUMZS, FSUMRS)
  Single,    // one goods item in every warehouse
};

struct BalanceSelection {
  QString firm;
  int warehouse = -1;  // -1: none chosen (0 is the delivered warehouse)
  QDate date;
  // The ticked groups; none when the group filter is off. An empty set
  // selects nothing, as no goods belong to no group.
  std::optional<std::vector<int>> groups;
  bool negativeOnly = false;
};

// Why a selection cannot run: a Russian message, or empty.
QString selectionProblem(const BalanceSelection& selection);

struct BalanceTotals {
  Currency purchase;  // Z
  Currency retail;    // R
};

// The rows of one selection, read once. The zero filter and the sorts work
// on the rows held; neither asks the database again.
class BalanceList {
 public:
  BalanceList() = default;
  BalanceList(std::vector<BalanceRow> rows, BalanceKind kind);

  BalanceKind kind() const { return kind_; }
  // The rows shown: all, or those whose balance is not zero.
  void setHideZero(bool hide);
  bool hidesZero() const { return hideZero_; }
  int size() const { return static_cast<int>(shown_.size()); }
  bool isEmpty() const { return shown_.empty(); }
  const BalanceRow& at(int row) const { return rows_[shown_[static_cast<size_t>(row)]]; }
  int heldRows() const { return static_cast<int>(rows_.size()); }

  // Ascending by the column, rows of equal value keeping their order.
  void sortBy(BalanceColumn column);
  // The print's order: by group, then by name.
  void sortForPrint();
  void sortForPriceList();

  // Z and R over the rows shown, each to the kopeck, halves to the even one:
  // from price × balance for a selection, from the stock's own sums for the
  // negative one.
  BalanceTotals totals() const;

  // Typed search: the first shown row whose value in the column begins with
  // the text (a number column: equals it read as a number).
  std::optional<int> findTyped(BalanceColumn column, const QString& text) const;

  // The first shown row of the goods item; none when it is not listed.
  std::optional<int> rowOfGoods(int goods) const;

 private:
  void refilter();
  std::vector<BalanceRow> rows_;
  // Each row's place in the name order (equal names, equal places), taken
  // once: a sort by name then compares numbers, not texts.
  std::vector<int> nameRank_;
  std::vector<int> shown_;
  BalanceKind kind_ = BalanceKind::All;
  bool hideZero_ = false;
};

// The selection (or the negative one) for the firm, warehouse and date, in
// one read of stock::stockOnDate, ordered by name. Goods without a group row
// stay in. Throws DbError; a bad selection throws nothing and reads nothing:
// check selectionProblem first.
BalanceList selectBalances(shell::Db& db, const BalanceSelection& selection);

// The first rows of a selection, for showing it before the rest is read:
// the selection's rows in name order (the order of the kept rows' name index,
// see stock::keptNameOrder), read until `rows` of them are shown (the zero
// filter on or off by `hideZero`), and the totals of the whole selection read
// as sums in the database.
struct BalancePage {
  // The rows read, zero ones too; every row of the selection when `complete`,
  // and then in selectBalances's order, the same list it gives.
  BalanceList list;
  bool complete = false;
  // As BalanceList::totals gives them over the whole selection; none when the
  // sums could not be read (beyond the database's integers): the whole list's
  // own totals stand then.
  std::optional<BalanceTotals> totals;
};
// Whether a selection can be shown from its first rows: a selection of every
// goods item (neither the negative one nor a group filter's).
bool pageServes(const BalanceSelection& selection);
// Throws DbError. A selection pageServes refuses, or a bad one, reads nothing:
// an empty, incomplete page.
BalancePage selectFirstBalances(shell::Db& db, const BalanceSelection& selection, bool hideZero, int rows);

// One goods item's balance in every warehouse on the date.
BalanceList selectSingleGoods(shell::Db& db, int goods, const QDate& date);

// "Всего" text: Z "  /  " R from rights level 5, R alone below.
QString totalsText(const BalanceTotals& totals, int rightsLevel, QChar decimalSeparator);
// A number as the list shows and exports it ("0.###").
QString numberText(Currency value, QChar decimalSeparator);
// An amount in general format: no grouping, no trailing zeros.
QString amountText(Currency value, QChar decimalSeparator);
// A sum of money to the kopeck, halves to the even one, as the totals and the
// stocktaking file give it ("673,075" is 673,08).
QString moneyText(Currency value, QChar decimalSeparator);

// The window's choices: the warehouses offered (every one, or the own one
// alone), the live groups by name, the firm's short name.
struct KeyedName {
  int key = 0;
  QString name;
};
std::vector<KeyedName> balanceWarehouses(shell::Db& db, bool all, int own);
std::vector<KeyedName> balanceGroups(shell::Db& db);
QString firmShortName(shell::Db& db, const QString& code);

// The search boxes' look-ups. An article text holding "!!" is an extra
// code; a barcode loses a scanner's prefix up to its first "!".
QString withoutScannerPrefix(const QString& code);
std::optional<int> goodsByArticle(shell::Db& db, const QString& text);
std::optional<int> goodsByBarcode(shell::Db& db, const QString& text);

}  // namespace stock
