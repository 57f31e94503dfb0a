/*
 * Adapts the receipt's save to postings and transfers. A save checks the header, brings the cells
 * and the warehouse into the form to be stored, then describes the journal rows, firms and audit
 * line in a RecordShape for the common writer. Preparation has to precede the shape, which takes
 * the arrival warehouse from the document field set there.
 */
#include "receipt/posting_saving.h"

#include "shell/number_text.h"

namespace receipt {

QString postingLineAuditLine(const ReceiptDocument& document, int row) {
  return QStringLiteral("code-") + document.cell(row, ColGoods).trimmed() + QStringLiteral("-price-") +
         shell::loggedNumber(document.cell(row, ColRetailPrice)) + QStringLiteral("-qw-") +
         shell::loggedNumber(document.cell(row, ColQuantity));
}

QString postingHeaderProblem(const ReceiptContext& context, const PostingDocument& document, bool forPosting) {
  const std::optional<int> arrival = document.arrivalWarehouse();
  // Checked only for posting; a plain save lets these gaps through.
  if (forPosting && (!arrival || document.ed_sklad.trimmed().isEmpty() || document.postingFirmCode().isEmpty()))
    return context.mess(20);
  if (document.isTransfer()) {
    // A transfer needs its outflow warehouse even for a plain save. The comparison below is
    // skipped while the arrival is unknown.
    if (!document.outflowWarehouse || document.ed_sklad1.trimmed().isEmpty())
      return QStringLiteral("Не выбран склад расхода: для перемещения нужны оба склада");
    if (arrival && *arrival == *document.outflowWarehouse)
      return QStringLiteral("Склад расхода совпадает со складом прихода: перемещать некуда");
  }
  return {};
}

void preparePostingLines(PostingDocument& document, bool upak) {
  document.warehouse = document.arrivalWarehouse().value_or(0);
  for (int row = 1; row < document.rowCount(); ++row) {
    if (document.cell(row, ColMarkup).trimmed().isEmpty()) document.setCell(row, ColMarkup, QStringLiteral("0"));
    // With upak off the pack size is left alone; only the empty markup is filled.
    if (!upak) continue;
    const std::optional<Currency> quantity = Currency::parse(document.cell(row, ColQuantity).trimmed());
    const std::optional<Currency> packages = Currency::parse(document.cell(row, ColPackages).trimmed());
    // No packages: the pack size the line has stays (no division by zero).
    if (!quantity || !packages || packages->rounded(0).isZero()) continue;
    // The packages are rounded to a whole number before dividing: 10 units in 3 packages give
    // 3.33. A count of 0.4 rounds to 0 and was skipped above.
    document.setCell(row, ColPackSize, document.amountText(quantity->divided(packages->rounded(0)).rounded(2)));
  }
}

RecordShape postingShape(const PostingDocument& document) {
  RecordShape shape;
  shape.ownFirmCode = document.postingFirmCode();
  // A posting has no outside partner, so the own firm stands on both sides.
  shape.counterpartyCode = shape.ownFirmCode;
  shape.journalKind = document.journalKind();
  // The first number tells the journal rows apart: 0 for the arrival, 1 for a transfer's outflow.
  // The package and ledger steps rely on this split.
  shape.journalRows.emplace_back(0, document.warehouse);
  if (document.isTransfer() && document.outflowWarehouse) shape.journalRows.emplace_back(1, *document.outflowWarehouse);
  shape.quantityLengthChecked = false;
  shape.lineAudit = postingLineAuditLine;
  return shape;
}

SaveOutcome SavePostingDocument(const ReceiptContext& context, PostingDocument& document,
                                const std::function<void()>& hidePicker) {
  // A posted document skips the check and the preparation, so its cells reach saveShaped
  // unchanged.
  if (!document.doc_posted) {
    const QString problem = postingHeaderProblem(context, document, false);
    if (!problem.isEmpty()) {
      context.tell(problem);
      document.save_error = true;
      return {SaveStatus::Refused, problem};
    }
    preparePostingLines(document, context.settings().upak);
  }
  return saveShaped(context, document, postingShape(document), hidePicker);
}

}  // namespace receipt
