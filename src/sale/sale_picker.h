// The sale's goods picker without its window: its lists, sort, type-ahead and the goods it hands over.
#pragma once

// Every list of the picker is a goods list statement (catalog::GoodsListQuery)
// read through the goods list's keyed cursor; its stock view sums the kept
// balances of the goods' warehouses, so no view groups the ledger. Typed
// texts are bound, never pasted into a statement.

#include "catalog/goods_list_model.h"
#include "catalog/goods_list_query.h"

#include <QChar>
#include <QString>
#include <optional>
#include <vector>

namespace shell {
class Db;
}

namespace sale {

// The goods grid's columns in design order: "Код" (FKOD), "Цена", "Ост." and
// "Наименование". The code column is rebound to FID or FTOVAR as the list changes.
const std::vector<catalog::GridColumn>& pickerColumns();
inline constexpr int kPickerCodeColumn = 0;
inline constexpr int kPickerStockColumn = 2;
inline constexpr int kPickerNameColumn = 3;

// ---- the lists ----------------------------------------------------------------

catalog::GoodsListQuery pickerCatalogue();  // live goods by name
// The sale window's entry line: "//" every live goods item on sale, "/N" group N, in key order.
catalog::GoodsListQuery pickerEntryLine(std::optional<int> group);
catalog::GoodsListQuery pickerGroup(int group);  // a group's live goods by name
// The stock view: goods not deleted with a balance, by name; with `shownull`
// only the goods whose stock is above zero. A group or a property text narrows it.
catalog::GoodsListQuery pickerStock(bool shownull);
catalog::GoodsListQuery pickerGroupStock(int group, bool shownull);
catalog::GoodsListQuery pickerPropertyStock(const QString& typed, bool shownull);
// The extra-property filter of the catalogue view: goods not deleted whose
// FSROK contains the trimmed text, of one group or of all.
catalog::GoodsListQuery pickerProperty(const QString& typed);
catalog::GoodsListQuery pickerGroupProperty(int group, const QString& typed);
catalog::GroupListQuery pickerGroups();  // live groups by name

// Whether the list is narrowed to a group.
bool isGroupList(const catalog::GoodsListQuery& query);
bool isStockList(const catalog::GoodsListQuery& query);

// Title click: the same rows ordered by the column's field; a code column
// (FKOD, FID, FTOVAR) orders by the key. nullopt for another field.
std::optional<catalog::GoodsListQuery> pickerSortedBy(const catalog::GoodsListQuery& query, const QString& field);

// ---- type-ahead -------------------------------------------------------------------

// The code column (whatever field it shows) takes digits; the price columns
// digits and ","; the others any character.
bool pickerAccepts(const QString& field, QChar typed);
// The search text after an accepted character: appended while it is shorter
// than 10 characters.
QString pickerSearchAppend(const QString& current, const QString& typed);
// The row the search text finds in `list`: the first whose code or name
// begins with it, or the first with the price it reads as; nullopt for
// another column or none found. Throws shell::DbError.
std::optional<int> pickerTypeAhead(shell::Db& db, const catalog::GoodsListQuery& list, const QString& field,
                                   const QString& search);

// ---- the chosen goods -----------------------------------------------------------

// Goods whose extra property holds "marka" go into the sale through
// vibor_marka; the look-up is by the goods key. Throws shell::DbError.
bool goodsNeedsMark(shell::Db& db, int goodsKey);
// The goods' extra property FSROK, trimmed; empty for unknown goods. Throws shell::DbError.
QString goodsExtraProperty(shell::Db& db, int goodsKey);

}  // namespace sale
