// The wholesale goods picker without its window: its columns, lists, sorts and type-ahead.
#pragma once

// The lists are goods list statements read through the goods list's keyed
// cursor, as the other pickers' are; both stock views read today's kept
// balances, one row a goods item, never the ledger row by row. Typed texts
// are bound, never pasted.

#include "catalog/goods_list_model.h"
#include "catalog/goods_list_query.h"

#include <QChar>
#include <QString>
#include <optional>
#include <vector>

namespace shell {
class Db;
}

namespace wholesale {

// What a pick does: a shipment line through vibor, or a repricing row.
enum class PickMode { Shipment = 0, Repricing = 1 };

// The goods grid's columns in design order: "Код", "Цена" (wholesale),
// "Наименование", "Ост.", "Цена р.", "цена з.". The code column shows FKOD
// or FID as the list changes.
const std::vector<catalog::GridColumn>& optPickerColumns();
inline constexpr int kOptPickerCodeColumn = 0;
inline constexpr int kOptPickerPriceColumn = 1;
inline constexpr int kOptPickerNameColumn = 2;
inline constexpr int kOptPickerStockColumn = 3;

catalog::GoodsListQuery optPickerAll();                  // live goods by name
catalog::GoodsListQuery optPickerGroup(int group);       // a group's live goods by name
catalog::GoodsListQuery optPickerStock();                // live goods with today's stock, by name
catalog::GoodsListQuery optPickerGroupStock(int group);  // a group's live goods with today's stock
bool optPickerIsStock(const catalog::GoodsListQuery& query);

// Title click: the same rows, the group kept, ordered by the column's field;
// a code column orders by the key, "Ост." by the balance where the list
// reads one. nullopt (the list unchanged) for a column without an order.
std::optional<catalog::GoodsListQuery> optPickerSortedBy(const catalog::GoodsListQuery& query, const QString& field);

// The code column takes digits, the wholesale price digits and ",", the
// other columns any character.
bool optPickerAccepts(const QString& field, QChar typed);
// The row the search text finds in `list`: code or name by its beginning,
// the key by its digits, the wholesale price by its value. Throws shell::DbError.
std::optional<int> optPickerTypeAhead(shell::Db& db, const catalog::GoodsListQuery& list, const QString& field,
                                      const QString& search);

}  // namespace wholesale
