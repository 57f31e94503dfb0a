#include "stock/stock_on_date.h"

#include "shell/db.h"

namespace stock {

namespace {

// The columns of a ledger row (or of a kept newest row) as the procedure gives them.
QString rowColumns(QChar row) {
  return QStringLiteral(
             "%1.FID, %1.FNUMDOC, %1.FDATE, %1.FTIME, %1.FTOVAR, %1.FKOL, %1.FUP, %1.FCENAZ, %1.FCENAR, "
             "coalesce(%1.FITOGO, 0) * coalesce(%1.FCENAZ, 0) as FSUMZS, "
             "coalesce(%1.FITOGO, 0) * coalesce(%1.FCENAR, 0) as FSUMRS, "
             "%1.FNS, %1.FSCLAD, %1.FPFIRM, %1.FKODOB, %1.FITOGO")
      .arg(row);
}

// The kept texts hold the catalogue's padded ones: given without the blanks
// that pad them, a row carries tens of bytes rather than six hundred.
const QString kCatalogueColumns = QStringLiteral(
    "trim(trailing from K.FDESCR) as FDESCR, K.FGROUP, trim(trailing from K.FSHKOD2) as FSHKOD2, K.FKOD");

}  // namespace

bool newestRowsServe(shell::Db& db, int warehouse, const QDate& date) {
  // Two probes of the (warehouse, date) index: a row dated after the date, an undated row. Each walks the index in
  // its order, so the first entry ends it: matched as a range, the engine would first collect every entry after the
  // date (a year back, half the warehouse's rows).
  return db.scalar(QStringLiteral("select first 1 1 from TOSTATOK where FSCLAD = ? and FDATE > ? "
                                  "order by FSCLAD, FDATE"),
                   {warehouse, date})
             .isNull() &&
         db.scalar(QStringLiteral("select first 1 1 from TOSTATOK where FSCLAD = ? and FDATE is null "
                                  "order by FSCLAD, FDATE"),
                   {warehouse})
             .isNull();
}

namespace {

// The pairs' rows on the date, read from the closings of the date's month
// (pairs whose latest month is later) and from the kept newest rows (pairs
// whose latest month is the date's or earlier), one row per pair with stock
// on the date and none for the others: a pair's row on the date is the one
// with the highest key among its rows dated up to it. A closing dated up to
// the date is that row, and so is a kept row; otherwise it is the first row
// dated up to the date below the closing's (kept row's) key, by the pair's
// index. Columns: FTOVAR, then `closing` of the closings' row C (with %1 for
// the month's number) or `kept` of the kept row K, then HELD (1 where those
// are the pair's row on the date) and WALKED (otherwise the key of the row,
// NULL when the pair has none dated up to the date).
StockStatement rowsOnDate(int warehouse, const QDate& date, const QString& closing, const QString& kept) {
  const QDate month(date.year(), date.month(), 1);
  const QString m = QString::number(date.month());
  const auto walk = [](QChar row, const QString& from) {
    return QStringLiteral(
               "(select first 1 X.FID from TOSTATOK X where X.FTOVAR = %1.FTOVAR and X.FSCLAD = %1.FSCLAD "
               "and X.FID < %2 and X.FDATE + 0 <= ? order by X.FTOVAR desc, X.FSCLAD desc, X.FID desc)")
        .arg(row)
        .arg(from);
  };
  return {
      QStringLiteral("select C.FTOVAR, %1, iif(C.D%2 <= ?, 1, 0) as HELD, iif(C.D%2 <= ?, null, %3) as WALKED from "
                     "TOSTATOK_CLOSE C "
                     "where C.FSCLAD = ? and C.FYEAR = ? and C.F%2 is not null "
                     "union all "
                     "select K.FTOVAR, %4, iif(K.FDATE <= ?, 1, 0), iif(K.FDATE <= ?, null, %5) from TOSTATOK_LAST K "
                     "where K.FSCLAD = ? and K.FMONTH <= ?")
          .arg(closing.arg(m), m, walk(u'C', QStringLiteral("C.F") + m), kept, walk(u'K', QStringLiteral("K.FID"))),
      {date, date, date, warehouse, date.year(), date, date, date, warehouse, month}};
}

// Each goods item's key on the date. Columns FTOVAR, FID.
StockStatement keysOnDate(int warehouse, const QDate& date) {
  StockStatement rows = rowsOnDate(warehouse, date, QStringLiteral("C.F%1 as FID"), QStringLiteral("K.FID"));
  rows.sql = QStringLiteral(
                 "select G.FTOVAR, iif(G.HELD = 1, G.FID, G.WALKED) as FID from (%1) G where G.HELD = 1 or G.WALKED is "
                 "not null")
                 .arg(rows.sql);
  return rows;
}

}  // namespace

StockStatement stockOnDate(shell::Db& db, int warehouse, const QDate& date) {
  // No date, no stock, as the procedure gives none: never today's rows.
  if (!date.isValid())
    return {QStringLiteral("select %1, %2 from TOSTATOK_LAST K where 1 = 0").arg(rowColumns(u'K'), kCatalogueColumns),
            {}};
  if (newestRowsServe(db, warehouse, date))
    return {QStringLiteral("select %1, %2 from TOSTATOK_LAST K where K.FSCLAD = ?")
                .arg(rowColumns(u'K'), kCatalogueColumns),
            {warehouse}};
  StockStatement keys = keysOnDate(warehouse, date);
  keys.sql = QStringLiteral(
                 "select %1, %2 from (%3) L join TOSTATOK O on O.FID = L.FID "
                 "join TOSTATOK_LAST K on K.FSCLAD = ? and K.FTOVAR = L.FTOVAR")
                 .arg(rowColumns(u'O'), kCatalogueColumns, keys.sql);
  keys.values << warehouse;
  return keys;
}

StockStatement stockValuesOnDate(shell::Db& db, int warehouse, const QDate& date) {
  return stockValuesOnDate(warehouse, date, date.isValid() && newestRowsServe(db, warehouse, date));
}

StockStatement stockValuesOnDate(int warehouse, const QDate& date, bool newestServe) {
  if (!date.isValid())
    return {QStringLiteral("select K.FTOVAR, K.FCENAZ, K.FCENAR, K.FITOGO from TOSTATOK_LAST K where 1 = 0"), {}};
  if (newestServe)
    return {QStringLiteral("select K.FTOVAR, K.FCENAZ, K.FCENAR, K.FITOGO from TOSTATOK_LAST K where K.FSCLAD = ?"),
            {warehouse}};
  // The closings carry their rows' balance and prices: only a pair whose
  // closing is dated after the date reads a ledger row, the first one below
  // it dated up to the date (none: no stock, left out).
  StockStatement rows = rowsOnDate(warehouse, date, QStringLiteral("C.Z%1 as FCENAZ, C.R%1 as FCENAR, C.Q%1 as FITOGO"),
                                   QStringLiteral("K.FCENAZ, K.FCENAR, K.FITOGO"));
  rows.sql = QStringLiteral(
                 "select G.FTOVAR, iif(G.HELD = 1, G.FCENAZ, O.FCENAZ) as FCENAZ, "
                 "iif(G.HELD = 1, G.FCENAR, O.FCENAR) as FCENAR, iif(G.HELD = 1, G.FITOGO, O.FITOGO) as FITOGO "
                 "from (%1) G left join TOSTATOK O on O.FID = G.WALKED "
                 "where G.HELD = 1 or O.FID is not null")
                 .arg(rows.sql);
  return rows;
}

QString keptNameOrder(QChar row) {
  return QStringLiteral(
             "lpad(%1.FSCLAD, 10, '0') || cast(substring(trim(coalesce(%1.FDESCR, '')) from 1 for 400) as char(400)) "
             "|| lpad(%1.FTOVAR, 10, '0')")
      .arg(row);
}

QString keptNameOrderStart(int warehouse) { return QStringLiteral("%1").arg(warehouse, 10, 10, QChar(u'0')); }

QString keyOnDate(QChar row, const QDate& date, QVariantList* values) {
  const QDate month(date.year(), date.month(), 1);
  const QDate before = month.addMonths(-1);
  QString closing = QStringLiteral("decode(?");
  for (int m = 1; m <= 12; ++m) closing += QStringLiteral(", %1, C.F%1").arg(m);
  closing += u')';
  *values << before.month() << before.year() << month << month << date;
  // The three keys of the statement above, each by the pair's own index; the
  // lowest integer stands for none, as MAXVALUE gives NULL if any is NULL.
  return QStringLiteral(
             "nullif(maxvalue("
             "coalesce((select %2 from TOSTATOK_CLOSE C where C.FSCLAD = %1.FSCLAD and C.FYEAR = ? "
             "and C.FTOVAR = %1.FTOVAR), -2147483648), "
             "coalesce(iif(%1.FMONTH < ?, iif(%1.FDATE is null, (select first 1 X.FID from TOSTATOK X "
             "where X.FTOVAR = %1.FTOVAR and X.FSCLAD = %1.FSCLAD and X.FDATE + 0 is not null "
             "order by X.FTOVAR desc, X.FSCLAD desc, X.FID desc), %1.FID), null), -2147483648), "
             "coalesce((select max(T.FID) from TOSTATOK T where T.FTOVAR = %1.FTOVAR and T.FSCLAD = %1.FSCLAD "
             "and T.FDATE + 0 between ? and ?), -2147483648)), -2147483648)")
      .arg(row)
      .arg(closing);
}

}  // namespace stock
