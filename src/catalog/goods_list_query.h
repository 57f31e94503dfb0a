// The goods list's statements and look-ups, and the goods name lists the start-up reads for the search.
#pragma once

// The statements of the goods list and its group list, and the look-ups the
// list runs on them (highest key, barcode search, type-ahead), without the
// window. Every typed value is bound; the order comes from a fixed list of
// columns, never from typed text.

#include "shell/keyed_cursor.h"

#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

namespace shell {
class Db;
}

namespace catalog {

// The extra property's mark of goods sold with a marking code.
inline const QString kMarkingMarker = QStringLiteral("marka");

// What the goods list shows. Each command replaces the whole statement: the
// last command alone decides the rows.
enum class GoodsRows {
  NotDeleted,  // FUD<>1 (opening, warehouse filter cleared)
  Deleted,     // FUD=1 (deleted-goods view on)
  Live,        // FUD=0 (deleted-goods view off, group or property filter off)
  Property,    // FUD=0 and FSROK containing `text`
  Group,       // FUD=0 and FGROUP=`key` (and FIZM=`text` when `unitToo`)
  Warehouse,   // FUD<>1 and FSKLAD=`key`
  Unit,        // FIZM=`text`, deleted goods included
  All,         // every row, deleted included (unit filter cleared)
  // The sale's goods picker.
  NotDeletedGroup,          // FUD<>1 and FGROUP=`key`
  NotDeletedProperty,       // FUD<>1 and FSROK containing `text`
  NotDeletedGroupProperty,  // FUD<>1, FGROUP=`key` and FSROK containing `text`
  OnSale,                   // FUD=0 and FDEL<>1
  OnSaleGroup,              // FUD=0, FDEL<>1 and FGROUP=`key`
};

// The goods kept by today's stock: the kept balances of their warehouses
// summed (the column FITOGO of a list with stock).
enum class GoodsStock {
  Any,        // no stock read; FITOGO empty
  Kept,       // goods with a kept balance in some warehouse
  AboveZero,  // goods whose stock is above zero
};

struct GoodsListQuery {
  GoodsRows rows = GoodsRows::NotDeleted;
  int key = 0;           // group or warehouse key
  QString text;          // property text (trimmed) or unit (as in the box, untrimmed)
  bool unitToo = false;  // Group: the unit filter of the goods is ticked
  QString orderField;    // a column of TNOMENKL from goodsColumns(), or FITOGO; empty: no order
  GoodsStock stock = GoodsStock::Any;
  std::optional<int> stockWarehouse{};  // the stock of this warehouse alone; none: of every warehouse

  QString sql() const;
  QVariantList values() const;
  // The same rows for the print window: every goods column, FOST holding
  // today's stock from the kept balances (of `stockWarehouse`, else of every
  // warehouse; 0 for goods never moved), since the stored column is written
  // by nothing and printed blank. Binds values().
  QString printSql() const;

  friend bool operator==(const GoodsListQuery&, const GoodsListQuery&) = default;
};

// The rows are one group's goods (FGROUP=`key`).
bool isGroupRows(GoodsRows rows);

// ---- the commands that set the goods list ---------------------------------

GoodsListQuery openingGoodsList();                                           // FUD<>1 by name
GoodsListQuery deletedGoodsView(bool showDeletedGoods);                      // m_sh_del: the switch before the click
GoodsListQuery propertyFilter(bool propertyFilterOn, const QString& typed);  // MenuItem14
// MenuItem9; `unit` only counts when `unitFilterTicked` (CheckBox2).
GoodsListQuery groupFilter(bool groupFilterOn, int groupFid, bool unitFilterTicked, const QString& unit);
// A click on a group: the group's live goods, whatever the unit; nullopt
// (list unchanged) while the group filter is off.
std::optional<GoodsListQuery> groupClicked(bool groupFilterOn, int groupFid);
GoodsListQuery warehouseFilter(bool ticked, int skladFid);    // CheckBox1
GoodsListQuery unitFilter(bool ticked, const QString& unit);  // CheckBox2

// Title click: the same rows ordered by `field` ascending; the code column
// orders by FID. nullopt for a name that is not a goods column.
std::optional<GoodsListQuery> sortedBy(const GoodsListQuery& query, const QString& field);

// The list's rows for a keyed cursor: its conditions, its order (FID where
// the statement has none) and `columns` kept per row.
shell::CursorSource goodsCursorSource(const GoodsListQuery& query, const QStringList& columns);
// The list's rows for a keyed cursor, as goodsCursorSource gives them, save
// for a list of goods with a stock over every warehouse (not one group's)
// sorted by its stock: while no goods item's kept rows are dated ahead of
// today or undated, the goods' kept totals over their warehouses are today's
// stock, and the list walks their index (in the same order: stock, then
// key) rather than summing every goods item's warehouses and sorting.
// Throws shell::DbError.
shell::CursorSource goodsListSource(shell::Db& db, const GoodsListQuery& query, const QStringList& columns);
// The expression the list orders a column by (an indexed prefix expression
// for FDESCR and FCOMMENT, whose keys are too long beside FID).
QString goodsOrderExpression(const QString& field);
// Today's stock of the goods row over every warehouse, from the kept
// balances: a pair whose newest row is dated after today counts with its
// newest row dated up to today, a pair without such a row not at all; NULL
// for goods without a balance. With a warehouse key, that warehouse's
// balance alone.
QString goodsStockExpression(std::optional<int> warehouse = std::nullopt);

// A group's goods with a stock (`query` of group rows with GoodsStock), read
// in one pass over their kept rows, the balances summed and the rows put in
// the list's order here, each with the position the cursor would give it:
// sorting a group by an expression costs the server more than the reading.
// nullopt where the order is a text column other than a name, or the list's
// conditions find more than `mostRows` goods in the group. Throws
// shell::DbError.
std::optional<std::vector<shell::CursorRow>> readGroupStock(shell::Db& db, const GoodsListQuery& query,
                                                            const QStringList& columns, int mostRows);

// ---- the group list --------------------------------------------------------

enum class GroupRows {
  NotDeleted,  // FUD<>1 (opening, after every move of the goods row)
  Deleted,     // FUD=1
  Warehouse,   // FUD<>1 and FSKLAD=`key`
  Unit,        // FIZM=`text` (trimmed), deleted groups included
  All,         // every group
  Live,        // FUD=0 (group tree)
};

struct GroupListQuery {
  GroupRows rows = GroupRows::NotDeleted;
  int key = 0;
  QString text;
  QString orderField;  // FID, FKOD, FDESCR, FUD, FSKLAD, FIZM, F1C or FPARENT; empty: none

  QString sql() const;
  QVariantList values() const;

  friend bool operator==(const GroupListQuery&, const GroupListQuery&) = default;
};

GroupListQuery openingGroupList();                         // live groups by name
GroupListQuery deletedGroupsView(bool showDeletedGroups);  // mg_sh_del: the switch before the click
GroupListQuery groupWarehouseFilter(bool ticked, int skladFid);
GroupListQuery groupUnitFilter(bool ticked, const QString& unit);
GroupListQuery groupTreeList();
std::optional<GroupListQuery> sortedBy(const GroupListQuery& query, const QString& field);

// ---- look-ups ---------------------------------------------------------------

// L_max_id: the current value of GEN_TNOMENKL_ID, not advanced.
qint64 highestGoodsKey(shell::Db& db);

// A key typed by the user: digits only (blanks around allowed), within int.
// "1 or 1=1", "", "12a" are refused.
std::optional<int> parseGoodsKey(const QString& typed);

// Enter in the barcode field: an extra barcode equal to `scanned` names its
// goods item by TSHKOD.FKOD; otherwise the first row (in the list's order)
// whose main barcode begins with `scanned`. Only rows of `list` are found.
// nullopt: nothing found, the list stays where it is. Throws shell::DbError.
std::optional<int> findByBarcode(shell::Db& db, const GoodsListQuery& list, const QString& scanned);

// Type-ahead in the goods grid: the first row of `list` (in its order) whose
// FKOD, FDESCR or FSHKOD2 begins with `text`; other columns find nothing.
// When the list is ordered by that column, one probe of the order's index.
// Throws shell::DbError.
std::optional<int> findByTypeAhead(shell::Db& db, const GoodsListQuery& list, const QString& field,
                                   const QString& text);

// Type-ahead on a column of keys: the first row of `list` (in its order)
// whose FID's digits begin with `digits`. Throws shell::DbError.
std::optional<int> findByKeyPrefix(shell::Db& db, const GoodsListQuery& list, const QString& digits);
// Type-ahead on the price: the first row of `list` (in its order) with that
// retail price. Throws shell::DbError.
std::optional<int> findByPrice(shell::Db& db, const GoodsListQuery& list, double price);

// The shared type-ahead text after a typed character: appended while the
// text is shorter than 10 bytes of UTF-8.
QString typeAheadAppend(const QString& current, const QString& typed);

// The names the search window finds goods by: every goods item's key and its
// trimmed name in capitals, in key order. Throws shell::DbError; `into`
// keeps what was read before a failure.
struct GoodsNameLists {
  QStringList fids;
  QStringList names;
};
void readGoodsNameLists(shell::Db& db, GoodsNameLists& into);

}  // namespace catalog
