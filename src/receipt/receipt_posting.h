// Posting a receipt (ProvedPrichod): the committed save, then stock check, ledger rows, prices, cash order and journal
// in one posting unit.
#pragma once

#include "receipt/receipt_context.h"
#include "receipt/receipt_document.h"
#include "stock/ledger_rows.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace receipt {

// What the window does around and after a posting; an empty hook does nothing.
struct PostingHooks {
  std::function<void()> hidePicker;     // commit_it: the goods picker hides before the commit
  std::function<void()> processEvents;  // what waits in the window system runs inside the unit
  std::function<void()> closeWindow;    // the receipt window closes, the main window takes the focus
  // The follow-up write-off: the window's new-document reset, after which
  // the core sets the kind and the counterparty.
  std::function<void()> newDocument;
  std::function<void(const QString& number)> showPosted;  // the posted document read-only
};

enum class PostingStatus {
  Posted,      // every row written and committed
  NotStarted,  // cancelled, already posted, no counterparty or firm, the save refused: nothing posted
  Failed,      // rolled back; the document saved before stays saved and unposted
};

struct PostingResult {
  PostingStatus status = PostingStatus::NotStarted;
  QString number;     // the receipt's number once saved
  int cashOrder = 0;  // TKASSAR key, 0 when none was written
  int attempts = 0;   // transactions the posting needed
  QString reason;     // what failed
};

// The lines of the saved receipt-type document `number` in the order
// `orderBy` (its columns, "FID" or "FNS, FID"): each line's goods,
// quantity, packages, prices, sums and line number laid over `row`, which
// `take` gets.
void forEachLedgerLine(shell::Db& db, const QString& number, const QString& orderBy, stock::LedgerRow row,
                       const std::function<void(const stock::LedgerRow& line)>& take);

// The ledger rows of the saved receipt `number` of kind `kind`: one (1,1)
// row per line for a purchase, (1,2) for the other kinds, and for a
// transfer per line a (1,2) row out of the receipt's warehouse followed by
// a (5,1) row into `destination`. Dated by the header, timed `time`.
std::vector<stock::LedgerRow> receiptLedgerRows(shell::Db& db, const QString& number, int kind, int destination,
                                                const QTime& time);

// stop_ost: the goods of the saved receipt whose summed quantity exceeds
// their balance in the warehouse (kept rows), as "key" texts.
QStringList missingStock(shell::Db& db, const QString& number, int warehouse);

// The save that comes first and commits: a receipt typed by hand is never
// lost to a failed posting or a stop. False when it did not save (told;
// result.status Failed when the database refused).
bool saveForPosting(const ReceiptContext& context, ReceiptDocument& document, PostingResult& result);

// One transaction of a posting: what failed in it.
struct PostingAttempt {
  QString reason;
  bool conflict = false;    // a step met another desk's update
  bool stockShort = false;  // stop_ost refused
  int cashOrder = 0;

  void fail(const QString& text, const shell::DbError* error = nullptr);
};

// The stock steps of a receipt-type posting inside its unit: with stop_ost
// the stock of `checkedWarehouse` (none: no check) against the saved lines
// (13/63), the ledger rows `rows()` written, then with `prices` the lines'
// prices into their goods cards (`writeLinePrices`). A failure is told into
// `attempt` (13/50, with the goods of a failing ledger row); false then.
bool writeStockSteps(const ReceiptContext& context, const QString& number, std::optional<int> checkedWarehouse,
                     const std::function<std::vector<stock::LedgerRow>()>& rows, bool prices, bool byLineNumber,
                     PostingAttempt& attempt);

// Runs `write` in a posting unit and commits it (commit_it: hard, after
// hidePicker; else retaining) unless it failed; after an update conflict
// again in a new transaction, up to sale::kPostingAttempts. The last
// attempt and the transactions tried are returned; nothing is told.
struct PostingRun {
  bool committed = false;
  PostingAttempt attempt;
  int attempts = 0;
};
PostingRun runPosting(const ReceiptContext& context, const PostingHooks& hooks,
                      const std::function<void(PostingAttempt&)>& write);

// Takes at once the rows a posting of `number` will change that other desks
// change too: the kept balance rows of its goods in `warehouses` and, with
// `cash`, the cash book's lock row. A desk's work committed since the
// transaction began is met here, before anything is written, and a desk
// that comes later waits for this one instead of undoing it.
void lockMovedRows(shell::Db& db, const QString& number, const std::vector<int>& warehouses, bool cash);

// Marks the journal row of `number` posted, only while it is unposted; the
// text saying what another desk made of it when no row changed, else empty.
QString markJournalPosted(shell::Db& db, const QString& number);

// The failure of a run told to the operator: the reason, and 13/19 unless
// the stock check refused.
void tellFailure(const ReceiptContext& context, const PostingRun& run, PostingResult& result);

// The end of a purchase receipt's run (its posting, an assembly from it):
// the transactions tried into `result`; a failed run marks the document's
// save failed and is told (tellFailure); a committed one makes the result
// and the document posted. True when the run committed.
bool settleRun(const ReceiptContext& context, ReceiptDocument& document, const PostingRun& run, PostingResult& result);

// A line with nothing to move (zeroQuantityLine) refuses the posting before
// anything is saved or written: told naming the line and its goods, the
// line made the current one, the reason in `result`. True when refused.
bool refuseZeroQuantity(const ReceiptContext& context, ReceiptDocument& document, PostingResult& result);

// The first steps of a posting in the receipt-type documents: the totals
// brought up to date by `totals` (a database error there touches the side
// labels only: the sums the posting stores are worked out), 13/7 asked under
// 13/14, a posted document refused (13/21). True when the posting goes on.
bool postingWanted(const ReceiptContext& context, const ReceiptDocument& document, const std::function<void()>& totals);

// ProvedPrichod: confirms (13/7), refuses a posted document (13/21), a
// missing counterparty or own firm (13/20), a transfer without a
// destination or into its own warehouse, a line of quantity 0 (nothing
// saved or written); saves and commits the document
// (a receipt typed by hand is never lost to a failed posting); then in one
// posting unit marks its journal row posted (only while unposted: else
// another desk posted it), checks the stock (stop_ost, kinds other than a
// purchase; 13/63), writes the ledger rows, the purchase's prices
// (avt_cena "1") and the supplier's cash order (velokass, purchase), and
// commits. Any failure rolls the unit back (13/19 with the reason, but the
// stock check); an update conflict with another desk is posted again in a
// new transaction, up to sale::kPostingAttempts. Messages are shown after
// the unit has ended. Then the follow-up question 13/17.
PostingResult ProvedPrichod(const ReceiptContext& context, ReceiptDocument& document, const PostingHooks& hooks = {});

}  // namespace receipt
