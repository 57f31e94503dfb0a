#include "stock/kept_balances.h"

#include "shell/posting_unit.h"

#include <QSqlError>
#include <QSqlQuery>

namespace stock {

namespace {

// A block with PSQL variables runs unprepared: preparing would read its
// ":name" variables as placeholders.
void execBlock(shell::Db& db, const QString& sql) {
  QSqlQuery query(db.connection());
  if (!query.exec(sql))
    throw shell::DbError(QStringLiteral("Ошибка выполнения запроса"), sql, query.lastError().databaseText());
}

}  // namespace

KeptBalanceCounts rebuildKeptBalances(shell::Db& db) {
  shell::PostingUnit unit(db);
  const GoodsTotalsHeld goodsTotals(db);
  db.exec(QStringLiteral("delete from TOSTATOK_CLOSE"));
  db.exec(QStringLiteral("delete from TOSTATOK_LAST"));
  // Grouped statements and one pass, no probe per ledger row: a shop's
  // ledger of millions of rows rebuilds in seconds. Rows without goods or
  // warehouse are no balance, and undated rows have no month (as in the
  // triggers). The goods' catalogue columns come along, NULL for goods the
  // catalogue lacks.
  db.exec(QStringLiteral(
      "insert into TOSTATOK_LAST (FSCLAD, FTOVAR, FID, FNUMDOC, FDATE, FTIME, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, "
      "FSUMRS, FNS, FPFIRM, FKODOB, FITOGO, FCODEDOC, FMONTH, FDESCR, FGROUP, FSHKOD2, FKOD) "
      "select O.FSCLAD, O.FTOVAR, O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FKOL, O.FUP, O.FCENAZ, O.FCENAR, O.FSUMZS, "
      "O.FSUMRS, O.FNS, O.FPFIRM, O.FKODOB, O.FITOGO, O.FCODEDOC, "
      "dateadd(1 - extract(day from G.LASTDATE) day to G.LASTDATE), N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD "
      "from (select max(FID) as LASTID, max(FDATE) as LASTDATE from TOSTATOK "
      "where FSCLAD is not null and FTOVAR is not null group by FSCLAD, FTOVAR) G join TOSTATOK O on O.FID = "
      "G.LASTID left join TNOMENKL N on N.FID = O.FTOVAR"));
  // A month's closing is the highest key dated up to its end: the running
  // maximum over the pair's months of each month's own highest key, in one
  // pass over the grouped rows (a window function takes minutes here). The
  // months from one with rows up to the next one's eve close on it; the
  // latest month has none. A year's closings go out as one row when the
  // pair or the year changes.
  execBlock(
      db, QStringLiteral("execute block as "
                         "declare s integer; declare t integer; declare m date; declare id integer; "
                         "declare ps integer; declare pt integer; declare pm date; declare runmax integer; "
                         "declare x date; declare y integer; declare cy integer; declare mo integer; "
                         "declare c1 integer; declare c2 integer; declare c3 integer; declare c4 integer; declare c5 "
                         "integer; declare c6 integer; declare c7 integer; declare c8 integer; declare c9 integer; "
                         "declare c10 integer; declare c11 integer; declare c12 integer; "
                         "begin "
                         "for select FSCLAD, FTOVAR, dateadd(1 - extract(day from FDATE) day to FDATE), max(FID) "
                         "from TOSTATOK where FSCLAD is not null and FTOVAR is not null and FDATE is not null "
                         "group by 1, 2, 3 order by 1, 2, 3 into :s, :t, :m, :id do "
                         "begin "
                         "if (s is distinct from ps or t is distinct from pt) then begin "
                         "if (cy is not null) then insert into TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR, F1, F2, F3, F4, "
                         "F5, F6, F7, F8, F9, F10, F11, F12) "
                         "values (:ps, :cy, :pt, :c1, :c2, :c3, :c4, :c5, :c6, :c7, :c8, :c9, :c10, :c11, :c12); "
                         "cy = null; runmax = id; end "
                         "else begin "
                         "x = pm; "
                         "while (x < m) do begin "
                         "y = extract(year from x); "
                         "if (y is distinct from cy) then begin "
                         "if (cy is not null) then insert into TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR, F1, F2, F3, F4, "
                         "F5, F6, F7, F8, F9, F10, F11, F12) "
                         "values (:s, :cy, :t, :c1, :c2, :c3, :c4, :c5, :c6, :c7, :c8, :c9, :c10, :c11, :c12); "
                         "cy = y; c1 = null; c2 = null; c3 = null; c4 = null; c5 = null; c6 = null; c7 = null; c8 = "
                         "null; c9 = null; c10 = null; c11 = null; c12 = null; end "
                         "mo = extract(month from x); "
                         "if (mo = 1) then c1 = runmax; if (mo = 2) then c2 = runmax; if (mo = 3) then c3 = runmax; if "
                         "(mo = 4) then c4 = runmax; if (mo = 5) then c5 = runmax; if (mo = 6) then c6 = runmax; if "
                         "(mo = 7) then c7 = runmax; if (mo = 8) then c8 = runmax; if (mo = 9) then c9 = runmax; if "
                         "(mo = 10) then c10 = runmax; if (mo = 11) then c11 = runmax; if (mo = 12) then c12 = runmax; "
                         "x = dateadd(1 month to x); "
                         "end "
                         "runmax = maxvalue(runmax, id); "
                         "end "
                         "ps = s; pt = t; pm = m; "
                         "end "
                         "if (cy is not null) then insert into TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR, F1, F2, F3, F4, "
                         "F5, F6, F7, F8, F9, F10, F11, F12) "
                         "values (:ps, :cy, :pt, :c1, :c2, :c3, :c4, :c5, :c6, :c7, :c8, :c9, :c10, :c11, :c12); "
                         "end"));
  rebuildGoodsTotals(db);
  KeptBalanceCounts counts;
  counts.pairs = db.scalar(QStringLiteral("select count(*) from TOSTATOK_LAST")).toLongLong();
  counts.closingRows = db.scalar(QStringLiteral("select count(*) from TOSTATOK_CLOSE")).toLongLong();
  unit.commit();
  return counts;
}

namespace {

const QString kHeld = QStringLiteral("'USER_TRANSACTION', 'KEPT_GOODS_HELD'");

void setHeld(shell::Db& db, bool held) {
  db.exec(QStringLiteral("select rdb$set_context(%1, %2) from RDB$DATABASE")
              .arg(kHeld, held ? QStringLiteral("'1'") : QStringLiteral("null")));
}

}  // namespace

GoodsTotalsHeld::GoodsTotalsHeld(shell::Db& db) : db_(db) { setHeld(db_, true); }

GoodsTotalsHeld::~GoodsTotalsHeld() {
  // A transaction an error ended took the mark with it: none is begun for it.
  if (!db_.inTransaction()) return;
  try {
    setHeld(db_, false);
  } catch (const shell::DbError&) {
    // The transaction is failing anyway; its end takes the mark.
  }
}

qint64 rebuildGoodsTotals(shell::Db& db) {
  setHeld(db, true);
  db.exec(QStringLiteral("delete from TOSTATOK_GOODS"));
  // As SP_KEPT_GOODS works out one goods item's row, each goods item's
  // rows summed in the same order: the goods index walks a goods item's
  // rows in the order of their record numbers, as its look-up reads them.
  db.exec(
      QStringLiteral("insert into TOSTATOK_GOODS (STOCK_TOVAR, STOCK_SUM, STOCK_AHEAD) "
                     "select K.FTOVAR, sum(K.FITOGO), max(coalesce(K.FDATE, date '9999-12-31')) "
                     "from TOSTATOK_LAST K group by K.FTOVAR plan (K order IDX_TOSTATOK_LAST_TOVAR)"));
  // The walks of the totals' order need their indexes' statistics: left at
  // those of an empty table, the optimiser reads a run of equal totals by
  // the key's index and sorts it.
  for (const char* index :
       {"PK_TOSTATOK_GOODS", "IDX_TOSTATOK_GOODS_SUM", "IDX_TOSTATOK_GOODS_SUM_DESC", "IDX_TOSTATOK_GOODS_AHEAD"})
    db.exec(QStringLiteral("set statistics index %1").arg(QLatin1String(index)));
  setHeld(db, false);
  return db.scalar(QStringLiteral("select count(*) from TOSTATOK_GOODS")).toLongLong();
}

}  // namespace stock
