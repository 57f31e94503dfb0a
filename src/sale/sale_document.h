// SaleDocument: the sale or return being entered at the desk: its line grid, its VLE rows and its header values.
#pragma once

#include "sale/vle_list.h"
#include "shell/currency.h"
#include "shell/line_grid.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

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

// One line of the grid: every cell is text, as the window shows it.
using SaleLine = shell::GridLine<ColumnCount>;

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
class SaleDocument : public shell::LineGrid<SaleDocument, SaleLine>, public VleList {
 public:
  static const QStringList& columnTitles();
  static const std::array<int, ColumnCount>& columnWidths();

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

  // The buyer discount, percent × 10000 (10 % is 100000); 0 none.
  qint64 pokup_skidka = 0;
  Currency buyerDiscountPercent() const { return Currency::fromUnits(pokup_skidka); }

  bool journalView = false;        // a posted document is shown: neither saved nor posted again
  bool saved = false;              // the save wrote the document
  std::optional<ShownSale> shown;  // the shown sale of the journal-view state

  // Handed on by the last save to the posting and the receipts.
  qint64 sale_doc_id = 0;        // header key; the document number is its decimal text
  Currency sale_discount_total;  // sum of the lines' discount amounts
  QString post_error;            // empty while all goes well, else the reasons

  QString documentNumber() const { return QString::number(sale_doc_id); }
};

}  // namespace sale
