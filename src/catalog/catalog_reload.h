// Clearing the goods catalogue and reloading it from another store's snapshot files.
#pragma once

// Clearing the goods catalogue and taking it over from another store's
// snapshot files (goods "sn*.bbd", groups "sg*.bbd"), without the window.
//
// Every command runs in one posting unit: a snapshot file that cannot be
// read, lacks a column or holds a goods key twice, or a statement that fails,
// leaves the database as it was. Every value is bound. A matched goods row is
// updated by its own key and keeps that key; generators are never lowered by
// a reload.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace shell {
class Db;
}

namespace catalog {

// Message table page 2 numbers of the reload.
namespace reload_msg {
inline constexpr int kGoodsQuestion = 21;  // "Выполнить бинарную загрузку номенклатуры? ..."
inline constexpr int kCaption = 22;  // "Бинарная загрузка"
inline constexpr int kDone = 23;     // "Загрузка выполнена."
inline constexpr int kGroupsQuestion = 24;  // "Выполнить бинарную загрузку групп номенклатуры? ..."
inline constexpr int kSkladQuestion = 4;  // "Задать привязку номенклатуры к складу по привязке группы номенклатуры?"
inline constexpr int kSkladCaption = 5;   // "Перепривязка склада"
}  // namespace reload_msg

// The columns a reload reads, in the order it compares them.
const QStringList& goodsSnapshotColumns();
const QStringList& groupSnapshotColumns();

struct SnapshotFiles {
  QString error;  // empty on success; nothing is left behind otherwise
  QString goodsPath;
  QString groupsPath;
};

// The snapshot file names: "sn-<from>_<to>_<now>.bbd" with dates as YYMMDD
// and the moment as YYMMDD_hh-mm; "sg" for the groups.
QString snapshotFileName(const QString& prefix, const QDate& from, const QDate& to, const QDateTime& now);

// Writes every column of TNOMENKL and of TPGROUP, rows in key order.
SnapshotFiles writeCatalogSnapshot(shell::Db& db, const QString& folder, const QDate& from, const QDate& to,
                                   const QDateTime& now = QDateTime::currentDateTime());

// "Удаление всех операций": documents, journals, stock ledger and cash rows
// with a key above 0, their generators to 0 (GEN_TDDRASCHOD_ID to 100), then
// commit retaining. Throws DbError; nothing is deleted then.
void deleteAllOperations(shell::Db& db);

// True while a ledger row or a document line names a goods item.
bool documentsReferenceGoods(shell::Db& db);

struct CatalogClearing {
  bool generatorsReset = false;
};
// "Очистка таблицы товаров и групп": the operations first when
// `withOperations` (their question answered yes), then all goods and groups,
// commit retaining. Both generators go to 0 only when no document names a
// goods item any more. Extra barcodes stay. Throws DbError; nothing is
// deleted then.
CatalogClearing clearCatalog(shell::Db& db, bool withOperations);

struct ReloadResult {
  QString error;  // empty on success; the database is unchanged otherwise
  int inserted = 0;
  int updated = 0;  // rows with at least one changed column
};

// "Бинарная загрузка" of the goods. Rows are matched by code: the first goods
// row in key order whose trimmed code equals the snapshot's trimmed code; a
// snapshot row with an empty code is always new. A new row whose key another
// local row holds stops the reload before anything is written, the keys and
// codes named in the error. Commits retaining.
ReloadResult reloadGoods(shell::Db& db, const QString& path);
// The same for the groups; FPARENT is never read or written.
ReloadResult reloadGroups(shell::Db& db, const QString& path);

// "Склад по группе": every goods item of the group takes the group's
// warehouse; commits (which closes the open datasets). Throws DbError.
void setWarehouseByGroup(shell::Db& db, int groupFid);

}  // namespace catalog
