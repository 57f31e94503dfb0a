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
  db.exec(QStringLiteral("delete from TOSTATOK_MONTH"));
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
  // pass over the grouped rows (a window function takes minutes here). A
  // month is written when the pair's next month comes: the latest has none.
  execBlock(db,
            QStringLiteral(
                "execute block as "
                "declare s integer; declare t integer; declare m date; declare id integer; "
                "declare ps integer; declare pt integer; declare pm date; declare runmax integer; "
                "begin "
                "for select FSCLAD, FTOVAR, dateadd(1 - extract(day from FDATE) day to FDATE), max(FID) from TOSTATOK "
                "where FSCLAD is not null and FTOVAR is not null and FDATE is not null "
                "group by 1, 2, 3 order by 1, 2, 3 into :s, :t, :m, :id do "
                "begin "
                "if (s is distinct from ps or t is distinct from pt) then runmax = id; else begin "
                "insert into TOSTATOK_MONTH (FSCLAD, FTOVAR, FMONTH, FID) values (:s, :t, :pm, :runmax); "
                "runmax = maxvalue(runmax, id); end "
                "ps = s; pt = t; pm = m; "
                "end "
                "end"));
  KeptBalanceCounts counts;
  counts.pairs = db.scalar(QStringLiteral("select count(*) from TOSTATOK_LAST")).toLongLong();
  counts.monthEntries = db.scalar(QStringLiteral("select count(*) from TOSTATOK_MONTH")).toLongLong();
  unit.commit();
  return counts;
}

}  // namespace stock
