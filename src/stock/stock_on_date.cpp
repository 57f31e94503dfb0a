#include "stock/stock_on_date.h"

#include "shell/db.h"

#include <vector>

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

// A column of the rows on a date: its stem in the closings (with the month's
// number), its name in the kept rows and in the statement, its type.
struct DateColumn {
  const char* closing;
  const char* kept;
  const char* type;
};

// The pairs' rows on the date, read from the closings of the date's month
// (pairs whose latest month is later) and from the kept newest rows (pairs
// whose latest month is the date's or earlier): a pair's row on the date is
// the one with the highest key among its rows dated up to it. A closing dated
// up to the date is that row, and so is a kept row. Otherwise it is the first
// row dated up to the date below the closing's key and above the month
// before's (found by the pair's index, mostly without reading a row), else
// the month before's closing; below a kept row, the first one dated up to the
// date. Columns: FTOVAR; `columns` under their kept names, of the closing or
// the kept row (HELD 1: the pair's row on the date); the same of the month
// before's closing, their names led by P, and PKEY its key (NULL where none);
// WALKED, the key of the row found below (NULL where none or not sought).
// Which of those rows: all, those whose closing or kept row is the pair's
// row on the date (HELD 1), or the others.
enum class DateRows { All, Held, Sought };

StockStatement rowsOnDate(int warehouse, const QDate& date, const std::vector<DateColumn>& columns,
                          DateRows which = DateRows::All) {
  const QDate month(date.year(), date.month(), 1);
  const int m = date.month();
  QString closing, previous, kept, nothing;
  for (const DateColumn& column : columns) {
    const QString name = QLatin1String(column.kept);
    closing += QStringLiteral(", C.%1%2 as %3").arg(QLatin1String(column.closing)).arg(m).arg(name);
    // January's month before is in the year before's row: not read, its rows are walked.
    previous += m > 1 ? QStringLiteral(", C.%1%2 as P%3").arg(QLatin1String(column.closing)).arg(m - 1).arg(name)
                      : QStringLiteral(", cast(null as %1) as P%2").arg(QLatin1String(column.type), name);
    kept += QStringLiteral(", K.%1").arg(name);
    nothing += QStringLiteral(", cast(null as %1)").arg(QLatin1String(column.type));
  }
  const QString previousKey = m > 1 ? QStringLiteral("C.F%1").arg(m - 1) : QStringLiteral("cast(null as integer)");
  const auto walk = [](QChar row, const QString& from, const QString& above) {
    return QStringLiteral(
               "(select first 1 X.FID from TOSTATOK X where X.FTOVAR = %1.FTOVAR and X.FSCLAD = %1.FSCLAD "
               "and X.FID < %2%3 and X.FDATE + 0 <= ? order by X.FTOVAR desc, X.FSCLAD desc, X.FID desc)")
        .arg(row)
        .arg(from, above.isEmpty() ? QString() : QStringLiteral(" and X.FID > ") + above);
  };
  const QString closingKey = QStringLiteral("C.F%1").arg(m);
  const QString closingWalk =
      m > 1 ? QStringLiteral("iif(%1 is null, %2, %3)")
                  .arg(previousKey, walk(u'C', closingKey, {}), walk(u'C', closingKey, previousKey))
            : walk(u'C', closingKey, {});
  QString closingRows, keptRows;
  if (which == DateRows::Held) {
    closingRows = QStringLiteral(" and C.D%1 <= ?").arg(m);
    keptRows = QStringLiteral(" and K.FDATE <= ?");
  } else if (which == DateRows::Sought) {
    closingRows = QStringLiteral(" and (C.D%1 > ? or C.D%1 is null)").arg(m);
    keptRows = QStringLiteral(" and (K.FDATE > ? or K.FDATE is null)");
  }
  QVariantList values{date, date, date};
  if (m > 1) values << date;
  values << warehouse << date.year();
  if (which != DateRows::All) values << date;
  values << date << date << date << warehouse << month;
  if (which != DateRows::All) values << date;
  return {
      QStringLiteral("select C.FTOVAR%1%2, %3 as PKEY, iif(C.D%4 <= ?, 1, 0) as HELD, "
                     "iif(C.D%4 <= ?, null, %5) as WALKED from TOSTATOK_CLOSE C "
                     "where C.FSCLAD = ? and C.FYEAR = ? and C.F%4 is not null%9 "
                     "union all "
                     "select K.FTOVAR%6%7, cast(null as integer), iif(K.FDATE <= ?, 1, 0), iif(K.FDATE <= ?, null, %8) "
                     "from TOSTATOK_LAST K where K.FSCLAD = ? and K.FMONTH <= ?")
              .arg(closing, previous, previousKey, QString::number(m), closingWalk, kept, nothing,
                   walk(u'K', QStringLiteral("K.FID"), {}), closingRows) +
          keptRows,
      values};
}

// Each goods item's key on the date, NULL for a pair without a row dated up
// to it (an inner join with its row leaves it out). Columns FTOVAR, FID.
StockStatement keysOnDate(int warehouse, const QDate& date) {
  StockStatement rows = rowsOnDate(warehouse, date, {{"F", "FID", "integer"}});
  rows.sql = QStringLiteral("select G.FTOVAR, iif(G.HELD = 1, G.FID, coalesce(G.WALKED, G.PKEY)) as FID from (%1) G")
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
  // The closings carry their rows' balance and prices: the pairs whose
  // closing (kept row) is their row on the date read nothing more, and only
  // the others look for a row below it and read a ledger row if they find
  // one (asked apart: a look-up of a missing key for each pair cost more
  // than reading the closings twice).
  const std::vector<DateColumn> columns = {
      {"Z", "FCENAZ", "double precision"}, {"R", "FCENAR", "double precision"}, {"Q", "FITOGO", "double precision"}};
  StockStatement rows = rowsOnDate(warehouse, date, columns, DateRows::Held);
  const StockStatement sought = rowsOnDate(warehouse, date, columns, DateRows::Sought);
  rows.sql = QStringLiteral(
                 "select H.FTOVAR, H.FCENAZ, H.FCENAR, H.FITOGO from (%1) H "
                 "union all "
                 "select G.FTOVAR, iif(G.HELD = 1, G.FCENAZ, iif(O.FID is null, G.PFCENAZ, O.FCENAZ)), "
                 "iif(G.HELD = 1, G.FCENAR, iif(O.FID is null, G.PFCENAR, O.FCENAR)), "
                 "iif(G.HELD = 1, G.FITOGO, iif(O.FID is null, G.PFITOGO, O.FITOGO)) "
                 "from (%2) G left join TOSTATOK O on O.FID = G.WALKED "
                 "where G.HELD = 1 or O.FID is not null or G.PKEY is not null")
                 .arg(rows.sql, sought.sql);
  rows.values << sought.values;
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
