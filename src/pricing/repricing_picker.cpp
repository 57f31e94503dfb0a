/*
 * Describes the goods and group lists the picker shows, and reads catalogue rows into the forms
 * the repricing list takes. The list functions only fill in query descriptions and don't touch the
 * database; the other two run their own selects. A single row is handed over as ready texts, while
 * a group becomes batch entries that batchLines can price later.
 */
#include "pricing/repricing_picker.h"

#include "shell/currency.h"
#include "shell/db.h"

namespace stock {

namespace {

// Gives the picker's goods lists one shared order, by name. The key stays 0 for lists that aren't
// narrowed to a warehouse or group.
catalog::GoodsListQuery goods(catalog::GoodsRows rows, int key = 0) {
  catalog::GoodsListQuery query;
  query.rows = rows;
  query.key = key;
  query.orderField = QStringLiteral("FDESCR");
  return query;
}

}  // namespace

catalog::GoodsListQuery pickerOpeningGoods(bool dublSklad, int warehouse) {
  return dublSklad ? goods(catalog::GoodsRows::Warehouse, warehouse) : goods(catalog::GoodsRows::OnSale);
}

catalog::GroupListQuery pickerOpeningGroups(bool dublSklad, int warehouse) {
  // Starts from the group tree's own query. Its row choice is replaced only when the list is
  // limited to a warehouse.
  catalog::GroupListQuery query = catalog::groupTreeList();
  if (dublSklad) {
    query.rows = catalog::GroupRows::Warehouse;
    query.key = warehouse;
  }
  query.orderField = QStringLiteral("FDESCR");
  return query;
}

catalog::GoodsListQuery pickerGroupGoods(int group) { return goods(catalog::GoodsRows::Group, group); }

catalog::GoodsListQuery pickerAllGoods() { return goods(catalog::GoodsRows::Live); }

// The row is found by FID, but the code handed over is the text in FKOD.
std::optional<PickedGoods> pickedGoods(shell::Db& db, int fid, bool cenap) {
  shell::PreparedQuery query =
      db.execPrepared(QStringLiteral("select FKOD, FDESCR, FCENAR, FCENAZ, FCENAO from TNOMENKL where FID = ?"), {fid});
  if (!query.next()) return std::nullopt;
  PickedGoods picked;
  picked.code = query.value(0).toString().trimmed();
  picked.name = query.value(1).toString().trimmed();
  picked.retail = shell::Currency::fromVariant(query.value(2)).toString();
  picked.purchase = shell::Currency::fromVariant(query.value(3)).toString();
  picked.maker = cenap ? shell::Currency::fromVariant(query.value(4)).toString() : QStringLiteral("0");
  return picked;
}

std::vector<BatchItem> groupBatch(shell::Db& db, int group) {
  // FID as the second sort field gives goods of the same name a fixed order.
  shell::PreparedQuery query =
      db.execPrepared(QStringLiteral("select FKOD, FCENAR, FCENAZ, FDESCR from TNOMENKL where FUD <> 1 and FGROUP = ? "
                                     "order by FDESCR, FID"),
                      {group});
  std::vector<BatchItem> items;
  while (query.next()) {
    BatchItem item;
    item.code = query.value(0).toString().trimmed();
    // An empty price stays an empty text, as the list shows it.
    item.retail = query.value(1).isNull() ? QString() : shell::Currency::fromVariant(query.value(1)).toString();
    item.purchase = query.value(2).isNull() ? QString() : shell::Currency::fromVariant(query.value(2)).toString();
    item.name = query.value(3).toString().trimmed();
    // Overrides the default of checked. batchLines skips unchecked entries, so a group adds
    // nothing until its goods are ticked.
    item.checked = false;
    items.push_back(item);
  }
  return items;
}

}  // namespace stock
