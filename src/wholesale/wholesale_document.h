// WholesaleDocument: the shipment or return to a wholesale client being entered: its lines, VLE rows, header and
// state flags.
#pragma once

#include "shell/currency.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace wholesale {

using shell::Currency;

// The 14 columns of the line grid StringGrid2, in their order.
enum Column : int {
  ColNumber = 0,       // N
  ColGoods = 1,        // Код: TNOMENKL.FID
  ColName = 2,         // Наименование
  ColUnit = 3,         // Изм.
  ColPacks = 4,        // Уп.: quantity / pack size, whole
  ColQuantity = 5,     // Кол-во: the only editable column
  ColPrice = 6,        // Цена опт.: after the buyer discount
  ColSum = 7,          // Сумма опт
  ColRetailPrice = 8,  // Цена роз.
  ColRetailSum = 9,    // Сумма роз.
  ColCost = 10,        // ЦенаЗ.
  ColCostSum = 11,     // СуммаЗ.
  ColPackSize = 12,    // Кол.в уп. (hidden)
  ColDiscount = 13,    // Скидка (hidden)
  ColumnCount = 14
};

// The rows of the hidden list VLE the document reads; each row is "name=value".
enum VleRow : int {
  VleFirmCode = 0,
  VleFirmName = 1,
  VleWarehouseKey = 2,
  VleWarehouseName = 3,
  VleBuyerCode = 8,
  VleBuyerName = 9,
  VleRowCount = 10
};

struct WholesaleLine {
  std::array<QString, ColumnCount> cells;
  QString& operator[](int column) { return cells.at(static_cast<size_t>(column)); }
  const QString& operator[](int column) const { return cells.at(static_cast<size_t>(column)); }
};

// What Itogo shows.
struct WholesaleTotals {
  Currency e_sum_opt;
  Currency e_sum_r;
  Currency e_sum_z;
};

// A client card read into the document: the posting adds its discount to
// the card's FSKIDKAM, once.
struct WholesaleCard {
  int fid = 0;
  Currency discount;
};

class WholesaleDocument {
 public:
  WholesaleDocument();

  static const QStringList& columnTitles();
  // The columns simpletable hides.
  static const QList<int>& simpleTableHidden();

  // Row 0 is the title row; lines are rows 1..rowCount()-1.
  int rowCount() const { return static_cast<int>(lines_.size()) + 1; }
  bool isEmpty() const { return lines_.empty(); }
  QString cell(int row, int column) const;
  void setCell(int row, int column, const QString& text);
  int appendLine();
  void removeLine(int row);
  void clearLines();
  const std::vector<WholesaleLine>& lines() const { return lines_; }

  // A cell's amount: trimmed; blank or not a number gives 0.
  Currency amount(int row, int column) const;
  QString amountText(Currency value) const;
  void setAmount(int row, int column, Currency value) { setCell(row, column, amountText(value)); }

  QStringList VLE;
  QString vleValue(int row) const;
  void setVle(int row, const QString& name, const QString& value);
  QString firmCode() const { return vleValue(VleFirmCode).trimmed(); }
  QString firmName() const { return vleValue(VleFirmName); }
  QString warehouseKey() const { return vleValue(VleWarehouseKey).trimmed(); }
  QString warehouseName() const { return vleValue(VleWarehouseName); }
  QString buyerCode() const { return vleValue(VleBuyerCode).trimmed(); }

  // Header.
  int CBx_v_p = 0;  // 0 shipment, 1 return
  bool isReturn() const { return CBx_v_p == 1; }
  QString kindText() const;     // "отгрузка" or "возврат"
  std::optional<int> clientId;  // FID of the current TCLIOPT row
  QString clientName;           // DBEdit19
  QString e_osn;
  QString e_prodav;
  QString e_numdoc;
  QString e_date;  // "dd.MM.yyyy"; empty is the database's date
  QString e_time;
  int SpinEdit1 = 2;  // decimals of the line sums (okrug)
  int currentRow = 0;
  QChar decimalSeparator = u'.';

  // The state every page reads.
  bool opt_posted = false;
  bool opt_saved = false;
  qint64 opt_doc_id = 0;  // TJOPT.FID written last
  Currency opt_total;
  QString last_scan_code;
  Currency pokup_skidka;  // buyer discount percent of the own firm
  std::optional<WholesaleCard> card;
  QString post_errors;

  // The key of the written, unposted document on screen, which a save
  // replaces; 0 when there is none.
  qint64 replacedKey() const { return opt_saved && !opt_posted ? opt_doc_id : 0; }

  // SpeedButton5Click: no lines, no number, basis "Отгрузка", not saved or
  // posted; the header stays.
  void newDocumentButton();

 private:
  std::vector<WholesaleLine> lines_;
};

}  // namespace wholesale
