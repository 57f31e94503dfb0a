// Saving the goods card (DB_change) without the window: every field checked, then one row written.
#pragma once

// Saving the goods card (DB_change), without the window.
//
// Safeguards of the save:
// - a save is atomic: every field is checked first, then one INSERT or one
//   UPDATE runs; on any failure "Не записано!" and nothing changed;
// - a change never writes FDEL: a blocked item stays blocked;
// - the barcode stored and searched is the text of the barcode field;
// - "Добавлено" only when the price-tag list really gained the line.

#include "catalog/goods_record.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace shell {
class Db;
class Logs;
class MessageTable;
class ShellServices;
}  // namespace shell

namespace catalog {

// Message table page "goodform" and the numbers the card uses.
inline constexpr int kGoodformPage = 12;
namespace goodform {
inline constexpr int kChangedGoods = 2;   // "Изменен товар код="
inline constexpr int kUser = 3;           // "  Пользователь= "
inline constexpr int kNewGoods = 8;       // "Новый товар код="
inline constexpr int kCloseQuestion = 9;  // "Изменения внесены в БД! Закрыть?"
inline constexpr int kNotSaved = 10;      // "Не записано!"
inline constexpr int kBarcodeWarning = 11;  // "Такой штрих-код уже есть в номенклатуре для товара с кодом "
inline constexpr int kEan13Question = 12;  // "Вы уверены? Текущий штрих-код будет заменен"
inline constexpr int kEan13Caption = 13;      // "Генерация штрих-кода Ean13"
inline constexpr int kDuplicateBarcode = 14;  // "Такой штрих-код уже есть в таблице номенклатуры для товара с кодом-  "
inline constexpr int kWarehouseQuestion = 16;  // "Склад группы товара и товара не совпадает! Продолжить?"
inline constexpr int kDiscountLimitChanged = 17;  // "Изменен предел скидки в процентах"
}  // namespace goodform

// The texts of the card's fields at the moment of saving, exactly as shown
// (untrimmed; the save trims). Members named as the columns they feed.
struct GoodsCardFields {
  QString FDESCR;     // Edit2, name
  QString FCENAZ;     // Edit3, purchase price
  QString FCENAR;     // Edit4, retail price
  QString FSKIDKA;    // Edit5, discount limit
  QString FKOLUP;     // Edit6, pack quantity
  QString FMINOST;    // Edit7, minimum stock
  QString FSHKOD;     // Edit8, the barcode field's text (not the keystrokes)
  QString FIZGOT;     // DBEdit14, manufacturer
  QString FSTRANA;    // ComboBox2, country
  QString FIZM;       // ComboBox1, unit
  QString FDATAV;     // DBEdit13, date
  QString FSHKOD2;    // DBEdit19, article
  QString FSROK;      // e_fsrok, extra properties
  QString FCOMMENT;   // DBEdit18, note
  QString FWEBDESCR;  // Memo_descr, description
  QString FEMK;       // DBEdit17, container capacity
  QString FCENAO;     // e_cenap, manufacturer's price
  QString FIDIM;      // DBEdit21, shop key
  QString FSTATUS;    // DBEdit22, shop status

  // The fields as the card shows a record (what `editing(false)` and the
  // openers put there): numbers as "0.##"-like text, FIDIM empty when NULL.
  static GoodsCardFields fromRecord(const GoodsRecord& record);
};

// What the card knows besides its fields.
struct GoodsSaveContext {
  bool isNew = false;  // true: BitBtn1 "Внести  новую запись в БД"; false: "Изменить в БД"
  int fid = 0;         // key of the card's record (a new item: the key the opener took;
                       // 0 takes the next value of GEN_TNOMENKL_ID here)
  QString codeField;          // the card's code field DBEdit3, as shown (for the event log)
  int groupFid = 0;           // FID of the current row of the group list SQL_adtovar_g
  int groupSklad = 0;         // FSKLAD of that row
  int skladFid = 0;           // FID of the card's warehouse SQL_skl
  bool farm = false;          // setting `farm`: no duplicate-barcode check
  QString userName;           // logged-in user, for the event log
  bool showNewInList = true;  // chbx_nt "Показать новый товар в списке"
  int goodsCurFid = 0;        // goods_cur_fid
  int goodsEditFid = 0;       // goods_edit_fid
  // New item only: asked with goodform/16 when the group's warehouse differs
  // from the card's; false (No) ends the save, nothing written, no message.
  // Not set: taken as Yes.
  std::function<bool(const QString& question)> askWarehouseMismatch;
};

enum class GoodsSaveStatus {
  Saved,             // written and committed; ask `question`
  Cancelled,         // No to the warehouse question: nothing written, show nothing
  Invalid,           // a field refused (letters in a number, text too long): `message`, nothing written
  DuplicateBarcode,  // goodform/14 + " " + keys "12;15;": nothing written
  Failed,            // the database refused: "Не записано!" + its text, nothing written
};

struct GoodsSaveResult {
  GoodsSaveStatus status = GoodsSaveStatus::Failed;
  QString message;  // to show (empty for Saved and Cancelled)
  QString question;  // Saved: goodform/9 "Изменения внесены в БД! Закрыть?" (Yes/No, empty caption)
  GoodsRecord saved;  // Saved: the row as stored, read back
  // Saved: the rows the refreshed lists move to.
  int listLocateFid = 0;      // goods list Tf_spr_nom
  int pickerLocateFid = 0;    // Tf_podbor, Tf_opodbor, Tf_podbor3
  QStringList duplicateFids;  // DuplicateBarcode: the keys found

  bool ok() const { return status == GoodsSaveStatus::Saved; }
};

// ---- pure rules ---------------------------------------------------------

// Number fields: blanks trimmed, "," or "." as the separator; empty reads as
// `emptyValue`. nullopt for anything else (letters, two separators, ...).
std::optional<shell::Currency> cardNumber(const QString& text, std::optional<shell::Currency> emptyValue);

// The record the save writes, built from the card's fields, and the columns
// it writes (table order). `stored` is the row as it is in the database (a
// change: its FID, FKOD, FUD, FDEL, FOST and, when the field is empty, its
// FIDIM and FSTRANA are kept; a new item: ignored). On a bad field `error`
// names it and no record is made.
struct GoodsBuild {
  bool ok = false;
  QString error;
  GoodsRecord record;
  QStringList columns;  // new: all but FOST; change: all but FID, FKOD, FUD, FOST, FDEL
};
GoodsBuild buildGoodsRecord(const GoodsCardFields& fields, const GoodsSaveContext& context, const GoodsRecord& stored);

// Step 1: the keys of the goods the barcode would clash with: every row found
// for a new item, every row but the item's own for a change (one main
// barcode on two goods makes the sale find the wrong one). Empty: no clash.
QList<int> clashingBarcodeKeys(const QList<int>& found, bool isNew, int ownFid);
bool isDuplicateBarcode(const QList<int>& found, bool isNew, int ownFid);
// "12;15;"
QString duplicateKeysText(const QList<int>& fids);

// The event-log text of a change (after the time stamp): goodform/2, " ",
// key, " sql_for=" or " sql=", the texts of statements 6, 7 and 8 each after
// ";", goodform/3, user.
QString changeLogText(const shell::MessageTable& messages, const GoodsRecord& record, const QString& userName,
                      bool after);
// The event-log text of a new item: goodform/8, code field as shown, " ", user.
QString newLogText(const shell::MessageTable& messages, const QString& codeField, const QString& userName);

// ---- the save -------------------------------------------------------------

// DB_change: isNew chooses the path. Validates, checks the barcode (unless
// farm), asks the warehouse question (new item), writes with one statement,
// commits retaining, writes the event log. Never throws.
GoodsSaveResult DB_change(shell::Db& db, const shell::MessageTable& messages, const shell::Logs& logs,
                          const GoodsCardFields& fields, const GoodsSaveContext& context);
GoodsSaveResult DB_change(shell::ShellServices& services, const GoodsCardFields& fields,
                          const GoodsSaveContext& context);

// ---- the button "В список " ---------------------------------------------

// `addLine` is the price-tag window's "По коду товара" with the trimmed code
// returning whether the list gained the line. The message is
// "Добавлено" when it did and empty (show nothing) when it did not.
struct PriceTagAdd {
  bool added = false;
  QString message;
};
PriceTagAdd addToPriceTagList(const QString& codeField, const std::function<bool(const QString& code)>& addLine);

}  // namespace catalog
