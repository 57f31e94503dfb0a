#include "catalog/goods_record.h"

#include "catalog/ean13.h"
#include "shell/db.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace catalog {

namespace {

QVariant column(const QSqlQuery& query, const QSqlRecord& record, const char* name) {
  const int index = record.indexOf(QLatin1String(name));
  return index < 0 ? QVariant() : query.value(index);
}

QString text(const QSqlQuery& q, const QSqlRecord& r, const char* name) {
  const QVariant v = column(q, r, name);
  return v.isNull() ? QString() : v.toString().trimmed();
}

int integer(const QSqlQuery& q, const QSqlRecord& r, const char* name) {
  const QVariant v = column(q, r, name);
  return v.isNull() ? 0 : v.toInt();
}

shell::Currency money(const QSqlQuery& q, const QSqlRecord& r, const char* name) {
  return shell::Currency::fromVariant(column(q, r, name));
}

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
  const QSqlRecord r = q.record();
  GoodsRecord g;
  g.FID = integer(q, r, "FID");
  g.FKOD = text(q, r, "FKOD");
  g.FGROUP = integer(q, r, "FGROUP");
  g.FDESCR = text(q, r, "FDESCR");
  g.FIZM = text(q, r, "FIZM");
  g.FKOLUP = money(q, r, "FKOLUP");
  g.FDATAV = text(q, r, "FDATAV");
  g.FSTRANA = text(q, r, "FSTRANA");
  g.FSHKOD = text(q, r, "FSHKOD");
  g.FIZGOT = text(q, r, "FIZGOT");
  g.FSROK = text(q, r, "FSROK");
  g.FCENAR = money(q, r, "FCENAR");
  g.FCENAZ = money(q, r, "FCENAZ");
  g.FUD = integer(q, r, "FUD");
  g.FSHKOD2 = text(q, r, "FSHKOD2");
  g.FSKLAD = integer(q, r, "FSKLAD");
  g.FSKIDKA = money(q, r, "FSKIDKA");
  g.FMINOST = money(q, r, "FMINOST");
  g.FEMK = money(q, r, "FEMK");
  g.FCOMMENT = text(q, r, "FCOMMENT");
  g.FDEL = integer(q, r, "FDEL");
  g.FOST = money(q, r, "FOST");
  g.FCENAO = money(q, r, "FCENAO");
  g.FWEBDESCR = text(q, r, "FWEBDESCR");
  const QVariant idim = column(q, r, "FIDIM");
  if (!idim.isNull() && idim.isValid()) g.FIDIM = idim.toInt();
  g.FSTATUS = text(q, r, "FSTATUS");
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
