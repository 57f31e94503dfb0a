/*
 * Loads a stored document into a StoredReceipt and copies it into the document object of a window.
 * Both read functions go through readCommitted(), which takes the key, posted mark and kind from a
 * committed read and lets readRest() add the journal totals, header, names and lines. The fill
 * functions take their stored values from that StoredReceipt and run no query of their own. The
 * two reopening functions share fillReopenedHeader(), while a copy starts from newDocumentHeader()
 * and takes over selected values.
 */
#include "receipt/receipt_journal_documents.h"

#include "receipt/receipt_journal.h"
#include "receipt/receipt_opening.h"
#include "shell/committed_read.h"
#include "shell/db.h"

namespace receipt {

namespace {

// Null becomes an empty string, so a missing value shows as a blank cell.
QString text(const QVariant& value) { return value.isNull() ? QString() : value.toString().trimmed(); }

// A stored amount as the grid shows it: at most four decimals.
QString amountText(const QVariant& value) {
  // Null stays blank here too, which keeps a missing amount distinct from a stored zero.
  return value.isNull() ? QString() : Currency::fromVariant(value).toString();
}

// Needs journalKey and freg2 already set. The journal row must be read first, because its number
// is the key of the header, outflow and line queries.
void readRest(shell::Db& db, StoredReceipt& stored) {
  shell::PreparedQuery journal = db.execPrepared(
      QStringLiteral("select FNUMDOC, FDATE, FTIME, FSUMZ, FSUMR from TJPRICHOD where FID = ?"), {stored.journalKey});
  if (journal.next()) {
    stored.number = text(journal.value(0));
    stored.date = journal.value(1).toDate();
    stored.time = journal.value(2).toTime();
    stored.purchaseTotal = Currency::fromVariant(journal.value(3));
    stored.retailTotal = Currency::fromVariant(journal.value(4));
  }
  shell::PreparedQuery header = db.execPrepared(
      QStringLiteral("select first 1 FSCLAD, FPFIRM, FFIRM, FOSN, FAVTOR from TDPRICHOD where FNUMDOC = ?"),
      {stored.number});
  if (header.next()) {
    // Tells a missing header apart from one whose fields are empty; without a header the warehouse
    // stays 0 and the names stay blank.
    stored.headerFound = true;
    stored.warehouse = header.value(0).toInt();
    stored.ownFirmCode = text(header.value(1));
    stored.supplierCode = text(header.value(2));
    stored.basis = text(header.value(3));
    stored.author = text(header.value(4));
    stored.warehouseName = warehouseName(db, stored.warehouse);
    stored.ownFirmName = firmName(db, stored.ownFirmCode);
    stored.supplierName = firmName(db, stored.supplierCode);
  }
  // Only the two transfer kinds look for an outflow row. The optional stays unset when there is
  // none, so no warehouse key has to stand for "missing".
  if (stored.freg2 == 4 || stored.freg2 == kTransferJournalKind) {
    const QVariant outflow = db.scalarPrepared(
        QStringLiteral("select first 1 FSKLAD from TJPRICHOD where FNUMDOC = ? and FREG3 = 1"), {stored.number});
    if (outflow.isValid() && !outflow.isNull()) {
      stored.outflowWarehouse = outflow.toInt();
      stored.outflowWarehouseName = warehouseName(db, outflow.toInt());
    }
  }
  // FID settles the order of lines with equal FNS, so repeated readings give the same sequence.
  shell::PreparedQuery lines = db.execPrepared(
      QStringLiteral("select FTOVAR, FDESCR, FIZM, FUP, FKOL, FCENAZ, FPROZ, FCENAR, FSUMZS, FSUMRS, FSHKOD, FKOLUP "
                     "from TDDPRICHOD where FNUMDOC = ? order by FNS, FID"),
      {stored.number});
  while (lines.next()) {
    StoredReceiptLine line;
    line.goods = lines.value(0).toInt();
    line.name = text(lines.value(1));
    line.unit = text(lines.value(2));
    line.packages = text(lines.value(3));
    line.quantity = amountText(lines.value(4));
    line.purchasePrice = amountText(lines.value(5));
    line.markup = text(lines.value(6));
    line.retailPrice = amountText(lines.value(7));
    line.purchaseSum = amountText(lines.value(8));
    line.retailSum = amountText(lines.value(9));
    line.barcode = text(lines.value(10));
    line.packSize = amountText(lines.value(11));
    // Quantity and retail price are kept a second time as Currency, so a calculation need not
    // parse the display texts back.
    line.quantityAmount = Currency::fromVariant(lines.value(4));
    line.retailAmount = Currency::fromVariant(lines.value(7));
    stored.lines.push_back(std::move(line));
  }
}

// Existing lines are cleared first, so filling replaces and never appends to an earlier document.
void fillLines(const StoredReceipt& stored, ReceiptDocument& document, bool withSeries) {
  document.clearLines();
  for (const StoredReceiptLine& line : stored.lines) {
    const int row = document.appendLine();
    // The number shown is the new row, not the stored FNS, which the query uses just for sorting:
    // stored numbers 1, 3, 4 show as 1, 2, 3.
    document.setCell(row, ColNumber, QString::number(row));
    document.setCell(row, ColGoods, QString::number(line.goods));
    document.setCell(row, ColName, line.name);
    document.setCell(row, ColUnit, line.unit);
    document.setCell(row, ColPackages, line.packages);
    document.setCell(row, ColQuantity, line.quantity);
    document.setCell(row, ColPurchasePrice, line.purchasePrice);
    document.setCell(row, ColMarkup, line.markup);
    document.setCell(row, ColRetailPrice, line.retailPrice);
    document.setCell(row, ColPurchaseSum, line.purchaseSum);
    document.setCell(row, ColRetailSum, line.retailSum);
    document.setCell(row, ColBarcode, line.barcode);
    document.setCell(row, ColPackSize, line.packSize);
    // A reopened document gets the goods key in this cell; a copy leaves the cell as appendLine()
    // made it.
    if (withSeries) document.setCell(row, ColSeries, QString::number(line.goods));
  }
  // Goods lines start at row 1, so row 0 means that none of them is current.
  document.currentRow = 0;
}

// The firm's name is held twice, in the VLE row and in ed_firm, and both have to be set together.
void fillFirms(const StoredReceipt& stored, ReceiptDocument& document) {
  document.setVle(VleFirmCode, QStringLiteral("Firm1"), stored.ownFirmCode);
  document.setVle(VleFirmName, QStringLiteral("Namefirm1"), stored.ownFirmName);
  document.ed_firm = stored.ownFirmName;
}

// Common to both windows. The document counts as saved under its own number, and doc_posted
// follows freg1, which is 1 only for a posted row.
void fillReopenedHeader(const StoredReceipt& stored, ReceiptDocument& document) {
  document.doc_saved = true;
  document.doc_posted = stored.posted();
  document.save_error = false;
  document.ed_num = stored.number;
  document.ed_date = stored.date.toString(QStringLiteral("dd.MM.yyyy"));
  document.ed_osn = stored.basis;
  document.warehouse = stored.warehouse;
  fillFirms(stored, document);
  // Only the unposted view shows the totals in its editable fields.
  document.ed_itog_z = stored.posted() ? QString() : stored.purchaseTotal.toString();
  document.ed_itog_r = stored.posted() ? QString() : stored.retailTotal.toString();
  fillLines(stored, document, true);
}

// The journal row as committed: its key, posted mark and kind, then the rest.
std::optional<StoredReceipt> readCommitted(shell::Db& db, const QString& condition, const QString& order,
                                           const QString& keyType, const QVariant& key) {
  // These three fields come from the committed read and readRest() does not load them again, so
  // posted() and window() rest on that state even if db's own transaction sees older data.
  const auto state = shell::readCommittedRow(db, QStringLiteral("TJPRICHOD"),
                                             {QStringLiteral("FID"), QStringLiteral("FREG1"), QStringLiteral("FREG2")},
                                             condition, key, order, keyType);
  // A row that is gone or doesn't meet the condition ends the reading here, before the header or
  // lines are queried.
  if (!state) return std::nullopt;
  StoredReceipt stored;
  stored.journalKey = state->at(0).toLongLong();
  stored.freg1 = state->at(1).toInt();
  stored.freg2 = state->at(2).toInt();
  readRest(db, stored);
  return stored;
}

}  // namespace

// Kind 4 is also a transfer but opens in the receipt window; only kinds 5 and 7 go to the posting
// window.
StoredWindow windowOfKind(int freg2) {
  return freg2 == kPostingJournalKind || freg2 == kTransferJournalKind ? StoredWindow::Posting : StoredWindow::Receipt;
}

std::optional<StoredReceipt> readStoredReceipt(shell::Db& db, qint64 journalKey) {
  return readCommitted(db, QStringLiteral("FID = : K"), {}, QStringLiteral("integer"), journalKey);
}

std::optional<StoredReceipt> readPostedReceipt(shell::Db& db, const QString& number) {
  // A transfer has two journal rows under one number. Sorting by FREG3 puts a row with a lower
  // value ahead of the outflow row, whose FREG3 is 1, and FID settles a tie.
  return readCommitted(db, QStringLiteral("FNUMDOC = : K and FREG1 = 1"), QStringLiteral("FREG3, FID"),
                       QStringLiteral("varchar(255)"), number.trimmed());
}

void fillReopenedReceipt(const StoredReceipt& stored, ReceiptDocument& document) {
  fillReopenedHeader(stored, document);
  // A kind outside Purchase to Transfer leaves the selector at its present value instead of giving
  // it a number from outside that range.
  document.cbx_s_p = stored.freg2 >= Purchase && stored.freg2 <= Transfer ? stored.freg2 : document.cbx_s_p;
  // The lock and the destination warehouse may remain from the document shown before, so both are
  // reset explicitly.
  document.kindLocked = false;
  document.destinationWarehouse.reset();
  document.setVle(VleSupplierCode, QStringLiteral("Postav"), stored.supplierCode);
  document.setVle(VleSupplierName, QStringLiteral("Namepostav"), stored.supplierName);
  document.ed_post = stored.supplierName;
}

void fillReopenedPosting(const StoredReceipt& stored, PostingDocument& document) {
  fillReopenedHeader(stored, document);
  // The second entry stands for a transfer, the first for every other kind.
  document.ComboBox1 = stored.freg2 == kTransferJournalKind ? 1 : 0;
  document.setVle(VleWarehouseKey, QStringLiteral("sklad1"), QString::number(stored.warehouse));
  document.setVle(VleWarehouseName, QStringLiteral("Namesklad1"), stored.warehouseName);
  document.ed_sklad = stored.warehouseName;
  document.outflowWarehouse = stored.outflowWarehouse;
  // The name is shown only together with a key, so a document without an outflow warehouse clears
  // what the field held before.
  document.ed_sklad1 = stored.outflowWarehouse ? stored.outflowWarehouseName : QString();
  document.posting_done = false;
}

void fillReceiptCopy(const StoredReceipt& stored, ReceiptDocument& document, const QDateTime& now,
                     const QString& basis) {
  // Must run first: the values set below then stand whatever the new header put in those fields.
  newDocumentHeader(document, now, basis);
  // The copy is a purchase whatever kind the source had. The source's number, date and totals are
  // not carried over.
  document.cbx_s_p = Purchase;
  document.kindLocked = false;
  document.destinationWarehouse.reset();
  document.warehouse = stored.warehouse;
  fillFirms(stored, document);
  document.setVle(VleSupplierCode, QStringLiteral("Postav"), stored.supplierCode);
  document.setVle(VleSupplierName, QStringLiteral("Namepostav"), stored.supplierName);
  document.ed_post = stored.supplierName;
  fillLines(stored, document, false);
}

}  // namespace receipt
