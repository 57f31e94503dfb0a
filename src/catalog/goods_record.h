// GoodsRecord, one row of TNOMENKL: its columns, widths, loaders and the goods list's default statement.
#pragma once

// The goods record, one row of TNOMENKL.

#include "shell/currency.h"

#include <QString>
#include <QStringList>
#include <optional>

class QSqlQuery;

namespace shell {
class Db;
class PreparedQuery;
}  // namespace shell

namespace catalog {

// One row of TNOMENKL, members named as the columns, in the table's order.
// Fixed-text columns come back from the database padded with blanks; the
// loader trims them (every reader trims before use). Doubles are held as
// currency values with four decimals. NULL reads as 0 or as the empty text,
// except FIDIM, whose NULL is kept (an empty shop key).
struct GoodsRecord {
  int FID = 0;               // key, from GEN_TNOMENKL_ID
  QString FKOD;              // code, CHAR(20); for goods made by the card the text of FID
  int FGROUP = 0;            // TPGROUP.FID
  QString FDESCR;            // name, CHAR(420)
  QString FIZM;              // unit, CHAR(5)
  shell::Currency FKOLUP;    // quantity in one pack
  QString FDATAV;            // date (best-before under `farm`), CHAR(10)
  QString FSTRANA;           // country, CHAR(50)
  QString FSHKOD;            // main barcode, CHAR(180)
  QString FIZGOT;            // manufacturer, CHAR(66)
  QString FSROK;             // extra properties (tags ending in ";"), CHAR(180)
  shell::Currency FCENAR;    // retail price
  shell::Currency FCENAZ;    // purchase price
  int FUD = 0;               // 1 soft-deleted
  QString FSHKOD2;           // article / certificate, CHAR(180)
  int FSKLAD = 0;            // TSKLAD.FID
  shell::Currency FSKIDKA;   // discount limit, percent
  shell::Currency FMINOST;   // minimum stock
  shell::Currency FEMK;      // container capacity
  QString FCOMMENT;          // note (web-shop name), VARCHAR(520)
  int FDEL = 0;              // 1 blocked for sale
  shell::Currency FOST;      // stock figure, read only
  shell::Currency FCENAO;    // manufacturer's price
  QString FWEBDESCR;         // web-shop description, CHAR(680)
  std::optional<int> FIDIM;  // key in the online shop; empty when NULL
  QString FSTATUS;           // web-shop status "0" or "1", CHAR(1)

  friend bool operator==(const GoodsRecord&, const GoodsRecord&) = default;
};

// Widths of the text columns, in characters.
namespace goods_width {
inline constexpr int FKOD = 20;  // the decimal text of any goods key
inline constexpr int FDESCR = 420;
inline constexpr int FIZM = 5;
inline constexpr int FDATAV = 10;
inline constexpr int FSTRANA = 50;
inline constexpr int FSHKOD = 180;
inline constexpr int FIZGOT = 66;
inline constexpr int FSROK = 180;
inline constexpr int FSHKOD2 = 180;
inline constexpr int FCOMMENT = 520;
inline constexpr int FWEBDESCR = 680;
inline constexpr int FSTATUS = 1;
}  // namespace goods_width

// The 26 column names in the table's order.
const QStringList& goodsColumns();

// "select * from TNOMENKL WHERE  FUD=0  order by FDESCR asc": the statement
// of the goods pickers, and of the goods list when it has no saved one.
QString defaultGoodsListSql();
// The goods list's statement after a save or a closing of the card:
// `goodsListSql` (goods_list_sql), or the default one when it is empty.
QString goodsListStatement(const QString& goodsListSql);

// A row of a "select * from TNOMENKL ..." (or any select naming the columns)
// at its current position; missing columns stay at their defaults.
GoodsRecord goodsRecordFromQuery(const QSqlQuery& query);
// The same from a prepared statement, whose columns are found once.
GoodsRecord goodsRecordFromQuery(shell::PreparedQuery& query);

// The row with key `fid`; nullopt when there is none. Throws shell::DbError.
std::optional<GoodsRecord> loadGoods(shell::Db& db, int fid);
// The row whose trimmed code is `code` (trimmed too); the first by key when
// several carry it. Throws shell::DbError.
std::optional<GoodsRecord> loadGoodsByCode(shell::Db& db, const QString& code);

// Next value of GEN_TNOMENKL_ID (ID_counter). Throws shell::DbError.
int nextGoodsKey(shell::Db& db);

// What a card on a new item shows (also the goods list's add command):
// key `fid`, code its decimal text, group and warehouse as given,
// purchase, retail and manufacturer's price 0, pack quantity 1, the internal
// barcode of the code, an empty name, FUD 0, FDEL 0, status "0".
// Nothing is written.
GoodsRecord newGoodsRecord(int fid, int group = 0, int sklad = 0);

}  // namespace catalog
