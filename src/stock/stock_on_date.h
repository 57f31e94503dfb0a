// Stock of one warehouse on a date as a plain statement over the kept rows, for the program's own readers: the
// rows and columns SP_GETOSTATOK_A gives, without a procedure delivering them row by row.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace shell {
class Db;
}

namespace stock {

// A statement and its values, in the order of its placeholders.
struct StockStatement {
  QString sql;
  QVariantList values;
};

// The warehouse's stock on the date: for every goods item with ledger rows in
// the warehouse dated on or before the date, its newest row by key among
// those, with the columns of SP_GETOSTATOK_A under the same names (FID,
// FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, FSUMRS,
// FNS, FSCLAD, FPFIRM, FKODOB, FITOGO, FDESCR, FGROUP, FSHKOD2, FKOD; the
// texts without their trailing blanks), in no particular order. A select to be read as a derived table:
// "select ... from (" + sql + ") o where ...". When no ledger row of the
// warehouse is dated after the date (nor undated), it reads the kept newest
// rows alone; otherwise the closings of the date's month and the kept rows of
// pairs that have not moved since, and a pair whose closing or kept row is
// dated after the date walks down its rows to the first one dated up to it.
// Asks the ledger once to choose. Throws
// shell::DbError. An invalid date gives no rows.
StockStatement stockOnDate(shell::Db& db, int warehouse, const QDate& date);

// Whether the kept newest rows are the stock on the date: no ledger row of the
// warehouse is dated after it, nor undated. Throws shell::DbError.
bool newestRowsServe(shell::Db& db, int warehouse, const QDate& date);

// The same rows as stockOnDate with the columns FTOVAR, FCENAZ, FCENAR,
// FITOGO alone, reading no catalogue column: for sums over the stock. Those
// values are kept in the closings: only a pair walked down reads a ledger row.
StockStatement stockValuesOnDate(shell::Db& db, int warehouse, const QDate& date);
// The same, with newestRowsServe's answer for the warehouse and date already
// known (a reader that asked it once for other statements too).
StockStatement stockValuesOnDate(int warehouse, const QDate& date, bool newestServe);

// The order of a warehouse's kept rows by name, the expression of the index
// IDX_TOSTATOK_LAST_NAME over the kept row `row` (an alias of TOSTATOK_LAST):
// the warehouse, the name without the blanks around it (its first 400
// characters), the goods key. keptNameOrderStart is below every value of the
// warehouse's rows and is the start of the next warehouse's.
QString keptNameOrder(QChar row);
QString keptNameOrderStart(int warehouse);

// The ledger key of the kept row `row`'s pair on the date, as stockOnDate
// chooses it (NULL when the pair has no row dated up to the date), as one
// expression of probes of the pair's own rows; its values are appended to
// `values` in the order of its placeholders. Valid dates only.
QString keyOnDate(QChar row, const QDate& date, QVariantList* values);

}  // namespace stock
