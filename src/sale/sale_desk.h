// SaleDesk: the sale on the desk with the routines its window runs: a new sale, the entry line's routing, discounts,
// packs, change and the size barcode.
#pragma once

#include "sale/barcode_recognition.h"
#include "sale/line_adding.h"
#include "sale/sale_context.h"
#include "sale/sale_document.h"

#include <QString>
#include <optional>

namespace sale {

// Where the entry line sends a code ended by Enter.
enum class EntryRoute {
  Nothing,      // an empty or blank buffer
  ShortCode,    // "К.Ш." on and more than three characters: straight to SHKOD_V
  Code,         // six characters or more: a card, a container or a barcode
  PickerAll,    // "//": the goods picker on all goods
  PickerGroup,  // "/" and a group number: the picker on that group
  TypedId,      // anything else: a goods key typed by hand
};
EntryRoute entryRoute(const QString& buffer, bool shortCodes);

// The group number after "/" of a PickerGroup buffer; none when it is no number.
std::optional<int> pickerGroup(const QString& buffer);

// Whether a typed character joins the entry buffer: a scanner's "!" prefix
// and "M" never do.
bool joinsEntryBuffer(const QString& character);

// Klava: the number boxes' key filter. Digits, blank, Backspace and Enter
// pass; ",", "-", "." and "=" become the separator setting's character;
// anything else becomes "0".
QChar Klava(QChar key, QChar mydelimitter);

// The login list's text up to its first "-": the user's name.
QString sellerName(const QString& loginListText);

// The size barcode of a goods key and a size text: "4" before a key ending
// in "7", else "2", filled with "7" to twelve characters, the size text put
// over its end, and the EAN-13 check digit.
QString sizeBarcode(const QString& goodsKey, const QString& sizeText);

// The received amount less the total, both as typed; none when either is
// unreadable (the change box then keeps what it shows).
std::optional<Currency> changeDue(const QString& received, const QString& total);

// What a new sale shows in its header fields.
struct NewSaleHeader {
  QString e_firm1;
  QString e_skl1;
  QString e_pokup;
};

// The sale the window edits, with the add-line routines bound to it.
class SaleDesk {
 public:
  SaleDesk(const SaleContext& context, DeskHooks hooks);

  const SaleContext& context;
  SaleDocument document;
  DeskState state;
  LineAdder adder;
  BarcodeRecognition recognition;
  QString entryBuffer;  // the code being typed into the entry line

  int vatIndex() const;
  SaleTotals totals();              // Itogo
  SaleTotals recalculate(int row);  // OnCalcDS
  void setHooks(DeskHooks hooks) { adder.hooks = std::move(hooks); }

  // The new sale's document: no lines, the sale kind, the basis osnprod,
  // card payment when beznal is on, VAT when nds_sale is on, and the header
  // rows of the own firm, the warehouse and the default buyer from the
  // settings (a row not found leaves the value empty); pokup_skidka is the
  // own firm's buyer discount. Throws shell::DbError: the opening stops.
  NewSaleHeader newSale();

  // A code ended by Enter, after the window has handled the picker routes:
  // runs the card, container and barcode roads, or the typed goods key.
  // Throws what the roads throw; the window shows it.
  void enterCode(EntryRoute route, const QString& buffer);
  // A goods key typed by hand: marked goods through vibor_marka, others vibor.
  // Throws shell::DbError; false when the text is no goods key.
  bool typedGoodsId(const QString& buffer);

  // The kind of operation: the basis text follows it.
  void setKind(int index);
  // The prepayment box: the basis becomes "Предоплата" or osnprod again.
  void setPrepayment(bool on);

  // Enter in the percent box: every line's price is cut by the percent,
  // capped by the goods' own limit, from its catalogue price. Returns the
  // sum of the lines' rounded discounts; none when the text is refused
  // (more than two characters, no number or negative).
  std::optional<Currency> percentDiscount(const QString& text);
  // Enter in the direct price box: the current line's price as typed, the
  // discount against the catalogue price. False when refused: no number,
  // negative, or a line beyond the limits (that one told).
  bool directPrice(const QString& text);
  // Enter in the packs box: the current line's quantity is packs × pack size.
  // False when the text is no whole number or there is no line; a negative
  // count or a line beyond the limits is refused with a message.
  bool packs(const QString& text);
  // A quantity typed into the grid's quantity cell of line `row`: written and
  // the line recalculated, or refused with a message naming the text (no
  // number above 0, or a line beyond the limits) and the cell left as it was.
  bool editQuantity(int row, const QString& text);
  // The size list's choice written as the current line's barcode.
  bool applySize(const QString& sizeText);
};

}  // namespace sale
