/*
 * Checks an assembly document and writes it as a header row, one row per line and an unposted
 * journal row. writeAssembly does the work in the caller's transaction and never commits, so
 * saveAssembly can wrap it in its own unit and the posting can make it the first step of a larger
 * one. Bad input leaves as SaveRefused and a failed statement as SaveStepFailed, which names the
 * step by its message. Whoever commits must then copy the returned number and key into the
 * document.
 */
#include "receipt/assembly_saving.h"

#include "receipt/assembly_lines.h"
#include "receipt/receipt_lines.h"
#include "shell/db.h"
#include "shell/logs.h"
#include "shell/number_text.h"
#include "shell/posting_unit.h"

#include <QDate>
#include <QTime>

namespace receipt {

namespace {

// The assembly's cells may hold a decimal comma.
Currency figure(const AssemblyDocument& document, int row, int column, const QString& what) {
  return lineFigure(document.cell(row, column).trimmed().replace(u',', u'.'), row, what,
                    QStringLiteral(" не может быть отрицательным"));
}

// Holds one line's checked values, so that every line can be validated before the first statement
// runs.
struct AssemblyStoredLine {
  int goods = 0;
  QString name, unit;
  Currency quantity, wholesalePrice, wholesaleSum, retailPrice, retailSum, purchasePrice, purchaseSum;
};

// Throws without a row number in the exception; writeAssembly adds it. Keys such as "12a", "0" or
// "-4" are refused.
AssemblyStoredLine storedAssemblyLine(const AssemblyDocument& document, int row) {
  AssemblyStoredLine line;
  const QString key = document.cell(row, assembly::ColGoods).trimmed();
  bool ok = false;
  line.goods = key.toInt(&ok);
  if (!ok || line.goods <= 0)
    throw SaveRefused(lineText(row) + QStringLiteral("код товара «") + key + QStringLiteral("» — не число"));
  // Name and unit are cut to the column width without a message, unlike ed_osn, which
  // writeAssembly refuses when it is too long.
  line.name = storedText(document.cell(row, assembly::ColName).trimmed().left(receipt_width::FDESCR));
  line.unit = storedText(document.cell(row, assembly::ColUnit).trimmed().left(receipt_width::FIZM));
  line.quantity = figure(document, row, assembly::ColQuantity, QStringLiteral("количество"));
  // Only the quantity is tested for zero here; this function does not refuse a line for a zero
  // price or sum.
  if (line.quantity.isZero())
    throw SaveRefused(lineText(row) + QStringLiteral("количество «") +
                      document.cell(row, assembly::ColQuantity).trimmed() +
                      QStringLiteral("» — нужно число больше нуля"));
  line.wholesalePrice = figure(document, row, assembly::ColWholesalePrice, QStringLiteral("цена оптовая"));
  line.wholesaleSum = figure(document, row, assembly::ColWholesaleSum, QStringLiteral("сумма оптовая"));
  line.retailPrice = figure(document, row, assembly::ColRetailPrice, QStringLiteral("цена розничная"));
  line.retailSum = figure(document, row, assembly::ColRetailSum, QStringLiteral("сумма розничная"));
  line.purchasePrice = figure(document, row, assembly::ColPurchasePrice, QStringLiteral("цена закупки"));
  line.purchaseSum = figure(document, row, assembly::ColPurchaseSum, QStringLiteral("сумма закупки"));
  return line;
}

// The stored rows of `number` make way, only while its journal row is unposted.
void replaceStored(shell::Db& db, qint64 key, const QString& number, const ReceiptContext& context) {
  try {
    const QVariant state = db.scalar(QStringLiteral("select max(FREG1) from TJPRICHOD where FNUMDOC = ?"), {number});
    // No journal row gives null, and there is nothing to claim. Otherwise the delete is itself the
    // test: it touches only rows with FREG1 = 0, so if the row has been posted, none is removed
    // and the refusal comes before the header and the lines are deleted.
    if (state.isValid() && !state.isNull()) {
      const int removed =
          db.exec(QStringLiteral("delete from TJPRICHOD where FNUMDOC = ? and FREG1 = 0"), {number}).numRowsAffected();
      if (removed == 0) throw SaveRefused(changedElsewhereText(number, state.toInt()));
    }
  } catch (const shell::DbError& error) {
    throw SaveStepFailed(context.mess(6), error);
  }
  try {
    // The header goes by its key, the lines by the document number that each of them carries.
    db.exec(QStringLiteral("delete from TDPRICHOD where FID = ?"), {key});
  } catch (const shell::DbError& error) {
    throw SaveStepFailed(context.mess(9), error);
  }
  try {
    db.exec(QStringLiteral("delete from TDDPRICHOD where FNUMDOC = ?"), {number});
  } catch (const shell::DbError& error) {
    throw SaveStepFailed(context.mess(10), error);
  }
}

}  // namespace

// Returns 0 for none, which is free because lines start at row 1. An empty cell counts as zero,
// and "0,00" is read as 0.00 and reported. Text that is no number is passed over here and left for
// the checks in writeAssembly.
int zeroQuantityLine(const AssemblyDocument& document) {
  for (int row = 1; row < document.rowCount(); ++row) {
    QString text = document.cell(row, assembly::ColQuantity).trimmed();
    text.replace(u',', u'.');
    const std::optional<Currency> quantity = text.isEmpty() ? Currency() : Currency::parse(text);
    if (quantity && quantity->isZero()) return row;
  }
  return 0;
}

// The number is a parameter because document.ed_num receives a new one only after the commit,
// while this text is logged before. The markers and their order are part of what the restore
// reads, so changing them affects it.
QString assemblyHeaderAuditLine(const AssemblyDocument& document, const QString& number, const QDateTime& moment) {
  return moment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(" ---") +
         QStringLiteral("-Zsaved=-skl-") + document.warehouseId() + QStringLiteral("-nd-") + number +
         QStringLiteral("-post-") + document.vleValue(assembly::VleSupplierCode) + QStringLiteral("-OSN-") +
         document.ed_osn + QStringLiteral("-sum-") + shell::loggedNumber(document.ed_itog_z);
}

// Reads the grid cells directly, so row is the document's row and the price is the retail one.
QString assemblyLineAuditLine(const AssemblyDocument& document, int row) {
  return QStringLiteral("code-") + document.cell(row, assembly::ColGoods).trimmed() + QStringLiteral("-price-") +
         shell::loggedNumber(document.cell(row, assembly::ColRetailPrice)) + QStringLiteral("-qw-") +
         shell::loggedNumber(document.cell(row, assembly::ColQuantity));
}

// Of the document's fields only the three ed_itog texts are changed here. The input checks all
// stand before the first statement; the later refusal, for a document posted elsewhere, comes from
// replaceStored and relies on the caller's rollback.
WrittenReceipt writeAssembly(const ReceiptContext& context, AssemblyDocument& document) {
  shell::Db& db = context.db();
  std::vector<AssemblyStoredLine> lines;
  for (int row = 1; row < document.rowCount(); ++row) {
    // Caught and thrown again to add the row, which lets the callers put the operator on that
    // line.
    try {
      lines.push_back(storedAssemblyLine(document, row));
    } catch (const SaveRefused& refused) {
      throw SaveRefused(refused.text(), row);
    }
  }
  // An empty date means today, but a filled one that cannot be read is refused rather than
  // replaced.
  QVariant date = QDate::currentDate();
  if (!document.ed_date.trimmed().isEmpty()) {
    date = shell::sqlDate(document.ed_date);
    if (date.isNull()) throw SaveRefused(QStringLiteral("Неверная дата документа: ") + document.ed_date);
  }
  if (document.ed_osn.size() > receipt_width::FOSN)
    throw SaveRefused(QStringLiteral("Основание длиннее %1 знаков").arg(receipt_width::FOSN));
  // Worked out afresh from the lines instead of trusting the shown texts, and held against the
  // limit before those texts are overwritten.
  const AssemblyTotals totals = assemblyTotals(document);
  if (!totals.purchase.withinLimit() || !totals.retail.withinLimit() || !totals.wholesale.withinLimit())
    throw SaveRefused(QStringLiteral("Сумма документа больше допустимого ") + Currency::limit().toString());
  document.ed_itog_z = document.amountText(totals.purchase);
  document.ed_itog_r = document.amountText(totals.retail);
  document.ed_itog_o = document.amountText(totals.wholesale);

  const WrittenReceipt written = documentKey(db, document.doc_saved, document.ed_num, context.mess(9));
  // The old rows must go before the inserts, which reuse the same number and key; otherwise both
  // sets of lines would stand under one document. If a later step fails, the rollback brings the
  // old rows back.
  if (document.doc_saved) replaceStored(db, written.key, written.number, context);

  // The audit lines go out with the attempt: the restore rebuilds a
  // document from them even when its save did not reach the database.
  const shell::Logs& logs = context.services.logs;
  logs.WriteLogP(assemblyHeaderAuditLine(document, written.number, QDateTime::currentDateTime()));

  // Taken once so that the header and the journal row carry the same time.
  const QTime time = QTime::currentTime();
  const QString firm = storedText(document.firmCode().left(receipt_width::FIRM));
  const int warehouse = document.warehouse();
  try {
    db.exec(QStringLiteral("insert into TDPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FRORDER, "
                           "FOSN, FAVTOR, FPFIRM, FUD) values (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 0)"),
            {written.key, written.number, totals.purchase.toVariant(), totals.retail.toVariant(), date, time, firm,
             warehouse, storedText(document.ed_osn),
             storedText(context.services.session.user_name.left(receipt_width::FAVTOR)), firm});
  } catch (const shell::DbError& error) {
    throw SaveStepFailed(context.mess(9), error);
  }

  const QString lineSql = QStringLiteral(
      "insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FKOD, FDESCR, FIZM, FKOL, FCENAO, FSUMOS, FCENAR, FSUMRS, "
      "FCENAZ, FSUMZS, FNS, FSHKOD, FKOLUP, FUP) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', 1, 1)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const AssemblyStoredLine& line = lines[i];
    // No row is skipped when the lines are collected, so lines[0] is always row 1. The same figure
    // is stored as FNS and picks the cells for the audit line.
    const int row = static_cast<int>(i) + 1;
    try {
      const qint64 key = db.idCounter(QStringLiteral("GEN_TDDPRICHOD_ID"));
      db.execPrepared(lineSql, {key, written.number, line.goods, QString::number(line.goods), line.name, line.unit,
                                line.quantity.toVariant(), line.wholesalePrice.toVariant(),
                                line.wholesaleSum.toVariant(), line.retailPrice.toVariant(), line.retailSum.toVariant(),
                                line.purchasePrice.toVariant(), line.purchaseSum.toVariant(), row});
    } catch (const shell::DbError& error) {
      throw SaveStepFailed(context.mess(10), error);
    }
    logs.WriteLogP(assemblyLineAuditLine(document, row));
  }

  // Written with FREG1 = 0, the state in which replaceStored may still remove it and from which
  // the posting marks it.
  try {
    const qint64 journalKey = db.idCounter(QStringLiteral("GEN_TJPRICHOD_ID"));
    db.exec(QStringLiteral("insert into TJPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FUD, FREG1, FREG2, FREG3, "
                           "FREG4, FPFIRM, FSKLAD) values (?, ?, ?, ?, ?, ?, 0, 0, 2, 0, 0, ?, ?)"),
            {journalKey, written.number, totals.purchase.toVariant(), totals.retail.toVariant(), date, time, firm,
             warehouse});
  } catch (const shell::DbError& error) {
    throw SaveStepFailed(context.mess(6), error);
  }
  return written;
}

// A posted document returns the default outcome without a message. A refusal also leaves the
// default status but fills the detail, while a database failure sets Failed.
SaveOutcome saveAssembly(const ReceiptContext& context, AssemblyDocument& document,
                         const std::function<void()>& hidePicker, const std::function<void()>& hideWindow) {
  SaveOutcome outcome;
  document.save_failed = false;
  if (document.doc_posted) return outcome;
  QString failure;
  try {
    // Read once before the unit opens, so that hiding the picker and the commit mode follow the
    // same value.
    const bool hardCommit = context.settings().commit_it;
    shell::PostingUnit unit(context.db());
    const WrittenReceipt written = writeAssembly(context, document);
    if (hardCommit && hidePicker) hidePicker();
    unit.commit(hardCommit ? shell::PostingUnit::CommitMode::Commit : shell::PostingUnit::CommitMode::CommitRetaining);
    // Reached only when the commit did not throw, so a failed save leaves the document with its
    // former number and saved flag.
    document.ed_num = written.number;
    document.doc_number = written.key;
    document.doc_saved = true;
  } catch (const SaveRefused& refused) {
    failure = refused.text();
    // The operator is put on the line to mend.
    if (refused.row() > 0) document.currentRow = outcome.row = refused.row();
  } catch (const SaveStepFailed& failed) {
    failure = failed.message() + QStringLiteral(": ") + failed.error().text();
    outcome.status = SaveStatus::Failed;
  } catch (const shell::DbError& error) {
    failure = context.mess(6) + QStringLiteral(": ") + error.text();
    outcome.status = SaveStatus::Failed;
  }
  // An empty text is the sign of success, so each handler above has to fill it. The unit is local
  // to the try block and is therefore gone by now.
  if (!failure.isEmpty()) {
    // Told after the unit has rolled back.
    document.save_failed = true;
    outcome.detail = failure;
    context.tell(failure);
    return outcome;
  }
  outcome.status = SaveStatus::Saved;
  // Hidden on success only; after a refusal the window stays for the operator to correct the
  // document.
  if (hideWindow) hideWindow();
  return outcome;
}

}  // namespace receipt
