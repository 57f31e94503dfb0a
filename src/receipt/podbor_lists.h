// The receipt, posting and assembly goods pickers without their window: the kinds as data, their lists and key rules.
#pragma once

// One picker design serves the three documents; what differs between them is the
// table below, not a second class. Every list is a goods list statement read
// through the goods list's keyed cursor; the stock views read today's kept
// balances (as the sale's picker does), never a procedure over the whole
// shop. Typed texts and the supplier code are bound, never pasted.

#include "catalog/goods_list_model.h"
#include "catalog/goods_list_query.h"

#include <QChar>
#include <QString>
#include <optional>
#include <vector>

namespace shell {
class Db;
}

namespace receipt {

enum class PickerDocument { Receipt, Posting, Assembly };

// How the pickers differ.
struct PickerKind {
  PickerDocument document;
  QString className;
  QString caption;
  bool seriesColumn;       // goods grid column 5 "Серия" (FSROK)
  bool stockToggles;       // "Остатки" toggles (receipt) or always shows stock (posting)
  bool enterClearsSearch;  // Enter empties the type-ahead text and the caption first
  bool controlHides;       // Ctrl+F8 hides/closes (receipt), plain F8 (posting)
  bool rowFeedback;        // whole-row selection after each typed character
  bool fitAlways;          // column fitting without the setting avtsize
  bool pointIsDecimal;     // Edit1: "." becomes the decimal separator, else "0"
  int stockColumn;         // the goods grid's "Ост"
  int nameColumn;          // the goods grid's "Наименование"
  // A group's stock (the right button) counts the document's warehouse
  // alone; the receipt picker sums every warehouse.
  bool groupStockOfWarehouse;
  // The barcode field takes the keys when the picker opens and keeps its code
  // selected after each search, so that a scan replaces the last one: the
  // assembly has no entry line for codes, its picker is where a scanner types.
  bool scansIntoBarcodeField;
};
const PickerKind& pickerKind(PickerDocument document);

// The goods grid's columns in design order: "Код", "Цена з.", "Цена р.",
// "Ост", "Наименование" and, in the receipt picker, "Серия"; the assembly
// picker shows the name before the stock.
std::vector<catalog::GridColumn> pickerGridColumns(PickerDocument document);
inline constexpr int kCodeColumn = 0;
inline constexpr int kStockColumn = 3;  // receipt and posting
inline constexpr int kNameColumn = 4;

// ---- the lists ----------------------------------------------------------------

// The supplier tag of the goods' extra property: "p" and the supplier's code.
QString supplierTag(const QString& supplierCode);

// "Вся номенклатура": live goods by name; with the supplier filter only the
// goods whose extra property holds the supplier's tag.
catalog::GoodsListQuery allGoods(bool supplierFilter, const QString& supplierCode);
// A click on a group: its live goods by name.
catalog::GoodsListQuery groupGoods(int group);
// "Фильтр (vin)": live goods whose extra property holds the trimmed text, of
// the current group while the list is narrowed to one.
catalog::GoodsListQuery propertyGoods(std::optional<int> group, const QString& typed);
// "Остатки": goods with today's balance by name, with the supplier filter
// only the supplier's; with `shownull` only the goods above zero.
catalog::GoodsListQuery stockGoods(bool supplierFilter, const QString& supplierCode, bool shownull);
// The right button on a group: the group's goods with their balance, over
// every warehouse (nullopt) or in the document's warehouse alone, where only
// the goods with a balance kept in that warehouse are listed.
catalog::GoodsListQuery groupStockGoods(int group, bool shownull, std::optional<int> warehouse = std::nullopt);
// "Выбрать по доп.свойству": the goods handed over one by one, by name.
catalog::GoodsListQuery batchGoods(const QString& typed);

bool isGroupList(const catalog::GoodsListQuery& query);

// Title click: the same rows ordered by the column's field (the code column
// by the key). nullopt for a column without an order.
std::optional<catalog::GoodsListQuery> sortedBy(const catalog::GoodsListQuery& query, const QString& field);

// ---- typed text -------------------------------------------------------------------

// Edit1's key filter: what a typed character becomes. Digits, "," pass; "."
// becomes the decimal separator in the receipt picker and "0" in the posting
// picker, as every other character does.
QChar barcodeKey(PickerDocument document, QChar typed, QChar decimalSeparator);

// Type-ahead: the first row of `list` for the text in the column's field
// (code, name or either price); nullopt when nothing is found. Throws shell::DbError.
std::optional<int> typeAhead(shell::Db& db, const catalog::GoodsListQuery& list, const QString& field,
                             const QString& search);

// Enter in Edit1: the first goods row of `list` whose barcode (an extra one
// or the start of the main one) is the trimmed text. Throws shell::DbError.
std::optional<int> locateBarcode(shell::Db& db, const catalog::GoodsListQuery& list, const QString& typed);
// The status line's text for a code that names no goods of the list.
QString barcodeNotFound(const QString& typed);

}  // namespace receipt
