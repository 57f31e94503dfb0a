/*
 * Reads rows of TNOMENKL into GoodsRecord and builds the starting record of a new item. Both kinds
 * of query end in goodsRecordAt, which takes the row at the current position together with a list
 * of column places, one for each name in goodsColumns(). The loaders move the query to its first
 * row before they convert it, and a caller with its own query must do the same. Changing the set
 * of columns means changing the enum, goodsColumns() and goodsRecordAt together.
 */
#include "catalog/goods_record.h"

#include "catalog/ean13.h"
#include "shell/db.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace catalog {

namespace {

// The goods row's columns, in the order of goodsColumns(), by their place in
// a statement's result (shell::columnPlaces): looking each column up by name
// searched the whole record each time, most of the cost of reading a row at
// each scan.
enum GoodsColumn : int {
  // Each enumerator is an index into goodsColumns(), so both lists must keep the same order:
  // kFKOLUP is 5, and entry 5 there is "FKOLUP". A name inserted in only one of them would shift
  // the members read after it.
  kFID,
  kFKOD,
  kFGROUP,
  kFDESCR,
  kFIZM,
  kFKOLUP,
  kFDATAV,
  kFSTRANA,
  kFSHKOD,
  kFIZGOT,
  kFSROK,
  kFCENAR,
  kFCENAZ,
  kFUD,
  kFSHKOD2,
  kFSKLAD,
  kFSKIDKA,
  kFMINOST,
  kFEMK,
  kFCOMMENT,
  kFDEL,
  kFOST,
  kFCENAO,
  kFWEBDESCR,
  kFIDIM,
  kFSTATUS,
  kGoodsColumnCount
};

// A short-lived view of the current row. It holds references, so the query and the list of places
// must outlive it.
struct Row {
  const QSqlQuery& query;
  const QList<int>& places;

  QVariant column(GoodsColumn c) const {
    const int index = places.at(c);
    // A negative place means the result has no such column. The invalid QVariant returned then
    // counts as null, so text() gives an empty text and integer() gives 0, just as for a stored
    // NULL.
    return index < 0 ? QVariant() : query.value(index);
  }
  QString text(GoodsColumn c) const {
    const QVariant v = column(c);
    return v.isNull() ? QString() : v.toString().trimmed();
  }
  int integer(GoodsColumn c) const {
    const QVariant v = column(c);
    return v.isNull() ? 0 : v.toInt();
  }
  shell::Currency money(GoodsColumn c) const { return shell::Currency::fromVariant(column(c)); }
};

}  // namespace

const QStringList& goodsColumns() {
  static const QStringList columns = {
      QStringLiteral("FID"),     QStringLiteral("FKOD"),    QStringLiteral("FGROUP"),  QStringLiteral("FDESCR"),
      QStringLiteral("FIZM"),    QStringLiteral("FKOLUP"),  QStringLiteral("FDATAV"),  QStringLiteral("FSTRANA"),
      QStringLiteral("FSHKOD"),  QStringLiteral("FIZGOT"),  QStringLiteral("FSROK"),   QStringLiteral("FCENAR"),
      QStringLiteral("FCENAZ"),  QStringLiteral("FUD"),     QStringLiteral("FSHKOD2"), QStringLiteral("FSKLAD"),
      QStringLiteral("FSKIDKA"), QStringLiteral("FMINOST"), QStringLiteral("FEMK"),    QStringLiteral("FCOMMENT"),
      QStringLiteral("FDEL"),    QStringLiteral("FOST"),    QStringLiteral("FCENAO"),  QStringLiteral("FWEBDESCR"),
      QStringLiteral("FIDIM"),   QStringLiteral("FSTATUS")};
  return columns;
}

QString defaultGoodsListSql() { return QStringLiteral("select * from TNOMENKL WHERE  FUD=0  order by FDESCR asc"); }

QString goodsListStatement(const QString& goodsListSql) {
  // A statement of blanks counts as empty; any other is handed back untrimmed.
  return goodsListSql.trimmed().isEmpty() ? defaultGoodsListSql() : goodsListSql;
}

namespace {

GoodsRecord goodsRecordAt(const QSqlQuery& q, const QList<int>& places) {
  Q_ASSERT(places.size() == kGoodsColumnCount);
  const Row r{q, places};
  GoodsRecord g;
  g.FID = r.integer(kFID);
  g.FKOD = r.text(kFKOD);
  g.FGROUP = r.integer(kFGROUP);
  g.FDESCR = r.text(kFDESCR);
  g.FIZM = r.text(kFIZM);
  g.FKOLUP = r.money(kFKOLUP);
  g.FDATAV = r.text(kFDATAV);
  g.FSTRANA = r.text(kFSTRANA);
  g.FSHKOD = r.text(kFSHKOD);
  g.FIZGOT = r.text(kFIZGOT);
  g.FSROK = r.text(kFSROK);
  g.FCENAR = r.money(kFCENAR);
  g.FCENAZ = r.money(kFCENAZ);
  g.FUD = r.integer(kFUD);
  g.FSHKOD2 = r.text(kFSHKOD2);
  g.FSKLAD = r.integer(kFSKLAD);
  g.FSKIDKA = r.money(kFSKIDKA);
  g.FMINOST = r.money(kFMINOST);
  g.FEMK = r.money(kFEMK);
  g.FCOMMENT = r.text(kFCOMMENT);
  g.FDEL = r.integer(kFDEL);
  g.FOST = r.money(kFOST);
  g.FCENAO = r.money(kFCENAO);
  g.FWEBDESCR = r.text(kFWEBDESCR);
  // Read through column() and not integer(), which would turn NULL into 0 and make a missing shop
  // key look like key 0.
  const QVariant idim = r.column(kFIDIM);
  if (!idim.isNull() && idim.isValid()) g.FIDIM = idim.toInt();
  g.FSTATUS = r.text(kFSTATUS);
  return g;
}

}  // namespace

GoodsRecord goodsRecordFromQuery(const QSqlQuery& q) {
  return goodsRecordAt(q, shell::columnPlaces(q.record(), goodsColumns()));
}

GoodsRecord goodsRecordFromQuery(shell::PreparedQuery& q) {
  return goodsRecordAt(q.query(), q.placesOf(goodsColumns()));
}

std::optional<GoodsRecord> loadGoods(shell::Db& db, int fid) {
  // Prepared once: the sale reads a goods row at every scan and recalculation.
  shell::PreparedQuery q = db.execPrepared(QStringLiteral("select * from TNOMENKL where FID = ?"), {fid});
  if (!q.next()) return std::nullopt;
  return goodsRecordFromQuery(q);
}

std::optional<GoodsRecord> loadGoodsByCode(shell::Db& db, const QString& code) {
  // The order by FID makes the choice repeatable when several rows share a code, since only the
  // first row is read.
  QSqlQuery q = db.exec(QStringLiteral("select * from TNOMENKL where FKOD = ? order by FID"), {code.trimmed()});
  if (!shell::Db::next(q)) return std::nullopt;
  return goodsRecordFromQuery(q);
}

int nextGoodsKey(shell::Db& db) { return static_cast<int>(db.idCounter(QStringLiteral("GEN_TNOMENKL_ID"))); }

GoodsRecord newGoodsRecord(int fid, int group, int sklad) {
  GoodsRecord g;
  g.FID = fid;
  g.FKOD = QString::number(fid);
  g.FGROUP = group;
  g.FSKLAD = sklad;
  g.FKOLUP = shell::Currency::fromInt(1);
  // The barcode is derived from FKOD, so the code must be set first. If none can be made, the
  // field stays empty.
  g.FSHKOD = internalBarcode(g.FKOD).value_or(QString());
  g.FSTATUS = QStringLiteral("0");
  return g;
}

}  // namespace catalog
