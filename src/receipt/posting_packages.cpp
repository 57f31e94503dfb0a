/*
 * Keeps running totals of packages and quantity per goods item and warehouse by appending rows to
 * TUPAK for posted documents whose journal rows are marked as due. writePackageRows handles one
 * document in its own posting unit: it clears the mark, reads the stored document back, then
 * appends the arrival rows and, for a transfer, the outflow rows. writeDuePackageRows gathers the
 * numbers still due and sends them one by one through the same path, logging the outcome. Mark and
 * rows share one transaction, so a document is either still due or completely written.
 */
#include "receipt/posting_packages.h"

#include "receipt/posting_document.h"
#include "shell/db.h"
#include "shell/drill_points.h"
#include "shell/logs.h"
#include "shell/posting_unit.h"

#include <QDateTime>
#include <vector>

namespace receipt {

namespace {

struct PackageLine {
  int goods = 0;
  QString name;
  int packages = 0;
  Currency quantity;
};

struct PackageDocument {
  QDate date;
  int arrival = 0;
  // Set only from a transfer's second journal row (FREG3 = 1); while it is empty no minus rows are
  // written.
  std::optional<int> outflow;
  std::vector<PackageLine> lines;
};

PackageDocument readDocument(shell::Db& db, const QString& number) {
  PackageDocument document;
  QSqlQuery header = db.exec(QStringLiteral("select FDATE, FSCLAD from TDPRICHOD where FNUMDOC = ?"), {number});
  // Without a header the throw ends the caller's unit before its commit, so the due mark stays and
  // the document can be tried again.
  if (!shell::Db::next(header))
    throw shell::DbError(QStringLiteral("Документ № ") + number + QStringLiteral(" не найден"), QString(), number);
  document.date = header.value(0).toDate();
  document.arrival = header.value(1).toInt();
  QSqlQuery journal =
      db.exec(QStringLiteral("select FSKLAD from TJPRICHOD where FNUMDOC = ? and FREG2 = ? and FREG3 = 1"),
              {number, kTransferJournalKind});
  if (shell::Db::next(journal)) document.outflow = journal.value(0).toInt();
  // The order matters because the totals run on: repeated lines of one goods item build on each
  // other in this sequence.
  QSqlQuery lines = db.exec(
      QStringLiteral("select FTOVAR, FDESCR, FUP, FKOL from TDDPRICHOD where FNUMDOC = ? order by FNS, FID"), {number});
  while (shell::Db::next(lines))
    document.lines.push_back({lines.value(0).toInt(), lines.value(1).toString().trimmed(), lines.value(2).toInt(),
                              Currency::fromVariant(lines.value(3))});
  return document;
}

// One row carrying the warehouse's new totals of the goods. The previous
// totals count only rows dated today or later: every day starts from 0.
void appendRow(shell::Db& db, const PackageDocument& document, const PackageLine& line, int warehouse, int sign) {
  int packages = 0;
  Currency quantity;
  // The newest row is the one with the highest FID, not the latest date. In a document dated
  // today, a second line of the same goods sees the row just added for the first: from 10
  // packages, lines of 3 and 2 store 13 and then 15.
  shell::PreparedQuery previous = db.execPrepared(
      QStringLiteral("select first 1 FUPAK, FKOLVO from TUPAK where FSKLAD = ? and FTOVAR = ? and FDATE >= "
                     "current_date order by FID desc"),
      {warehouse, line.goods});
  if (previous.next()) {
    packages = previous.value(0).toInt();
    quantity = Currency::fromVariant(previous.value(1));
  }
  // No lower limit is applied: with no previous row, an outflow line of 4 packages stores -4.
  packages += sign * line.packages;
  quantity += sign > 0 ? line.quantity : -line.quantity;
  const qint64 key = db.idCounter(QStringLiteral("GEN_TUPAK_ID"));
  db.execPrepared(QStringLiteral("insert into TUPAK (FID, FTOVAR, FDATE, FDESCR, FUPAK, FKOLVO, FUD, FSKLAD) "
                                 "values (?, ?, ?, ?, ?, ?, 0, ?)"),
                  {key, line.goods, document.date, line.name, packages, quantity.toVariant(), warehouse});
}

}  // namespace

QString packagesFailureText() { return QStringLiteral(" Ошибка записи в таблицу учета упаковок ."); }

PackagesStatus writePackageRows(const ReceiptContext& context, const QString& number, QString* error) {
  shell::Db& db = context.db();
  try {
    shell::PostingUnit unit(db);
    // Taken first: a second desk (or the start-up pass) finds them no
    // longer due and writes nothing twice.
    const int due = db.exec(QStringLiteral("update TJPRICHOD set FREG4 = 0 where FNUMDOC = ? and FREG4 = ? and "
                                           "FREG1 = 1 and FREG2 in (?, ?)"),
                            {number, kPackagesDue, kPostingJournalKind, kTransferJournalKind})
                        .numRowsAffected();
    // Zero changed rows means the document was not due or has been done already; leaving here
    // drops the unit with nothing changed.
    if (due == 0) return PackagesStatus::NotDue;
    const PackageDocument document = readDocument(db, number);
    for (const PackageLine& line : document.lines) appendRow(db, document, line, document.arrival, +1);
    if (document.outflow)
      for (const PackageLine& line : document.lines) appendRow(db, document, line, *document.outflow, -1);
    shell::drillPoint("packages-written");
    // Only this commit makes the cleared mark and the new rows last; a DbError before it leaves
    // both undone.
    unit.commit(shell::PostingUnit::CommitMode::Commit);
    return PackagesStatus::Written;
  } catch (const shell::DbError& failed) {
    if (error) *error = failed.text();
    return PackagesStatus::Failed;
  }
}

QStringList writeDuePackageRows(const ReceiptContext& context) {
  QStringList written;
  // Filled completely before the first document is written, so the journal is not being read while
  // writePackageRows updates it.
  QStringList due;
  shell::Db& db = context.db();
  const shell::Logs& logs = context.services.logs;
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
  try {
    QSqlQuery query = db.exec(
        QStringLiteral("select distinct FNUMDOC from TJPRICHOD where FREG4 = ? and FREG1 = 1 and FREG2 in (?, ?)"),
        {kPackagesDue, kPostingJournalKind, kTransferJournalKind});
    while (shell::Db::next(query)) due << query.value(0).toString().trimmed();
    // Ends the transaction the select ran in, but only when no posting unit is open, as the commit
    // would end that unit's work too.
    if (db.inTransaction() && db.openPostingUnits() == 0) db.commit();
  } catch (const shell::DbError& error) {
    logs.WriteLog(now, QStringLiteral("Упаковки проведённых документов не проверены: ") + error.text());
    return written;
  }
  // A failed document is logged and the loop goes on with the next. One that is no longer due is
  // neither logged nor returned.
  for (const QString& number : due) {
    QString error;
    const PackagesStatus status = writePackageRows(context, number, &error);
    if (status == PackagesStatus::Written) {
      written << number;
      logs.WriteLog(
          now, QStringLiteral("Упаковки проведённого документа № ") + number + QStringLiteral(" записаны при запуске"));
    } else if (status == PackagesStatus::Failed) {
      logs.WriteLog(now, QStringLiteral("Упаковки проведённого документа № ") + number +
                             QStringLiteral(" не записаны: ") + error);
    }
  }
  return written;
}

}  // namespace receipt
