// The repricing goods picker without its window: its goods and group lists, a goods row handed over, a group batched.
#pragma once

// The lists are goods list statements read through the goods list's keyed
// cursor; the warehouse and the group keys are bound, never pasted.

#include "catalog/goods_list_query.h"
#include "pricing/repricing_batch.h"

#include <optional>
#include <vector>

namespace shell {
class Db;
}

namespace stock {

// Opening: the goods on sale by name, with `dubl_sklad` only the
// warehouse's; the live groups (the warehouse's with `dubl_sklad`).
catalog::GoodsListQuery pickerOpeningGoods(bool dublSklad, int warehouse);
catalog::GroupListQuery pickerOpeningGroups(bool dublSklad, int warehouse);
// A click or Enter on a group: its live goods by name.
catalog::GoodsListQuery pickerGroupGoods(int group);
// Esc or the right button in the groups: every live goods item by name.
catalog::GoodsListQuery pickerAllGoods();

// One goods row as the repricing list takes it: trimmed code and name, the
// prices as currency texts, the manufacturer's price with `cenap` (else "0").
struct PickedGoods {
  QString code;
  QString name;
  QString retail;
  QString purchase;
  QString maker;
};
// Throws shell::DbError; nullopt when the row is gone.
std::optional<PickedGoods> pickedGoods(shell::Db& db, int fid, bool cenap);

// "Внести группу в пакет для выбора": the group's goods but deleted ones, by
// name, unchecked. Throws shell::DbError.
std::vector<BatchItem> groupBatch(shell::Db& db, int group);

}  // namespace stock
