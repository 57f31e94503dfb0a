// SaleDocument: the sale or return being entered at the desk: its line grid, its VLE rows and its header values.
#pragma once

#include "shell/currency.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace sale {

using shell::Currency;

// The 15 columns of the line grid StringGrid2, in their order.
enum Column : int {
  ColNumber = 0,      // N: line number, renumbered by the totals
  ColGoods = 1,       // Код: the goods key TNOMENKL.FID
  ColName = 2,        // Наименование
  ColUnit = 3,        // Изм.
  ColPacks = 4,       // Уп.: whole packs
  ColQuantity = 5,    // Кол-во
  ColPrice = 6,       // ЦенаР.: retail price after the buyer discount
  ColSum = 7,         // СуммаР.
  ColCost = 8,        // ЦенаЗ.
  ColCostSum = 9,     // СуммаЗ.
  ColCodes = 10,      // SN: the codes the line was entered by, joined by ";"
  ColWarehouse = 11,  // Склад: the goods' own warehouse from the catalogue
  ColPackSize = 12,   // Кол.в уп. (hidden)
  ColDiscount = 13,   // Скидка (hidden): discount amount of the line
  ColMarking = 14,    // Марка: marking code of marked goods
  ColumnCount = 15
};

// The rows of the hidden list VLE that the sale reads; each row is "name=value".
enum VleRow : int {
  VleFirmCode = 0,
  VleFirmName = 1,
  VleWarehouseKey = 2,
  VleWarehouseName = 3,
  VleBuyerCode = 8,
  VleBuyerName = 9,
  VleRowCount = 10
};

// One line of the grid: every cell is text, as the window shows it.
struct SaleLine {
  std::array<QString, ColumnCount> cells;
  QString& operator[](int column) { return cells.at(static_cast<size_t>(column)); }
  const QString& operator[](int column) const { return cells.at(static_cast<size_t>(column)); }
};

// A stored sale shown read-only from the journal (the journal-view state):
// its header totals and the goods of its current line.
struct ShownSale {
  Currency FSUMR;
  Currency FSUMZ;
  bool hasLines = false;
  QString currentGoods;  // FTOVAR of the current line as text
};

// The sale on the desk. The window binds its grid and header controls to it
// and calls the core routines (totals, line recalculation, saving) on it.
class SaleDocument {
 public:
  SaleDocument();

  static const QStringList& columnTitles();
  static const std::array<int, ColumnCount>& columnWidths();

  // StringGrid2. Row 0 is the title row, lines are rows 1..rowCount()-1, so
  // a row count of 1 is an empty document.
  int rowCount() const { return static_cast<int>(lines_.size()) + 1; }
  bool isEmpty() const { return lines_.empty(); }
  // A cell of a line row; the title row gives the titles, a row or column out
  // of range the empty text.
  QString cell(int row, int column) const;
  void setCell(int row, int column, const QString& text);  // ignored outside the lines
  // Appends a blank line and returns its row.
  int appendLine();
  void removeLine(int row);
  void clearLines();  // RowCount 1
  const std::vector<SaleLine>& lines() const { return lines_; }
  SaleLine& line(int row) { return lines_.at(static_cast<size_t>(row - 1)); }
  const SaleLine& line(int row) const { return lines_.at(static_cast<size_t>(row - 1)); }

  // The amount of a cell as the sale reads it: trimmed, blank or not a number
  // gives 0.
  Currency amount(int row, int column) const;
  // An amount as a cell shows it: at most four decimals, trailing zeros
  // dropped, the system's decimal separator, no thousands separator.
  QString amountText(Currency value) const;
  void setAmount(int row, int column, Currency value) { setCell(row, column, amountText(value)); }

  // VLE: fixed rows "name=value"; the sale reads the value part.
  QString vleValue(int row) const;
  void setVle(int row, const QString& name, const QString& value);
  QStringList VLE;

  QString firmCode() const { return vleValue(VleFirmCode).trimmed(); }
  QString firmName() const { return vleValue(VleFirmName); }
  QString warehouseKey() const { return vleValue(VleWarehouseKey).trimmed(); }
  QString warehouseName() const { return vleValue(VleWarehouseName); }
  QString buyerCode() const { return vleValue(VleBuyerCode).trimmed(); }
  QString buyerName() const { return vleValue(VleBuyerName); }

  // Header controls of the window.
  QString e_numdoc;  // number of a document reopened from the journal; empty for a new sale
  QString e_date;    // document date "dd.mm.yyyy"; empty means today
  QString e_time;
  QString e_osn;               // basis text
  int CBx_v_p = 0;             // 0 sale, any other item a return
  bool chbx_nds_sale = false;  // sale with VAT
  bool ChBx_beznal = false;    // paid by card
  bool ChkBx_avans = false;    // against a prepayment
  bool isReturn() const { return CBx_v_p != 0; }

  int currentRow = 0;  // the grid's current row (0 when empty)
  // The buyer discount, percent × 10000 (10 % is 100000); 0 none.
  qint64 pokup_skidka = 0;
  Currency buyerDiscountPercent() const { return Currency::fromUnits(pokup_skidka); }

  bool journalView = false;        // a posted document is shown: neither saved nor posted again
  bool saved = false;              // the save wrote the document
  std::optional<ShownSale> shown;  // the shown sale of the journal-view state

  QChar decimalSeparator = u'.';  // the system's, for the cells' amounts

  // Handed on by the last save to the posting and the receipts.
  qint64 sale_doc_id = 0;        // header key; the document number is its decimal text
  Currency sale_discount_total;  // sum of the lines' discount amounts
  QString post_error;            // empty while all goes well, else the reasons

  QString documentNumber() const { return QString::number(sale_doc_id); }

 private:
  std::vector<SaleLine> lines_;
};

}  // namespace sale
