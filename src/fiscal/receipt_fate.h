// Whether a sale may be on the register's paper: its journal row's receipt or the desk's pending-receipt note, read
// and settled in one place for the press, the start, the Z report and the journal.
#pragma once

#include "fiscal/fiscal_context.h"
#include "fiscal/pending_receipt.h"
#include "shell/db.h"

#include <QString>
#include <functional>
#include <optional>

namespace fiscal {

// FNUMFR of a sale whose receipt the register printed without telling its
// number (the first family's driver, or the cashier's word on the tape).
inline constexpr char16_t kPrintedMarker[] = u"напечатан";

// How a message names a printed receipt after "напечатан": its number in
// brackets, or for the marker that the register did not tell the number and
// where to read it.
QString printedReceiptBrackets(const QString& fiscalNumber);

// The words a message names a sale or a return with.
struct DocumentWords {
  QString kind;        // "продажа" / "возврат"
  QString dative;      // "продаже № 12" / "возврату № 12"
  QString nominative;  // "Продажа № 12" / "Возврат № 12"
  QString notPosted;   // "не проведена" / "не проведён"
  QString saved;       // "сохранена" / "сохранён"
  QString unposted;    // "непроведённая" / "непроведённый"
  QString she;         // "Она" / "Он"
  QString it;          // "её" / "его"
};
DocumentWords documentWords(const QString& number, bool isReturn);

// What became of a receipt a desk's note was kept for.
enum class ReceiptFate {
  None,         // no posting was cut short during its receipt
  Posted,       // the posting had committed: nothing to do
  PrintedKept,  // printed, not posted: the journal row now keeps the receipt
  Cancelled,    // the receipt was left open on the register and is cancelled
  NotPrinted,   // the register printed nothing for it
  Unknown,      // the register cannot tell: the operator checks the tape
  Deleted,      // printed for a sale deleted since, whose lines are gone: a correction receipt is due
};

// The cashier's word on the tape, kept on the sale's journal row (FTAPE)
// where the register could not tell: the Z report names such sales.
enum class TapeWord { OnTape = 1, NotOnTape = 2 };

struct NotedFate {
  ReceiptFate outcome = ReceiptFate::None;
  QString number;                       // the sale that stands for the note
  bool saleFound = false;               // an unposted sale (deleted or not) stands for it
  bool deleted = false;                 // ... and a Z or the journal deleted it
  bool purged = false;                  // ... by a Z's purge: unposted as it was, its lines perhaps kept
  bool isReturn = false;                // ... and it is a return
  QString fiscalNumber;                 // for PrintedKept and Deleted
  QString amount;                       // the sale's sum (FSUMR), for Deleted
  std::optional<TapeWord> cashierWord;  // the cashier settled it by the tape
};

// The operator the settling asks and tells. An empty hook asks nothing
// (no answer) and tells nothing.
struct TapeCashier {
  std::function<bool(const QString& caption, const QString& text)> ask;           // "Да" the default
  std::function<bool(const QString& caption, const QString& text)> askDefaultNo;  // "Нет" the default; empty: ask
  std::function<void(const QString& text)> tell;
};

// What the register tells of a note's receipt: the note's sale found
// (following the saves that replaced it), then the note's printed mark, a
// receipt still open (cancelled), or the register's count against the
// note's. Unknown where nothing tells. Throws DbError.
NotedFate fateOfNote(shell::Db& db, FiscalContext& fiscal, const PendingReceipt& note);

// An Unknown fate of a sale that stands takes the cashier's answer, read
// from the tape; the answer goes to the event log and onto the sale's
// journal row. No answer leaves it Unknown. Throws DbError.
void askCashierAboutTape(shell::Db& db, FiscalContext& fiscal, const TapeCashier& cashier, NotedFate& fate);

// A PrintedKept fate put into the journal: the row keeps the receipt, so
// that posting the sale again prints none. A sale a Z purged meanwhile is
// restored with its lines where they are kept; any other deleted one (its
// lines gone, or deleted or replaced from the journal, where restoring might
// count it twice) becomes Deleted (nothing to post: a correction receipt is
// due). Returns
// what the operator is told of a sale deleted; empty otherwise. Throws
// DbError.
QString keepNotedReceipt(shell::Db& db, NotedFate& fate);

// What the operator is told of a printed receipt whose sale is gone.
QString correctionReceiptText(const NotedFate& fate);

// Settles the desk's note of a sale's receipt before paper or a Z report
// (`replaced`: the document a posting is about to save again, empty
// otherwise): a note a posting left without knowing its receipt's end, or a
// printed one of another sale, is settled as the start would settle it, by
// the register and, where it cannot tell, the cashier. A printed note of
// `replaced` itself stays: the save carries it over. Not settled when the
// cashier gives no answer: the note stays, and its sale may be on paper.
// Throws DbError.
struct NoteSettlement {
  bool settled = true;
  NotedFate fate;  // of the note settled or left; None when there was none to settle
};
NoteSettlement settleReceiptNote(shell::Db& db, FiscalContext& fiscal, const TapeCashier& cashier,
                                 const QString& replaced = QString());

// The receipt of a printed note of this desk that names `number` (or names
// the document that replaced it in a save not yet committed); empty when
// none does.
QString notedReceiptOf(const Devices& devices, const QString& number);

// The receipt an earlier posting of document `number` left on paper, read
// from both places that keep it: its journal row (FNUMFR), else the desk's
// printed note. `fromNote`: the note names it, whichever place gave the
// number; the note then goes once the posting commits. Throws DbError.
struct KeptReceipt {
  QString receipt;
  bool fromNote = false;
};
KeptReceipt receiptKeptFor(shell::Db& db, const Devices& devices, const QString& number);

// The one reading of "this desk's unposted sale may be on paper though its
// journal row keeps no receipt": the sale a standing note names (printed, or
// of an unknown end), when it is unposted and not deleted. Empty when none.
// Rows that keep a receipt (FNUMFR) are read by the callers' statements.
// Throws DbError.
QString saleNotedOnPaper(shell::Db& db, const Devices& devices);

}  // namespace fiscal
