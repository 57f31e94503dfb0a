// AssemblyDocument: the assembly on the window Tf_sborka: its 11-column component grid, the VLE header rows, totals.
#pragma once

#include "shell/currency.h"
#include "shell/line_grid.h"

#include <QString>
#include <QStringList>

namespace receipt {

namespace assembly {

// The 11 columns of the component grid StringGrid2.
enum Column : int {
  ColNumber = 0,          // N: renumbered by Itogo
  ColGoods = 1,           // Код: TNOMENKL.FID
  ColName = 2,            // Наименование
  ColUnit = 3,            // Изм.
  ColQuantity = 4,        // Кол.
  ColWholesalePrice = 5,  // Цена о. (shown with optopt)
  ColWholesaleSum = 6,    // Сумма о (shown with optopt)
  ColRetailPrice = 7,     // Цена р.
  ColRetailSum = 8,       // Сумма р
  ColPurchasePrice = 9,   // Цена з
  ColPurchaseSum = 10,    // Сумма з
  ColumnCount = 11
};

// The rows of the hidden header list VLE ("name=value"); 14 rows.
enum VleRow : int {
  VleFirmCode = 0,
  VleFirmName = 1,
  VleWarehouseKey = 2,
  VleWarehouseName = 3,
  VleSecondFirmCode = 4,
  VleSecondFirmName = 5,
  VleSecondWarehouseKey = 6,
  VleSecondWarehouseName = 7,
  VleSupplierCode = 8,
  VleRowCount = 14
};

}  // namespace assembly

using shell::Currency;

using AssemblyLine = shell::GridLine<assembly::ColumnCount>;

// The assembly on the window. The window binds its grid and header controls
// to it and calls the core routines (lines, totals, saving, posting) on it.
class AssemblyDocument : public shell::LineGrid<AssemblyDocument, AssemblyLine> {
 public:
  AssemblyDocument();

  static const QStringList& columnTitles();

  // A cell's amount as the assembly's totals read it: a comma read as the
  // point; blank or not a number gives 0.
  Currency amount(int row, int column) const;

  QString vleValue(int row) const;  // trimmed value part
  void setVle(int row, const QString& name, const QString& value);
  QStringList VLE;  // the design's placeholders "1=1" .. "14=14"

  // The warehouse and firm rule: ed_sklad matched against rows 3 and 7,
  // ed_firm against rows 1 and 5; empty when neither matches.
  QString warehouseId() const;
  QString firmCode() const;
  int warehouse() const { return warehouseId().toInt(); }  // 0 when none

  // Header controls.
  QString ed_num;   // the number once saved
  QString ed_date;  // "dd.mm.yyyy"
  QString ed_time;  // "hh:mm:ss"
  QString ed_osn;   // basis
  QString ed_user;
  QString ed_kol;                           // quantity of the current line
  QString ed_firm;                          // the firm's name shown
  QString ed_sklad;                         // the warehouse's name shown
  QString ed_itog_z, ed_itog_r, ed_itog_o;  // purchase, retail and wholesale totals as Itogo leaves them
  int SpinEdit1 = 0;                        // decimals of the totals, 0..2

  // Document state: the assembly window's own, not the receipt window's.
  bool doc_saved = false;    // its rows exist under ed_num
  bool doc_posted = false;   // posted: read-only until a new document
  bool save_failed = false;  // a step of the last save or posting failed
  qint64 doc_number = 0;     // key of the header last saved
  int doc_row = 0;           // the line being added
  int product = 0;           // the product of the last posting
};

}  // namespace receipt
