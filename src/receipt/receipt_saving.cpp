/*
 * Stores a receipt document as one header row in TDPRICHOD, its lines in TDDPRICHOD and one or
 * more rows in TJPRICHOD. The public save functions pass through one private routine, which opens
 * the posting unit, has the records written and commits. Grid text is checked and converted first,
 * then a key is taken or the stored rows are removed, and only then are new rows inserted.
 * Refusals and database errors travel up as exceptions and become a told message and a status in
 * one place. Writing the records never commits by itself, so a caller outside the save routine
 * must hold a unit and commit it.
 */
#include "receipt/receipt_saving.h"

#include "receipt/receipt_lines.h"
#include "shell/db.h"
#include "shell/logs.h"
#include "shell/number_text.h"
#include "shell/posting_unit.h"

#include <QDate>
#include <QTime>
#include <limits>

namespace receipt {

namespace {

// Reads one grid figure through lineFigure, so an empty cell counts as zero and a minus sign is
// refused.
Currency figure(const ReceiptDocument& document, int row, int column, const QString& what) {
  return lineFigure(document.cell(row, column).trimmed(), row, what,
                    QStringLiteral(" не может быть отрицательным: направление задаёт вид операции"));
}

// Units are the value times kScale, so after rounding to a whole number the division leaves no
// remainder. The cast to int does not check the range: wholeFigure does that before calling.
int whole(Currency value) { return static_cast<int>(value.rounded(0).units() / Currency::kScale); }

int wholeFigure(const ReceiptDocument& document, int row, int column, const QString& what) {
  const Currency value = figure(document, row, column, what);
  // Compared before rounding: 2147483647.4 is already refused, so rounding cannot carry the value
  // past the int range.
  if (value > Currency::fromInt(std::numeric_limits<int>::max()))
    throw SaveRefused(lineText(row) + what + QStringLiteral(" слишком велико"));
  return whole(value);
}

// A blank date means today, while a text that cannot be read as a date refuses the save instead of
// silently becoming today.
QVariant documentDate(const ReceiptDocument& document) {
  if (document.ed_date.trimmed().isEmpty()) return QDate::currentDate();
  const QVariant date = shell::sqlDate(document.ed_date);
  if (date.isNull()) throw SaveRefused(QStringLiteral("Неверная дата документа: ") + document.ed_date);
  return date;
}

// The rows of the stored document under `key` make way for the new ones,
// only while its journal row is unposted. Its cash links are handed on.
struct ReplacedLinks {
  // The value for a document saved for the first time. FDOCKASS has no such default: it stays
  // invalid and is written to the journal as a null.
  QVariant FRORDER = 0;
  QVariant FDOCKASS;
};

// The journal row goes first because its delete is the gate: when it is refused, header and lines
// have not been touched. Each of the three steps wraps a database error in its own message, so the
// operator learns which table failed. The links are read before the rows holding them are deleted,
// since the caller writes them into the new rows.
ReplacedLinks replaceStored(shell::Db& db, qint64 key, const QString& number, const QString& journalMessage,
                            const QString& headerMessage, const QString& linesMessage) {
  ReplacedLinks links;
  try {
    QSqlQuery journal =
        db.exec(QStringLiteral("select FREG1, FDOCKASS from TJPRICHOD where FNUMDOC = ? order by FID"), {number});
    if (shell::Db::next(journal)) {
      const QVariant state = journal.value(0);
      links.FDOCKASS = journal.value(1);
      // The test for the unposted state sits in the delete itself, so checking and removing are
      // one statement. When it removes nothing, the state read above only serves to word the
      // refusal.
      const int removed =
          db.exec(QStringLiteral("delete from TJPRICHOD where FNUMDOC = ? and FREG1 = 0"), {number}).numRowsAffected();
      if (removed == 0)
        throw SaveRefused(
            changedElsewhereText(number, state.isNull() ? std::nullopt : std::optional<int>(state.toInt())));
    }
  } catch (const shell::DbError& error) {
    throw SaveStepFailed(journalMessage, error);
  }
  try {
    const QVariant order = db.scalar(QStringLiteral("select FRORDER from TDPRICHOD where FID = ?"), {key});
    // A missing header or a null order keeps the default 0, so the insert never gets a null here.
    if (order.isValid() && !order.isNull()) links.FRORDER = order;
    db.exec(QStringLiteral("delete from TDPRICHOD where FID = ?"), {key});
  } catch (const shell::DbError& error) {
    throw SaveStepFailed(headerMessage, error);
  }
  try {
    // Lines carry the document's number, not its header key, so they are removed by number. This
    // has to happen before the new lines go in under that same number, or they would be deleted
    // too.
    db.exec(QStringLiteral("delete from TDDPRICHOD where FNUMDOC = ?"), {number});
  } catch (const shell::DbError& error) {
    throw SaveStepFailed(linesMessage, error);
  }
  return links;
}

}  // namespace

// Checks run in the order empty, not a number, over the limit, negative. An empty text gives zero
// without a refusal; for "-5" the message is the line, the figure's name, the text and
// `negativeEnd`, with which the caller explains why a minus is not accepted.
Currency lineFigure(const QString& text, int row, const QString& what, const QString& negativeEnd) {
  if (text.isEmpty()) return {};
  const std::optional<Currency> value = Currency::parse(text);
  if (!value) throw SaveRefused(lineText(row) + what + QStringLiteral(" «") + text + QStringLiteral("» — не число"));
  if (!value->withinLimit())
    throw SaveRefused(lineText(row) + what + QStringLiteral(" ") + text + QStringLiteral(" больше допустимого ") +
                      Currency::limit().toString());
  if (*value < Currency()) throw SaveRefused(lineText(row) + what + QStringLiteral(" ") + text + negativeEnd);
  return *value;
}

// Converts one grid row to the values that are stored, or throws SaveRefused with the reason. The
// exception carries no row number at this point; writeReceipt adds it. Names, units and barcodes
// that are too long are cut to the column width, whereas figures are never altered to fit but
// refused.
StoredLine storedLine(const ReceiptDocument& document, int row, bool quantityLengthChecked) {
  StoredLine line;
  const QString quantityText = document.cell(row, ColQuantity).trimmed();
  if (quantityLengthChecked && quantityText.size() > receipt_width::quantityText)
    throw SaveRefused(QStringLiteral("Количество - ") + quantityText);
  const QString key = document.cell(row, ColGoods).trimmed();
  bool ok = false;
  line.goods = key.toInt(&ok);
  // The goods key must be a positive whole number. The code is then made from the parsed key and
  // not from the cell, so "007" gives goods 7 and code "7".
  if (!ok || line.goods <= 0)
    throw SaveRefused(lineText(row) + QStringLiteral("код товара «") + key + QStringLiteral("» — не число"));
  line.code = QString::number(line.goods);
  line.name = storedText(document.cell(row, ColName).trimmed().left(receipt_width::FDESCR));
  line.unit = storedText(document.cell(row, ColUnit).trimmed().left(receipt_width::FIZM));
  line.barcode = storedText(document.cell(row, ColBarcode).trimmed().left(receipt_width::FSHKOD));
  line.quantity = figure(document, row, ColQuantity, QStringLiteral("количество"));
  line.packSize = figure(document, row, ColPackSize, QStringLiteral("количество в упаковке"));
  line.purchasePrice = figure(document, row, ColPurchasePrice, QStringLiteral("цена закупки"));
  line.retailPrice = figure(document, row, ColRetailPrice, QStringLiteral("цена розничная"));
  line.purchaseSum = figure(document, row, ColPurchaseSum, QStringLiteral("сумма закупки"));
  line.retailSum = figure(document, row, ColRetailSum, QStringLiteral("сумма розничная"));
  line.packages = wholeFigure(document, row, ColPackages, QStringLiteral("число упаковок"));
  // The markup is only shown: a text that is no whole number stores 0.
  line.markup = document.cell(row, ColMarkup).trimmed().toInt();
  // The grid row becomes FNS, counted from 1, which lets the stored lines be read back in the
  // order shown.
  line.number = row;
  return line;
}

// Returns the first row whose quantity is empty or zero; 0 can mean "none" because lines start at
// row 1. With quantities "2", "" and "0" the result is 2. A text that is no number is passed over
// here, as storedLine refuses it with its own message.
int zeroQuantityLine(const ReceiptDocument& document) {
  for (int row = 1; row < document.rowCount(); ++row) {
    const QString text = document.cell(row, ColQuantity).trimmed();
    const std::optional<Currency> quantity = text.isEmpty() ? Currency() : Currency::parse(text);
    if (quantity && quantity->isZero()) return row;
  }
  return 0;
}

QString zeroQuantityText(int row, const QString& goods, const QString& name) {
  return lineText(row) + QStringLiteral("нулевое количество не проводится (товар ") + goods.trimmed() +
         QStringLiteral(" «") + name.trimmed() + QStringLiteral("»)");
}

// The restore reads these lines back, so the tags and their order are a format to keep. The sum
// comes from ed_itog_z, which must be brought up to date before the call, as writeReceipt does.
QString headerAuditLine(const ReceiptDocument& document, const QString& number, const QDateTime& moment) {
  return moment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(" ---") +
         QStringLiteral("-Zsaved=-skl-") + QString::number(document.warehouse) + QStringLiteral("-nd-") + number +
         QStringLiteral("-post-") + document.supplierCode() + QStringLiteral("-OSN-") + document.ed_osn +
         QStringLiteral("-sum-") + shell::loggedNumber(document.ed_itog_z);
}

// Takes the grid cells and not the converted line. It is used when the shape brings no audit
// function of its own.
QString lineAuditLine(const ReceiptDocument& document, int row) {
  return QStringLiteral("code-") + document.cell(row, ColGoods).trimmed() + QStringLiteral("-inprice-") +
         shell::loggedNumber(document.cell(row, ColPurchasePrice)) + QStringLiteral("-outprice-") +
         shell::loggedNumber(document.cell(row, ColRetailPrice)) + QStringLiteral("-qw-") +
         shell::loggedNumber(document.cell(row, ColQuantity));
}

// No state stands for a journal without a row or mark, 1 for posted. Every other value gets the
// last wording, which is why save rules out 0 before calling.
QString changedElsewhereText(const QString& number, std::optional<int> state) {
  QString what;
  if (!state)
    what = QStringLiteral("удалён из журнала");
  else if (*state == 1)
    what = QStringLiteral("проведён на другом рабочем месте");
  else
    what = QStringLiteral("удалён в журнале на другом рабочем месте");
  return QStringLiteral("Документ № ") + number + QStringLiteral(" уже ") + what +
         QStringLiteral(": повторно он не сохраняется и не проводится.");
}

// The shape of a plain receipt: only the two firm codes and the kind are set, the rest stays at
// RecordShape's defaults.
RecordShape receiptShape(const ReceiptDocument& document) {
  RecordShape shape;
  shape.ownFirmCode = document.ownFirmCode();
  shape.counterpartyCode = document.supplierCode();
  shape.journalKind = document.cbx_s_p;
  return shape;
}

WrittenReceipt writeReceipt(const ReceiptContext& context, ReceiptDocument& document) {
  return writeReceipt(context, document, receiptShape(document));
}

// Key and number are the same value, once as a number and once as text. A stored document keeps
// its own, read from the shown number: " 125 " gives key 125 and number "125". A new document
// draws the next counter value, and only that one is checked against the width of FNUMDOC.
WrittenReceipt documentKey(shell::Db& db, bool stored, const QString& shownNumber, const QString& counterFailed) {
  WrittenReceipt written;
  if (stored) {
    bool ok = false;
    written.key = shownNumber.trimmed().toLongLong(&ok);
    if (!ok || written.key <= 0) throw SaveRefused(QStringLiteral("Неверный номер документа: ") + shownNumber);
    written.number = QString::number(written.key);
    return written;
  }
  try {
    written.key = db.idCounter(QStringLiteral("GEN_TDPRICHOD_ID"));
  } catch (const shell::DbError& error) {
    throw SaveStepFailed(counterFailed, error);
  }
  written.number = QString::number(written.key);
  if (written.number.size() > receipt_width::FNUMDOC)
    throw SaveRefused(QStringLiteral("Номер документа ") + written.number + QStringLiteral(" длиннее 9 знаков"));
  return written;
}

// Writes all records of the document inside the caller's open transaction and returns the key and
// number used. The totals shown in the document are refreshed on the way, but ed_num and doc_saved
// are left to the caller, who may set them only after the commit. Any exception means that the
// transaction must not be committed, as part of the rows may already be written.
WrittenReceipt writeReceipt(const ReceiptContext& context, ReceiptDocument& document, const RecordShape& shape) {
  shell::Db& db = context.db();
  const QString headerMessage = context.mess(9);
  const QString linesMessage = context.mess(10);
  const QString journalMessage = context.mess(6);

  // Everything that can be refused is checked before the first key is read.
  std::vector<StoredLine> lines;
  // These running totals only guard the limit; the sums that are stored come from receiptSums
  // below. Because they grow line by line, the refusal can name the line at which the document
  // passes the limit.
  Currency purchaseTotal, retailTotal;
  for (int row = 1; row < document.rowCount(); ++row) {
    try {
      lines.push_back(storedLine(document, row, shape.quantityLengthChecked));
    } catch (const SaveRefused& refused) {
      // Thrown again with the row attached, so that save can move the operator to it.
      throw SaveRefused(refused.text(), row);
    }
    const std::optional<Currency> purchase = purchaseTotal.checkedSum(lines.back().purchaseSum);
    const std::optional<Currency> retail = retailTotal.checkedSum(lines.back().retailSum);
    if (!purchase || !retail)
      throw SaveRefused(
          lineText(row) + QStringLiteral("сумма документа больше допустимого ") + Currency::limit().toString(), row);
    purchaseTotal = *purchase;
    retailTotal = *retail;
  }
  const QVariant date = documentDate(document);
  // The basis is refused when too long, not cut like the line texts, and its length is taken
  // untrimmed.
  if (document.ed_osn.size() > receipt_width::FOSN)
    throw SaveRefused(QStringLiteral("Основание длиннее %1 знаков").arg(receipt_width::FOSN));
  const ReceiptSums sums = receiptSums(document);
  document.ed_itog_z = document.amountText(sums.purchase);
  document.ed_itog_r = document.amountText(sums.retail);

  const WrittenReceipt written = documentKey(db, document.doc_saved, document.ed_num, headerMessage);
  ReplacedLinks links;
  // Must come before the inserts, which use the same key and number again.
  if (document.doc_saved)
    links = replaceStored(db, written.key, written.number, journalMessage, headerMessage, linesMessage);

  // The audit lines go out with the attempt: the restore rebuilds a
  // document from them even when its save did not reach the database.
  const shell::Logs& logs = context.services.logs;
  logs.WriteLogP(headerAuditLine(document, written.number, QDateTime::currentDateTime()));

  // Taken once, so header and journal rows carry the same time.
  const QTime time = QTime::currentTime();
  const QString firm = storedText(shape.ownFirmCode.left(receipt_width::FIRM));
  const QString supplier = storedText(shape.counterpartyCode.left(receipt_width::FIRM));
  try {
    // Mind the two firm columns: FFIRM receives the counterparty and FPFIRM the own firm.
    db.exec(QStringLiteral("insert into TDPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FRORDER, "
                           "FOSN, FAVTOR, FPFIRM, FUD) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {written.key, written.number, sums.purchase.toVariant(), sums.retail.toVariant(), date, time, supplier,
             document.warehouse, links.FRORDER, storedText(document.ed_osn),
             storedText(context.services.session.user_name.left(receipt_width::FAVTOR)), firm});
  } catch (const shell::DbError& error) {
    throw SaveStepFailed(headerMessage, error);
  }

  // The values below are bound by position, and the retail price FCENAR comes before the purchase
  // price FCENAZ. FKOLUP is the quantity in a package, FUP the number of packages.
  const QString lineSql = QStringLiteral(
      "insert into TDDPRICHOD (FID, FTOVAR, FKOLUP, FNUMDOC, FDESCR, FCENAR, FCENAZ, FPROZ, FIZM, FSHKOD, FKOD, "
      "FKOL, FNS, FSUMZS, FSUMRS, FUP) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const StoredLine& line = lines[i];
    try {
      // Each save gives the lines new keys, even when the document replaces a stored one, so a
      // line's FID must not be kept as a lasting reference.
      const qint64 key = db.idCounter(QStringLiteral("GEN_TDDPRICHOD_ID"));
      db.execPrepared(lineSql, {key, line.goods, line.packSize.toVariant(), written.number, line.name,
                                line.retailPrice.toVariant(), line.purchasePrice.toVariant(), line.markup, line.unit,
                                line.barcode, line.code, line.quantity.toVariant(), line.number,
                                line.purchaseSum.toVariant(), line.retailSum.toVariant(), line.packages});
    } catch (const shell::DbError& error) {
      throw SaveStepFailed(linesMessage, error);
    }
    // A bad row ends the save, so `lines` has no gaps and index 0 is always grid row 1.
    const int row = static_cast<int>(i) + 1;
    logs.WriteLogP(shape.lineAudit ? shape.lineAudit(document, row) : lineAuditLine(document, row));
  }

  std::vector<std::pair<int, int>> journalRows = shape.journalRows;
  // Without rows from the shape the journal gets a single one for the document's own warehouse.
  // When the shape gives several, they share number, sums and cash link and differ in FREG3 and
  // warehouse.
  if (journalRows.empty()) journalRows.emplace_back(0, document.warehouse);
  try {
    for (const auto& [freg3, warehouse] : journalRows) {
      const qint64 journalKey = db.idCounter(QStringLiteral("GEN_TJPRICHOD_ID"));
      // FREG1 starts as 0, unposted: the state that replaceStored requires before it lets a
      // document be saved again.
      db.exec(
          QStringLiteral("insert into TJPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FUD, FREG1, FREG2, FREG3, "
                         "FREG4, FPFIRM, FDOCKASS, FSKLAD) values (?, ?, ?, ?, ?, ?, 0, 0, ?, ?, 0, ?, ?, ?)"),
          {journalKey, written.number, sums.purchase.toVariant(), sums.retail.toVariant(), date, time,
           shape.journalKind, freg3, firm,
           links.FDOCKASS.isValid() ? links.FDOCKASS : QVariant(QMetaType::fromType<int>()), warehouse});
    }
  } catch (const shell::DbError& error) {
    throw SaveStepFailed(journalMessage, error);
  }
  return written;
}

namespace {

// Turns every result of writing into a SaveOutcome, and tells the operator whatever stopped it.
// The unit lives inside the try block, so it is gone before a handler runs and no message waits on
// the operator while it is open.
SaveOutcome save(const ReceiptContext& context, ReceiptDocument& document, const RecordShape& shape,
                 const std::function<void()>& hidePicker) {
  SaveOutcome outcome;
  document.save_error = false;
  // A posted document is turned away before any transaction opens, and save_error stays false
  // because no save was tried.
  if (document.doc_posted) {
    outcome.detail = context.mess(21);
    context.tell(outcome.detail);
    return outcome;
  }
  const auto refuse = [&](const QString& text, SaveStatus status) {
    document.save_error = true;
    outcome.status = status;
    outcome.detail = text;
    context.tell(text);
    return outcome;
  };
  QString message;
  try {
    const bool hardCommit = context.settings().commit_it;
    shell::PostingUnit unit(context.db());
    const WrittenReceipt written = writeReceipt(context, document, shape);
    if (hardCommit && hidePicker) hidePicker();
    unit.commit(hardCommit ? shell::PostingUnit::CommitMode::Commit : shell::PostingUnit::CommitMode::CommitRetaining);
    // Set only once the commit has succeeded. After a failure a new document still counts as
    // unsaved, and the next try draws another number instead of looking for rows that were never
    // committed.
    document.ed_num = written.number;
    document.doc_saved = true;
  } catch (const SaveRefused& refused) {
    // The operator is put on the line to mend.
    if (refused.row() > 0) document.currentRow = outcome.row = refused.row();
    return refuse(refused.text(), SaveStatus::Refused);
  } catch (const SaveStepFailed& failed) {
    // Another desk changed the stored document after this transaction
    // began: the conflict ended the transaction, and its journal row as it
    // is now says what became of it.
    if (failed.error().isUpdateConflict() && document.doc_saved) {
      try {
        const QString number = document.ed_num.trimmed();
        // A document can have several journal rows, and the maximum lets a posted one show: states
        // 0 and 1 give 1. With no rows left the query gives null, which is told as removed from
        // the journal.
        const QVariant state =
            context.db().scalar(QStringLiteral("select max(FREG1) from TJPRICHOD where FNUMDOC = ?"), {number});
        // State 0 means the document is still unposted, so the conflict is told as an ordinary
        // failure below.
        if (!state.isValid() || state.isNull() || state.toInt() != 0)
          return refuse(changedElsewhereText(number, state.isNull() ? std::nullopt : std::optional<int>(state.toInt())),
                        SaveStatus::Refused);
      } catch (const shell::DbError&) {
        // The failure below is all there is to tell.
      }
    }
    return refuse(failed.message(), SaveStatus::Failed);
  } catch (const shell::DbError& error) {
    // Reached by database errors outside the wrapped steps, such as one from the commit itself.
    return refuse(context.mess(6) + QStringLiteral(": ") + error.text(), SaveStatus::Failed);
  }
  outcome.status = SaveStatus::Saved;
  return outcome;
}

}  // namespace

// The question that comes before a save; the save functions do not ask it themselves. Totals are
// refreshed first, so the operator answers with current sums in view. `showTotals` is called
// without a test and must not be empty.
bool saveWanted(const ReceiptContext& context, const ReceiptDocument& document,
                const std::function<void()>& showTotals) {
  if (document.doc_posted) return false;
  if (document.isEmpty()) {
    context.tell(context.mess(31));
    return false;
  }
  showTotals();
  return context.question({context.mess(8), context.mess(7)});
}

SaveOutcome SavePrichod(const ReceiptContext& context, ReceiptDocument& document,
                        const std::function<void()>& hidePicker) {
  return save(context, document, receiptShape(document), hidePicker);
}

// Takes the same path as SavePrichod: whether stored rows are replaced depends on the document's
// doc_saved alone.
SaveOutcome ReSavePrichod(const ReceiptContext& context, ReceiptDocument& document,
                          const std::function<void()>& hidePicker) {
  return save(context, document, receiptShape(document), hidePicker);
}

// For documents that need other firm codes, journal rows or audit lines than receiptShape gives.
SaveOutcome saveShaped(const ReceiptContext& context, ReceiptDocument& document, const RecordShape& shape,
                       const std::function<void()>& hidePicker) {
  return save(context, document, shape, hidePicker);
}

// Copies prices from the saved lines, not from the grid, so the document must be written first; it
// runs in the caller's transaction. When goods stand on several lines the last one read wins:
// purchase prices 10 and then 12 leave 12 on the card. `byLineNumber` therefore decides which
// price stays, not just the reading order.
void writeLinePrices(shell::Db& db, const QString& number, bool byLineNumber) {
  QSqlQuery lines =
      db.exec(QStringLiteral("select FTOVAR, FCENAZ, FCENAR from TDDPRICHOD where FNUMDOC = ? order by ") +
                  (byLineNumber ? QStringLiteral("FNS, FID") : QStringLiteral("FID")),
              {number});
  // All lines are read before the first card is updated. The values stand in the order of the
  // update's placeholders, with the goods key last.
  std::vector<QVariantList> prices;
  while (shell::Db::next(lines))
    prices.push_back({shell::Currency::fromVariant(lines.value(1)).toVariant(),
                      shell::Currency::fromVariant(lines.value(2)).toVariant(), lines.value(0)});
  for (const QVariantList& values : prices)
    db.execPrepared(QStringLiteral("update TNOMENKL set FCENAZ = ?, FCENAR = ? where FID = ?"), values);
}

}  // namespace receipt
