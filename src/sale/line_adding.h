// Adding goods lines to the sale (vibor2, vibor, vibor_marka, vibor_ex), the desk's hooks and the sale-time control.
#pragma once

#include "catalog/goods_record.h"
#include "sale/sale_context.h"
#include "sale/sale_document.h"
#include "sale/sale_totals.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace sale {

// One goods item with positive stock in one warehouse, as the same-barcode
// chooser lists it.
struct StockCandidate {
  int goods = 0;  // FID (FTOVAR)
  int warehouse = 0;
  Currency stock;   // FITOGO of the pair's kept balance
  QString name;     // FDESCR, trimmed
  Currency price;   // FCENAR
  QString extra;    // FSROK, trimmed
  QString code;     // FKOD, trimmed
  QString barcode;  // FSHKOD, trimmed
};

// The colour of the quantity dialog's entry field, by the goods' unit.
enum class QuantityColour { Tooltip, Fuchsia, Olive };

// What vibor hands the modal quantity dialog.
struct QuantityRequest {
  int row = 0;    // the new line, or the line of the goods already in the sale
  QString goods;  // the code label
  QString name;   // the name label
  QuantityColour colour = QuantityColour::Tooltip;
  bool repeatMode = false;  // the typed quantity is added to an existing line
};

// The window's parts the routines need while they run. Tests answer them.
struct DeskHooks {
  // A Yes/No box; true is Yes. Unset: the context's question (which answers No).
  std::function<bool(const QString& caption, const QString& text)> ask;
  // Alarm(file): a warning or error sound.
  std::function<void(const QString& file)> sound;
  // The input box of the marking code; unset gives the empty text.
  std::function<QString(const QString& caption, const QString& prompt)> input;
  // The same-barcode chooser: the index of the row picked, none when it is closed.
  std::function<std::optional<size_t>(const std::vector<StockCandidate>& rows)> choose;
  // vibor's modal quantity dialog: writes the quantity into the document or removes the line.
  std::function<void(const QuantityRequest& request)> quantityDialog;
  // The clock of the sale-time control; unset is the current time.
  std::function<QDateTime()> now;
};

// The client card applied to the sale (the window's SQL_vip).
struct AppliedCard {
  int fid = 0;
  Currency percent;  // FSKIDKA
  Currency raised;   // the discount the card gives on this sale; the posting adds it to FSKIDKAM
};

// The program-wide values the entry routines share with the command line,
// the quantity dialog and the window.
struct DeskState {
  QString lastCode;                 // the code of the current scan; appended to SN of a raised line
  QString scannedCode;              // SN text of a new line
  bool repeatFlag = false;          // the seller confirmed a repeated goods item
  bool quantityRepeatMode = false;  // the quantity dialog adds to an existing line
  int newLineRow = 0;
  Currency last_qty;  // the quantity dialog's typed quantity, then the line's resulting quantity
  int entryRow = 0;   // the grid's current row when vibor or vibor_marka started
  qint64 lineId = 0;
  QStringList ListDoRaschod;    // line-ids of lines added to a saved sale
  QString barcodeLabel;         // the goods' barcode shown with view_shkod
  QString Edit3;                // paid amount; the routines empty it
  QString Edit4;                // change; the routines empty it
  QString Edit5;                // the discount percent a card set
  bool CheckBoxSkidka = false;  // "В процентах"
  std::optional<AppliedCard> card;
  std::optional<SaleTotals> totals;  // what the last recalculation gave the window
};

enum class AddOutcome {
  Added,      // a new line
  Raised,     // the quantity of the goods' line grew
  Unchanged,  // the seller kept the grid as it was (repeat question)
  NotFound,   // no goods row; the not-found question was put
  Refused,    // posted sale, other warehouse, restricted hour or figures beyond the limit; the message was shown
};

struct AddResult {
  AddOutcome outcome = AddOutcome::Unchanged;
  int row = 0;  // the line added or raised
};

// A new line at the end of the sale or the wholesale document, whose first
// columns agree: its number, the goods key, name and unit from the catalogue.
// Gives the line's row; its prices are the caller's.
template <class Document>
int appendGoodsLine(Document& document, const catalog::GoodsRecord& goods) {
  const int row = document.appendLine();
  document.setCell(row, ColNumber, QString::number(row));
  document.setCell(row, ColGoods, QString::number(goods.FID));
  document.setCell(row, ColName, goods.FDESCR.trimmed());
  document.setCell(row, ColUnit, goods.FIZM.trimmed());
  return row;
}

// The add-line routines of the sale window, working on its document.
class LineAdder {
 public:
  LineAdder(const SaleContext& context, SaleDocument& document, DeskState& state, DeskHooks hooks);

  int vatIndex = VatNone;

  // Scans and the chooser: repeat search unless usn or farm, an advisory
  // stock check in the sale's warehouse, the marking code of marked goods.
  // Goods without a row or deleted are not found.
  AddResult vibor2(Currency qty, const QString& id);
  // A typed id or the picker: the quantity comes from the quantity dialog.
  AddResult vibor(Currency qty, const QString& id);
  // Marked goods: always a new line of one, its marking code asked; no totals.
  AddResult vibor_marka(Currency qty, const QString& id, const QString& mark);
  // The rebuild of a sale from the operations log: quantity and price given;
  // a price that is no number, negative or beyond the limit is refused.
  AddResult vibor_ex(Currency qty, const QString& id, const QString& price);

  // Whether line `row` (0: a new line) may take `quantity` at `price`
  // (lineFiguresProblem); when not, the error sound and the refusal.
  bool figuresFit(int row, Currency quantity, Currency price);
  // True when goods of `goodsWarehouse` may not be sold now; shows the message.
  bool saleTimeBlocked(int goodsWarehouse);
  // A goods row by key, prepared once; none for a missing row. Within one
  // entry the row read first is reused.
  std::optional<catalog::GoodsRecord> goodsRow(int fid);
  // A goods row the entry has read by other means, kept for its steps.
  void keepEntryRow(const catalog::GoodsRecord& row) {
    if (entryOpen_) entryRow_ = row;
  }

  // One scanned or typed code from the Enter to its line: the steps that
  // find the goods, add or raise the line and recalculate it read the goods
  // row once between them. The row is forgotten when the entry ends, so the
  // next one sees the catalogue as it is then.
  class OneEntry {
   public:
    explicit OneEntry(LineAdder& adder) : adder_(adder), outer_(adder.entryOpen_) { adder.entryOpen_ = true; }
    ~OneEntry() {
      if (outer_) return;
      adder_.entryOpen_ = false;
      adder_.entryRow_.reset();
    }
    OneEntry(const OneEntry&) = delete;
    OneEntry& operator=(const OneEntry&) = delete;

   private:
    LineAdder& adder_;
    bool outer_;
  };
  // The not-found question, repeated while the answer is Yes. `deletedId`:
  // on Yes, say when the goods are among the deleted ones.
  void notFoundQuestion(const QString& text, const std::optional<int>& deletedId);

  void warn();        // fsound1 when s_warn is on
  void errorSound();  // fsound when s_err is on
  bool ask(const QString& caption, const QString& text);
  void recalculate(int row);  // OnCalcDS with the totals

  // Every line's price cut by `percent`, capped by the goods' own limit,
  // from the catalogue price, and recalculated: a card or the percent box.
  struct PercentDiscount {
    Currency exact;    // the discount over all lines, unrounded
    Currency rounded;  // the sum of the lines' discounts rounded to kopecks
  };
  PercentDiscount discountByPercent(Currency percent);
  void totals();  // Itogo

  const SaleContext& context;
  SaleDocument& document;
  DeskState& state;
  DeskHooks hooks;

 private:
  enum class Routine { Vibor2, Vibor, Marka, Ex };
  bool startRoutine(Routine routine);
  std::optional<catalog::GoodsRecord> liveGoods(const QString& id);
  int matchingLine(const QString& id) const;
  bool confirmRepeat(int row, Routine routine);
  // A scan raises a line of pieces by one and a measured one by qty; a
  // rebuilt sale raises every line by the quantity its log gives.
  enum class Raise { ByScan, ByQuantity };
  AddResult raiseLine(int row, Currency qty, Raise raise = Raise::ByScan);
  bool checksBeforeNewLine(const catalog::GoodsRecord& goods, Routine routine);
  int newLine(const catalog::GoodsRecord& goods);
  QString askMarking();
  void stockCheck(const catalog::GoodsRecord& goods);

  bool entryOpen_ = false;
  std::optional<catalog::GoodsRecord> entryRow_;
};

// Whether the unit of a line counts the quantity it was given (weighed and
// measured goods) rather than one more piece.
bool measuredUnit(const QString& unit);

}  // namespace sale
