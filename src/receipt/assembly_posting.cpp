/*
 * Posts an assembly inside one transaction: the document is saved, its journal row claimed, the
 * components written out of stock, and a goods card with an inflow row made for the product.
 * SpeedButton3Click screens the document and passes it to sborka2, which confirms, checks and lets
 * runPosting call writePosting, possibly more than once. PostingState carries data between those
 * calls: the operator's answers survive a repeat, while the saved number and the product key are
 * read only after the commit. Until then the live document gets neither the new number nor the
 * posted mark.
 */
#include "receipt/assembly_posting.h"

#include "catalog/ean13.h"
#include "catalog/goods_record.h"
#include "catalog/goods_saving.h"
#include "receipt/assembly_lines.h"
#include "receipt/assembly_saving.h"
#include "shell/db.h"
#include "shell/drill_points.h"
#include "shell/posted_elsewhere.h"
#include "stock/ledger_rows.h"

namespace receipt {

namespace {

// Thrown inside the unit when the operator cancels a box.
struct BoxCancelled {};

// A box asked until its answer is a whole number above 0.
int askWhole(const ReceiptContext& context, const AssemblyDialogs& dialogs, const QString& caption,
             const QString& prompt, const QString& proposed, const QString& what) {
  // Without an input hook the answer is empty and counts as a cancel, so the loop cannot run on
  // unanswered. "0", "-3", "1.5" and a number too large for int are all told and asked again, with
  // the first proposal rather than the rejected text.
  for (;;) {
    const std::optional<QString> answer = dialogs.input ? dialogs.input(caption, prompt, proposed) : std::nullopt;
    if (!answer) throw BoxCancelled();
    bool whole = false;
    const int value = answer->trimmed().toInt(&whole);
    if (whole && value > 0) return value;
    context.tell(what + QStringLiteral(" «") + answer->trimmed() + QStringLiteral("»: нужно целое число больше нуля"));
  }
}

// Lives in sborka2 across the attempts and holds references, so what they point to must outlast
// the run. answers is filled once and kept; written and cancelled belong to the latest attempt,
// and product is set only when an attempt has written everything.
struct PostingState {
  const ReceiptContext& context;
  AssemblyDocument& document;
  const AssemblyDialogs& dialogs;
  const AssemblyCard& card;
  AssemblyAnswers answers;
  WrittenReceipt written;
  int product = 0;
  bool cancelled = false;
};

// Makes one attempt: a failing step records its reason through attempt.fail and returns at once,
// leaving the rollback to runPosting. The order matters, since the journal and ledger steps work
// by the number that the save has just produced.
void writePosting(PostingState& state, PostingAttempt& attempt) {
  const ReceiptContext& context = state.context;
  AssemblyDocument& document = state.document;
  shell::Db& db = context.db();
  state.cancelled = false;

  // A copy: a repeat after a conflict starts from the document as it was.
  AssemblyDocument saving = document;
  try {
    state.written = writeAssembly(context, saving);
  } catch (const SaveRefused& refused) {
    // Line refusals carry their row and header refusals do not; the row goes to the live document
    // because the copy is dropped.
    if (refused.row() > 0) document.currentRow = refused.row();
    return attempt.fail(refused.text());
  } catch (const SaveStepFailed& failed) {
    return attempt.fail(failed.message(), &failed.error());
  }
  shell::drillPoint("assembly-saved");
  const QString number = state.written.number;
  const int warehouse = document.warehouse();
  try {
    const QString elsewhere = markJournalPosted(db, number);
    if (!elsewhere.isEmpty()) return attempt.fail(elsewhere);
    lockMovedRows(db, number, {warehouse}, false);
  } catch (const shell::DbError& error) {
    // Another desk's claim of the same row: a new transaction (the retry) sees what it made of it.
    return attempt.fail(error.isUpdateConflict() ? shell::postingElsewhereText(number) : context.mess(6), &error);
  }

  std::vector<stock::LedgerRow> rows;
  try {
    // Checked before the outflow rows go in. stockShort lets sborka2 tell the plain reason instead
    // of calling tellFailure.
    if (context.settings().stop_ost && !missingStock(db, number, warehouse).isEmpty()) {
      attempt.stockShort = true;
      return attempt.fail(context.mess(63));
    }
    rows = receiptLedgerRows(db, number, Assembly, 0, QTime::currentTime());
    stock::writeLedgerRows(db, rows);
  } catch (const stock::LedgerRowFailed& failed) {
    return attempt.fail(context.mess(50) + QStringLiteral(" (товар ") + failed.goods() + u')', &failed.error());
  } catch (const shell::DbError& error) {
    return attempt.fail(context.mess(50), &error);
  }
  shell::drillPoint("assembly-outflows-written");

  int key = 0;
  // The key is drawn before the boxes because the name prompt shows it, and the barcode is built
  // from it.
  try {
    key = catalog::nextGoodsKey(db);
  } catch (const shell::DbError& error) {
    return attempt.fail(context.mess(29), &error);
  }
  AssemblyAnswers& answers = state.answers;
  try {
    if (!answers.name) {
      const std::optional<QString> name =
          state.dialogs.input ? state.dialogs.input(context.mess(25), context.mess(26) + QString::number(key), {})
                              : std::nullopt;
      if (!name) throw BoxCancelled();
      answers.name = name->trimmed();
    }
    if (!answers.group)
      answers.group = askWhole(context, state.dialogs, context.mess(70), context.mess(27), QStringLiteral("2"),
                               QStringLiteral("Код группы"));
  } catch (const BoxCancelled&) {
    state.cancelled = true;
    return attempt.fail(context.mess(29));
  }

  // The totals come from the copy, where writeAssembly set them, and become the price of one
  // product whatever quantity is asked later: purchase sums of 40 and 60.50, at two places, give
  // an FCENAZ of 100.50.
  catalog::GoodsCardFields fields;
  fields.FDESCR = *answers.name;
  fields.FCENAZ = saving.ed_itog_z;
  fields.FCENAR = saving.ed_itog_r;
  fields.FCENAO = saving.ed_itog_o;
  fields.FIZM = state.card.unit;
  fields.FKOLUP = QStringLiteral("1");
  fields.FSHKOD = catalog::internalBarcode(QString::number(key)).value_or(QString());
  fields.FIZGOT = fields.FSTRANA = QStringLiteral(" ");
  fields.FDATAV = fields.FSROK = number;
  catalog::GoodsSaveContext cardContext;
  cardContext.isNew = true;
  cardContext.fid = key;
  cardContext.groupFid = *answers.group;
  cardContext.skladFid = warehouse;
  const catalog::GoodsBuild build = catalog::buildGoodsRecord(fields, cardContext, {});
  if (!build.ok) return attempt.fail(QStringLiteral("Карточка сборного товара не записана: ") + build.error);
  try {
    insertGoodsCard(db, build);
  } catch (const shell::DbError& error) {
    return attempt.fail(QStringLiteral("Карточка сборного товара не записана: ") + error.text(), &error);
  }
  shell::drillPoint("assembly-card-written");

  try {
    if (!answers.quantity)
      answers.quantity = askWhole(context, state.dialogs, context.mess(65), context.mess(66), QStringLiteral("1"),
                                  QStringLiteral("Количество"));
  } catch (const BoxCancelled&) {
    state.cancelled = true;
    return attempt.fail(context.mess(29));
  }
  stock::LedgerRow inflow;
  inflow.number = number;
  // The inflow takes the outflow rows' date and time so that both sides of the assembly carry one
  // moment; the clock is used only when there is no outflow row.
  inflow.date = rows.empty() ? QDate::currentDate() : rows.front().date;
  inflow.time = rows.empty() ? QTime::currentTime() : rows.front().time;
  inflow.goods = key;
  inflow.quantity = Currency::fromInt(*answers.quantity);
  inflow.warehouse = warehouse;
  inflow.firmCode = document.vleValue(assembly::VleFirmCode);
  if (!writeProductInflow(context, db, inflow, build, attempt)) return;
  shell::drillPoint("assembly-inflow-written");
  state.product = key;
  shell::drillPoint("assembly-before-commit");
}

}  // namespace

// Only this entry refuses an empty list; sborka2 repeats the posted check but not that one, so
// another caller must see to it first.
PostingResult SpeedButton3Click(const ReceiptContext& context, AssemblyDocument& document,
                                const AssemblyDialogs& dialogs, const AssemblyCard& card,
                                const AssemblyPostingHooks& hooks) {
  if (document.doc_posted) return {};
  if (document.isEmpty()) {
    context.tell(context.mess(31));
    return {};
  }
  return sborka2(context, document, dialogs, card, hooks);
}

// A return before the unit leaves the result at its default status and save_failed as it was. Once
// runPosting starts, save_failed tells how the run ended, and the document is marked posted only
// after a commit.
PostingResult sborka2(const ReceiptContext& context, AssemblyDocument& document, const AssemblyDialogs& dialogs,
                      const AssemblyCard& card, const AssemblyPostingHooks& hooks) {
  PostingResult result;
  if (document.doc_posted) return result;
  if (!context.question({context.mess(23), context.mess(22)})) return result;
  try {
    Itogo(context, document);
  } catch (const shell::DbError&) {
    // The line information only; the totals were worked out.
  }
  if (!context.question({context.mess(14), context.mess(7)})) return result;
  if (document.ed_sklad.trimmed().isEmpty() || document.ed_firm.trimmed().isEmpty() ||
      document.warehouseId().isEmpty() || document.firmCode().isEmpty()) {
    context.tell(context.mess(20));
    return result;
  }

  if (const int row = zeroQuantityLine(document); row > 0) {
    // Refused before the unit: nothing is saved, no card and no row written.
    document.currentRow = row;
    result.reason =
        zeroQuantityText(row, document.cell(row, assembly::ColGoods), document.cell(row, assembly::ColName));
    context.tell(result.reason);
    return result;
  }

  PostingState state{context, document, dialogs, card, {}, {}, 0, false};
  PostingHooks unitHooks;
  unitHooks.processEvents = hooks.processEvents;
  unitHooks.hidePicker = hooks.hidePicker;
  document.save_failed = false;
  const PostingRun run =
      runPosting(context, unitHooks, [&state](PostingAttempt& attempt) { writePosting(state, attempt); });
  result.attempts = run.attempts;
  if (!run.committed) {
    document.save_failed = true;
    result.status = PostingStatus::Failed;
    result.reason = run.attempt.reason;
    // Told only now, after the rollback.
    if (state.cancelled || run.attempt.stockShort) {
      context.tell(result.reason);
    } else {
      tellFailure(context, run, result);
    }
    return result;
  }
  result.status = PostingStatus::Posted;
  result.number = state.written.number;
  // Set only now so that after a failure the document keeps its former number and saved flag, and
  // the next save or posting treats it as it stood.
  document.ed_num = state.written.number;
  document.doc_number = state.written.key;
  document.doc_saved = true;
  document.doc_posted = true;
  document.product = state.product;
  if (hooks.showCostSheet) hooks.showCostSheet(state.product);
  context.tell(context.mess(28));
  return result;
}

}  // namespace receipt
