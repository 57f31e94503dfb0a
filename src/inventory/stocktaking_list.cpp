/*
 * Fills a StocktakingDocument for the window, empty or copied from a stored stocktaking, reads the
 * period list, describes the query behind the line grid and deletes an unposted stocktaking. Both
 * ways of filling start from one header routine that resets the document and the session's two
 * flags. The header id stays 0 until SaveInv inserts the document under a number of its own.
 * Database errors while filling are absorbed and leave a poorer document; in the list and the
 * delete they reach the caller.
 */
#include "inventory/stocktaking_list.h"

#include "inventory/stocktaking_counting.h"
#include "shell/posting_unit.h"

namespace stock {

namespace {

void prepareHeader(const StocktakingContext& context, StocktakingDocument& document) {
  shell::Session& session = context.session();
  // Flags left from the previous document would make SaveInv refuse this one or update a header
  // with id 0 instead of inserting it.
  clearDocumentInProgress(session);
  document = StocktakingDocument();
  StocktakingHeader& h = document.header;
  h.date = QDate::currentDate();
  h.time = QTime::currentTime();
  h.basis = kPlannedBasis;
  h.author = session.user_name.trimmed();
  shell::Db& db = context.db();
  const shell::Settings& settings = context.settings();
  // One try covers both lookups: if the firm query fails the warehouse is not looked up, while a
  // firm already read stays when the warehouse query fails.
  try {
    QSqlQuery firm = db.exec(QStringLiteral("select FID, FOBJECT, FSHORTNAME from TFIRM where FOBJECT = ?"),
                             {settings.firm.trimmed()});
    if (shell::Db::next(firm)) {
      h.firm = firm.value(0).toInt();
      h.firmCode = firm.value(1).toString().trimmed();
      h.firmName = firm.value(2).toString().trimmed();
    }
    bool ok = false;
    const int warehouse = settings.sklad.trimmed().toInt(&ok);
    // A setting that is not a whole number skips the query and leaves warehouse 0; " 12 " is read
    // as 12.
    if (ok) {
      QSqlQuery skl = db.exec(QStringLiteral("select FID, FDESCR from TSKLAD where FID = ?"), {warehouse});
      if (shell::Db::next(skl)) {
        h.warehouse = skl.value(0).toInt();
        h.warehouseName = skl.value(1).toString().trimmed();
      }
    }
  } catch (const shell::DbError&) {
    // The window shows the header without them; the operator picks them.
  }
}

}  // namespace

void clearDocumentInProgress(shell::Session& session) {
  session.inv_posted = false;
  session.inv_saved = false;
}

void prepareNew(const StocktakingContext& context, StocktakingDocument& document) { prepareHeader(context, document); }

// The source's header totals are not taken over: they stay 0 until Itogo runs, which SaveInv does
// before it writes.
void prepareCopy(const StocktakingContext& context, StocktakingDocument& document, qint64 number) {
  prepareHeader(context, document);
  shell::Db& db = context.db();
  try {
    // Gathered apart and moved into the document only once the keys are drawn, so a failure
    // halfway leaves no lines with id 0.
    std::vector<StocktakingLine> lines;
    QSqlQuery query = db.exec(QStringLiteral("select FTOVAR, FDESCR, FKOLPC, FKOLF, FKOLD, FCENAR, FSUMRS, FSUMRD, "
                                             "FNS, FSUMZS, FCENAZ from TINVS where FNUMDOC = ? order by FDESCR, FID"),
                              {number});
    while (shell::Db::next(query)) {
      StocktakingLine line;
      line.goods = query.value(0).toInt();
      line.name = query.value(1).toString().trimmed();
      line.book = Currency::fromVariant(query.value(2));
      line.counted = Currency::fromVariant(query.value(3));
      line.difference = Currency::fromVariant(query.value(4));
      line.retailPrice = Currency::fromVariant(query.value(5));
      line.retailSum = Currency::fromVariant(query.value(6));
      line.retailDifference = Currency::fromVariant(query.value(7));
      line.ns = query.value(8).toInt();
      line.purchaseSum = Currency::fromVariant(query.value(9));
      line.purchasePrice = Currency::fromVariant(query.value(10));
      lines.push_back(line);
    }
    // The source still holds its own FIDs, and later saves match lines by FID, so each copied line
    // needs a new one: three lines take keys[0] to keys[2].
    const std::vector<qint64> keys = newLineKeys(db, static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].id = keys[i];
    document.lines = std::move(lines);
  } catch (const shell::DbError&) {
    // A copy that cannot be read opens with the header alone.
    document.lines.clear();
  }
}

std::vector<StocktakingListRow> stocktakingsOf(shell::Db& db, const StocktakingPeriod& period) {
  QString sql = QStringLiteral(
      "select FID, FDATE, FSUMR, FOSN, FSUMZ, FSUMD, coalesce(FREG, 0) from TINV where FDATE between ? and ?");
  QVariantList values{period.from, period.to};
  // Only an unset warehouse drops the filter; a set 0 still filters. Its value goes last because
  // the placeholders are filled in order.
  if (period.warehouse) {
    sql += QStringLiteral(" and FSKLAD = ?");
    values << *period.warehouse;
  }
  sql += QStringLiteral(" order by FID");
  std::vector<StocktakingListRow> rows;
  QSqlQuery query = db.exec(sql, values);
  while (shell::Db::next(query)) {
    StocktakingListRow row;
    row.id = query.value(0).toLongLong();
    row.date = query.value(1).toDate();
    row.sumRetail = Currency::fromVariant(query.value(2));
    row.basis = query.value(3).toString().trimmed();
    row.sumPurchase = Currency::fromVariant(query.value(4));
    row.sumDifference = Currency::fromVariant(query.value(5));
    row.state = query.value(6).toInt();
    rows.push_back(row);
  }
  return rows;
}

// Also the list of columns stocktakingLinesSource accepts for ordering, so a column taken out here
// can no longer sort the grid.
QStringList stocktakingLineColumns() {
  return {QStringLiteral("FNUMDOC"), QStringLiteral("FNS"),    QStringLiteral("FDESCR"), QStringLiteral("FTOVAR"),
          QStringLiteral("FKOLPC"),  QStringLiteral("FKOLF"),  QStringLiteral("FKOLD"),  QStringLiteral("FCENAR"),
          QStringLiteral("FSUMRD"),  QStringLiteral("FSUMRS"), QStringLiteral("FCENAZ"), QStringLiteral("FSUMZS")};
}

shell::CursorSource stocktakingLinesSource(std::optional<qint64> number, const QDate& from, const QDate& to,
                                           const QString& column) {
  shell::CursorSource source;
  source.table = QStringLiteral("TINVS");
  source.columns = stocktakingLineColumns();
  // Comes after the grid's columns, so their positions match stocktakingLineColumns.
  source.columns << QStringLiteral("FID");
  // With a number given, the dates and the header's state play no part.
  if (number) {
    source.conditions << QStringLiteral("FNUMDOC = ?");
    source.values << *number;
  } else {
    source.conditions << QStringLiteral(
        "FNUMDOC in (select b.FID from TINV b where coalesce(b.FREG, 0) <> 2 and b.FDATE between ? and ?)");
    source.values << from << to;
  }
  // Only a column of the grid can order it: nothing typed reaches the text.
  if (stocktakingLineColumns().contains(column)) {
    source.order = column;
    // One stocktaking's lines are few beside the table: sorting them beats
    // walking the column's index past the others.
    source.sortedOrder = column == u"FDESCR" ? QStringLiteral("FDESCR||''") : column + QStringLiteral("+0");
  }
  return source;
}

bool deleteUnposted(shell::Db& db, qint64 number) {
  shell::PostingUnit unit(db);
  // Test and delete are one statement, so no posting can slip in between; a null FREG counts as
  // unposted.
  const int removed =
      db.exec(QStringLiteral("delete from TINV where FID = ? and coalesce(FREG, 0) = 0"), {number}).numRowsAffected();
  // Leaves before the lines are touched, so a posted stocktaking keeps them.
  if (removed == 0) return false;
  db.exec(QStringLiteral("delete from TINVS where FNUMDOC = ?"), {number});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return true;
}

}  // namespace stock
