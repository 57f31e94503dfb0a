// ReceiptDocument: the receipt being edited (purchase, write-off, assembly, return, transfer): grid, VLE rows, header.
#pragma once

#include "shell/currency.h"
#include "shell/line_grid.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace receipt {

using shell::Currency;

// The 15 columns of the line grid StringGrid2, in their order.
enum Column : int {
  ColNumber = 0,         // N: renumbered by Itogo
  ColGoods = 1,          // Код: TNOMENKL.FID
  ColName = 2,           // Наименование
  ColUnit = 3,           // Изм.
  ColPackages = 4,       // Уп.: whole packages
  ColQuantity = 5,       // Кол.
  ColPurchasePrice = 6,  // ЦенаЗ.
  ColMarkup = 7,         // %: whole percent
  ColRetailPrice = 8,    // ЦенаР.
  ColPurchaseSum = 9,    // СуммаЗ.
  ColRetailSum = 10,     // СуммаР.
  ColBarcode = 11,       // Ш.код
  ColPackSize = 12,      // Кол. в уп.
  ColSeries = 13,        // Серия
  ColStock = 14,         // Остаток: stock in the receipt's warehouse
  ColumnCount = 15
};

// The rows of the hidden header list VLE; each row is "name=value".
enum VleRow : int {
  VleFirmCode = 0,
  VleFirmName = 1,
  VleWarehouseKey = 2,
  VleWarehouseName = 3,
  VleSecondFirmCode = 4,
  VleSecondFirmName = 5,
  VleSupplierCode = 8,
  VleSupplierName = 9,
  VleRowCount = 10
};

// The kind selector cbx_s_p; its index is the journal's FREG2.
enum Kind : int { Purchase = 0, WriteOff = 1, Assembly = 2, Return = 3, Transfer = 4 };

using ReceiptLine = shell::GridLine<ColumnCount>;

// The receipt on the window. The window binds its grid and header controls
// to it and calls the core routines (lines, totals, saving, posting) on it.
class ReceiptDocument : public shell::LineGrid<ReceiptDocument, ReceiptLine> {
 public:
  ReceiptDocument();

  static const QStringList& columnTitles();

  QString vleValue(int row) const;  // trimmed value part
  void setVle(int row, const QString& name, const QString& value);
  QStringList VLE;

  // The own firm rule: row 0's code when the firm shown (ed_firm) is row 1's
  // name, row 4's when it is row 5's, otherwise empty.
  QString ownFirmCode() const;
  QString supplierCode() const { return vleValue(VleSupplierCode); }
  QString supplierName() const { return vleValue(VleSupplierName); }

  // Header controls.
  QString ed_num;     // the number once saved
  QString ed_date;    // "dd.mm.yyyy"; empty means today
  QString ed_osn;     // basis
  QString ed_firm;    // own firm's name shown
  QString ed_post;    // counterparty's name shown
  QString ed_itog_z;  // totals as Itogo leaves them
  QString ed_itog_r;
  int cbx_s_p = Purchase;
  bool kindLocked = false;                  // the selector disabled (a seller's follow-up write-off)
  int warehouse = 0;                        // DBLookupComboBox1: the receipt's warehouse
  std::optional<int> destinationWarehouse;  // Tf_sclad_in's choice for a transfer
  int SpinEdit1 = 2;                        // decimals of the retail total, 0..2
  QString scannedCode;                      // the code just scanned into Edit2

  // Document state.
  bool doc_saved = false;   // its rows exist under ed_num
  bool doc_posted = false;  // posted: read-only
  bool save_error = false;  // a step of the last save or posting failed
};

}  // namespace receipt
