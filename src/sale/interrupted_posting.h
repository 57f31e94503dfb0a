// The start after a posting the program did not finish: the sale whose fiscal receipt was under way, found and put
// right.
#pragma once

#include "fiscal/fiscal_context.h"
#include "fiscal/receipt_fate.h"
#include "sale/sale_context.h"

#include <QString>

namespace sale {

using InterruptedReceipt = fiscal::ReceiptFate;

struct InterruptedPosting {
  InterruptedReceipt outcome = InterruptedReceipt::None;
  QString number;        // the sale's document number
  QString fiscalNumber;  // the receipt kept, for PrintedKept
  QString message;       // what the operator was told; empty for None and Posted
};

// Run once at the start of work, before the first sale: reads the note a
// posting leaves while its receipt is on the way to the register. A sale
// that committed needs nothing. One whose receipt is on paper but that did
// not commit gets the receipt's number in its journal row, so posting it
// again from the journal prints no second receipt; a receipt left open on the
// register is cancelled; the operator is told which sale and what to do, and
// the event log keeps it. The note is then removed. Cash book rows left
// waiting for their balance are moved into the book first.
// A receipt whose end the register could not tell is not settled by the
// start alone: the note stays, and the cashier is asked at the next posting.
// Every unposted sale of this desk whose journal row keeps a receipt is
// named as well, whatever stopped its posting.
InterruptedPosting recoverInterruptedPosting(const SaleContext& context, fiscal::FiscalContext& fiscal);

// Before a sale's receipt (`replaced`: the document the posting saves
// again, empty for a new sale): a note a posting left without knowing its
// receipt's end, or a printed one of another sale, is settled first, as the
// start would settle it, the register asked and, where it cannot tell, the
// cashier. False when the cashier gives no answer: the posting is refused
// before anything is written or printed, and told why. A database failure
// passes.
bool settleReceiptNote(const SaleContext& context, fiscal::FiscalContext& fiscal, const QString& replaced);

// What the cashier is told when the register was sent a sale's (or a
// return's) close and cannot say whether it printed.
QString uncertainReceiptText(const QString& number, bool isReturn = false);

// The cashier as the settling of a receipt note asks and tells: the sale
// window's operator.
fiscal::TapeCashier tapeCashier(const SaleContext& context);

}  // namespace sale
