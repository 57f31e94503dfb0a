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

// The block that writes the month closings of every pair (or of the pairs
// `pairFilter`, a condition on the ledger's rows, picks) from the grouped ledger.
QString closingsBlock(const QString& pairFilter = {}) {
  const QStringList kinds{QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("q"), QStringLiteral("z"),
                          QStringLiteral("r")};
  const QStringList types{QStringLiteral("integer"), QStringLiteral("date"), QStringLiteral("double precision"),
                          QStringLiteral("double precision"), QStringLiteral("double precision")};
  const QStringList running{QStringLiteral("runmax"), QStringLiteral("rd"), QStringLiteral("rq"), QStringLiteral("rz"),
                            QStringLiteral("rr")};
  QString declarations, columns, values, clear, fill;
  for (qsizetype k = 0; k < kinds.size(); ++k)
    for (int m = 1; m <= 12; ++m) {
      const QString name = kinds[k] + QString::number(m);
      declarations += QStringLiteral("declare %1 %2; ").arg(name, types[k]);
      columns += QStringLiteral(", %1%2").arg(k == 0 ? QStringLiteral("F") : kinds[k].toUpper()).arg(m);
      values += QStringLiteral(", :%1").arg(name);
      clear += QStringLiteral("%1 = null; ").arg(name);
    }
  for (int m = 1; m <= 12; ++m) {
    fill += QStringLiteral("if (mo = %1) then begin ").arg(m);
    for (qsizetype k = 0; k < kinds.size(); ++k)
      fill += QStringLiteral("%1%2 = %3; ").arg(kinds[k]).arg(m).arg(running[k]);
    fill += QStringLiteral("end ");
  }
  const QString insert =
      QStringLiteral("insert into TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR%1) values (:%3, :cy, :%4%2); ")
          .arg(columns, values);
  return QStringLiteral(
             "execute block as "
             "declare s integer; declare t integer; declare m date; declare id integer; "
             "declare ps integer; declare pt integer; declare pm date; declare runmax integer; "
             "declare rd date; declare rq double precision; declare rz double precision; declare rr double precision; "
             "declare x date; declare y integer; declare cy integer; declare mo integer; %1"
             "begin "
             "for select FSCLAD, FTOVAR, dateadd(1 - extract(day from FDATE) day to FDATE), max(FID) "
             "from TOSTATOK where FSCLAD is not null and FTOVAR is not null and FDATE is not null %6"
             "group by 1, 2, 3 order by 1, 2, 3 into :s, :t, :m, :id do "
             "begin "
             "if (s is distinct from ps or t is distinct from pt) then begin "
             "if (cy is not null) then %2"
             "cy = null; runmax = null; end "
             "else begin "
             "x = pm; "
             "while (x < m) do begin "
             "y = extract(year from x); "
             "if (y is distinct from cy) then begin "
             "if (cy is not null) then %3"
             "cy = y; %4end "
             "mo = extract(month from x); %5"
             "x = dateadd(1 month to x); "
             "end "
             "end "
             "if (runmax is null or id > runmax) then begin "
             "runmax = id; "
             "select FDATE, FITOGO, FCENAZ, FCENAR from TOSTATOK where FID = :id into :rd, :rq, :rz, :rr; "
             "end "
             "ps = s; pt = t; pm = m; "
             "end "
             "if (cy is not null) then %2"
             "end")
      .arg(declarations, insert.arg(QStringLiteral("ps"), QStringLiteral("pt")),
           insert.arg(QStringLiteral("s"), QStringLiteral("t")), clear, fill, pairFilter);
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
  // pass over the grouped rows (a window function takes minutes here), with
  // the date, balance and prices of the row it is, looked up when it
  // changes. The months from one with rows up to the next one's eve close on
  // it; the latest month has none. A year's closings go out as one row when
  // the pair or the year changes.
  execBlock(db, closingsBlock());
  rebuildGoodsTotals(db);
  KeptBalanceCounts counts;
  counts.pairs = db.scalar(QStringLiteral("select count(*) from TOSTATOK_LAST")).toLongLong();
  counts.closingRows = db.scalar(QStringLiteral("select count(*) from TOSTATOK_CLOSE")).toLongLong();
  unit.commit();
  return counts;
}

void rebuildPairBalances(shell::Db& db, int warehouse, int goods) {
  shell::PostingUnit unit(db);
  db.execPrepared(QStringLiteral("delete from TOSTATOK_LAST where FSCLAD = ? and FTOVAR = ?"), {warehouse, goods});
  // The kept row's insert makes the goods' stock over the warehouses anew
  // (its trigger sums the goods' kept rows), so a missing one comes back too.
  db.execPrepared(
      QStringLiteral(
          "insert into TOSTATOK_LAST (FSCLAD, FTOVAR, FID, FNUMDOC, FDATE, FTIME, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, "
          "FSUMRS, FNS, FPFIRM, FKODOB, FITOGO, FCODEDOC, FMONTH, FDESCR, FGROUP, FSHKOD2, FKOD) "
          "select O.FSCLAD, O.FTOVAR, O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FKOL, O.FUP, O.FCENAZ, O.FCENAR, O.FSUMZS, "
          "O.FSUMRS, O.FNS, O.FPFIRM, O.FKODOB, O.FITOGO, O.FCODEDOC, "
          "dateadd(1 - extract(day from G.LASTDATE) day to G.LASTDATE), N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD "
          "from (select max(FID) as LASTID, max(FDATE) as LASTDATE from TOSTATOK where FSCLAD = ? and FTOVAR = ?) G "
          "join TOSTATOK O on O.FID = G.LASTID left join TNOMENKL N on N.FID = O.FTOVAR"),
      {warehouse, goods});
  db.execPrepared(QStringLiteral("execute procedure SP_KEPT_GOODS(?)"), {goods});
  db.execPrepared(QStringLiteral("delete from TOSTATOK_CLOSE where FSCLAD = ? and FTOVAR = ?"), {warehouse, goods});
  // The block runs unprepared (see execBlock): the pair goes in as numbers.
  execBlock(db, closingsBlock(QStringLiteral("and FSCLAD = %1 and FTOVAR = %2 ").arg(warehouse).arg(goods)));
  unit.commit();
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
