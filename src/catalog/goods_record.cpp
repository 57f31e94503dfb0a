#include "catalog/goods_record.h"

#include "catalog/ean13.h"
#include "shell/db.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <array>

namespace catalog {

namespace {

// The goods row's columns by their place in a statement's result, found in
// one pass over its fields: looking each column up by name searched the
// whole record each time, most of the cost of reading a row at each scan.
enum GoodsColumn : int {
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

struct Places {
  std::array<int, kGoodsColumnCount> of;
};

Places placesIn(const QSqlRecord& record) {
  static const QHash<QString, int> wanted = [] {
    QHash<QString, int> names;
    const QStringList& columns = goodsColumns();
    for (int i = 0; i < columns.size(); ++i) names.insert(columns.at(i), i);
    return names;
  }();
  Places places;
  places.of.fill(-1);
  for (int i = record.count() - 1; i >= 0; --i) {
    // The first field of a name holds, as a look-up by name finds it.
    const auto found = wanted.constFind(record.fieldName(i).toUpper());
    if (found != wanted.cend()) places.of[static_cast<size_t>(*found)] = i;
  }
  return places;
}

struct Row {
  const QSqlQuery& query;
  const Places& places;

  QVariant column(GoodsColumn c) const {
    const int index = places.of[static_cast<size_t>(c)];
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
  return goodsListSql.trimmed().isEmpty() ? defaultGoodsListSql() : goodsListSql;
}

GoodsRecord goodsRecordFromQuery(const QSqlQuery& q) {
  const Places places = placesIn(q.record());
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
  const QVariant idim = r.column(kFIDIM);
  if (!idim.isNull() && idim.isValid()) g.FIDIM = idim.toInt();
  g.FSTATUS = r.text(kFSTATUS);
  return g;
}

std::optional<GoodsRecord> loadGoods(shell::Db& db, int fid) {
  // Prepared once: the sale reads a goods row at every scan and recalculation.
  shell::PreparedQuery q = db.execPrepared(QStringLiteral("select * from TNOMENKL where FID = ?"), {fid});
  if (!q.next()) return std::nullopt;
  return goodsRecordFromQuery(q.query());
}

std::optional<GoodsRecord> loadGoodsByCode(shell::Db& db, const QString& code) {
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
  g.FSHKOD = internalBarcode(g.FKOD).value_or(QString());
  g.FSTATUS = QStringLiteral("0");
  return g;
}

}  // namespace catalog
