/*
 * Posts a posting or transfer: the document is saved, its journal rows marked, and its ledger rows
 * and prices written in one transaction. The post command clears posting_done and calls
 * ProvedPrichod, which checks the document, prepares its lines and gives writePosting to
 * runPosting as the work of one attempt. A PostingStep carries the number and the refusal out of
 * the attempts, and a DocumentState puts the document back between them. Ledger rows are built
 * from the stored lines, not from the grid, so the save has to come first. Package rows follow in
 * a separate unit, after the posting is committed.
 */
#include "receipt/posting_posting.h"

#include "receipt/posting_lines.h"
#include "receipt/posting_packages.h"
#include "receipt/posting_saving.h"
#include "receipt/receipt_saving.h"
#include "shell/db.h"
#include "shell/drill_points.h"
#include "shell/posted_elsewhere.h"

namespace receipt {

namespace {

// The document as it stood before the post command: a rolled-back attempt
// leaves it so, and a new attempt starts from it.
struct DocumentState {
  // Only the number and the saved flag are put back; other changes, such as currentRow or the
  // prepared cells, stay after a failure.
  QString ed_num;
  bool doc_saved = false;

  explicit DocumentState(const PostingDocument& document) : ed_num(document.ed_num), doc_saved(document.doc_saved) {}
  void restore(PostingDocument& document) const {
    document.ed_num = ed_num;
    document.doc_saved = doc_saved;
  }
};

// Shared by all attempts of one post command. It holds references to the caller's objects, so it
// must not outlive ProvedPrichod's locals.
struct PostingStep {
  const ReceiptContext& context;
  PostingDocument& document;
  const DocumentState& before;
  bool refused = false;  // the input or another desk's work refused it: no 13/19
  QString number;
};

void writePosting(PostingStep& step, PostingAttempt& attempt) {
  const ReceiptContext& context = step.context;
  const shell::Settings& settings = context.settings();
  shell::Db& db = context.db();
  PostingDocument& document = step.document;
  // Needed on a retry: after the rollback, a number or saved flag left by the last attempt could
  // describe a record that is not stored. The refusal is cleared too, so that the last attempt
  // alone decides which messages are told.
  step.before.restore(document);
  step.refused = false;

  try {
    step.number = writeReceipt(context, document, postingShape(document)).number;
  } catch (const SaveRefused& refused) {
    step.refused = true;
    // Moves the grid to the line that was refused; a row of 0 means the refusal concerns no single
    // line.
    if (refused.row() > 0) document.currentRow = refused.row();
    attempt.fail(refused.text());
    return;
  } catch (const SaveStepFailed& failed) {
    // Another desk changed the stored document meanwhile: a new transaction
    // (the retry) sees whether it posted it.
    attempt.fail(
        failed.error().isUpdateConflict() ? shell::postingElsewhereText(document.ed_num.trimmed()) : failed.message(),
        &failed.error());
    return;
  }
  shell::drillPoint("receipt-saved");

  const std::optional<int> outflow =
      document.isTransfer() ? document.outflowWarehouse : std::optional<int>(std::nullopt);
  try {
    // A transfer changes stock in both warehouses, so the rows of both are locked before the
    // document is marked and the stock steps run.
    std::vector<int> warehouses{document.warehouse};
    if (outflow) warehouses.push_back(*outflow);
    lockMovedRows(db, step.number, warehouses, false);
    // The condition FREG1 = 0 lets only one desk post the document. The due mark is set by the
    // same statement, so it is committed or rolled back with the posting; with upak off it is 0
    // and writePackageRows later finds nothing to do.
    const int marked =
        db.exec(QStringLiteral("update TJPRICHOD set FREG1 = 1, FREG4 = ? where FNUMDOC = ? and FREG1 = 0"),
                {settings.upak ? kPackagesDue : 0, step.number})
            .numRowsAffected();
    if (marked == 0) {
      // The maximum is null when the document has no journal rows left, which is passed on as "no
      // state"; otherwise the state found goes into the message.
      const QVariant state =
          db.scalar(QStringLiteral("select max(FREG1) from TJPRICHOD where FNUMDOC = ?"), {step.number});
      step.refused = true;
      attempt.fail(
          changedElsewhereText(step.number, state.isNull() ? std::nullopt : std::optional<int>(state.toInt())));
      return;
    }
  } catch (const shell::DbError& error) {
    // Another desk's claim of the same rows: its posting is under way or has
    // just committed; a new transaction (the retry) sees which.
    attempt.fail(error.isUpdateConflict() ? shell::postingElsewhereText(step.number) : context.mess(6), &error);
    return;
  }

  // A posting brings goods in, like a purchase; a transfer takes them out
  // of the outflow warehouse, all lines of one goods item together.
  writeStockSteps(
      context, step.number, outflow, [&] { return postingLedgerRows(db, step.number, outflow, QTime::currentTime()); },
      settings.avt_cena == u"1", true, attempt);
}

}  // namespace

std::vector<stock::LedgerRow> postingLedgerRows(shell::Db& db, const QString& number, std::optional<int> outflow,
                                                const QTime& time) {
  QSqlQuery header =
      db.exec(QStringLiteral("select FNUMDOC, FDATE, FSCLAD, FPFIRM from TDPRICHOD where FNUMDOC = ?"), {number});
  if (!shell::Db::next(header))
    throw shell::DbError(QStringLiteral("Сохранённый документ не найден"), QString(), number);
  // Carries the header values common to all lines and is handed to forEachLedgerLine as the base
  // of their rows.
  stock::LedgerRow row;
  row.number = header.value(0).toString().trimmed();
  row.date = header.value(1).toDate();
  row.time = time;
  row.warehouse = header.value(2).toInt();  // the arrival's
  row.firmCode = header.value(3).toString().trimmed();
  row.document = stock::LedgerDocument::Posting;
  row.direction = stock::Direction::In;

  std::vector<stock::LedgerRow> rows;
  forEachLedgerLine(db, number, QStringLiteral("FNS, FID"), row, [&](const stock::LedgerRow& line) {
    rows.push_back(line);
    // The outflow row is a copy differing only in warehouse, document kind and direction, and
    // directly follows its arrival row: two lines give in 1, out 1, in 2, out 2.
    if (outflow) {
      stock::LedgerRow out = line;
      out.warehouse = *outflow;
      out.document = stock::LedgerDocument::TransferOut;
      out.direction = stock::Direction::Out;
      rows.push_back(out);
    }
  });
  return rows;
}

PostingResult ProvedPrichod(const ReceiptContext& context, PostingDocument& document, const PostingHooks& hooks) {
  PostingResult result;
  if (!postingWanted(context, document, [&] { Itogo(context, document); })) return result;
  const QString problem = postingHeaderProblem(context, document, true);
  if (!problem.isEmpty()) {
    result.reason = problem;
    context.tell(problem);
    return result;
  }
  if (refuseZeroQuantity(context, document, result)) return result;
  // Done once, before the attempts, as they do not undo cell changes. It also sets
  // document.warehouse, which writePosting and postingShape read.
  preparePostingLines(document, context.settings().upak);

  const DocumentState before(document);
  PostingStep step{context, document, before, false, QString()};
  const PostingRun run = runPosting(context, hooks, [&step](PostingAttempt& attempt) { writePosting(step, attempt); });
  result.attempts = run.attempts;
  if (!run.committed) {
    before.restore(document);
    document.save_error = true;
    result.status = PostingStatus::Failed;
    result.reason = run.attempt.reason;
    context.tell(result.reason);
    // The general failure text is a second message after the reason, left out when the stock or a
    // refusal already explains it.
    if (!run.attempt.stockShort && !step.refused) context.tell(context.mess(19));
    return result;
  }
  shell::drillPoint("receipt-committed");

  result.status = PostingStatus::Posted;
  result.number = step.number;
  // The document takes the number and the posted flags only here, once the commit has succeeded.
  document.ed_num = step.number;
  document.doc_saved = true;
  document.doc_posted = true;
  document.save_error = false;

  // Asked after the commit, so the answer affects the window alone and cannot undo the posting.
  const bool close = context.question({context.mess(18), context.mess(17)});
  if (close) {
    // The document is still written to after this hook, so closing the window must not destroy it
    // at once.
    if (hooks.closeWindow) hooks.closeWindow();
  } else if (context.settings().commit_it && hooks.showPosted) {
    hooks.showPosted(result.number);
  }
  document.posting_done = true;
  return result;
}

PostCommandResult SpeedButton3Click(const ReceiptContext& context, PostingDocument& document,
                                    const PostingHooks& hooks) {
  PostCommandResult result;
  if (document.doc_posted) return result;
  if (document.isEmpty()) {
    context.tell(context.mess(31));
    return result;
  }
  // Cleared first, or the true left by an earlier posting would let the package step run after a
  // declined or failed one.
  document.posting_done = false;
  result.posting = ProvedPrichod(context, document, hooks);
  if (!document.posting_done || !context.settings().upak) return result;
  QString error;
  // The posting is already committed, so a failure here leaves it in place with its rows still
  // due, and writeDuePackageRows can write them at the next start.
  const PackagesStatus packages = writePackageRows(context, result.posting.number, &error);
  result.packagesWritten = packages == PackagesStatus::Written;
  if (packages == PackagesStatus::Failed) {
    result.packagesFailed = true;
    context.tell(packagesFailureText());
  }
  return result;
}

}  // namespace receipt
