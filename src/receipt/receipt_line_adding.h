// Adding goods lines to a receipt (vibor_n, vibor_ex_in) and the quantity dialogs' rules that write them.
#pragma once

#include "catalog/goods_record.h"
#include "receipt/receipt_context.h"
#include "receipt/receipt_document.h"

#include <QChar>
#include <QString>
#include <optional>

namespace receipt {

// What the quantity dialog is opened with.
struct QuantityRequest {
  int row = 0;           // doc_row: the line the dialog fills
  QString name;          // Label2
  bool weighed = false;  // the unit holds "кг": the field is magenta
  QString prefill;       // Edit1 on opening
  bool extra = false;    // Tf_vvod_dop: added to the line's quantity
  Currency packSize;     // FKOLUP
  QString series;        // FSROK
};

enum class LineStart {
  Refused,   // posted (13/21), no such goods (13/45), or the operator said No
  Quantity,  // a new line waits for the quantity dialog
  Extra,     // the goods stand in the list: the extra-quantity dialog
  Piece,     // piece-by-piece scanning: one piece written, no dialog
};

struct LineStartResult {
  LineStart start = LineStart::Refused;
  QuantityRequest request;
};

// vibor_n up to the dialog: with the goods already in the list (and usn
// off) asks whether to add to that line; else appends a line filled from
// the catalogue. `pieces` is siz with "шт." ticked. `known`: the goods row
// read with the scanned code, as stroka_tovara takes it. Throws shell::DbError.
LineStartResult startLine(const ReceiptContext& context, ReceiptDocument& document, const QString& id, bool pieces,
                          const catalog::GoodsRecord* known = nullptr);

// vibor_ex_in: a line with its quantity and prices given, no dialog; a goods
// item already in the list is told (13/46) and not added. Sums to SpinEdit1
// places. Throws shell::DbError.
bool addLineWithPrices(const ReceiptContext& context, ReceiptDocument& document, Currency quantity, Currency purchase,
                       Currency retail, const QString& id);

// The quantity dialogs' key filter. Digits, Backspace and Enter pass; "," and
// "." become `separator` (the posting window's dialog keeps "," and turns
// "." into ","); "-" and "l" are dropped; anything else becomes "0".
std::optional<QChar> quantityKey(QChar key, QChar separator, bool keepsComma);

// What a quantity dialog does after a key or its closing.
struct QuantityStep {
  bool close = false;        // the dialog closes
  bool lineRemoved = false;  // the line it filled was taken back
};

// One showing of a quantity dialog over its line.
class QuantityDialogRules {
 public:
  QuantityDialogRules(const ReceiptContext& context, ReceiptDocument& document, QuantityRequest request);

  using Step = QuantityStep;
  // Enter: the quantity (plus the line's for the extra dialog) written with
  // packages, sums and series. A quantity that is no number or not above 0
  // tells 41/4; the dialog stays open and the line keeps what it had.
  Step enter(const QString& text);
  // Esc: a new line is taken back; the extra dialog leaves the line as it was.
  Step escape();
  // Every way of closing: a new line closed without a quantity is taken back.
  Step closing(const QString& text);

  Currency last_qty() const { return last_qty_; }
  const QuantityRequest& request() const { return request_; }

 private:
  void withdraw();

  const ReceiptContext& context_;
  ReceiptDocument& document_;
  QuantityRequest request_;
  Currency last_qty_;
  bool handled_ = false;
};

}  // namespace receipt
