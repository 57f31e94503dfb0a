/*
 * Reads a stored posting back for viewing and printing, and removes single lines from an unposted
 * one. The header read yields the key, number and firm codes from which the invoice statements are
 * built; the line read fills the grid cells in the order of savedLineFields. Deleting works on the
 * grid alone for an unsaved document. For a saved one it changes the stored line and the grid
 * together and saves the document again, so both sides must number their lines alike.
 */
#include "receipt/posting_saved.h"

#include "receipt/posting_saving.h"
#include "shell/db.h"
#include "shell/posting_unit.h"

namespace receipt {

std::optional<SavedPosting> readSavedPosting(shell::Db& db, const QString& number) {
  QSqlQuery header = db.exec(
      QStringLiteral("select FID, FNUMDOC, FSUMZ, FSUMR, FFIRM, FPFIRM from TDPRICHOD where FNUMDOC = ?"), {number});
  if (!shell::Db::next(header)) return std::nullopt;
  SavedPosting saved;
  saved.key = header.value(0).toLongLong();
  saved.number = header.value(1).toString().trimmed();
  saved.purchaseTotal = Currency::fromVariant(header.value(2));
  saved.retailTotal = Currency::fromVariant(header.value(3));
  saved.firmCode = header.value(4).toString().trimmed();
  saved.ownFirmCode = header.value(5).toString().trimmed();
  // FREG3 = 0 picks the arrival's journal row, of which a transfer has a second one. Without it,
  // date and time stay null while the header is still returned.
  QSqlQuery journal =
      db.exec(QStringLiteral("select FDATE, FTIME from TJPRICHOD where FNUMDOC = ? and FREG3 = 0"), {number});
  if (shell::Db::next(journal)) {
    saved.date = journal.value(0).toDate();
    saved.time = journal.value(1).toTime();
  }
  return saved;
}

// The list serves three ends at once: the selected columns, the order of the cells and the names
// allowed for sorting. A change here affects all three.
const QStringList& savedLineFields() {
  static const QStringList fields = {QStringLiteral("FNS"),    QStringLiteral("FKOD"),  QStringLiteral("FDESCR"),
                                     QStringLiteral("FIZM"),   QStringLiteral("FUP"),   QStringLiteral("FKOL"),
                                     QStringLiteral("FCENAZ"), QStringLiteral("FPROZ"), QStringLiteral("FCENAR"),
                                     QStringLiteral("FSUMZS"), QStringLiteral("FSUMRS")};
  return fields;
}

std::vector<SavedLine> readSavedLines(shell::Db& db, const QString& number, const QString& field) {
  // The order is one of the grid's own fields, never a text from outside.
  const QString order = savedLineFields().contains(field) ? field : QStringLiteral("FNS");
  // FID is selected ahead of the listed fields and also settles ties, so lines with equal sort
  // values keep a fixed order.
  QSqlQuery query =
      db.exec(QStringLiteral("select FID, ") + savedLineFields().join(QStringLiteral(", ")) +
                  QStringLiteral(" from TDDPRICHOD where FNUMDOC = ? order by ") + order + QStringLiteral(" asc, FID"),
              {number});
  std::vector<SavedLine> lines;
  while (shell::Db::next(query)) {
    SavedLine line;
    line.key = query.value(0).toLongLong();
    // Column 0 is the key, so the 11 listed fields sit at 1 to 11 and the loop includes the upper
    // bound.
    for (int column = 1; column <= savedLineFields().size(); ++column) {
      const QVariant value = query.value(column);
      line.cells << (value.typeId() == QMetaType::Double ? Currency::fromVariant(value).toString()
                                                         : value.toString().trimmed());
    }
    lines.push_back(line);
  }
  return lines;
}

// Only builds the texts with their bound values; nothing is run here. A document stored with
// postingShape has the same code for both firms.
PostingInvoiceStatements postingInvoiceStatements(const SavedPosting& saved) {
  PostingInvoiceStatements statements;
  statements.header = {QStringLiteral("select * from TDPRICHOD where FID = ?"), {saved.key}};
  statements.lines = {QStringLiteral("select * from TDDPRICHOD where FNUMDOC = ? order by FNS"), {saved.number}};
  statements.firm = {QStringLiteral("select * from TFIRM where FOBJECT = ?"), {saved.firmCode}};
  statements.ownFirm = {QStringLiteral("select * from TFIRM where FOBJECT = ?"), {saved.ownFirmCode}};
  return statements;
}

bool deleteSavedLine(const ReceiptContext& context, PostingDocument& document, qint64 lineKey, int row) {
  if (document.doc_posted) return false;
  if (!document.doc_saved) {
    // Row 0 holds no line: with a row count of 4, rows 1 to 3 can be removed.
    if (row < 1 || row >= document.rowCount()) return false;
    document.removeLine(row);
    return true;
  }
  // The rollback covers only the database, so the whole document is copied to undo the grid
  // changes by hand.
  const PostingDocument before = document;
  try {
    shell::PostingUnit unit(context.db());
    // Asking for key and document number together keeps a line of some other document from being
    // detached.
    const QVariant lineNumber = context.db().scalar(
        QStringLiteral("select FNS from TDDPRICHOD where FID = ? and FNUMDOC = ?"), {lineKey, document.ed_num});
    if (!lineNumber.isValid())
      throw shell::DbError(QStringLiteral("Строка не найдена"), QString(), QString::number(lineKey));
    // Detached before the save below, so that the line no longer belongs to this number when the
    // document is written again.
    context.db().exec(QStringLiteral("update TDDPRICHOD set FNUMDOC = '0' where FID = ?"), {lineKey});
    // The stored FNS is used as the grid row; the row argument counts only for an unsaved
    // document.
    document.removeLine(lineNumber.toInt());
    preparePostingLines(document, context.settings().upak);
    writeReceipt(context, document, postingShape(document));
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
    return true;
  } catch (const shell::DbError&) {
  } catch (const SaveRefused&) {
  } catch (const SaveStepFailed&) {
  }
  // All three kinds of failure arrive here with the unit already gone uncommitted; the cause is
  // dropped and one general message told.
  document = before;
  context.tell(context.mess(44));
  return false;
}

}  // namespace receipt
