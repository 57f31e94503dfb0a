// WholesaleDocument: the shipment or return to a wholesale client being entered: its lines, VLE rows, header and
// state flags.
#pragma once

#include "sale/vle_list.h"
#include "shell/currency.h"
#include "shell/line_grid.h"

#include <QString>
#include <QStringList>
#include <optional>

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

// The rows of the hidden list VLE are the sale's.
using sale::VleRow;
using enum sale::VleRow;

using WholesaleLine = shell::GridLine<ColumnCount>;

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

class WholesaleDocument : public shell::LineGrid<WholesaleDocument, WholesaleLine>, public sale::VleList {
 public:
  static const QStringList& columnTitles();
  // The columns simpletable hides.
  static const QList<int>& simpleTableHidden();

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
};

}  // namespace wholesale
