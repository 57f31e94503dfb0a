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

StockStatement stockOnDate(shell::Db& db, int warehouse, const QDate& date) {
  // No date, no stock, as the procedure gives none: never today's rows.
  if (!date.isValid())
    return {QStringLiteral("select %1, %2 from TOSTATOK_LAST K where 1 = 0").arg(rowColumns(u'K'), kCatalogueColumns),
            {}};
  // Two probes of the (warehouse, date) index: a row dated after the date, an undated row.
  const QVariant later =
      db.scalar(QStringLiteral("select first 1 1 from TOSTATOK where FSCLAD = ? and FDATE > ?"), {warehouse, date});
  const bool newestServe =
      later.isNull() &&
      db.scalar(QStringLiteral("select first 1 1 from TOSTATOK where FSCLAD = ? and FDATE is null"), {warehouse})
          .isNull();
  if (newestServe)
    return {QStringLiteral("select %1, %2 from TOSTATOK_LAST K where K.FSCLAD = ?")
                .arg(rowColumns(u'K'), kCatalogueColumns),
            {warehouse}};

  // Each goods item's highest key among: the closing of the month before the
  // date's (pairs whose latest month is later), the kept newest row of a pair
  // whose latest month is earlier (the newest dated row, when the newest is
  // undated), and the rows of the date's month up to the date.
  const QDate month(date.year(), date.month(), 1);
  const QDate before = month.addMonths(-1);
  QString closing = QStringLiteral("decode(?");
  for (int m = 1; m <= 12; ++m) closing += QStringLiteral(", %1, C.F%1").arg(m);
  closing += u')';
  const QString sql = QStringLiteral(
                          "select %1, %2 from (select G.FTOVAR, max(G.FID) as FID from ("
                          "select C.FTOVAR, %3 as FID from TOSTATOK_CLOSE C where C.FSCLAD = ? and C.FYEAR = ? "
                          "union all "
                          "select K.FTOVAR, iif(K.FDATE is null, (select first 1 X.FID from TOSTATOK X "
                          "where X.FTOVAR = K.FTOVAR and X.FSCLAD = K.FSCLAD and X.FDATE + 0 is not null "
                          "order by X.FTOVAR desc, X.FSCLAD desc, X.FID desc), K.FID) "
                          "from TOSTATOK_LAST K where K.FSCLAD = ? and K.FMONTH < ? "
                          "union all "
                          "select T.FTOVAR, T.FID from TOSTATOK T where T.FSCLAD = ? and T.FDATE between ? and ?"
                          ") G group by G.FTOVAR) L "
                          "join TOSTATOK O on O.FID = L.FID "
                          "join TOSTATOK_LAST K on K.FSCLAD = ? and K.FTOVAR = L.FTOVAR")
                          .arg(rowColumns(u'O'), kCatalogueColumns, closing);
  return {sql, {before.month(), warehouse, before.year(), warehouse, month, warehouse, month, date, warehouse}};
}

}  // namespace stock
