// The goods list's goods commands without the window: the card's preparation, soft delete and restore.
#pragma once

// The goods commands of the goods list, without the window: what the card is
// prepared with for add, change, quick change, copy and container goods, and
// the soft delete and restore.
//
// Safeguards of these commands:
// - container goods take the highest key plus 1 (at least 99900) and then
//   raise GEN_TNOMENKL_ID to that key, so a later ordinary item never takes
//   a key a container item already holds;
// - every value goes into the statements bound;
// - a copy gets the barcode made for its own code;
// - a key whose decimal text does not fit the 6-character code is refused
//   instead of failing in the save.

#include "catalog/goods_list_query.h"
#include "catalog/goods_record.h"
#include "catalog/goods_saving.h"

#include <QString>
#include <limits>
#include <optional>

namespace shell {
class Db;
class MessageTable;
}  // namespace shell

namespace catalog {

// Message table page "goods" and the numbers the commands use.
inline constexpr int kGoodsPage = 2;
inline constexpr int kSelect1Page = 9;
namespace goods_msg {
inline constexpr int kEnterName = 6;        // "Введите наименование"
inline constexpr int kSure = 7;             // "Вы уверены?"
inline constexpr int kDeleted = 9;          // "Удалено!"
inline constexpr int kRestoreCaption = 13;  // "Отмена удаления товара"
inline constexpr int kRestored = 14;        // "Отменено удаление"
inline constexpr int kDeleteCaption = 15;   // "Удаление товара"
inline constexpr int kPriceHint = 35;  // "Изменение цены выполняется через Операции/Переоценка"
inline constexpr int kReconfigure = 40;  // "Перенастройте константы (сервис/система/константы)"
}  // namespace goods_msg
namespace select1_msg {
inline constexpr int kNewGoods = 1;     // "Новый товар"
inline constexpr int kChangeGoods = 3;  // "Изменение товара"
}  // namespace select1_msg

inline constexpr int kContainerFirstKey = 99900;
// FID is an INTEGER; FKOD holds the decimal text of any such key.
inline constexpr int kHighestCodeKey = std::numeric_limits<int>::max();

// What the goods list knows when a command starts.
struct GoodsListState {
  GoodsListQuery list;   // the goods list's current statement
  int currentFid = 0;    // FID of the current goods row; 0 when the list is empty
  int currentGroup = 0;  // FID of the group list's current row
  int skladFid = 0;      // key of the list's warehouse (SQL_skl)
  QString skladName;     // its FDESCR
};

// The values the card's save reads (goods_list_sql, goods_cur_fid,
// goods_edit_fid, new_goods_barcode).
struct GoodsHandOff {
  GoodsListQuery goodsListSql;
  int goodsCurFid = 0;
  int goodsEditFid = 0;     // change only; otherwise what it was
  QString newGoodsBarcode;  // add only
};

// What the card is shown with.
struct GoodsCardPreparation {
  bool ok = false;
  QString error;                        // when not ok: the text to show; the card is not shown
  bool isNew = false;                   // BitBtn1 shown (new) or SpeedButton6 shown (change)
  QString caption;                      // empty: the card keeps its caption (quick change)
  GoodsRecord record;                   // SQL_adtovar's row (new items: not yet stored)
  GoodsCardFields fields;               // the plain edits as shown
  QString markup;                       // Edit1, the setting proc_nak
  bool pricesEditable = true;           // Edit1, Edit3, Edit4; false shows goods/35 as their hint
  bool extraBarcodes = false;           // SpeedButton2 enabled
  int skladFid = 0;                     // the card's warehouse row
  int groupFid = 0;                     // the card's group row
  std::optional<GoodsHandOff> handOff;  // nullopt: the handed values stay as they were
};

// Barcode of a container goods item: the head of "1234567890123" filled up
// with the trimmed code to 13 characters. 99900 -> "1234567899900".
QString containerBarcode(const QString& code);
// Key of a new container goods item: the highest FID plus 1, at least 99900.
int containerKey(std::optional<int> highestFid);

// F3 / m_add: a key from GEN_TNOMENKL_ID, the internal barcode of its code.
GoodsCardPreparation prepareAdd(shell::Db& db, const shell::MessageTable& messages, const GoodsListState& state,
                                int procNak);
// F4 / m_edit: the current goods item. Not ok when the list is empty or the
// row is gone.
GoodsCardPreparation prepareChange(shell::Db& db, const shell::MessageTable& messages, const GoodsListState& state,
                                   int procNak);
// Ctrl+Enter: the current goods item; hands nothing over.
GoodsCardPreparation prepareQuickChange(shell::Db& db, const GoodsListState& state);
// "Добавить по текущей": the current item's data under a new key; its
// barcode goes into the record and the barcode field.
GoodsCardPreparation prepareCopy(shell::Db& db, const shell::MessageTable& messages, const GoodsListState& state,
                                 int procNak);
// "Добавить тару": see containerKey; raises GEN_TNOMENKL_ID to the key.
GoodsCardPreparation prepareContainer(shell::Db& db, const shell::MessageTable& messages, const GoodsListState& state);

// Delete and restore after Yes: FUD of every goods item carrying the trimmed
// `code` is set, committed retaining. Returns goods/9 or goods/14; the
// database's failure throws shell::DbError and nothing is committed.
struct YesNoQuestion {
  QString text;
  QString caption;
};
YesNoQuestion deleteQuestion(const shell::MessageTable& messages);
YesNoQuestion restoreQuestion(const shell::MessageTable& messages);
QString deleteGoods(shell::Db& db, const shell::MessageTable& messages, const QString& code);
QString restoreGoods(shell::Db& db, const shell::MessageTable& messages, const QString& code);

}  // namespace catalog
